// The playback tool's driver: its three modes, the marking pass (key number
// changes and durations through the staff-major walk) and the entry pass
// (articulations' playback notes through the measure-major walk).
#include "tools/playback/playback.h"

#include <vcl.h>

#include <algorithm>
#include <array>

#include "engine/change_durations.h"
#include "engine/misc_kernel.h"
#include "forms/dact_opt.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/entry_lookup.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/per_note_details.h"
#include "host/regions.h"
#include "model/human_playback.h"
#include "model/human_playback_markers.h"
#include "model/smart_shapes.h"
#include "tools/playback/gliss_trill.h"
#include "tools/playback/midi_expressions.h"
#include "tools/common/playback_options.h"
#include "tools/common/playback_state.h"

namespace {

using namespace playback_rows;

constexpr int kLayers = 4;
constexpr int kQuarter = 1024;
constexpr int kManyEvents = 30;
constexpr int kQuestionManyEvents = 20;
constexpr int kShortestArticulated = 8;
constexpr int16_t kShapeGlissando = 26;
constexpr int16_t kShapeTabGlissando = 25;
constexpr int16_t kShapeGlissLine = 11;
constexpr int16_t kShapeTrillLine = 14;
constexpr uint16_t kNoCharacter = 0x0002;        // second flag word: the definition shows nothing
constexpr uint16_t kUsesAltCharacter = 0x6000;   // flag word: the alternate character may show
constexpr int kFirstYearWithHumanPlayback = 2004;
constexpr int kFirstYearReselecting = 2003;
constexpr int kHPGlissandi = 1;
constexpr int kHPHairpins = 2;
constexpr uint8_t kLowByte = 0xFF;

// The articulation characters: (standard music-font code points, low byte of other fonts).
bool Matches(uint32_t character, std::initializer_list<uint32_t> standard, uint8_t legacy) {
  if (Host.GUsingStandardMusicFontLayout) return std::find(standard.begin(), standard.end(), character) != standard.end();
  return (character & kLowByte) == legacy;
}

int PreferredLayerIndex(const TOptionValues& options) {
  const int preferred = kPreferredLayer.Value(options);
  return (preferred < 1 || preferred > kLayers ? kLayers : preferred) - 1;
}

// ---- the marking pass: the staff-major walk's hooks ----

struct MarkingPassState : TToolState {
  bool alterDurations = false;
  int percent = 0;
  int slurBalance = 0;  // slurs open in the layer: started minus ended so far
};

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0; }

bool PrepareMarkingPass(TMiscKernel& run, WalkStep&) {
  MarkingPassState& state = run.State<MarkingPassState>();
  state.alterDurations = kAlterDurations.Checked(run.OptionValues);
  state.percent = kDurationPercent.Value(run.OptionValues);
  return true;
}

void StartMarkingPassLayer(TMiscKernel& run, WalkStep&) { run.State<MarkingPassState>().slurBalance = 0; }

bool MarkingPassEntry(TMiscKernel& run, WalkStep& step) {
  MarkingPassState& state = run.State<MarkingPassState>();
  EXENTRY& entry = step.Entry();
  bool held = false;
  if (state.alterDurations) {
    held = IsNoteEntry(entry) && (entry.notes[0].flags & kNoteTiedForward) != 0;
    if ((entry.flags2 & kEntry2HasSmartShapes) != 0) state.slurBalance += SmS.GetNetSlurs(entry.entryNumber);
    if (state.slurBalance > 0) held = true;
  }
  bool changed = false;
  if ((entry.flags & kEntryHasArticulations) != 0) {
    bool proceed = true;
    changed = PlaybackArticulation(run, step.measure, step.staff, step.layer, entry, proceed, step.concertKey, true);
    if (!proceed) {
      step.stopRun = true;
      return changed;
    }
  }
  if (state.alterDurations && !held && ChangeDurations(entry, state.percent)) changed = true;
  if (changed) run.State<PlaybackRunState>().PlaybackChanged = true;
  return changed;
}

// ---- the entry pass: the measure-major walk's hook ----

bool EntryPassEntry(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if (!kTrills.Checked(run.OptionValues) || (entry.flags & kEntryHasArticulations) == 0) return false;
  bool proceed = true;
  const bool changed =
      PlaybackArticulation(run, run.CurrentMeasure, step.staff, step.layer, entry, proceed, step.shownKey, false);
  if (!proceed) {
    // The walk frees the frame unsaved when it stops: what its entries got
    // (the silence marks of notes whose playback notes are written) is kept.
    if (changed) FX_SaveTGF(step.frame, kVersionCurrent);
    step.stopRun = true;
  }
  return changed;
}

// The hooks of the two walks of a run: each walk calls only its own.
const ToolSeat& MarkingPassHooks() {
  static const ToolSeat hooks{.utility = kUtilityPlayback,
                              .kind = RunKind::StaffWalk,
                              .prepareWalk = PrepareMarkingPass,
                              .entryHook = MarkingPassEntry,
                              .layerStart = StartMarkingPassLayer};
  return hooks;
}

const ToolSeat& EntryPassHooks() {
  static const ToolSeat hooks{.utility = kUtilityPlayback, .kind = RunKind::MeasureWalk, .needsKeys = true,
                              .entryHook = EntryPassEntry};
  return hooks;
}

// ---- SpecialPlaybackTrill ----

bool SpecialPlaybackTrill(TMiscKernel& run, const TSmartShape& shape, const TOptionValues& options) {
  const SSENDPT& from = shape.Start();
  const int slot = FX_InstToSlot(from.staff, 0, kVersionCurrent);
  const bool attached = shape.EntryAttached();
  const auto mode = static_cast<int>(attached ? FindEntryMode::ByNumber : FindEntryMode::NearestPosition);
  const int32_t target = attached ? from.GetEntryNum() : from.position;
  EXENTRY entry{};
  if (slot <= 0 || Host.PSelRegion == nullptr ||
      !FindEntry(0, slot, from.measure, target, entry, nullptr, nullptr, false, nullptr, from.staff, 0, nullptr, mode,
                 false, 0) ||
      !IsNoteEntry(entry) || !InRegion(from.measure, entry.position, *Host.PSelRegion, 0))
    return true;
  const uint16_t key = FX_GetKeySig(from.measure, from.staff, 0, 0, kVersionCurrent);
  if (ChangePitches(entry, kTrillKeyFrom.Value(options), kTrillKeyTo.Value(options), key, 0)) {
    run.State<PlaybackRunState>().PlaybackChanged = true;
    FindEntry(0, slot, from.measure, target, entry, nullptr, nullptr, true, nullptr, from.staff, 0, nullptr, mode,
              false, 0);
  }
  return true;
}

// ---- the three modes ----

bool Play(TMiscKernel& run, const EREGION& region) {
  TDActOpt* dialog = run.OptionsDialog;
  if (dialog != nullptr) dialog->Hide();
  FX_Playback(region.start.measure, region.end.measure, 0, region.start.staffList, kVersionCurrent);
  if (dialog != nullptr) dialog->Show();
  if (Host.FinaleVersion >= kFirstYearReselecting) FX_SetCurERegion(Host.PSelRegion, kVersionCurrent);
  return false;
}

// The layer holds what the playback writer writes: every entry hidden or
// marked as a playback note.
bool HoldsPlaybackNotes(const EXTGF2005a& frame) {
  if (frame.entryCount == 0) return false;
  for (int i = 0; i < frame.entryCount; ++i) {
    const EXENTRY& e = frame.entries[i];
    if ((e.flags & kEntryHidden) == 0 && (e.flags2 & kEntry2Ignore) == 0) return false;
  }
  return true;
}

// Silenced notes of the frame's entries sound again; true when one did.
bool UnsilenceFrame(EXTGF2005a& frame) {
  bool any = false;
  for (int i = 0; i < frame.entryCount; ++i) {
    const EXENTRY& entry = frame.entries[i];
    TPerfData records;
    records.Load(entry);
    bool changed = false;
    for (EDTPerformanceData& record : records)
      if (record.velocityChange == kSilencedVelocity && record.keyChange == kSilencedKey) {
        record.velocityChange = 0;
        record.keyChange = 0;
        changed = true;
      }
    if (changed && records.Save(entry)) any = true;
  }
  return any;
}

bool Remove(TMiscKernel& run, const EREGION& region) {
  PlaybackRunState& state = run.State<PlaybackRunState>();
  const TOptionValues& options = run.OptionValues;
  unsigned asked = 0;
  unsigned yes = 0;
  bool hpAsked = false;
  bool hpAnswer = false;
  const int preferred = PreferredLayerIndex(options);
  const auto askHP = [](const std::string&) {
    return _Question(static_cast<HWND>(nullptr), u"Remove instructions to turn off Human Playback?",
                     u"Vortragsangaben zur Umgehung des Human Playback entfernen?", 0, 0);
  };
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    const int32_t from = m == region.start.measure ? region.start.position : 0;
    const int32_t to = m == region.end.measure ? region.end.position : kEndOfMeasure;
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
      if (RemoveHPoffExpressions(m, staff, hpAsked, hpAnswer, "", askHP)) state.PlaybackChanged = true;
      // Each measure starts again from the bend centre, and the region from
      // the middle volume, whether or not effects were removed there: a bend
      // or a volume still in force from an earlier measure would otherwise
      // carry on. Only what was removed counts as found for the message.
      if (kGlissandi.Checked(options)) {
        if (CleanBends(m, staff, from, to, kStatusPitchBend, 0)) state.PlaybackChanged = true;
        CreateMidiExpression(staff, m, from, kStatusPitchBend, 0, kBendCentre / kBendDataBase);
        SortBends(m, staff);
      }
      if (kHairpins.Checked(options)) {
        if (CleanBends(m, staff, from, to, kStatusController, kControllerVolume)) state.PlaybackChanged = true;
        if (m == region.start.measure && kResetAtEnd.Checked(options)) {
          CreateMidiExpression(staff, m, from, kStatusController, kControllerVolume, kVolumeCentre);
          SortBends(m, staff);
        }
      }
      if (!kTrills.Checked(options) && !kGlissandi.Checked(options)) continue;
      for (int j = 0; j < kLayers; ++j) {
        if (j == preferred) continue;
        LoadedFrame frame(region.start.staffList, slot, m, j, 0);
        if (frame.get() != nullptr && UnsilenceFrame(*frame.get())) state.PlaybackChanged = true;
      }
      for (int layer = preferred; layer >= 0; --layer) {
        LoadedFrame frame(region.start.staffList, slot, m, layer, 0);
        if (frame.get() == nullptr || !HoldsPlaybackNotes(*frame.get())) break;
        const unsigned bit = 1u << layer;
        if ((asked & bit) == 0) {
          if (_Question(0, AnsiString("Delete notes and rests from layer %1?"),
                        AnsiString("Noten und Pausen in Ebene %1 entfernen?"), 0, layer + 1))
            yes |= bit;
          asked |= bit;
        }
        if ((yes & bit) == 0) break;
        FX_DeleteEXENTRY_PreservingEnharmonics(frame.get(), 0, frame->entryCount);
        FX_SaveTGF(frame.get(), kVersionCurrent);
        state.PlaybackChanged = true;
      }
    }
  }
  if (!state.PlaybackChanged)
    _AlertMessage(0, AnsiString("No playback effects or notes were found to remove"),
                  AnsiString("Es wurden keine Playback-Effekte oder -Noten gefunden, die entfernt werden sollten"), 0,
                  0);
  return true;
}

void ReportNothingDone() {
  _AlertMessage(0,
                AnsiString("Nothing done (no Smart Shapes or Articulations found for selected Zodov Ezaderir options, "
                           "or no free layers)"),
                AnsiString("Nichts getan (keine Intelligenten Zeichen oder Artikulationszeichen entsprechend der "
                           "Zodov Ezaderir-Einstellungen gefunden, oder keine freien Ebenen)"),
                0, 0);
}

bool EndMassEditFailed(TMiscKernel& run) {
  FX_EndMassEdit(run.MassEdit, 1, kVersionCurrent);
  run.MassEdit = nullptr;
  return false;
}

// The smart-shape pass: glissando and trill lines, hairpins. False when the
// run must stop.
bool SmartShapePass(TMiscKernel& run, const EREGION& region) {
  PlaybackRunState& state = run.State<PlaybackRunState>();
  TOptionValues& options = run.OptionValues;
  run.RegionMeasures = SmS.Count();
  run.MassEdit = FX_StartMassEdit(&region, run.RegionMeasures, kVersionCurrent);
  for (int i = 0; i < SmS.Count(); ++i) {
    if (FX_MassEditProgress(run.MassEdit, 1, 0, 0, -1, kVersionCurrent) == 0) return EndMassEditFailed(run);
    const TSmartShape shape = SmS.Get(i);
    if (!SmS.SmSInRegion(shape, region, i)) continue;
    const int16_t type = shape.Type();
    bool written = true;
    if (kGlissandi.Checked(options) &&
        (type == kShapeGlissando || type == kShapeTabGlissando || type == kShapeGlissLine))
      written = SmShPlayGlissTrill(run, shape, options, false);
    else if (kTrills.Checked(options) && type == kShapeTrillLine)
      written = SmShPlayGlissTrill(run, shape, options, true);
    // The writer said why it stopped: the run ends as failed.
    if (!written) return EndMassEditFailed(run);
    if (kHairpins.Checked(options) && (type == kShapeDecrescendo || type == kShapeCrescendo) &&
        PlayHairpins(run, shape, options))
      state.PlaybackChanged = true;
  }
  FX_EndMassEdit(run.MassEdit, 0, kVersionCurrent);
  run.MassEdit = nullptr;
  return true;
}

bool Apply(TMiscKernel& run, const EREGION& region) {
  PlaybackRunState& state = run.State<PlaybackRunState>();
  const TOptionValues& options = run.OptionValues;
  const bool glissandi = kGlissandi.Checked(options);
  const bool hairpins = kHairpins.Checked(options);
  const bool trills = kTrills.Checked(options);
  if ((hairpins && kVolumeChanges.Value(options) > kManyEvents) ||
      (glissandi && !kFingered.Checked(options) && kBendEvents.Value(options) > kManyEvents)) {
    if (!AQuestion(nullptr, kQuestionManyEvents, 0, 0, false, false, nullptr, 0)) return false;
  }
  if (Host.FinaleVersion >= kFirstYearWithHumanPlayback && !kOverrideHumanPlayback.Checked(options) &&
      ((trills && IsHumanPlaybackOnFor(HPTrillsAndTremolos)) || (glissandi && IsHumanPlaybackOnFor(kHPGlissandi)) ||
       (hairpins && IsHumanPlaybackOnFor(kHPHairpins))) &&
      !_Question(static_cast<HWND>(nullptr),
                 u"Since Human Playback is on, this plug-in will have no effect unless you select to override Human "
                 u"Playback. You will find this option on the tabsheet entitled 'More'.\n\nContinue anyway?",
                 u"Da Human Playback angeschaltet ist, hat dieser Plug-In eigentlich keine Auswirkung. Sie sollten "
                 u"angeben, dass Human Playback in diesem Bereich deaktiviert werden soll. Trotzdem fortfahren?",
                 0, 0))
    return true;
  SmS.LoadAll(region.start.measure, region.end.measure);
  if (kChangeTrillKeys.Checked(options) || kShiftStaccato.Checked(options) || kAlterDurations.Checked(options)) {
    SpecialPlayback(run);
    if (run.MassEdit != nullptr) return EndMassEditFailed(run);
  }
  if (!glissandi && !trills && !hairpins) {
    if (!state.PlaybackChanged) ReportNothingDone();
    return state.PlaybackChanged;
  }
  if (!SmartShapePass(run, region)) return false;
  run.RegionMeasures = region.end.measure - region.start.measure + 1;
  run.MassEdit = FX_StartMassEdit(&region, run.RegionMeasures, kVersionCurrent);
  run.MainLoop(0, EntryPassHooks());
  if (!state.PlaybackChanged) ReportNothingDone();
  state.PlaybackLayerKeys.clear();
  if (state.PlaybackChanged && kOverrideHumanPlayback.Checked(options)) {
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
      TurnHumanPlaybackOff(staff, region.start.measure);
      if (region.end.measure < Host.DocRegion->end.measure) TurnHumanPlaybackOn(staff, region.end.measure + 1);
    }
  }
  return true;
}

bool RunPlayback(TMiscKernel& run, int mode) { return Playback(run, mode); }

void BeginPlayback(TMiscKernel& run) { BeginPlaybackRun(run); }

}  // namespace

bool isStaccato(uint32_t c) { return Matches(c, {0xE4A2, 0xE4A3}, '.'); }
bool isTrill(uint32_t c) { return Matches(c, {0xE566}, 0xD9); }
bool isTrem(uint32_t c) { return Matches(c, {0xE222, 0xE223, 0xE224, 0xE227, 0xE228, 0xE229}, 0xBE); }
bool is16thTrem(uint32_t c) { return Matches(c, {0xE221, 0xE226}, '@'); }
bool is8thTrem(uint32_t c) { return Matches(c, {0xE220, 0xE225}, '!'); }

bool ChangePitches(EXENTRY& entry, int from, int to, uint16_t key, int restore) {
  if (!IsNoteEntry(entry)) return false;
  TPerfData records;
  records.Load(entry);
  bool changed = false;
  for (int i = 0; i < entry.noteCount && i < static_cast<int>(records.size()); ++i) {
    EDTPerformanceData& record = records[static_cast<size_t>(i)];
    int16_t wanted = record.keyChange;
    if (restore != 0) {
      if (record.keyChange == restore) wanted = 0;
    } else if (from == 0 || FX_NoteToMidi(&entry.notes[i], key, kVersionCurrent) == from) {
      wanted = static_cast<int16_t>(from != 0 ? to - from : to);
    }
    if (wanted == record.keyChange) continue;
    record.keyChange = wanted;
    changed = true;
  }
  if (!changed || !records.Save(entry)) return false;
  entry.flags |= kEntryHasPerformanceData;
  return true;
}

bool PlaybackArticulation(TMiscKernel& run, int measure, int staff, int layer, EXENTRY& entry, bool& proceed,
                          uint16_t key, bool markingPass) {
  TOptionValues& options = run.OptionValues;
  bool staccatoSeen = false;
  bool changed = false;
  EDTArticulationAssign assign{};
  for (int n = 0; proceed && fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, n, &assign,
                                                static_cast<int>(sizeof assign));
       ++n) {
    EDTArticulationDefinition2012 definition{};
    if (!fx_loadother(kTagArticulationDef, assign.definition, 0, &definition, static_cast<int>(sizeof definition)))
      continue;
    if ((definition.word24 & kNoCharacter) != 0) continue;
    if ((definition.flags & kUsesAltCharacter) != 0 && definition.altChar != definition.mainChar) continue;
    if (entry.duration < kShortestArticulated) continue;
    const int unit = std::min<int>(kQuarter, static_cast<int>(int64_t{entry.actualDuration} *
                                                              DotsBase(entry.duration) / entry.duration));
    const uint32_t c = definition.mainChar;
    if (markingPass) {
      if (kChangeTrillKeys.Checked(options) && (isTrill(c) || isTrem(c)))
        changed |= ChangePitches(entry, kTrillKeyFrom.Value(options), kTrillKeyTo.Value(options), key, 0);
      if (kShiftStaccato.Checked(options) && isStaccato(c)) {
        staccatoSeen = true;
        changed |= ChangePitches(entry, 0, kStaccatoShift.Value(options), key, 0);
      }
      continue;
    }
    const auto play = [&](bool tremolo, int rate, bool models) {
      const EXENTRY model = entry;
      if (!PlayGlissTrill(run, entry, entry, measure, measure, staff, staff, 0, 0, options, true, nullptr, tremolo,
                          rate, models ? &model : nullptr, models ? &model : nullptr, layer))
        proceed = false;
      changed = true;
    };
    if (isTrill(c)) play(false, 0, false);
    if (isTrem(c)) play(true, kThreeSlashesUnmeasured.Checked(options) ? 0 : unit / 8, true);
    if (is16thTrem(c)) play(true, unit / 4, true);
    if (is8thTrem(c)) play(true, unit / 2, true);
  }
  // A staccato shift left by an earlier run on an entry without staccato goes back.
  if (markingPass && run.Utility == kUtilityPlayback && kShiftStaccato.Checked(options) && !staccatoSeen)
    changed |= ChangePitches(entry, 0, 0, key, kStaccatoShift.Value(options));
  return changed;
}

bool SpecialPlayback(TMiscKernel& run) {
  const EREGION region = *Host.PSelRegion;
  SmS.LoadAll(region.start.measure, region.end.measure);
  if (kChangeTrillKeys.Checked(run.OptionValues))
    for (int i = 0; i < SmS.Count(); ++i) {
      const TSmartShape& shape = SmS.Get(i);
      if (shape.Type() == kShapeTrillLine && SmS.SmSInRegion(shape, region, i))
        SpecialPlaybackTrill(run, shape, run.OptionValues);
    }
  return run.MainLoop2(MarkingPassHooks());
}

bool Playback(TMiscKernel& run, int mode) {
  PlaybackRunState& state = run.State<PlaybackRunState>();
  state.PlaybackChanged = false;
  if (Host.PSelRegion == nullptr) return false;
  const EREGION region = *Host.PSelRegion;
  if (mode == kPlaybackPlay) return Play(run, region);
  if (mode == kPlaybackRemove) return Remove(run, region);
  return Apply(run, region);
}

ToolSeat PlaybackSeat() {
  return {.utility = kUtilityPlayback,
          .kind = RunKind::OwnRun,
          .noMassEdit = true,
          .beginRun = BeginPlayback,
          .run = RunPlayback};
}
