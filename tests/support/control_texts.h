// The texts a form shows, checked control by control.
#pragma once

#include <vcl.h>

#include <initializer_list>

struct ControlText {
  TControl* control;
  const char16_t* text;  // its caption, or an edit's text
};

// Expects every control to show its text; a failure names the control.
void ExpectTexts(std::initializer_list<ControlText> texts);
