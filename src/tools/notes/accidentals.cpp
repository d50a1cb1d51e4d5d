// Accidentals: each note of a note entry goes through the selected steps in
// the order of the options page. An altered note (alteration not 0 against
// the key signature) looks back for a repetition inside its measure, a
// natural across bar lines.
#include "tools/notes/accidentals.h"

#include <vcl.h>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/host_menu_commands.h"
#include "model/staff_systems.h"

namespace {

constexpr int kFirstYearWithAccidentalCheck = 2004;
constexpr int kFirstYearWithNewLayoutCommand = 2014;
// Set together when a sign is forced on: one flag displays it, the other keeps it from being
// recalculated.
constexpr uint32_t kShownAndFrozen = kNoteShowAccidental | kNoteFreezeAccidental;

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kUnfreeze{"unfreeze", 0, u"Unfreeze existing accidentals"};
constexpr CheckRow kCheck{"check", 1, u"Check accidentals"};
constexpr CheckRow kSharpsFlats{"sharpsFlats", 2, u"Put sharps/flats on all notes"};
constexpr CheckRow kNaturals{"naturals", 3, u"Put naturals on all notes"};
constexpr CheckRow kRepetitions{"repetitions", 4, u"Remove accidentals from immediate repetitions"};
constexpr CheckRow kWholeChord{"wholeChord", 5, u"- but only when the whole chord is identical"};
constexpr CheckRow kTies{"ties", 6, u"Remove accidentals from tied notes"};
constexpr CheckRow kSystemSharpsFlats{"systemSharpsFlats", 7, u"Put sharps/flats on all notes at the beginning of each staff system:"};
constexpr CheckRow kSystemNaturals{"systemNaturals", 8, u"Put naturals on all notes at the beginning of each staff system:"};
constexpr OptionRow kOptionRows[] = {kUnfreeze, kCheck, kSharpsFlats, kNaturals, kRepetitions, kWholeChord, kTies,
                                     kSystemSharpsFlats, kSystemNaturals};

// Accidentals' options, read by field once a run; all check boxes.
struct AccidentalOptions {
  // These defaults last only until Read, which overwrites every field from the dialog's values.
  bool unfreeze = true;
  bool check = true;
  bool sharpsFlats = true;
  bool naturals = true;
  bool repetitions = true;
  bool wholeChord = true;
  bool ties = true;
  bool systemSharpsFlats = true;
  bool systemNaturals = false;

  static AccidentalOptions Read(const TOptionValues& values) {
    AccidentalOptions o;
    o.unfreeze = kUnfreeze.Checked(values);
    o.check = kCheck.Checked(values);
    o.sharpsFlats = kSharpsFlats.Checked(values);
    o.naturals = kNaturals.Checked(values);
    o.repetitions = kRepetitions.Checked(values);
    o.wholeChord = kWholeChord.Checked(values);
    o.ties = kTies.Checked(values);
    o.systemSharpsFlats = kSystemSharpsFlats.Checked(values);
    o.systemNaturals = kSystemNaturals.Checked(values);
    return o;
  }
};

struct AccidentalsState : TToolState {
  AccidentalOptions options;
};

void BeginAccidentals(TMiscKernel& run) {
  run.State<AccidentalsState>().options = AccidentalOptions::Read(run.OptionValues);
}

// Finale checks the accidentals of the selection (else of the document)
// first, on hosts that can.
void CheckInFinaleFirst(TMiscKernel&) {
  if (Host.FinaleVersion < kFirstYearWithAccidentalCheck) return;
  FX_ExecuteMenuItem(Host.FinaleVersion >= kFirstYearWithNewLayoutCommand ? kMenuUpdateLayout2014 : kMenuUpdateLayout,
                     kVersionCurrent);
  // A start measure of 0 means nothing is selected, and the document region is used. The region
  // has to be set before the check command, which works on the current one.
  FX_SetCurERegion(Host.Immediate_SelRegion.start.measure != 0 ? &Host.Immediate_SelRegion : &Host.Immediate_DocRegion,
                   kVersionCurrent);
  FX_ExecuteMenuItem(kMenuCheckAccidentals, kVersionCurrent);
}

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }
// Capped so that loops over the notes stay inside the entry's array even when the stored count is
// larger.
int NoteCount(const EXENTRY& entry) { return entry.noteCount < kMaxNotesPerEntry ? entry.noteCount : kMaxNotesPerEntry; }
bool Shows(const EXNOTE& note) { return (note.flags & kNoteShowAccidental) != 0; }
// Compares spelling, not sound: two enharmonic notes on different steps are not alike.
bool SpelledAlike(const EXNOTE& a, const EXNOTE& b) {
  return a.displacement == b.displacement && a.alteration == b.alteration;
}
// A reference note that continues a tie into its measure's start says
// nothing about what the reader remembers.
bool TiedIntoMeasure(const EXENTRY& reference, const EXNOTE& note) {
  return reference.position == 0 && (note.flags & kNoteTiedBackward) != 0;
}

// Whether note `k` of `entry` repeats what the reference entry showed.
bool RepeatsReference(const EXENTRY& entry, int k, const EXENTRY& reference, bool wholeChord) {
  if (!IsNoteEntry(reference)) return false;
  if (wholeChord) {
    // The chords are compared index by index, so count and order must both agree. k plays no part
    // here, and each note of the entry gets the same answer.
    if (reference.noteCount != entry.noteCount) return false;
    for (int i = 0; i < NoteCount(entry); ++i) {
      if (TiedIntoMeasure(reference, reference.notes[i])) return false;
      if (!SpelledAlike(reference.notes[i], entry.notes[i])) return false;
    }
    return true;
  }
  const EXNOTE& note = entry.notes[k];
  bool found = false;
  // The loop goes on after a match because a chord can hold one step twice. If the reference has a
  // step with alterations 0 and 1, neither counts as repeated, since the reader has seen both.
  for (int i = 0; i < NoteCount(reference); ++i) {
    const EXNOTE& other = reference.notes[i];
    if (other.displacement != note.displacement) continue;
    if (TiedIntoMeasure(reference, other)) return false;
    if (other.alteration != note.alteration) return false;
    found = true;
  }
  // Still false when the reference does not contain this step at all.
  return found;
}

// The previous note entry holds this pitch tied on to this note.
bool TiedFromPrevious(const std::optional<EXENTRY>& previous, const EXNOTE& note) {
  // Serves notes whose own backward tie flag is not set: the tie is recognised from the forward
  // flag of a note spelled alike in the entry before.
  if (!previous.has_value() || !IsNoteEntry(*previous)) return false;
  for (int i = 0; i < NoteCount(*previous); ++i) {
    const EXNOTE& other = previous->notes[i];
    if (SpelledAlike(other, note) && (other.flags & kNoteTiedForward) != 0) return true;
  }
  return false;
}

bool FirstMeasureOfSystem(const WalkStep& step) {
  // Systems are numbered from 1 while the vector starts at 0. Without a system list, or with a
  // number outside it, the measure does not count as a system start.
  if (step.systems == nullptr || step.system < 1 || step.system > step.systems->Count()) return false;
  return step.systems->Systems[static_cast<size_t>(step.system - 1)].startMeasure == step.measure;
}

// The steps for note `k`; true when they changed it.
bool HandleNote(const AccidentalOptions& o, WalkStep& step, EXENTRY& entry, int k) {
  // The order of the steps matters: each one works on the flags the earlier ones left, so signs
  // are first forced on, then thinned out, and last restored at system starts.
  EXNOTE& note = entry.notes[k];
  const bool altered = note.alteration != 0;
  bool changed = false;
  if (o.unfreeze && (note.flags & kNoteFreezeAccidental) != 0) {
    note.flags &= ~kNoteFreezeAccidental;
    changed = true;
  }
  if (o.check) {
    // Clearing the shown flag here means that the repetition and tie steps find a sign only if the
    // next step puts one on again.
    note.flags &= ~(kNoteShowAccidental | kNoteAccidentalChecked);
    entry.flags2 |= kEntry2CheckAccidentals;
    changed = true;
  }
  // Alteration is measured against the key. In G major an F sharp has alteration 0 and follows the
  // naturals option, while an F natural has -1 and follows the sharps and flats option.
  if (altered ? o.sharpsFlats : o.naturals) {
    note.flags |= kShownAndFrozen;
    changed = true;
  }
  if (o.repetitions && Shows(note)) {
    // The first entry of a measure has no previous one inside it, so an altered note there keeps
    // its sign, whereas an unaltered note may still be matched with the measure before.
    const std::optional<EXENTRY>& reference = altered ? step.previousInMeasure : step.previousOnStaff;
    if (reference.has_value() && RepeatsReference(entry, k, *reference, o.wholeChord)) {
      note.flags &= ~kNoteShowAccidental;
      changed = true;
    }
  }
  // Tested afresh, because the repetition step may just have hidden the sign.
  if (o.ties && Shows(note)) {
    if ((note.flags & kNoteTiedBackward) != 0) {
      note.flags &= ~kNoteShowAccidental;
      changed = true;
    } else if (TiedFromPrevious(step.previousOnStaff, note)) {
      // Completes the tie on this side, so that later looks at this note find it tied.
      note.flags |= kNoteTiedBackward;
      note.flags &= ~kNoteShowAccidental;
      changed = true;
    }
  }
  // Runs after the removals on purpose: a sign hidden as a repetition or tie comes back at the
  // start of a system. It is shown but not frozen.
  if (entry.position == 0 && !Shows(note) && (altered ? o.systemSharpsFlats : o.systemNaturals) &&
      FirstMeasureOfSystem(step)) {
    note.flags |= kNoteShowAccidental;
    changed = true;
  }
  // A hidden accidental is never left frozen.
  if (!Shows(note)) note.flags &= ~kNoteFreezeAccidental;
  return changed;
}

}  // namespace

// Hook for each entry of the staff walk; true tells the walk that at least one note was changed.
// Entries without notes and keys that are not standard are left alone.
bool Accidentals(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if (!IsNoteEntry(entry)) return false;
  if (!IsStandardKey(step.concertKey)) {
    // The flag lives in the shared Tools object, so the alert does not come up again for every
    // further entry in such a key.
    if (!Tools.warnedNonLinearKey) {
      Tools.warnedNonLinearKey = true;
      _AlertMessage(0, AnsiString("This plug-in works with standard key signatures only"),
                    AnsiString("Dieser Plug-In funktioniert nur mit Standard-Tonarten."), 0, 0);
    }
    return false;
  }
  const AccidentalOptions& options = run.State<AccidentalsState>().options;
  bool changed = false;
  // Does not stop at the first change, since every note must go through the steps.
  for (int k = 0; k < NoteCount(entry); ++k)
    if (HandleNote(options, step, entry, k)) changed = true;
  return changed;
}

// needsStaffSystems goes with FirstMeasureOfSystem, which finds no system start without the list.
// The host's own check runs before the undo block, and so before any entry reaches the hook.
ToolSeat AccidentalsSeat() {
  return {.utility = kUtilityAccidentals,
          .kind = RunKind::StaffWalk,
          .beginRun = BeginAccidentals,
          .beforeUndoBlock = CheckInFinaleFirst,
          .needsStaffSystems = true,
          .entryHook = Accidentals};
}

ToolOptionRows AccidentalsOptionRows() { return {kUtilityAccidentals, kOptionRows}; }
