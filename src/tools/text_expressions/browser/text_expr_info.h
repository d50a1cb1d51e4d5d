// TTextExprInfo: the browser's help window, explaining its keys and clicks.
// The browser shows it modally from "Help" and once at its first use.
#pragma once

#include <vcl.h>

#include "tools/tools_state.h"

class TTextExprInfo : public TForm {
 public:
  explicit TTextExprInfo(TComponent* owner);
  ~TTextExprInfo() override;
  UnicodeString ClassName() const override { return u"TTextExprInfo"; }

  void FormShow(TObject* sender);

  TMemo* Memo1;
  TButton* Button1;

 private:
  void FitToContents();
};

// Tools.TextExprInfo is the open help window; null when none is open.
