// The dispatch of one utility run: preconditions, region, mass edit, handler.
#include <algorithm>
#include <initializer_list>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/utility_table.h"
#include "frame/globals.h"
#include "frame/messages.h"
#include "frame/keyboard_hook.h"
#include "frame/sel_region.h"
#include "host/fx_records.h"

namespace {

constexpr int kUtilityTrillNotes = 0;
constexpr int kUtilityNewSpacing = 20;
constexpr int kUtilitySmartDistribution = 27;
constexpr int kUtilityFitMeasures = 34;
constexpr int kUtilitySmartExplosion = 35;
constexpr int kUtilityShiftSystems = 54;
constexpr int kUtilityTransfer = 55;
constexpr int kQuestionStartOfFile = 23;
constexpr uint32_t kFirstVersionWithoutSelectionTool = 0x0D000000;
constexpr int32_t kMenuSelectionTool = 33005;
constexpr int32_t kMenuUpdateLayout = 33017;
constexpr int32_t kMenuRespace = 12106;
constexpr int kNewSpacingComplementary = 6;
constexpr int kNewSpacingGraceNotes = 9;

bool In(int utility, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), utility) != set.end();
}

bool StaffWalkWithOwnMassEdit(int u) { return In(u, {15, 41, 42, 46, 49, 85}); }
bool WithoutMassEdit(int u) { return In(u, {27, 30, 34, 35, 38, 45, 51, 52, 67}); }

bool RegionNotAsked(int u, const TData (&options)[30]) {
  if (In(u, {30, 73})) return true;
  if (u == kUtilityFitMeasures) return options[0].Value == 0;
  if (u == kUtilityTransfer)
    return options[0].Value == 0 && options[6].Value == 0 && options[7].Value == 0 && options[8].Value == 0;
  return false;
}

// Whether the region covers its first and last measure completely.
bool CompleteMeasures(const EREGION& region) {
  if (region.start.position > 0) return false;
  if (region.end.position == kEndOfMeasure) return true;
  return region.end.position >= SafeGetMeasureDuration(0, region.end.measure);
}

}  // namespace

int TMiscKernel::CallUtility(int utility, int variant, int arg) {
  Utility = utility;
  Variant = variant;
  RunAgain = false;
  GlissandoFlag = false;
  std::fill(std::begin(PlaybackFlags), std::end(PlaybackFlags), false);
  TrillNotesChanged = false;
  ChangedFrom = 0;
  ChangedTo = 0;
  BeatChartSaved = false;
  PlaybackTable.clear();
  CanAddNoteRecordToRests = true;

  const bool spacingFirstStep = utility == kUtilityNewSpacing && !SpacingStep2;
  const bool needsWholeMeasures = In(utility, {kUtilitySmartDistribution, kUtilitySmartExplosion}) || spacingFirstStep;

  if (HookHandle == nullptr &&
      (In(utility, {kUtilitySmartDistribution, kUtilitySmartExplosion}) ||
       (utility == kUtilityNewSpacing && FinaleVersion < 2004))) {
    HookErrorMsg();
    return 0;
  }
  if (In(utility, {kUtilityNewSpacing, kUtilitySmartDistribution, kUtilitySmartExplosion}) &&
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
  if (RegionNotAsked(utility, OptionValues)) selregioncanask = false;
  EREGION* region = SelRegion(!spacingFirstStep,
                              utility == kUtilityShiftSystems ? kQuestionStartOfFile : kQuestionWholeDocument);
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
      (In(utility, {kUtilitySmartDistribution, kUtilitySmartExplosion}) || complementary)) {
    _AlertMessage(0, AnsiString("This plug-in can be used in scroll view only, and only with staff set: All Staves"),
                  AnsiString("Bitte nur in der fortlaufenden Ansicht benutzen (mit Stimmenmsatz: alle Stimmen)"), 0,
                  0);
    return 0;
  }

  BasicInit();
  PrepareData();
  RemovedHandles = 0;

  RegionMeasures = region->end.measure - region->start.measure + 1;
  if (RegionMeasures <= 0) return 2;
  MassEdit = nullptr;
  if (!StaffWalkWithOwnMassEdit(utility) && !WithoutMassEdit(utility))
    MassEdit = FX_StartMassEdit(region, RegionMeasures, kVersionCurrent);
  MeasuresProcessed = 0;
  BeatChartWrites = 0;

  bool failed = false;
  const UtilitySeat seat = SeatOf(utility);
  if (seat.handler == nullptr) {
    ReportToolNotAvailable(utility);
    failed = true;
  } else {
    const bool ran = seat.handler(*this, arg);
    failed = !seat.resultIgnored && !ran;
  }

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

  if (SelfInvoke != 0 && Options[5].Value == 0 ) HookFinale();
  if (RunAgain) CallUtility(utility, variant, arg);
  return 1;
}
