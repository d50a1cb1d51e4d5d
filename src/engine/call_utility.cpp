// From a command to a run: the options dialog (shown, skipped, modal or
// modeless), then Engine.
#include <memory>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/action_options.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/messages.h"

namespace {
constexpr int kMsgSaveBeforeBatch = 4;

bool ListKind(int32_t kind) {
  return kind == KindFontList || kind == KindFileList || kind == KindResultList || kind == KindExpressionList ||
         kind == KindGroupList || kind == KindStaffList;
}
}  // namespace

// False when a field of the utility with a caption in the current language is
// a list the dialog must build.
bool TestCanSkipOptions(int utility) {
  if (utility < 0 || utility >= kDialogUtilities) return true;
  for (const TDialogField& field : Dialog[static_cast<size_t>(utility)]) {
    const WCHAR* caption = Host.language == 1 ? field.CaptionDE : field.CaptionEN;
    if (caption == nullptr || caption[0] == 0) continue;
    if (ListKind(field.MinOrKind)) return false;
  }
  return true;
}

int TFMisc::CallUtility(int utility, int variant, TOptionValues* preset, bool skip, bool modeless, int mode,
                        bool undo) {
  skip = skip && TestCanSkipOptions(utility);
  const TDialogField& first = Dialog[static_cast<size_t>(utility)][0];
  Modeless = modeless && !skip && (variant == 1 || !QuietVariants[static_cast<size_t>(utility)]) &&
             first.CaptionEN != nullptr && first.CaptionEN[0] != 0;
  const ToolSeat* seat = SeatOf(utility);
  if (seat != nullptr && seat->asksToSaveFirst) AlertMessage(0, kMsgSaveBeforeBatch, 0, 0, true);
  if (Modeless) {
    ActionOptions(utility, variant, OptionValues, &ExtraValues, &StaffOptions, true, preset, true, false, this);
    return -1;
  }
  if (!ActionOptions(utility, variant, OptionValues, &ExtraValues, &StaffOptions, !skip, preset, false, skip, this))
    return 0;
  const int result = Engine(utility, variant, mode, undo, true);
  if (Plugin.Macro != 0) {
    RunMacro(Plugin.Macro);
    Plugin.Macro = 0;
  }
  return result;
}

int RunUtilityCommand(int utility, int variant, TOptionValues* preset, bool skip, bool modelessOK, bool undo) {
  auto run = std::make_unique<TFMisc>();
  const int result = run->CallUtility(utility, variant, preset, skip, modelessOK, 0, undo);
  if (result == -1) {
    // The modeless options dialog holds the run as its kernel and deletes it
    // when it is destroyed (TDActOpt::FormDestroy).
    static_cast<void>(run.release());
    return 0;
  }
  return result;
}
