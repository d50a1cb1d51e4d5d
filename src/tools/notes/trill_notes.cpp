#include "tools/notes/trill_notes.h"

#include <algorithm>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/articulations.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_menu_commands.h"
#include "host/noteheads_accidentals.h"
#include "host/per_note_details.h"
#include "tools/common/custom_flag.h"

namespace {

constexpr int16_t kLoadOption = 1;
constexpr int32_t kLongestTrillNote = 1024;
constexpr int kMakeVariant = 1;
constexpr int16_t kSilent = -127;           // key velocity change that silences a note
constexpr int16_t kTrillKeyChange = -126;   // key number change of a silenced trill note
constexpr uint32_t kTrillNoteFlags = kEntryVoice2 | kEntryHasNoteDetails;
// What a trill note made here carries, besides its second-flag mark.
constexpr uint32_t kTrillNoteMarks = kEntryHasStemDetails | kEntryVoice2 | kEntryHasPerformanceData |
                                     kEntryHasArticulations;

// The grace-note window of option 0: 4 x (600 div n) .. 4 x (1024 div n) EDU.
constexpr int kWindowLow = 600;
constexpr int kWindowHigh = 1024;
constexpr int kWindowFactor = 4;

// The rows of its options dialog that it reads, by name.
constexpr NumberRow kGraceDuration{"graceDuration", 0, u"Duration of grace notes to be modified (4=quarter)"};
constexpr CheckRow kAutomaticRest{"automaticRest", 1, u"Automatic hidden rest duration"};
constexpr NumberRow kRestDuration{"restDuration", 2, u"Hidden rest duration in EDU (1024=quarter):"};
constexpr NumberRow kSize{"size", 3, u"Size percentage for trill note"};
constexpr OptionRow kOptionRows[] = {kGraceDuration, kAutomaticRest, kRestDuration, kSize};

// Options of utility 0, read by field once a run.
struct TrillNoteOptions {
  int graceDuration = 4;
  bool automaticRest = true;
  int restDuration = 512;
  int size = 80;

  static TrillNoteOptions Read(const TOptionValues& values) {
    TrillNoteOptions options;
    options.graceDuration = kGraceDuration.Value(values);
    options.automaticRest = kAutomaticRest.Checked(values);
    options.restDuration = kRestDuration.Value(values);
    options.size = kSize.Value(values);
    return options;
  }
};

struct TrillNotesState : TToolState {
  TrillNoteOptions options;
  // The parentheses' definitions, found or made at the first trill note of a
  // run (0 = not yet).
  int leftParenthesis = 0;
  int rightParenthesis = 0;
  // A trill note was made in this run (the measures in the run's
  // ChangedFrom..ChangedTo): Finale respaces them after the run.
  bool changed = false;
};

void BeginTrillNotes(TMiscKernel& run) {
  TrillNotesState& state = run.State<TrillNotesState>();
  state.options = TrillNoteOptions::Read(run.OptionValues);
  state.leftParenthesis = 0;
  state.rightParenthesis = 0;
  state.changed = false;
}

// After the walk, while the mass edit is open: the measures with new trill
// notes are respaced by Finale, with the Selection tool and the layout
// updated first; the run's region is selected again afterwards.
void RespaceChangedMeasures(TMiscKernel& run, const EREGION& region) {
  TrillNotesState& state = run.State<TrillNotesState>();
  if (!state.changed || run.ChangedFrom <= 0 || run.ChangedTo < run.ChangedFrom) return;
  FX_ExecuteMenuItem(kMenuSelectionTool, kVersionCurrent);
  FX_ExecuteMenuItem(kMenuUpdateLayout, kVersionCurrent);
  EREGION changed = *Host.DocRegion;
  changed.start.measure = static_cast<int16_t>(run.ChangedFrom);
  changed.end.measure = static_cast<int16_t>(run.ChangedTo);
  FX_SetCurERegion(&changed, kVersionCurrent);
  FX_ExecuteMenuItem(kMenuRespace, kVersionCurrent);
  FX_SetCurERegion(&region, kVersionCurrent);
  state.changed = false;
}

// A parenthesis definition of a trill note; everything not set is 0.
EDTArticulationDefinition2012 TrillParenthesis(bool left) {
  const bool standard = Host.GUsingStandardMusicFontLayout;
  EDTArticulationDefinition2012 d{};
  d.mainChar = d.altChar = left ? (standard ? 0xE0F5 : '(') : (standard ? 0xE0F6 : ')');
  d.size = d.altSize = 24;
  d.flags = 16;
  d.mainHOffset = d.altHOffset = static_cast<int16_t>(left ? (standard ? -17 : -12) : (standard ? 18 : 32));
  d.mainVOffset = d.altVOffset = static_cast<int16_t>(standard ? -1 : -8);
  return d;
}

// The left parenthesis' adjustment: clear of an accidental, or none.
int LeftAdjustment(bool accidental) {
  if (!accidental) return 0;
  return Host.GUsingStandardMusicFontLayout ? -28 : -33;
}

// A grace note of the duration option 0 chooses (4 = quarter).
bool InGraceWindow(const EXENTRY& entry, int graceDuration) {
  if ((entry.flags & kEntryGraceNote) == 0 || graceDuration < 1) return false;
  return entry.duration >= kWindowFactor * (kWindowLow / graceDuration) &&
         entry.duration <= kWindowFactor * (kWindowHigh / graceDuration);
}

// Variant 1, steps 2.1 to 2.8: the grace note at i moves behind the main
// note, into voice 2 after a hidden rest; the frame is saved and loaded
// again. False when the grace note already launches voice-2 entries.
bool MoveGraceNote(const TrillNoteOptions& options, WalkStep& step, bool& accidental) {
  const int i = step.index;
  const EXENTRY grace = step.frame->entries[i];
  if ((grace.flags & kEntryVoice2Launch) != 0) return false;
  accidental = NoteHasAcci(step.staff, step.measure, grace.entryNumber, grace.noteCount - 1);

  EXENTRY main = step.frame->entries[i + 1];
  main.flags |= kEntryVoice2Launch;
  const int32_t d = main.duration;
  const int32_t rest = options.automaticRest ? (accidental ? d * 3 / 8 : d / 4)
                                             : std::min<int32_t>(options.restDuration, d * 3 / 4);
  int32_t trill = kLongestTrillNote;
  while (trill > 1 && d - rest < trill) trill /= 2;

  // The main note takes the grace note's place, the hidden rest and the
  // trill note follow it; the entry array may move at the insert.
  if (!FX_InsertEXENTRY(step.frame, static_cast<int16_t>(i + 1), 1, kVersionCurrent)) return false;
  step.frame->entries[i] = main;
  EXENTRY& hidden = step.frame->entries[i + 1];
  hidden = EXENTRY{};
  hidden.flags = kHiddenTrillRest;
  hidden.duration = static_cast<int16_t>(rest);
  hidden.actualDuration = rest;
  hidden.position = main.position;
  EXENTRY& note = step.frame->entries[i + 2];
  note = grace;
  note.flags |= kTrillNoteFlags;
  note.duration = static_cast<int16_t>(trill);
  note.actualDuration = trill;

  // Saved and loaded again, so that the rest has its number.
  FX_SaveTGF(step.frame, kVersionCurrent);
  step.ReplaceFrame(FX_LoadTGF(step.frame->staffList, static_cast<int16_t>(step.slot),
                               static_cast<int16_t>(step.measure), static_cast<int16_t>(step.layer), kLoadOption,
                               kVersionCurrent));
  return true;
}

// Variant 2, step 3: a trill note made by variant 1 at i + 2; false for any
// other group of entries.
bool FindTrillNote(const WalkStep& step, bool& accidental) {
  const int i = step.index;
  if (i + 2 >= step.frame->entryCount) return false;
  const EXENTRY& main = step.frame->entries[i];
  const EXENTRY& rest = step.frame->entries[i + 1];
  const EXENTRY& note = step.frame->entries[i + 2];
  if ((main.flags & kEntryVoice2Launch) == 0 || rest.flags != kHiddenTrillRest) return false;
  if ((note.flags & kTrillNoteMarks) != kTrillNoteMarks || (note.flags2 & kEntry2TrillNote) == 0) return false;
  EDTStemCustom custom{};
  if (!fx_loadentrydetail(kTagStemUpCustom, note.entryNumber, 0, &custom, static_cast<int>(sizeof custom)) ||
      custom.customFlag != 0)
    return false;
  accidental = NoteHasAcci(step.staff, step.measure, note.entryNumber, note.noteCount - 1);
  return true;
}

// Variant 1, step 5: the trill note's marks, silence, size and parentheses.
void FinishTrillNote(TrillNotesState& state, EXENTRY& note, bool accidental) {
  SetCustomFlag(note, 0, true, true);
  TPerfData playback;
  playback.Load(note);
  for (EDTPerformanceData& record : playback) {
    record.velocityChange = kSilent;
    record.keyChange = kTrillKeyChange;
  }
  playback.Save(note);
  note.flags |= kEntryHasPerformanceData;
  note.flags &= ~kEntryGraceNote;
  note.flags2 |= kEntry2TrillNote;
  if (state.leftParenthesis == 0) state.leftParenthesis = FindOrCreateArticulation(TrillParenthesis(true));
  if (state.rightParenthesis == 0) state.rightParenthesis = FindOrCreateArticulation(TrillParenthesis(false));
  AddArticulation(note, state.leftParenthesis, LeftAdjustment(accidental), 0);
  AddArticulation(note, state.rightParenthesis, 0, 0);
}

// Row 16 of the walk: a note that is not the frame's last; in variant 1 a
// grace note of the chosen duration.
bool TrillNoteHook(TMiscKernel& run, WalkStep& step) {
  const EXENTRY& entry = step.Entry();
  if (step.index + 1 >= step.frame->entryCount || (entry.flags & kEntryHasNotes) == 0) return false;
  if (run.Variant == kMakeVariant && !InGraceWindow(entry, run.State<TrillNotesState>().options.graceDuration))
    return false;
  if (!MakeTrillNote(run, step)) return false;
  run.State<TrillNotesState>().changed = true;
  step.measureChanged = true;
  return true;
}

}  // namespace

bool MakeTrillNote(TMiscKernel& run, WalkStep& step) {
  TrillNotesState& state = run.State<TrillNotesState>();
  if ((step.Entry().flags & kEntryHasNotes) == 0 || step.Entry().noteCount < 1) return false;
  const bool make = run.Variant == kMakeVariant;
  bool accidental = false;
  if (make) {
    if (!MoveGraceNote(state.options, step, accidental)) return false;
    // The frame did not load again: nothing left to write into; what was
    // saved stays.
    if (step.frame == nullptr) return true;
  } else if (!FindTrillNote(step, accidental)) {
    return false;
  }
  const int at = step.index + 2;
  if (at >= step.frame->entryCount) {
    step.index = step.frame->entryCount;
    return true;
  }
  EXENTRY& note = step.frame->entries[at];
  EDTEntrySize size{};
  size.sizePercent = static_cast<int16_t>(state.options.size);
  fx_saveentrydetail(kTagEntrySize, note.entryNumber, 0, &size, static_cast<int>(sizeof size));
  if (make) {
    FinishTrillNote(state, note, accidental);
  } else {
    const EDTArticulationDefinition2012 left = TrillParenthesis(true);
    AdjustArticulationX(note.entryNumber, left.mainChar, left.mainHOffset, LeftAdjustment(accidental));
  }
  step.index = at;
  return true;
}

ToolSeat TrillNotesSeat() {
  return {.utility = kUtilityTrillNotes,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginTrillNotes,
          .afterRun = RespaceChangedMeasures,
          .entryHook = TrillNoteHook};
}

ToolOptionRows TrillNotesOptionRows() { return {kUtilityTrillNotes, kOptionRows}; }
