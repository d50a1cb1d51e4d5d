// The work the frame hands to the layers below it: the run of a utility
// command, the options of a utility, "Go" of a waiting options dialog and the
// dialog of a command with one of its own. The frame calls them through this
// table, which starts with the library's own functions; a test of the frame
// alone registers its doubles. The next step of a run that continues at the
// next invocation is the engine's (engine/continuation.h), not this table's.
#pragma once

#include <vector>

#include "forms/dialog_field.h"

class TDActOpt;
class TOptionsKernel;
struct DialogSeat;

struct FrameServices {
  // RunUtilityCommand (engine/misc_kernel.h).
  int (*runUtilityCommand)(int utility, int variant, TOptionValues* preset, bool skip, bool modelessOK, bool undo);
  // ActionOptions (forms/action_options.h).
  bool (*actionOptions)(int utility, int variant, TOptionValues& values, TExtraValues* extra,
                        std::vector<TData>* grid, bool show, TOptionValues* presets, bool modelessOK, bool skip,
                        TOptionsKernel* kernel);
  // PressOptionsDialogGo (forms/dact_opt.h).
  void (*pressOptionsDialogGo)(TDActOpt* dialog);
  // The dialog seat of a command with a dialog of its own (DialogSeatOf,
  // tools/seat_table.h); null for any other command.
  const DialogSeat* (*dialogSeatOf)(int toolId);
};

// The table as the library starts with it.
FrameServices LibraryServices();
// Installs the table the frame calls through.
void RegisterFrameServices(const FrameServices& services);
// The table registered last; LibraryServices() until the first registration.
const FrameServices& Services();
