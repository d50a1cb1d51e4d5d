// TCourierEdit: a unit-less TMyEdit in the fixed-pitch font "Courier New",
// for code-like text fields; its text is kept as typed.
#pragma once

#include "forms/my_edit.h"

class TCourierEdit : public TMyEdit {
 public:
  explicit TCourierEdit(TComponent* owner);
  ~TCourierEdit() override;
  UnicodeString ClassName() const override { return u"TCourierEdit"; }
};
