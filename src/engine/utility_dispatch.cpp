// The dispatch of one utility run: preconditions, region, mass edit, seat.
#include <algorithm>

#include "engine/frame_links.h"
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/sel_region.h"
#include "engine/tool_seats.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_globals.h"
#include "host/host_menu_commands.h"
#include "model/text_expressions_2012.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kQuestionStartOfFile = 23;
constexpr uint32_t kFirstVersionWithoutSelectionTool = 0x0D000000;
constexpr int kNewSpacingComplementary = 6;
constexpr int kNewSpacingGraceNotes = 9;
constexpr int kOptionKeepHook = 5;  // program option: do not re-hook the keyboard after a run

// The grouped-parts tools, which need the keyboard hook, Finale's Selection
// tool, complete measures and all staves in scroll view.
bool IsPartDistribution(int utility) {
  return utility == kUtilitySmartDistribution || utility == kUtilitySmartExplosion;
}

// Whether the region covers its first and last measure completely.
bool CompleteMeasures(const EREGION& region) {
  if (region.start.position > 0) return false;
  if (region.end.position == kEndOfMeasure) return true;
  return region.end.position >= SafeGetMeasureDuration(0, region.end.measure);
}

// Runs the handler of a built tool's seat: true when it ran to its end. A
// walk seat that only asks its question so far says, after the question,
// that its tool is not available.
bool RunSeat(TMiscKernel& run, const ToolSeat& seat, int utility, int arg) {
  if (seat.beginRun != nullptr) seat.beginRun(run);
  if (seat.run != nullptr) return seat.run(run, arg);
  if (seat.kind == RunKind::MeasureWalk && HasWalkHooks(seat)) return run.MainLoop(arg);
  if (seat.kind == RunKind::StaffWalk && HasWalkHooks(seat)) return run.MainLoop2();
  ReportToolNotAvailable(utility);
  return false;
}

}  // namespace

int TMiscKernel::CallUtility(int utility, int variant, int arg) {
  Utility = utility;
  Variant = variant;
  RunAgain = false;
  TrillNotesChanged = false;
  ChangedFrom = 0;
  ChangedTo = 0;
  BeatChartSaved = false;
  CanAddNoteRecordToRests = true;

  const ToolSeat* seat = SeatOf(utility);
  // Before any question and before the mass edit opens.
  if (!ToolBuilt(seat)) {
    ReportToolNotAvailable(utility);
    return 0;
  }
  const bool spacingFirstStep = utility == kUtilityNewSpacing && !SpacingStep2;
  const bool needsWholeMeasures = IsPartDistribution(utility) || spacingFirstStep;

  if (HookHandle == nullptr &&
      (IsPartDistribution(utility) || (utility == kUtilityNewSpacing && FinaleVersion < 2004))) {
    HookErrorMsg();
    return 0;
  }
  if ((utility == kUtilityNewSpacing || IsPartDistribution(utility)) &&
      FinVersion < kFirstVersionWithoutSelectionTool && !SelectionToolActive) {
    _AlertMessage(0, AnsiString("Please choose the Selection tool before using this plug-in."),
                  AnsiString("Bitte aktivieren Sie das Auswahl-Werkzeug vor Benutzung dieses Plug-Ins."), 0, 0);
    return 0;
  }
  const bool complementary = spacingFirstStep && inscore && OptionValues[kNewSpacingComplementary].Value != 0;
  if (complementary && OptionValues[kNewSpacingGraceNotes].Value != 0) {
    _AlertMessage(0,
                  AnsiString("The options Complementary Rhythm and Grace Notes currently cannot be used together."),
                  AnsiString("Die Optionen Komplement\xE4rrhythmus und Vorschlagsnoten k\xF6nnen z. Zt. nicht "
                             "zusammen verwendet werden."),
                  0, 0);
    return 0;
  }

  const bool keptCanAsk = selregioncanask;
  if (seat->regionNotAsked != nullptr && seat->regionNotAsked(OptionValues))
    selregioncanask = false;
  EREGION* region = SelRegion(!spacingFirstStep, utility == kUtilityShiftSystemOptimization ? kQuestionStartOfFile
                                                                                          : kQuestionWholeDocument);
  selregioncanask = keptCanAsk;
  if (region == nullptr) return 0;

  if (complementary && (region->start.slot > 1 || region->end.slot < DocRegion->end.slot)) {
    _AlertMessage(0, AnsiString("The option for Complementary Rhythm requires that all instruments be selected."),
                  AnsiString("Die Option f\xFCr Komplement\xE4rrhythmus erfordert, dass alle Systeme ausgew\xE4hlt "
                             "sind."),
                  0, 0);
    return 0;
  }
  if (needsWholeMeasures && !CompleteMeasures(*region)) {
    _AlertMessage(0, AnsiString("This plug-in requires that complete measures be selected."),
                  AnsiString("Dieser Plug-In erfordert, dass vollst\xE4ndige Takte ausgew\xE4hlt sind."), 0, 0);
    return 0;
  }
  if (region->start.staffList != 0 &&
      (IsPartDistribution(utility) || complementary)) {
    _AlertMessage(0, AnsiString("This plug-in can be used in scroll view only, and only with staff set: All Staves"),
                  AnsiString("Bitte nur in der fortlaufenden Ansicht benutzen (mit Stimmenmsatz: alle Stimmen)"), 0,
                  0);
    return 0;
  }

  BasicInit();
  if (seat != nullptr && seat->loadsScoreLists) LoadLists();
  // The text expression definitions as the run's tools see them: the model
  // read afresh for the tools that rewrite or search it, else only when it no
  // longer matches the document; the definition cache always.
  if (seat != nullptr && seat->fullTextExpressionReload)
    TE->Load();
  else
    TE->LazyLoad();
  TE2012->Load();
  if (seat->needsSortKeys) {
    if (!TE->sortTables.loaded) TE->sortTables.Load("");
    if (TE->sortKeysPrepared == 0) TE->PrepareSortRecs();
  }
  PrepareData();
  RemovedHandles = 0;

  RegionMeasures = region->end.measure - region->start.measure + 1;
  if (RegionMeasures <= 0) return 2;
  MassEdit = nullptr;
  // The staff walk opens its own mass edit.
  const bool massEdit = !seat->noMassEdit && seat->kind != RunKind::StaffWalk;
  if (massEdit) MassEdit = FX_StartMassEdit(region, RegionMeasures, kVersionCurrent);
  MeasuresProcessed = 0;
  BeatChartWrites = 0;

  // The tool's question before it runs; a no fails the run.
  const bool confirmed = seat->confirmRun == nullptr || seat->confirmRun(*this);
  const bool ran = confirmed && RunSeat(*this, *seat, utility, arg);
  const bool failed = !confirmed || (!ran && !(seat->run != nullptr && seat->resultIgnored));

  if (utility == kUtilityTrillNotes && TrillNotesChanged && ChangedFrom > 0 && ChangedTo >= ChangedFrom) {
    FX_ExecuteMenuItem(kMenuSelectionTool, kVersionCurrent);
    FX_ExecuteMenuItem(kMenuUpdateLayout, kVersionCurrent);
    EREGION changed = *DocRegion;
    changed.start.measure = static_cast<int16_t>(ChangedFrom);
    changed.end.measure = static_cast<int16_t>(ChangedTo);
    FX_SetCurERegion(&changed, kVersionCurrent);
    FX_ExecuteMenuItem(kMenuRespace, kVersionCurrent);
    FX_SetCurERegion(region, kVersionCurrent);
    TrillNotesChanged = false;
  }
  if (MassEdit != nullptr) {
    FX_EndMassEdit(MassEdit, failed ? 1 : 0, kVersionCurrent);
    MassEdit = nullptr;
  }
  if (failed)
    RemovedHandles = 0;
  else
    BeatChartWrites = 0;

  if (SelfInvoke != 0 && Options[kOptionKeepHook].Value == 0 && ReinstallKeyboardHook != nullptr)
    ReinstallKeyboardHook();
  if (RunAgain) CallUtility(utility, variant, arg);
  return 1;
}
