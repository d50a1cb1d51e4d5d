// Engine: the one road every utility run takes, from the menu, from Go of a
// modeless options dialog, from the batch timer or from itself.
#include <string>
#include <utility>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/messages.h"
#include "forms/names_unicode.h"
#include "forms/utility_ids.h"
#include "host/eu16string.h"
#include "host/fonts.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/window_state.h"

namespace {

constexpr int kVariantRefreshBeatChart = 2;
constexpr int kVariantRefreshBeatChartEnd = 3;
constexpr int kMsgRemovedHandles = 10;
constexpr int kTitleBeatChartOptimizer = 7;

}  // namespace

std::u16string UndoTitle(int utility, int variant) {
  if (variant == 0) variant = 1;
  const WCHAR* caption = nullptr;
  if ((Host.language == 0 || Host.language == 1) && (variant == 1 || variant == 2) && utility >= 0 &&
      utility < kUtilityCount)
    caption = NamesUnicode[Host.language][variant - 1][utility];
  std::u16string title;
  if (caption == nullptr) {
    const std::string fallback = "Quodeck #" + std::to_string(utility) + ", lang " + std::to_string(Host.language) +
                                 ", var " + std::to_string(variant);
    title.assign(fallback.begin(), fallback.end());
  } else {
    title = caption;
    if (title.empty() && NamesUnicode[Host.language][0][utility] != nullptr) title = NamesUnicode[Host.language][0][utility];
  }
  if (const size_t dots = title.find(u"..."); dots != std::u16string::npos) title.erase(dots, 3);
  if (const size_t amp = title.find(u'&'); amp != std::u16string::npos) title.erase(amp, 1);
  return title;
}

namespace {

// A tool that Engine runs itself: 1 when it ran, 0 when it was refused.
int RunEngineTool(TMiscKernel& run, const ToolSeat& seat, int arg) { return seat.run(run, arg) ? 1 : 0; }

}  // namespace

void TMiscKernel::DoStartFinaleEdit(int utility, int variant) {
  const std::u16string title = UndoTitle(utility, variant);
  if (Host.FinaleEditDepth == 0) FX_StartFinaleEdit_UTF16(title.c_str(), kVersionCurrent);
}

int TMiscKernel::Engine(int utility, int variant, int arg, bool startEdit, bool getRegions) {
  const ToolSeat* seat = SeatOf(utility);
  // A tool not built yet, or whose page needs a subsystem not there yet, says
  // so before anything opens: no undo step, no mass edit, no menu command
  // sent to Finale. A seat that only asks its question so far asks it first.
  if (!ToolAvailable(seat, *this)) {
    if (ToolBuilt(seat) && !DoesWork(*seat) && seat->confirmRun != nullptr) seat->confirmRun(*this);
    ReportToolNotAvailable(utility);
    return 0;
  }
  SelectionToolActive = DetectIfMassMoverToolSelected();
  Host.GUsingStandardMusicFontLayout = UsingStandardMusicFontLayout();
  if (getRegions) FX_GetCurERegions(&Host.Immediate_SelRegion, &Host.Immediate_DocRegion, kVersionCurrent);

  int result = 1;
  RunAgain = false;
  Host.CanAddNoteRecordToRests = true;

  // A run its tool refuses before anything opens leaves no undo step.
  if (seat->checkBeforeUndo != nullptr && !seat->checkBeforeUndo(*this)) return 0;
  if (seat->beforeUndoBlock != nullptr) seat->beforeUndoBlock(*this);
  const bool batch = seat->kind == RunKind::BatchStep;
  if (!batch && startEdit) DoStartFinaleEdit(utility, variant);

  if (batch) {
    // A batch step ends the call at once; the invocation closes the block.
    RunEngineTool(*this, *seat, arg);
    return 0;
  }
  result = seat->kind == RunKind::EngineRun ? RunEngineTool(*this, *seat, arg) : CallUtility(utility, variant, arg);

  if (startEdit && Host.FinaleEditDepth > 0) FX_EndFinaleEdit(kVersionCurrent);
  // The points the run removed are reported once.
  if (const int removed = std::exchange(Chart.RemovedHandles, 0); removed > 0)
    AlertMessage(0, kMsgRemovedHandles, kTitleBeatChartOptimizer, removed, true);

  // A run that saved a beat chart has it redrawn by the seat that redraws
  // beat charts (its variants 2 and 3); those variants themselves do not.
  const ToolSeat* redraw = BeatChartRedrawSeat();
  const bool redrawing = seat->redrawsBeatChart && variant != 1;
  if (Chart.BeatChartSaved && Chart.BeatChartSavedMeasure > 0 && redraw != nullptr && !redrawing) {
    Chart.BeatChartSaved = false;
    if (startEdit) DoStartFinaleEdit(redraw->utility, kVariantRefreshBeatChart);
    // The measure whose chart was saved last, alone, on the selected staves
    // (all staves without a selection).
    const EREGION kept = Host.Immediate_SelRegion;
    EREGION region = kept.start.measure == 0 ? Host.Immediate_DocRegion : kept;
    region.start.measure = static_cast<int16_t>(Chart.BeatChartSavedMeasure);
    region.end.measure = static_cast<int16_t>(Chart.BeatChartSavedMeasure);
    region.start.position = 0;
    region.end.position = kEndOfMeasure;
    const int32_t written = BeatChartsWritten;
    for (int refreshVariant : {kVariantRefreshBeatChart, kVariantRefreshBeatChartEnd}) {
      FX_SetCurERegion(&region, kVersionCurrent);
      Host.Immediate_SelRegion = region;
      Engine(redraw->utility, refreshVariant, arg, false, false);
    }
    BeatChartsWritten = written;
    Chart.BeatChartSaved = false;
    if (startEdit && Host.FinaleEditDepth > 0) FX_EndFinaleEdit(kVersionCurrent);
    FX_SetCurERegion(&kept, kVersionCurrent);
    Host.Immediate_SelRegion = kept;
  }
  return result;
}
