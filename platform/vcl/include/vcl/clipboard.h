// TClipboard: plain text through the Windows stand-in's clipboard.
#pragma once

#include "vcl/object.h"

class TClipboard : public TObject {
 public:
  UnicodeString ClassName() const override { return u"TClipboard"; }
  UnicodeString AsText() const;
  void SetAsText(const UnicodeString& text);
  bool HasFormat(unsigned format) const;
};

// The one clipboard object.
TClipboard* Clipboard();
