// The frame's service that presses "Go" of a dialog waiting for the next
// invocation (NextOkDAO).
#include "forms/dact_opt.h"

void PressOptionsDialogGo(TDActOpt* dialog) {
  if (dialog != nullptr) dialog->OKBtnClick(nullptr);
}
