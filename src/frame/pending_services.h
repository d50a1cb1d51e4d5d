// Services the frame calls that other subsystems define: the options of a
// utility, the utility engine's run of a command, "Go" of a waiting options
// dialog, and the part distribution's next step.
#pragma once

#include <windows.h>

#include <vector>

#include "forms/action_options.h"
#include "forms/dialog_field.h"

class TDActOpt;

// Options dialog at run time: presses "Go" of a waiting multi-step dialog
// (TDActOpt::OKBtnClick with no sender).
void PressOptionsDialogGo(TDActOpt* dialog);

// Utility engine: the working object of one utility command. Creates a
// TFMisc, calls TFMisc::CallUtility(utility, variant, preset, skip,
// modelessOK, 0, undo); when that returns -1 (a modeless options dialog now
// owns the object) keeps the object and answers 0, else destroys it and
// answers the returned value.
int RunUtilityCommand(int utility, int variant, TData (*preset)[30], bool skip, bool modelessOK, bool undo);

// Seat of the part distribution (subsystem 9), which is not part of the
// library yet: runs the next step of the running distribution. Declared weak
// so that the frame can ask whether it exists; the caller tests its address.
// Whoever defines it keeps exactly this signature and drops the weak mark.
__attribute__((weak)) bool HandlePartDistributionStep();
