// Services the frame calls that later subsystems define. Each is declared
// weak: as soon as the subsystem that defines it is linked, the frame calls the
// real function; until then the frame does without it (a start-up without the
// options, a menu row that opens nothing). Nothing here is a stand-in
// implementation: the frame only tests whether the function exists.
//
// Whoever defines one of these keeps exactly this signature (a different one
// would silently never be called), and may then drop the weak declaration.
#pragma once

#include <windows.h>

#include <vector>

#include "forms/dialog_field.h"

class TFMisc;
class TDActOpt;

#define QD_LATER_SERVICE __attribute__((weak))

// Running a utility's options: builds the options dialog of utility/variant and
// shows it, or loads its values silently.
QD_LATER_SERVICE bool ActionOptions(int utility, int variant, TData (&values)[30],
                                    TData (*extra)[2][30], std::vector<TData>* grid, bool show,
                                    TData (*presets)[30], bool modelessOK, bool skip,
                                    TFMisc* kernel);

// Part distribution: runs the next step of the running distribution.
QD_LATER_SERVICE bool HandlePartDistributionStep();

// Options dialog at run time: presses "Go" of a waiting multi-step dialog
// (TDActOpt::OKBtnClick with no sender).
QD_LATER_SERVICE void PressOptionsDialogGo(TDActOpt* dialog);

// Utility engine: the working object of one utility command. Creates a
// TFMisc, calls TFMisc::CallUtility(utility, variant, preset, skip,
// modelessOK, 0, undo); when that returns -1 (a modeless options dialog now
// owns the object) keeps the object and answers 0, else destroys it and
// answers the returned value.
QD_LATER_SERVICE int RunUtilityCommand(int utility, int variant, TData (*preset)[30], bool skip,
                                       bool modelessOK, bool undo);
