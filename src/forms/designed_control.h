// A designed control of a form: created with its name, owned by the form and
// placed in its parent at its designed bounds.
#pragma once

#include <vcl.h>

template <class T>
T* MakeControl(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
               int height) {
  T* control = new T(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}
