// Modify Slurs: the region's measures in order, in each the slurs its measure
// assignments name. A slur that spans several measures is met in each of them
// and handled the first time.
#include "tools/slurs_beams/slurs/modify_slurs.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/regions.h"
#include "model/smart_shape_records.h"
#include "tools/slurs_beams/slurs/slur_collisions.h"
#include "tools/common/slur_geometry.h"

namespace {

constexpr int kFirstEngraverYear = 2002;
constexpr int16_t kLoadOption = 1;
constexpr uint16_t kConvertedSlurFlag = 0x0001;  // first flag word of a slur the conversion attached to entries
// Row 0 searches the layers in order; row 1, taken for slurs of the two "below" types, tries the
// second layer before the first. The first layer that yields an entry wins.
constexpr int kLayerOrder[2][4] = {{0, 1, 2, 3}, {1, 0, 2, 3}};

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kConvert{"convert", 0, u"Convert measure-attached to note-attached"};
constexpr CheckRow kAllowRests{"allowRests", 1, u"Allow attachment to rests?"};
constexpr CheckRow kRecalculate{"recalculate", 2, u"Recalculate contour for note-attached slurs"};
constexpr CheckRow kLeaveManual{"leaveManual", 3, u"Leave manually adjusted slur contours alone"};
constexpr CheckRow kEngraver{"engraver", 4, u"Use Engraver slurs"};
constexpr NumberRow kDistancePercent{"distancePercent", 5, u"Fine-tune calculation of note distances (100=normal)"};
constexpr NumberRow kHeightPercent{"heightPercent", 6, u"Fine-tune calculated slur heights (100=normal)"};
constexpr NumberRow kRaiseBy{"raiseBy", 7, u"Increase slur height by:"};
constexpr CheckRow kResetPositioning{"resetPositioning", 8, u"Reset positioning for note-attached slurs"};
constexpr CheckRow kResolveCollisions{"resolveCollisions", 9, u"Resolve collisions with articulations"};
constexpr CheckRow kToTies{"toTies", 20, u"Convert note-attached slurs to ties"};
constexpr OptionRow kOptionRows[] = {kConvert, kAllowRests, kRecalculate, kLeaveManual, kEngraver, kDistancePercent,
                                     kHeightPercent, kRaiseBy, kResetPositioning, kResolveCollisions, kToTies};

// Modify Slurs' options, read by field once a run.
struct ModifySlurOptions {
  bool convert = false;
  bool allowRests = false;
  bool recalculate = false;
  bool leaveManual = false;
  bool engraver = true;
  // The two percentages and leaveManual reach only ResetSlurContour, so they have no effect when
  // the engraver form is applied instead.
  int distancePercent = 100;
  int heightPercent = 100;
  // Read only while recalculate is off. 0 leaves the heights alone; a negative value moves them
  // towards zero and can carry them past it.
  int raiseBy = 0;                  // (EVPU)
  bool resetPositioning = false;
  bool resolveCollisions = false;
  SlurCollisionOptions collisions;  // to 19
  bool toTies = false;

  static ModifySlurOptions Read(const TOptionValues& values) {
    ModifySlurOptions o;
    o.convert = kConvert.Checked(values);
    o.allowRests = kAllowRests.Checked(values);
    o.recalculate = kRecalculate.Checked(values);
    o.leaveManual = kLeaveManual.Checked(values);
    o.engraver = kEngraver.Checked(values);
    o.distancePercent = kDistancePercent.Value(values);
    o.heightPercent = kHeightPercent.Value(values);
    o.raiseBy = kRaiseBy.Value(values);
    o.resetPositioning = kResetPositioning.Checked(values);
    o.resolveCollisions = kResolveCollisions.Checked(values);
    o.collisions = SlurCollisionOptions::Read(values);
    o.toTies = kToTies.Checked(values);
    return o;
  }
};

struct ModifySlursState : TToolState {
  ModifySlurOptions options;
};

// Must run before ResetSlurs and ConvertMAtoNA, since both take their options from this run state
// and not from the dialog values.
void BeginModifySlurs(TMiscKernel& run) {
  run.State<ModifySlursState>().options = ModifySlurOptions::Read(run.OptionValues);
}

// HandleSlur leaves a shape of any other type untouched and does not record it as handled.
bool IsHandledSlur(int16_t type) {
  return type == kShapeSlurBelow || type == kShapeSlurAbove || type == kShapeSlurBelowAlt ||
         type == kShapeSlurAboveAlt || type == kShapeSlur || type == kShapeSlurFollowing;
}

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }
// The clamp keeps loops over an entry's notes inside the array, whatever count the entry carries.
int NoteCount(const EXENTRY& entry) { return std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry); }

// Values outside 16 bits stop at the limit instead of wrapping: 32760 raised by 20 gives 32767,
// not a negative height.
int16_t Narrow16(int64_t value) {
  return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// A height word moved away from zero by `amount`.
int16_t Raised(int16_t height, int amount) { return Narrow16(height >= 0 ? int64_t{height} + amount : int64_t{height} - amount); }

// The measure assignment's bytes as an entry assignment at `entry`.
void AssignToEntry(int32_t entry, const EDTSmartShapeMeasMarkNative& mark) {
  // Only the shape number and the centre shape are carried over; the other fields of the entry
  // assignment stay zero.
  EDTSmartShapeEntMarkNative entryMark{};
  entryMark.shape = mark.shape;
  entryMark.centerShape = mark.centerShape;
  int inci = -1;
  fx_createentrydetail(kTagSmartShapeEntMark, entry, inci, &entryMark, static_cast<int>(sizeof entryMark),
                       kVersionCurrent);
}

// Where a slur stands: its staves' slots in the score's list, and whether its
// start staff is one of the region's.
struct SlurPlace {
  // Slots of the two lists are not interchangeable: the score slots go to the entry search and the
  // contour reset, the region slot to the frame loading of the conversion.
  int startSlot = 0;   // in the score's staff list
  int endSlot = 0;
  int regionSlot = 0;  // the start staff's slot in the region's staff list
  bool inRange = false;
};

SlurPlace PlaceOf(const EDTSmartShapeNative& record, const EREGION& region) {
  SlurPlace place;
  place.startSlot = FX_InstToSlot(record.start.endPoint.staff, 0, kVersionCurrent);
  place.endSlot = FX_InstToSlot(record.end.endPoint.staff, 0, kVersionCurrent);
  place.regionSlot = FX_InstToSlot(record.start.endPoint.staff, region.start.staffList, kVersionCurrent);
  // Only the start staff decides. With region slots 2 to 4, a slur starting in slot 3 is in range
  // even if it ends on a staff outside them.
  place.inRange = place.regionSlot >= region.start.slot && place.regionSlot <= region.end.slot;
  return place;
}

// Attaches a measure-attached slur to the entries nearest its ends; the
// record stays as it was when either end finds none.
void ConvertToEntries(TMiscKernel& run, const EREGION& region, const SlurPlace& place, int measure,
                      const EDTSmartShapeMeasMarkNative& mark, EDTSmartShapeNative& record) {
  const bool lowerFirst = record.type == kShapeSlurBelow || record.type == kShapeSlurBelowAlt;
  const SSENDPT start = record.start.endPoint;
  const SSENDPT end = record.end.endPoint;
  int32_t startEntry = 0;
  int32_t endEntry = 0;
  int startIndex = 0;
  int endIndex = 0;
  // The start prefers entries before its position and the end prefers entries behind it, so the
  // slur tends to cover its old span rather than shrink. The record is not written until both
  // searches have succeeded.
  if (!ConvertMAtoNA(run, region, place.regionSlot, start.measure, start.position, startEntry, 0, true, false,
                     startIndex, lowerFirst))
    return;
  // Within one measure the search for the end begins behind the start's entry: a start at index 2
  // makes it begin at 3. In a later measure it begins at the first entry.
  const int firstIndex = start.measure == end.measure ? startIndex + 1 : 0;
  if (!ConvertMAtoNA(run, region, place.regionSlot, end.measure, end.position, endEntry, firstIndex, false, true,
                     endIndex, lowerFirst))
    return;
  // The position word changes its meaning here: it held an EDU position in the measure and now
  // holds an entry number. The entry-attached flag must therefore be set along with it, as readers
  // of the record choose by that flag.
  record.start.endPoint.position = startEntry;
  record.end.endPoint.position = endEntry;
  record.flags2 |= kShapeEntryAttached;
  record.flags2 |= kShapeSlurToolMark;
  // These adjustments were made for ends standing at measure positions, so the vertical offset and
  // the context words are cleared at both ends.
  for (SSTERMSEG* segment : {&record.start, &record.end}) {
    segment->endPointAdj.vOffset = 0;
    segment->endPointAdj.context = 0;
    segment->breakAdj.context = 0;
  }
  record.flags |= kConvertedSlurFlag;
  // Saved at once, because HandleSlur saves again only if a later step changes the record. The
  // shape keeps its number, and ConvertMAtoNA has already flagged both entries as having smart
  // shapes.
  fx_savesmartshape(ShapeNumberOf(mark), record);
  AssignToEntry(startEntry, mark);
  AssignToEntry(endEntry, mark);
  MarkMeasureHasSmartShapes(measure);
}

// Ties the equal notes of the slur's two entries when they follow each other
// directly; true when every note of both is tied (the slur is then no longer
// needed).
bool TieEqualNotes(const EREGION& region, const SlurPlace& place, const EDTSmartShapeNative& record) {
  const SSENDPT& start = record.start.endPoint;
  const SSENDPT& end = record.end.endPoint;
  // The key at the slur's start serves for both entries. The second key differs from the first
  // only when the run is in transposed display.
  const int key = FX_GetKeySig(start.measure, start.staff, 0, 0, kVersionCurrent);
  const int key2 = Runs.transposed ? FX_GetKeySig(start.measure, start.staff, 1, 0, kVersionCurrent) : key;
  // One lookup for both directions: with write false it fills the entry from the document, with
  // write true it stores the entry back.
  const auto find = [&](int slot, const SSENDPT& point, EXENTRY& entry, bool write) {
    return FindEntry(0, slot, point.measure, point.GetEntryNum(), entry, nullptr, nullptr, write, nullptr,
                     point.staff, key, nullptr, static_cast<int>(FindEntryMode::ByNumber), Runs.transposed, key2);
  };
  EXENTRY first{};
  EXENTRY last{};
  if (!find(place.startSlot, start, first, false) || !find(place.endSlot, end, last, false)) return false;
  // One end inside the region is enough; the slur is refused only when both ends lie outside.
  if (!InRegion(start.measure, first.position, region, start.staff) &&
      !InRegion(end.measure, last.position, region, end.staff))
    return false;
  if (!IsNote(first) || !IsNote(last)) return false;
  // An entry at 1024 lasting 1024 ends at 2048, so the second must start at 2048 in the same
  // measure. Across a barline the first must fill its measure to the end, for example to 4096, and
  // the second must start at 0.
  const int64_t firstEnds = int64_t{first.position} + first.actualDuration;
  const bool adjacent =
      (start.measure == end.measure && last.position == firstEnds) ||
      (end.measure == start.measure + 1 && last.position == 0 &&
       firstEnds == SafeGetMeasureDuration(start.staff, start.measure));
  if (!adjacent) return false;
  int pairs = 0;
  // Every note of the first entry is compared with every note of the second. Notes pair when both
  // displacement and alteration agree, and the tie flags go into the local copies only, so nothing
  // is stored when no pair is found.
  for (int a = 0; a < NoteCount(first); ++a)
    for (int b = 0; b < NoteCount(last); ++b) {
      EXNOTE& from = first.notes[a];
      EXNOTE& to = last.notes[b];
      if (from.displacement != to.displacement || from.alteration != to.alteration) continue;
      from.flags |= kNoteTiedForward;
      to.flags |= kNoteTiedBackward;
      ++pairs;
    }
  if (pairs == 0) return false;
  // Both entries are stored even when only some notes pair. A three-note chord followed by a
  // two-note chord with two notes in common gets two ties, but 2 is not 3, so the result is false
  // and the slur stays.
  find(place.startSlot, start, first, true);
  find(place.endSlot, end, last, true);
  return pairs == NoteCount(first) && pairs == NoteCount(last);
}

// The steps for a slur met through a measure assignment; false when the slur
// was erased (the assignment's index now holds the next one).
bool HandleSlur(TMiscKernel& run, const ModifySlurOptions& o, const EREGION& region, int measure,
                const EDTSmartShapeMeasMarkNative& mark, std::unordered_set<int>& handled) {
  const int number = ShapeNumberOf(mark);
  // Without this test a slur over three measures would be raised three times. True makes the
  // caller go on to the next assignment.
  if (handled.count(number) != 0) return true;
  EDTSmartShapeNative record{};
  if (!fx_loadsmartshape(number, record) || !IsHandledSlur(record.type)) return true;
  // Recorded before the range test, so a slur outside the region is not examined again in later
  // measures either.
  handled.insert(number);
  const SlurPlace place = PlaceOf(record, region);

  // The conversion changes the record in place, so a slur attached just now passes the next test
  // and goes through the remaining steps as well.
  if (o.convert && !IsEntryAttached(record) && place.inRange)
    ConvertToEntries(run, region, place, measure, mark, record);
  if (!IsEntryAttached(record) || !place.inRange) return true;
  if (o.toTies && TieEqualNotes(region, place, record)) {
    EDTSmartShape(number).FullErase(number);
    return false;
  }

  bool changed = false;
  // Clearing the context words ends the placing at a fixed distance; the offsets themselves are
  // not changed.
  if (o.resetPositioning) {
    record.start.endPointAdj.context = 0;
    record.end.endPointAdj.context = 0;
    changed = true;
  }
  if (o.recalculate) {
    // This branch counts as a change every time, whereas the contour reset reports whether it made
    // one. Recalculating also takes precedence over raising, so the two are not combined.
    if (Host.FinaleVersion >= kFirstEngraverYear && o.engraver) {
      MakeEngraverSlur(record);
      changed = true;
    } else if (ResetSlurContour(run, record, place.startSlot, place.endSlot, 0, o.leaveManual, o.distancePercent,
                                o.heightPercent)) {
      changed = true;
    }
  } else if (o.raiseBy != 0) {
    // The end segment's heights stay as they are.
    record.start.controlPoint.first.height = Raised(record.start.controlPoint.first.height, o.raiseBy);
    record.start.controlPoint.second.height = Raised(record.start.controlPoint.second.height, o.raiseBy);
    record.shapeControl.first.height = Raised(record.shapeControl.first.height, o.raiseBy);
    record.shapeControl.second.height = Raised(record.shapeControl.second.height, o.raiseBy);
    changed = true;
  }
  // Runs last, so that it works on the positions and the contour the steps above left in the
  // record. Slurs between two staves are left out.
  if (o.resolveCollisions && record.start.endPoint.staff == record.end.endPoint.staff &&
      ResolveSlurCollisions(o.collisions, record, region))
    changed = true;
  // One save covers all the steps above; an unchanged slur is not written.
  if (changed) {
    fx_savesmartshape(number, record);
    MarkMeasureHasSmartShapes(measure);
  }
  return true;
}

bool RunModifySlurs(TMiscKernel& run, int) { return ResetSlurs(run); }

}  // namespace

bool ResetSlurs(TMiscKernel& run) {
  if (Host.PSelRegion == nullptr) return true;
  // The loop works on a copy, so its bounds hold even if the host's selected region changes during
  // the run.
  const EREGION region = *Host.PSelRegion;
  const ModifySlurOptions& o = run.State<ModifySlursState>().options;
  // The contour settings are needed only for recalculating and must be read before the first slur
  // is handled.
  if (o.recalculate) ReadSlurContour(run);
  LoadLayerPrefs();
  std::unordered_set<int> handled;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    run.CurrentMeasure = m;
    // A result of 0 stops the run; slurs of earlier measures keep their changes, as each was saved
    // when it was handled.
    if (FX_MassEditProgress(run.MassEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) return false;
    // The index advances only when the slur still exists. After an erasure at index 1, the next
    // assignment has moved to 1 and is read there; advancing would skip it. The loop ends at the
    // first index that does not load.
    for (int index = 0;;) {
      EDTSmartShapeMeasMarkNative mark{};
      if (!fx_loadother(kTagSmartShapeMeasMark, m, index, &mark, static_cast<int>(sizeof mark))) break;
      if (HandleSlur(run, o, region, m, mark, handled)) ++index;
    }
  }
  return true;
}

// Finds the entry nearest to a position, layer by layer, and returns its number and index. The
// first layer with a usable entry ends the search, even if another layer has a closer one. On
// false the outputs are unchanged.
bool ConvertMAtoNA(TMiscKernel& run, const EREGION& region, int slot, int measure, int32_t edu, int32_t& entry,
                   int firstIndex, bool preferEarlier, bool preferLater, int& index, bool lowerLayerFirst) {
  const bool rests = run.State<ModifySlursState>().options.allowRests;
  for (int layer : kLayerOrder[lowerLayerFirst ? 1 : 0]) {
    LoadedFrame frame(region.start.staffList, slot, measure, layer, kLoadOption);
    if (frame.get() == nullptr || frame->entryCount == 0) continue;
    int found = -1;
    if (edu > 0) {
      // Distances are doubled, so that the preferred side counts half of one exactly.
      int64_t best = std::numeric_limits<int64_t>::max();
      for (int i = std::max(firstIndex, 0); i < frame->entryCount; ++i) {
        const EXENTRY& e = frame->entries[i];
        // Entries without duration are passed over, and rests too unless the option allows them.
        if (e.actualDuration == 0 || !(IsNote(e) || rests)) continue;
        // With edu 1000, entries at 400 and 1500 have doubled distances of 1200 and 1000. If
        // earlier entries are preferred, the first drops to 600 and wins although it lies farther
        // away.
        int64_t distance = 2 * std::llabs(int64_t{e.position} - edu);
        if ((e.position < edu && preferEarlier) || (e.position > edu && preferLater)) distance /= 2;
        // The strict comparison keeps the earlier entry when two distances are equal.
        if (distance < best) {
          best = distance;
          found = i;
        }
      }
    } else {
      // A position at or before the measure's start takes the layer's first entry without a
      // search.
      found = 0;
    }
    if (found < 0) continue;
    // The flag tells Finale that the entry has smart shapes. It is set in the loaded frame, so the
    // frame must be saved before it goes out of scope.
    frame->entries[found].flags2 |= kEntry2HasSmartShapes;
    entry = frame->entries[found].entryNumber;
    index = found;
    FX_SaveTGF(frame.get(), kVersionCurrent);
    return true;
  }
  return false;
}

ToolSeat ModifySlursSeat() {
  // The tool loops over the measures itself instead of using the staff walk, so its seat names a
  // run function and no entry hook.
  return {.utility = kUtilityModifySlurs,
          .kind = RunKind::OwnRun,
          .beginRun = BeginModifySlurs,
          .run = RunModifySlurs,
          .resultIgnored = true};
}

ToolOptionRows ModifySlursOptionRows() { return {kUtilityModifySlurs, kOptionRows}; }
