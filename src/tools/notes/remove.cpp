/*
 * Edits the entries of a region one at a time, doing only the work of the page held in run.Mode.
 * BeginRemove has to run before the walk, because it puts the options into RemoveState, where the
 * hook finds them for each entry. The hook changes entries in place and reports that, or sets
 * DeleteEntry and leaves the deletion to its caller. Stem and beam alterations are separate
 * records, deleted directly and not reported as a change.
 */
#include "tools/notes/remove.h"

#include <random>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "tools/common/custom_flag.h"
#include "tools/common/entry_records.h"

namespace {

constexpr int kPageAdjustments = 1;
constexpr int kPageNotes = 2;
constexpr int kPageStemsOrRests = 3;

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kFloatRests{"floatRests", 0, u"Vertical displacements from rests"};
constexpr CheckRow kHorizontalOffsets{"horizontalOffsets", 1, u"Horizontal displacements from entries"};
constexpr CheckRow kStemAlterations{"stemAlterations", 2, u"Stem length and position alterations"};
constexpr CheckRow kBeamAlterations{"beamAlterations", 3, u"Beam angle alterations"};
constexpr CheckRow kConvertNotes{"convertNotes", 4, u"Convert notes to rests"};
constexpr NumberRow kLeftPercentage{"leftPercentage", 5, u"Left percentage (100=all)"};
constexpr NumberRow kRightPercentage{"rightPercentage", 6, u"Right percentage (100=all)"};
constexpr CheckRow kRemoveStems{"removeStems", 7, u"Remove stems"};
constexpr CheckRow kUnbeam{"unbeam", 8, u"... and unbeam so only noteheads are left?"};
constexpr CheckRow kHiddenRests{"hiddenRests", 9, u"Remove hidden rests"};
constexpr OptionRow kOptionRows[] = {kFloatRests, kHorizontalOffsets, kStemAlterations, kBeamAlterations,
                                     kConvertNotes, kLeftPercentage, kRightPercentage, kRemoveStems, kUnbeam,
                                     kHiddenRests};

// Remove's options, read by field once a run.
struct RemoveOptions {
  bool floatRests = false;
  bool horizontalOffsets = false;
  bool stemAlterations = false;
  bool beamAlterations = false;
  bool convertNotes = false;
  int leftPercentage = 100;
  int rightPercentage = 100;
  bool removeStems = false;
  // Matters only together with removeStems, since the hook looks at it inside that branch.
  bool unbeam = true;
  bool hiddenRests = false;

  static RemoveOptions Read(const TOptionValues& values) {
    RemoveOptions o;
    o.floatRests = kFloatRests.Value(values) == 1;
    o.horizontalOffsets = kHorizontalOffsets.Checked(values);
    o.stemAlterations = kStemAlterations.Checked(values);
    o.beamAlterations = kBeamAlterations.Checked(values);
    o.convertNotes = kConvertNotes.Value(values) == 1;
    o.leftPercentage = kLeftPercentage.Value(values);
    o.rightPercentage = kRightPercentage.Value(values);
    o.removeStems = kRemoveStems.Value(values) == 1;
    o.unbeam = kUnbeam.Value(values) == 1;
    o.hiddenRests = kHiddenRests.Value(values) == 1;
    return o;
  }
};

struct RemoveState : TToolState {
  RemoveOptions options;
};

void BeginRemove(TMiscKernel& run) { run.State<RemoveState>().options = RemoveOptions::Read(run.OptionValues); }

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// A whole number from 0 to 99, fresh for every note.
int Chance() {
  // Static, so it is seeded once and the sequence runs on from note to note and from run to run.
  static std::minstd_rand source{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 99)(source);
}

}  // namespace

int RemovePercentage(int left, int right, int measure, int firstMeasure, int lastMeasure) {
  // Answered first because the division below would otherwise be by zero; 100 and 50 give 75.
  if (lastMeasure == firstMeasure) return static_cast<int>((int64_t{left} + right) / 2);
  // Multiplies before dividing, or the fraction would truncate to 0 until the last measure; 64
  // bits keep the product from overflowing. From 100 to 0 over measures 1 to 4, measure 2 gets 100
  // + (-100 * 1) / 3 = 100 - 33 = 67.
  return static_cast<int>(left + (int64_t{right} - left) * (measure - firstMeasure) / (lastMeasure - firstMeasure));
}

bool Remove(TMiscKernel& run, WalkStep& step) {
  const RemoveOptions& o = run.State<RemoveState>().options;
  EXENTRY& entry = step.Entry();
  const int page = run.Mode;
  // Tested before all other work, so an entry about to be deleted is not edited as well.
  if (page == kPageStemsOrRests && o.hiddenRests && !IsNote(entry) && (entry.flags & kEntryHidden) != 0) {
    run.DeleteEntry = true;
    return true;
  }
  bool changed = false;
  if (page == kPageNotes && o.convertNotes && IsNote(entry)) {
    // The percentage follows the measure, but the draw is made once per entry, so a chord is
    // converted as a whole or not at all.
    const int p = RemovePercentage(o.leftPercentage, o.rightPercentage, run.CurrentMeasure,
                                   step.region.start.measure, step.region.end.measure);
    // 0 % keeps every note, 100 % converts every one.
    if (Chance() < p) {
      // Count and flag change together, since the rest of the code tells notes from rests by the
      // flag alone.
      entry.noteCount = 0;
      entry.flags &= ~kEntryHasNotes;
      // What the notes carried goes with them.
      DropRecordsOfNotesGone(entry);
      changed = true;
    }
  }
  if (page == kPageStemsOrRests && o.removeStems && IsNote(entry)) {
    SetCustomFlag(entry, 0, true, true);
    if (o.unbeam) {
      // A beam start here cuts the entry off from the one before, and a beam start on the next
      // entry cuts that one off from this. Next is null when nothing follows.
      entry.flags |= kEntryBeamStart;
      if (EXENTRY* next = step.Next()) next->flags |= kEntryBeamStart;
    }
    changed = true;
  }
  if (page != kPageAdjustments) return changed;
  // A rest that is not floating and holds exactly one note loses that note and becomes floating;
  // other rests stay as they are.
  if (o.floatRests && !IsNote(entry) && (entry.flags & kEntryFloatingRest) == 0 && entry.noteCount == 1) {
    entry.noteCount = 0;
    entry.flags |= kEntryFloatingRest;
    changed = true;
  }
  if (o.horizontalOffsets) {
    entry.hOffset = 0;
    changed = true;
  }
  // Deleting details leaves the frame as it is.
  if ((entry.flags & kEntryHasStemDetails) != 0) {
    if (o.stemAlterations) fx_deleteentrydetail(kTagStemAlteration, entry.entryNumber, 0);
    if (o.beamAlterations) {
      // Up and down beam alterations are kept under separate tags, so both have to go.
      fx_deleteentrydetail(kTagBeamAlterationUp, entry.entryNumber, 0);
      fx_deleteentrydetail(kTagBeamAlterationDown, entry.entryNumber, 0);
    }
  }
  return changed;
}

ToolSeat RemoveSeat() {
  return {.utility = kUtilityRemove, .kind = RunKind::MeasureWalk, .beginRun = BeginRemove, .entryHook = Remove};
}

ToolOptionRows RemoveOptionRows() { return {kUtilityRemove, kOptionRows}; }
