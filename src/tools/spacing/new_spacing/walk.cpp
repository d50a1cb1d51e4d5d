// New Spacing's seat and walk: the first step's entry work and complementary
// rhythm, the second step's re-insertion and restoring.
#include "tools/spacing/new_spacing/walk.h"

#include <vcl.h>

#include <algorithm>

#include "engine/run_checks.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/entry_geometry.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/noteheads_accidentals.h"
#include "model/smart_shapes.h"
#include "tools/common/melisma_rules.h"
#include "tools/spacing/new_spacing/steps.h"

namespace {

// From Finale 2004 on New Spacing runs without the keyboard hook.
constexpr int kFirstHostWithoutHook = 2004;
// From Finale 2002 on grace notes stay in their frame with the ignore bit;
// before, they leave it for Finale's spacing and come back afterwards.
constexpr int kFirstHostIgnoringGrace = 2002;

constexpr CheckRow kHideMelismas{"hideMelismas", 0, u"Hide melismas"};
constexpr TextRow kMelismaEnds{"melismaEnds", 1, u"Except if last char. is one of"};
constexpr CheckRow kSoftHyphens{"softHyphens", 3, u"Ignore syllables starting with soft hyphens?"};
constexpr CheckRow kComplementary{"complementary", 6, u"Special preparation for complementary rhythms"};
constexpr CheckRow kGlissandi{"glissandi", 7, u"Leave space for note-attached glissandi"};
constexpr CheckRow kGraceNotesIgnored{"graceNotesIgnored", 9, u"Have Finale's Note Spacing ignore grace notes"};
constexpr CheckRow kRepositionGrace{"repositionGrace", 10, u"Reposition grace notes"};
constexpr NumberRow kSlashedGraceAt{"slashedGraceAt", 11, u"Position slashed flagged grace notes at (0=don't)"};
constexpr NumberRow kUnslashedGraceAt{"unslashedGraceAt", 12,
                                      u"Position unslashed flagged grace notes at (0=don't)"};
constexpr CheckRow kHiddenAsVisible{"hiddenAsVisible", 13, u"Take hidden notes into account as if visible"};
constexpr CheckRow kAvoidOverflowSpace{"avoidOverflowSpace", 14,
                                       u"Avoid extra space for notes that exceed a measure's duration?"};
constexpr NumberRow kMinimumDistance{"minimumDistance", 17, u"Minimum EDU distance for complementary rhythm handling"};
constexpr CheckRow kPlainValuesOnly{"plainValuesOnly", 18, u"Ignore tuplets for complementary rhythms?"};
constexpr NumberRow kFirstAlteration{"firstAlteration", 19,
                                     u"Accidental value for first note in each complementary rhythm measure:"};
constexpr NumberRow kAccidentalPosition{"accidentalPosition", 20, u"Position at (0=default, ca. -28)"};
constexpr NumberRow kAccidentalMove{"accidentalMove", 21, u"If more space needed, move by"};
constexpr OptionRow kOptionRows[] = {kHideMelismas,     kMelismaEnds,       kSoftHyphens,      kComplementary,
                                     kGlissandi,        kGraceNotesIgnored, kRepositionGrace,  kSlashedGraceAt,
                                     kUnslashedGraceAt, kHiddenAsVisible,   kAvoidOverflowSpace, kMinimumDistance,
                                     kPlainValuesOnly,  kFirstAlteration,   kAccidentalPosition, kAccidentalMove};

// The flags a grace note loses before it leaves its frame on older hosts, so
// that its detail records stay for its return.
constexpr uint32_t kGraceDetailFlags = kEntryHasNoteDetails | kEntryHasArticulations | kEntryHasLyrics |
                                       kEntryHasPerformanceData | kEntryHasBeamExtension | kEntryOldGraceFlags |
                                       kEntryHasStemDetails;
// A grace note with all of these keeps its own horizontal position.
constexpr uint32_t kGraceKeepsPlace = kEntryHasNoteDetails | kEntryHasPerformanceData | kEntryHasStemDetails;
// The complementary rhythm's notes: legal note entries of one program-built note.
constexpr uint32_t kComplementaryEntry = kEntryLegal | kEntryHasNotes;
constexpr int16_t kComplementaryMiddle = 6;
constexpr int16_t kComplementaryFold = 12;
// Weight of an accidental, or of a second on the down-stem side, in the
// accidental estimate; the estimate is read in tenths of option 21.
constexpr int kEstimateWeight = 10;
constexpr int kEstimateUnit = 10;

// The melisma rules of New Spacing, read once a run, and the staff and
// measure whose keys and spec the walk's step holds.
struct NewSpacingWalkState : TToolState {
  TMelismaRules rules;
  TLyricTexts texts;
  int detailsStaff = 0;
  int detailsMeasure = 0;
};

NewSpacingState& State(TMiscKernel& run) { return run.State<NewSpacingState>(); }

bool FirstStep(TMiscKernel& run) { return !State(run).step2; }

// The first step in the score with Complementary Rhythm chosen.
bool Complementary(TMiscKernel& run) {
  return FirstStep(run) && Runs.inscore && kComplementary.Checked(run.OptionValues);
}

bool CheckBeforeRegion(TMiscKernel& run) {
  if (Host.FinaleVersion < kFirstHostWithoutHook && !RequireKeyboardHook()) return false;
  if (!RequireSelectionTool(run.SelectionToolActive)) return false;
  if (Complementary(run) && kGraceNotesIgnored.Checked(run.OptionValues)) {
    _AlertMessage(0,
                  AnsiString("The options Complementary Rhythm and Grace Notes currently cannot be used together."),
                  AnsiString("Die Optionen Komplement\xE4rrhythmus und Vorschlagsnoten k\xF6nnen z. Zt. nicht "
                             "zusammen verwendet werden."),
                  0, 0);
    return false;
  }
  return true;
}

// The second step may ask for the whole document; the first needs a selection.
bool MayAskForTheDocument(TMiscKernel& run) { return !FirstStep(run); }

bool CheckRegion(TMiscKernel& run, const EREGION& region) {
  const bool complementary = Complementary(run);
  if (complementary && (region.start.slot > 1 || region.end.slot < Host.DocRegion->end.slot)) {
    _AlertMessage(0, AnsiString("The option for Complementary Rhythm requires that all instruments be selected."),
                  AnsiString("Die Option f\xFCr Komplement\xE4rrhythmus erfordert, dass alle Systeme ausgew\xE4hlt "
                             "sind."),
                  0, 0);
    return false;
  }
  if (FirstStep(run) && !RequireCompleteMeasures(region)) return false;
  return !complementary || RequireAllStavesInScrollView(region);
}

// ---- the walk ----

// The slot of the temporary staff this run writes the complementary rhythm
// into; 0 when there is none.
int TemporarySlot(const NewSpacingState& state, const WalkStep& step) {
  return state.temporaryStaff && !state.step2 ? step.region.end.slot : 0;
}

bool PrepareWalk(TMiscKernel& run, WalkStep& step) {
  NewSpacingWalkState& walk = run.State<NewSpacingWalkState>();
  walk.texts = TLyricTexts{};
  walk.rules = TMelismaRules{};
  walk.rules.utility = kUtilityNewSpacing;
  walk.rules.melismaEnds = kMelismaEnds.Text(run.OptionValues);
  walk.rules.softHyphenSkips = kSoftHyphens.Checked(run.OptionValues);
  walk.rules.texts = &walk.texts;
  walk.detailsStaff = 0;
  walk.detailsMeasure = 0;
  if (FirstStep(run) && kGlissandi.Checked(run.OptionValues)) SmS.LoadAll(step.region.start.measure, step.region.end.measure);
  return true;
}

void MeasureStart(TMiscKernel& run, WalkStep&) {
  NewSpacingState& state = State(run);
  state.positions.clear();
  state.accidentalEstimate = 0;
}

// Second step, at a frame's start: the grace notes the first step took out of
// this frame come back at their index, last taken out first.
bool PutBackRemoved(TMiscKernel& run, WalkStep& step) {
  const NewSpacingState& state = State(run);
  if (!state.step2 || state.changes.Removed().empty()) return false;
  const std::vector<TNSPchanges>& removed = state.changes.Removed();
  const bool reposition = kRepositionGrace.Checked(run.OptionValues);
  const int32_t slashedAt = kSlashedGraceAt.Value(run.OptionValues);
  const int32_t unslashedAt = kUnslashedGraceAt.Value(run.OptionValues);
  bool changed = false;
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    const TNSPchanges& change = *it;
    if (change.measure != step.measure || change.slot != step.slot || change.layer != step.layer) continue;
    const int index = std::min<int>(change.index, step.frame->entryCount);
    if (!FX_InsertEXENTRY(step.frame, static_cast<int16_t>(index), 1, kVersionCurrent)) continue;
    EXENTRY& entry = step.frame->entries[index];
    entry = change.entry;
    changed = true;
    if (!reposition || (entry.flags & kGraceKeepsPlace) == kGraceKeepsPlace) continue;
    const int32_t offset = (entry.flags2 & kEntry2SlashedGrace) != 0 ? slashedAt : unslashedAt;
    if (offset != 0) entry.hOffset = static_cast<int16_t>(offset);
  }
  return changed;
}

// The staff's keys and current spec in the measure, into the step: only the
// complementary rhythm's work reads them (the stem question of the accidental
// estimate, the rhythm's pitch), so they are asked on its first need in a
// staff and measure rather than for every staff the walk visits.
void StaffDetails(TMiscKernel& run, WalkStep& step) {
  NewSpacingWalkState& walk = run.State<NewSpacingWalkState>();
  if (walk.detailsStaff == step.staff && walk.detailsMeasure == step.measure) return;
  walk.detailsStaff = step.staff;
  walk.detailsMeasure = step.measure;
  fx_loadcurrstaffspec(step.staff, step.measure, 0, step.staffSpec);
  const auto measure = static_cast<int16_t>(step.measure);
  const auto staff = static_cast<int16_t>(step.staff);
  step.concertKey = FX_GetKeySig(measure, staff, 0, 0, kVersionCurrent);
  // In concert pitch the key shown is the concert key.
  step.shownKey = Runs.transposed ? FX_GetKeySig(measure, staff, 1, 0, kVersionCurrent) : step.concertKey;
}

// The measure's accidental estimate at a note entry on its first beat: 10 per
// note that shows an accidental, 10 more for a note beside a down stem.
void EstimateAccidentals(TMiscKernel& run, WalkStep& step, const EXENTRY& entry) {
  if ((entry.flags & kEntryHasNotes) == 0 || entry.position != 0) return;
  bool stemUp = true;
  bool stemAsked = false;
  NewSpacingState& state = State(run);
  const int notes = std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry);
  for (int n = 0; n < notes; ++n) {
    int weight = NoteHasAcci(step.staff, step.measure, entry.entryNumber, n) ? kEstimateWeight : 0;
    if ((entry.notes[n].flags & kNoteStemSideB) != 0) {
      if (!stemAsked) {
        EXENTRY found{};
        stemAsked = true;
        StaffDetails(run, step);
        if (!FindEntry(step.region.start.staffList, step.slot, step.measure, entry.entryNumber, found, nullptr,
                       nullptr, false, &stemUp, step.staff, step.concertKey, nullptr,
                       static_cast<int>(FindEntryMode::ByNumber), Runs.transposed, step.shownKey))
          stemUp = true;
      }
      if (!stemUp) weight += kEstimateWeight;
    }
    state.accidentalEstimate = std::max(state.accidentalEstimate, weight);
  }
}

// The first step's work at one entry, into `change`; true when the entry or
// the frame changed.
bool PrepareEntry(TMiscKernel& run, NewSpacingState& state, WalkStep& step, TNSPchanges& change) {
  EXENTRY& entry = step.Entry();
  bool changed = false;
  if (kGlissandi.Checked(run.OptionValues) && (entry.flags & kEntryHasNotes) != 0 &&
      (entry.flags2 & kEntry2HasSmartShapes) != 0 && entry.noteCount > 0 &&
      (entry.notes[0].flags & kNoteTiedForward) == 0 && SmS.StartGliss(entry.entryNumber)) {
    entry.notes[0].flags |= kNoteTiedForward;
    change.entryNumber = entry.entryNumber;
    change.glissandoSet = 1;
    changed = true;
  }
  if (kHiddenAsVisible.Checked(run.OptionValues) && (entry.flags & kEntryHasNotes) != 0 &&
      (entry.flags & kEntryHidden) != 0 && (entry.flags2 & kEntry2Ignore) == 0) {
    entry.flags &= ~kEntryHidden;
    change.entryNumber = entry.entryNumber;
    change.hiddenCleared = 1;
    changed = true;
  }
  const int temporarySlot = TemporarySlot(state, step);
  if (step.slot != temporarySlot) {
    // The positions and the accidental estimate serve the complementary
    // rhythm alone: gathered only when this step writes one.
    if (temporarySlot != 0) {
      if ((entry.flags & kEntryHidden) == 0 || (entry.flags & kEntryHasLyrics) != 0)
        state.positions.push_back(int32_t{entry.position});
      EstimateAccidentals(run, step, entry);
    }
    if (kAvoidOverflowSpace.Checked(run.OptionValues) &&
        HandleExtraNotes(entry, step.frame, step.index, run.MeasureSpec, step.measureDuration, change))
      changed = true;
  }
  // HandleExtraNotes may have moved the entries: the entry is read afresh.
  EXENTRY& current = step.Entry();
  if (kGraceNotesIgnored.Checked(run.OptionValues) && current.actualDuration == 0) {
    change.entryNumber = current.entryNumber;
    change.measure = step.measure;
    change.slot = step.slot;
    change.layer = step.layer;
    change.index = step.index;
    if (Host.FinaleVersion < kFirstHostIgnoringGrace) {
      change.removed = 1;
      change.entry = current;
      current.flags2 = static_cast<uint16_t>(current.flags2 & ~kEntry2HasSmartShapes);
      current.flags &= ~kGraceDetailFlags;
      run.DeleteEntry = true;
    } else {
      current.flags2 = static_cast<uint16_t>(current.flags2 | kEntry2Ignore);
      change.graceSpacingSet = 1;
      changed = true;
    }
  }
  return changed;
}

bool SpacingEntry(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  NewSpacingState& state = State(run);
  if (state.step2) return PostProcessor(run, entry);
  TNSPchanges change;
  bool changed = false;
  if ((entry.flags & kEntryHasLyrics) != 0) {
    NewSpacingWalkState& walk = run.State<NewSpacingWalkState>();
    if (HandleSyllablesMain(walk.rules, step.region.start.staffList, step.slot, step.layer, *step.frame, step.index,
                            entry, change, kHideMelismas.Checked(run.OptionValues)))
      changed = change.lyricCleared != 0;
  }
  if (PrepareEntry(run, state, step, change)) changed = true;
  KeepSpacingChange(state.changes, change, step.Entry().entryNumber);
  return changed;
}

// The first complementary note's accidental: the frame is saved and loaded
// again so that the note has its number, then the record is written.
bool PlaceFirstAccidental(WalkStep& step, int offset) {
  FX_SaveTGF(step.frame, kVersionCurrent);
  step.ReplaceFrame(FX_LoadTGF(step.region.start.staffList, static_cast<int16_t>(step.slot),
                               static_cast<int16_t>(step.measure), static_cast<int16_t>(step.layer), 1,
                               kVersionCurrent));
  if (step.frame == nullptr || step.frame->entryCount == 0) return false;
  EXENTRY& entry = step.frame->entries[step.frame->entryCount - 1];
  EDTAccidentalMods2012 mod{};
  short inci = 0;
  const bool found = fx_loadaccidentalmod(entry.entryNumber, entry.notes[0].noteID, mod, inci);
  mod.noteID = entry.notes[0].noteID;
  mod.hOffset = static_cast<int16_t>(offset);
  if (found)
    fx_saveaccidentalmod(entry.entryNumber, mod, inci);
  else
    fx_addaccidentalmod(entry.entryNumber, mod);
  entry.flags |= kEntryHasNoteDetails;
  return true;
}

// First step, at the end of the temporary staff's empty first layer: the
// complementary rhythm of the measure.
bool FrameEnd(TMiscKernel& run, WalkStep& step) {
  if (step.layer != 0 || step.frame->entryCount != 0) return false;
  NewSpacingState& state = State(run);
  const int slot = TemporarySlot(state, step);
  if (slot == 0 || step.slot != slot) return false;
  const std::vector<ComplementaryNote> rhythm =
      ComplementaryRhythm(state.positions, step.measureDuration, kMinimumDistance.Value(run.OptionValues),
                          kPlainValuesOnly.Checked(run.OptionValues));
  const int32_t firstAlteration = kFirstAlteration.Value(run.OptionValues);
  const int offset = ComplementaryAccidentalOffset(kAccidentalPosition.Value(run.OptionValues),
                                                   kAccidentalMove.Value(run.OptionValues), state.accidentalEstimate);
  StaffDetails(run, step);
  bool changed = false;
  for (const ComplementaryNote& note : rhythm) {
    const int16_t at = step.frame->entryCount;
    if (!FX_InsertEXENTRY(step.frame, at, 1, kVersionCurrent)) break;
    EXENTRY& entry = step.frame->entries[at];
    entry.flags = kComplementaryEntry;
    entry.noteCount = 1;
    entry.notes[0].noteID = 1;
    entry.notes[0].flags = kNoteProgramBuilt;
    entry.notes[0].displacement = static_cast<int16_t>(state.complementaryPitch);
    int alteration = 0;
    if (entry.position == 0 || state.complementaryPitch == kNoComplementaryPitch) {
      entry.notes[0].displacement = kComplementaryMiddle;
      const int shown = GetNormTCD(entry.notes[0], step.concertKey, step.shownKey, Runs.transposed, &step.staffSpec);
      state.complementaryPitch = kComplementaryFold - shown;
      entry.notes[0].displacement = static_cast<int16_t>(state.complementaryPitch);
      GetNormTCD(entry.notes[0], step.concertKey, step.shownKey, Runs.transposed, &step.staffSpec, &alteration);
    }
    const bool first = note.position == 0;
    if (first && firstAlteration != 0) {
      entry.notes[0].alteration = static_cast<int16_t>(firstAlteration - alteration);
      entry.notes[0].flags |= kNoteShowAccidental;
    }
    entry.position = note.position;
    entry.actualDuration = note.duration;
    entry.duration = static_cast<int16_t>(note.duration);
    changed = true;
    if (first && offset != 0 && firstAlteration != 0 && !PlaceFirstAccidental(step, offset)) return false;
  }
  return changed;
}

}  // namespace

std::vector<ComplementaryNote> ComplementaryRhythm(std::vector<int32_t> positions, int32_t measureDuration,
                                                   int32_t minimumDistance, bool plainValuesOnly) {
  positions.push_back(measureDuration);
  std::sort(positions.begin(), positions.end());
  std::vector<ComplementaryNote> notes;
  int32_t last = 0;
  for (const int32_t p : positions) {
    if (p < last + minimumDistance) continue;
    const int32_t gap = p - last;
    if (plainValuesOnly && AddDots(DotsBase(gap), CountDots(gap)) != gap) continue;
    // A gap longer than an entry holds: double whole notes, the last holding
    // what is left.
    const int32_t longest = LongestPieceOf(gap);
    for (int32_t at = last; at < p; at += longest) notes.push_back({at, std::min(longest, p - at)});
    last = p;
  }
  return notes;
}

int ComplementaryAccidentalOffset(int position, int moveBy, int estimate) {
  if (estimate == 0) return position;
  if (position >= 1) return position + moveBy * estimate / kEstimateUnit;
  if (position <= -1) return position - moveBy * estimate / kEstimateUnit;
  return -moveBy * (estimate + kEstimateUnit) / kEstimateUnit;
}

bool ComplementaryRhythmChosen(const TOptionValues& values) { return kComplementary.Checked(values); }

bool KeepSpacingChange(TNSPchangeList& changes, const TNSPchanges& change, int32_t entryNumber) {
  if (change.entryNumber <= 0) return false;
  if (change.entryNumber != entryNumber) {
    _AlertMessage(0, AnsiString("Internal error: invalid NSP entnum"), AnsiString("Interner Fehler: falsche NSP Nummer"),
                  0, 0);
    return false;
  }
  changes.Add(change);
  return true;
}

ToolSeat NewSpacingSeat() {
  return {.utility = kUtilityNewSpacing,
          .kind = RunKind::MeasureWalk,
          .precondition = CheckBeforeRegion,
          .regionAsked = MayAskForTheDocument,
          .regionCheck = CheckRegion,
          .stepStart = StartNewSpacingStep,
          .stepEnd = EndNewSpacingStep,
          .checkBeforeUndo = SecondStepInItsDocument,
          .prepareWalk = PrepareWalk,
          .measureStart = MeasureStart,
          .frameStart = PutBackRemoved,
          .entryHook = SpacingEntry,
          .frameEnd = FrameEnd};
}

ToolOptionRows NewSpacingOptionRows() { return {kUtilityNewSpacing, kOptionRows}; }
