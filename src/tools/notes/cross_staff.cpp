// Cross-Staff: per staff the destination (the next or previous slot) and the
// opposite staff; per layer the count of note entries handled, across
// measures; per measure the destination's first-layer frame, which receives
// a hidden rest that fills it when it is empty.
#include "tools/notes/cross_staff.h"

#include <cstdint>
#include <memory>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "tools/common/rest_padding.h"

namespace {

constexpr int16_t kLoadOption = 1;
constexpr int kDestinationLayer = 0;
constexpr int16_t kBeamedLimit = 512;            // an eighth: notes this short are beamed
constexpr int kStepsPerOctave = 7;
constexpr int16_t kSideOffset = 28;              // notehead beside the stem: one flag
constexpr int16_t kBothSidesOffset = 55;         // both flags
constexpr int16_t kFullSize = 100;
constexpr int16_t kCrossStaffBeam = 2;
constexpr int16_t kAdjusted = -1;
constexpr int kMaxDetails = 1000;                // bound on a detail list that does not shrink
constexpr uint32_t kCrossStaffEntryFlags =
    kEntryStemUp | kEntryCrossStaffC | kEntryCrossStaffB | kEntryCrossStaffA | kEntryFreezeStem;  // 0x159
constexpr uint32_t kBesideStem = kNoteStemSideA | kNoteStemSideB;

enum class Pitches { All, Below, Above };
enum class Direction { Previous, Next };

using namespace cross_staff_rows;
constexpr OptionRow kOptionRows[] = {kBeamAdjustment, kFillEmpty, kRemoveExisting, kSingleNotes, kOctaves, kChords,
                                     kEvery, kStartWith, kSplitPoint, kPitches, kDirection};

// Cross-Staff's options, read by field once a run.
struct CrossStaffOptions {
  int beamAdjustment = 0;
  bool fillEmpty = true;
  bool removeExisting = true;
  bool singleNotes = true;
  bool octaves = true;
  bool chords = true;
  int every = 1;
  int startWith = 1;
  int splitPoint = 0;              // a key number after the run's note-name step
  Pitches pitches = Pitches::All;
  Direction direction = Direction::Next;

  static CrossStaffOptions Read(const TOptionValues& values) {
    CrossStaffOptions o;
    o.beamAdjustment = kBeamAdjustment.Value(values);
    o.fillEmpty = kFillEmpty.Checked(values);
    o.removeExisting = kRemoveExisting.Checked(values);
    o.singleNotes = kSingleNotes.Checked(values);
    o.octaves = kOctaves.Checked(values);
    o.chords = kChords.Checked(values);
    o.every = kEvery.Value(values) > 0 ? kEvery.Value(values) : 1;  // the dialog keeps it at 1..100
    o.startWith = kStartWith.Value(values);
    o.splitPoint = kSplitPoint.Value(values);
    o.pitches = kPitches.Value(values) == 2 ? Pitches::Above : kPitches.Value(values) == 1 ? Pitches::Below : Pitches::All;
    o.direction = kDirection.Value(values) == 0 ? Direction::Previous : Direction::Next;
    return o;
  }
};

struct CrossStaffState : TToolState {
  CrossStaffOptions options;
  int destinationSlot = 0;       // 0 = none
  int destination = 0;           // the destination staff, 0 = none
  int opposite = 0;              // the staff in the other direction, 0 = none
  int handled = 0;               // note entries of the layer that reached the tool
  std::unique_ptr<LoadedFrame> destinationFrame;  // this measure's, with option 1
  bool destinationWritten = false;
};

CrossStaffState& StateOf(TMiscKernel& run) { return run.State<CrossStaffState>(); }

void BeginCrossStaff(TMiscKernel& run) {
  CrossStaffState& state = StateOf(run);
  state.options = CrossStaffOptions::Read(run.OptionValues);
  state.destinationFrame.reset();
}

// The staff at `slot` when the slot counts: above 0 and, in a region on the
// document's own list, not past its last slot. 0 = none.
int StaffAtSlot(const EREGION& region, int slot) {
  if (slot < 1) return 0;
  if (region.start.staffList == 0 && Host.DocRegion != nullptr && slot > Host.DocRegion->end.slot) return 0;
  const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
  return staff >= 1 ? staff : 0;
}

void FindNeighbours(TMiscKernel& run, WalkStep& step) {
  CrossStaffState& state = StateOf(run);
  const int step1 = state.options.direction == Direction::Next ? 1 : -1;
  state.destinationSlot = step.slot + step1;
  state.destination = StaffAtSlot(step.region, state.destinationSlot);
  if (state.destination == 0) state.destinationSlot = 0;
  state.opposite = StaffAtSlot(step.region, step.slot - step1);
  state.destinationFrame.reset();
}

void StartLayer(TMiscKernel& run, WalkStep&) { StateOf(run).handled = 0; }

// With option 1 the destination's first layer of the measure comes along.
bool LoadDestination(TMiscKernel& run, WalkStep& step) {
  CrossStaffState& state = StateOf(run);
  state.destinationFrame.reset();
  state.destinationWritten = false;
  if (state.options.fillEmpty && state.destination != 0)
    state.destinationFrame = std::make_unique<LoadedFrame>(step.region.start.staffList, state.destinationSlot,
                                                           step.measure, kDestinationLayer, kLoadOption);
  return false;
}

bool SaveDestination(TMiscKernel& run, WalkStep&) {
  CrossStaffState& state = StateOf(run);
  if (state.destinationFrame != nullptr && state.destinationFrame->get() != nullptr && state.destinationWritten)
    FX_SaveTGF(state.destinationFrame->get(), kVersionCurrent);
  state.destinationFrame.reset();
  return false;
}

bool IsNoteEntryWithNotes(const EXENTRY& entry) {
  return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0;
}
int NoteCount(const EXENTRY& entry) { return entry.noteCount < kMaxNotesPerEntry ? entry.noteCount : kMaxNotesPerEntry; }

// The region is one measure, and the entry fills it from its start to its end.
bool CoversWholeSelection(const EXENTRY& entry, const EREGION& region) {
  return region.start.measure == region.end.measure && entry.position == region.start.position &&
         int64_t{entry.position} + entry.actualDuration >= region.end.position;
}

bool KindChosen(const CrossStaffOptions& o, const EXENTRY& entry) {
  if (entry.noteCount == 2 && (entry.notes[1].displacement - entry.notes[0].displacement) % kStepsPerOctave == 0)
    return o.octaves;
  if (entry.noteCount == 1) return o.singleNotes;
  return o.chords;
}

bool PitchChosen(const CrossStaffOptions& o, const EXENTRY& entry, uint16_t concertKey) {
  if (o.pitches == Pitches::All) return true;
  int sum = 0;
  for (int i = 0; i < NoteCount(entry); ++i) sum += FX_NoteToMidi(&entry.notes[i], concertKey, kVersionCurrent);
  const int average = sum / NoteCount(entry);
  return o.pitches == Pitches::Above ? o.splitPoint < average : average < o.splitPoint;
}

// One of every `every` note entries, from entry `startWith` on.
bool SequenceChosen(const CrossStaffOptions& o, int handledBefore) {
  return handledBefore >= o.startWith - 1 && (handledBefore - o.startWith + 1) % o.every == 0;
}

// Deletes every record of the tag under the entry (Finale closes the gap);
// calls `seen` with each before it goes.
template <typename Record, typename Seen>
void DeleteAll(EXTAG tag, int32_t entry, Seen seen) {
  for (int guard = 0; guard < kMaxDetails; ++guard) {
    Record record{};
    if (!fx_loadentrydetail(tag, entry, 0, &record, static_cast<int>(sizeof record))) return;
    seen(record);
    if (!fx_deleteentrydetail(tag, entry, 0)) return;
  }
}

// The entry's cross-staff data goes; true when it pointed to the opposite
// staff (the entry is coming home).
bool RemoveCrossStaff(const CrossStaffState& state, EXENTRY& entry, bool beamed) {
  bool home = false;
  DeleteAll<EDTCrossStaffDetail>(kTagCrossStaffDetail, entry.entryNumber, [&](const EDTCrossStaffDetail& detail) {
    if (state.opposite != 0 && detail.staff == state.opposite) home = true;
  });
  for (EXTAG tag : {kTagBeamAdjustDown, kTagBeamAdjustUp})
    DeleteAll<EDTBeamAdjustment>(tag, entry.entryNumber, [](const EDTBeamAdjustment&) {});
  entry.flags &= ~kCrossStaffEntryFlags;
  const bool details = (entry.flags & kEntryHasNoteDetails) != 0;
  for (int i = 0; i < NoteCount(entry); ++i) {
    EXNOTE& note = entry.notes[i];
    note.flags &= ~kNoteCrossStaff;
    if (!beamed || !details || (note.flags & kBesideStem) == 0) continue;
    EDTNoteheadMods2012 notehead{};
    short inci = 0;
    if (fx_loadnoteheadmod(entry.entryNumber, note.noteID, notehead, inci, kTagNoteheadMods)) {
      notehead.hOffset = 0;
      fx_savenoteheadmod(entry.entryNumber, notehead, inci, kTagNoteheadMods);
    }
  }
  return home;
}

// The first entry of the beam group the entry belongs to.
int BeamGroupStart(const EXTGF2005a& frame, int index) {
  int first = index;
  while (first > 0 && (frame.entries[first].flags & kEntryBeamStart) == 0 &&
         frame.entries[first - 1].duration <= kBeamedLimit)
    --first;
  return first;
}

void CrossNotes(const CrossStaffState& state, EXENTRY& entry, bool beamed) {
  const bool details = (entry.flags & kEntryHasNoteDetails) != 0;
  const int sign = state.options.direction == Direction::Next ? 1 : -1;
  for (int i = 0; i < NoteCount(entry); ++i) {
    EXNOTE& note = entry.notes[i];
    EDTCrossStaffDetail detail{};
    detail.noteID = note.noteID;
    detail.staff = static_cast<int16_t>(state.destination);
    int inci = -1;
    fx_createentrydetail(kTagCrossStaffDetail, static_cast<uint32_t>(entry.entryNumber), inci, &detail,
                         static_cast<int>(sizeof detail), kVersionCurrent);
    note.flags |= kNoteCrossStaff;
    if (!beamed || (note.flags & kBesideStem) == 0) continue;
    const int16_t offset =
        static_cast<int16_t>(sign * ((note.flags & kBesideStem) == kBesideStem ? kBothSidesOffset : kSideOffset));
    EDTNoteheadMods2012 notehead{};
    short noteheadInci = 0;
    if (details && fx_loadnoteheadmod(entry.entryNumber, note.noteID, notehead, noteheadInci, kTagNoteheadMods)) {
      notehead.hOffset = offset;
      fx_savenoteheadmod(entry.entryNumber, notehead, noteheadInci, kTagNoteheadMods);
    } else {
      EDTNoteheadMods2012 added{};
      added.noteID = note.noteID;
      added.sizePercent = kFullSize;
      added.hOffset = offset;
      fx_addnoteheadmod(entry.entryNumber, added, kTagNoteheadMods);
      entry.flags |= kEntryHasNoteDetails;
    }
  }
}

// Stems and beams of the crossing, and the beam's adjustment on its first entry.
void CrossBeam(const CrossStaffState& state, WalkStep& step, bool beamed) {
  EXENTRY& entry = step.Entry();
  entry.flags |= kEntryCrossStaffA;
  if (!beamed) return;
  entry.flags |= kEntryFreezeStem;
  const bool next = state.options.direction == Direction::Next;
  if (next) {
    entry.flags |= kEntryCrossStaffC;
    entry.flags &= ~kEntryStemUp;
  } else {
    entry.flags |= kEntryStemUp | kEntryCrossStaffB;
  }
  if (state.options.beamAdjustment == 0) return;
  EXENTRY& first = step.frame->entries[BeamGroupStart(*step.frame, step.index)];
  first.flags |= kEntryHasStemDetails;
  const EXTAG tag = next ? kTagBeamAdjustDown : kTagBeamAdjustUp;
  DeleteAll<EDTBeamAdjustment>(tag, first.entryNumber, [](const EDTBeamAdjustment&) {});
  EDTBeamAdjustment adjustment{};
  adjustment.verticalAdjustment = static_cast<int16_t>(next ? state.options.beamAdjustment : -state.options.beamAdjustment);
  adjustment.kind = kCrossStaffBeam;
  adjustment.adjusted = kAdjusted;
  fx_saveentrydetail(tag, first.entryNumber, 0, &adjustment, static_cast<int>(sizeof adjustment));
}

// An empty destination measure gets one hidden rest that fills it, a rest
// that takes its time (not a grace-like one). A measure longer than an
// entry's notated duration holds gets hidden rests of at most a double whole
// note instead, the smallest first, as far as the frame holds entries.
void FillDestination(CrossStaffState& state) {
  if (state.destinationFrame == nullptr) return;
  EXTGF2005a* frame = state.destinationFrame->get();
  if (frame == nullptr || frame->entryCount != 0) return;
  const int32_t duration = FX_GetMeasureDuration(static_cast<int16_t>(state.destination), frame->measure, kVersionCurrent);
  const int32_t longest = LongestPieceOf(duration);
  PadRests(*frame, duration, 0, true, false, longest, false, false, state.destination);
  state.destinationWritten = frame->entryCount > 0;
}

}  // namespace

bool CrossStaff(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if (!IsNoteEntryWithNotes(entry)) return false;
  CrossStaffState& state = StateOf(run);
  const CrossStaffOptions& o = state.options;
  const int handledBefore = state.handled++;

  bool moves = CoversWholeSelection(entry, step.region);
  if (!moves) {
    moves = KindChosen(o, entry) && PitchChosen(o, entry, step.concertKey) && SequenceChosen(o, handledBefore);
  }
  const EXENTRY* previous = step.Previous();
  const EXENTRY* next = step.Next();
  const bool beamed = entry.duration <= kBeamedLimit &&
                      (((entry.flags & kEntryBeamStart) == 0 && previous != nullptr &&
                        previous->duration <= kBeamedLimit) ||
                       (next != nullptr && (next->flags & kEntryBeamStart) == 0 && next->duration <= kBeamedLimit));

  bool changed = false;
  bool home = false;
  if (state.destination == 0 || moves || o.removeExisting) {
    home = RemoveCrossStaff(state, entry, beamed);
    changed = true;
  }
  if (moves && !home && state.destination != 0) {
    CrossNotes(state, entry, beamed);
    CrossBeam(state, step, beamed);
    if (o.fillEmpty) FillDestination(state);
    changed = true;
  }
  return changed;
}

ToolSeat CrossStaffSeat() {
  return {.utility = kUtilityCrossStaff,
          .kind = RunKind::StaffWalk,
          .beginRun = BeginCrossStaff,
          .frameStart = LoadDestination,
          .entryHook = CrossStaff,
          .frameEnd = SaveDestination,
          .staffStart = FindNeighbours,
          .layerStart = StartLayer};
}

ToolOptionRows CrossStaffOptionRows() { return {kUtilityCrossStaff, kOptionRows}; }
