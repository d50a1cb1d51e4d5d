/*
 * Passes a change of state on to OnChange if it is set.
 */
#include "vcl/lmd_controls.h"

void TLMDCheckBox::StateChanged() {
  if (OnChange) OnChange(this);
}
