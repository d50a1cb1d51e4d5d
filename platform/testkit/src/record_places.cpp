#include "testkit/record_places.h"

#include <finale_standin.h>
#include <music_notation.h>
#include <score_document.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "testkit/shape_records.h"

namespace testkit {

namespace fs = finale_standin;

std::string EntryPlace(int32_t entry) {
  const auto cell = fs::FindEntry(entry);
  if (!cell) return "no entry";
  const std::vector<EXENTRY> entries = fs::GetCell(cell->staff, cell->measure, cell->layer);
  const auto at =
      std::find_if(entries.begin(), entries.end(), [entry](const EXENTRY& e) { return e.entryNumber == entry; });
  return "staff " + std::to_string(cell->staff) + " layer " + std::to_string(cell->layer + 1) + " m" +
         std::to_string(cell->measure) + " entry " + std::to_string(at - entries.begin());
}

std::string NoteOf(int32_t entry, int16_t id) {
  const auto cell = fs::FindEntry(entry);
  if (!cell) return "no note";
  for (const EXENTRY& e : fs::GetCell(cell->staff, cell->measure, cell->layer)) {
    // A rest can carry a note record too, so the flag decides, not the note count: a rest's record
    // is never taken for a note.
    if (e.entryNumber != entry || (e.flags & kEntryHasNotes) == 0) continue;
    // The count is capped at the size of the notes array, so a record with a larger count is not
    // read past its end.
    for (int n = 0; n < std::min<int>(e.noteCount, kMaxNotesPerEntry); ++n)
      if (e.notes[n].noteID == id)
        return scoredoc::FormatPitch(scoredoc::PitchFromHost({e.notes[n].displacement, e.notes[n].alteration},
                                                             fs::GetMeasure(cell->measure).keySig));
  }
  return "no note";
}

std::vector<std::string> RecordPlaces(uint32_t tag, bool namesNote, size_t shown) {
  std::vector<std::string> places;
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(tag)) {
    std::string place = EntryPlace(r.cmper);
    if (namesNote) {
      int16_t id = 0;
      // A record too short to hold an ID leaves 0, which is then looked up like any other ID.
      if (r.bytes.size() >= sizeof id) std::memcpy(&id, r.bytes.data(), sizeof id);
      place += " " + NoteOf(r.cmper, id);
    }
    char value[8];
    // When `shown` lies past the end of the record the line ends in "=00", just as it does for a
    // real zero byte.
    std::snprintf(value, sizeof value, " =%02x", shown < r.bytes.size() ? r.bytes[shown] : 0);
    places.push_back(place + value);
  }
  std::sort(places.begin(), places.end());
  return places;
}

std::string ShapeEnds(int number) {
  const auto shape = ShapeRecord(number);
  if (!shape) return "no shape";
  // A note ID of 0 means the end hangs on the entry itself, so only the entry's place is written.
  auto end = [](const SSENDPT& at, int16_t note) {
    const int32_t entry = at.GetEntryNum();
    return EntryPlace(entry) + (note != 0 ? " " + NoteOf(entry, note) : "");
  };
  return end(shape->start.endPoint, shape->startNoteID) + " .. " + end(shape->end.endPoint, shape->endNoteID);
}

namespace {

// A shape's type and where it stands (ShapePlaces).
std::string ShapePlace(int number, const EDTSmartShapeNative& shape) {
  std::string place = scoredoc::FormatShapeType(shape.type) + " ";
  // The flag tells how to read the end points: by entry number for an attached shape, by staff,
  // measure and position for the others.
  if ((shape.flags2 & kShapeEntryAttached) != 0) return place + ShapeEnds(number);
  const auto end = [](const SSENDPT& at) {
    return "staff " + std::to_string(at.staff) + " m" + std::to_string(at.measure) + " " + std::to_string(at.position);
  };
  return place + end(shape.start.endPoint) + " .. " + end(shape.end.endPoint);
}

}  // namespace

namespace {

// Each shape of the document described, in the order of its records.
template <typename Describe>
std::vector<std::string> DescribeShapes(Describe describe) {
  std::vector<std::string> places;
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) {
    const auto shape = ShapeRecord(r.cmper);
    // The shape is looked up by number alone, so a further record under the same number would list
    // it a second time.
    if (!shape || r.inci != 0) continue;
    places.push_back(describe(r.cmper, *shape));
  }
  return places;
}

}  // namespace

std::vector<std::string> ShapePlaces() { return DescribeShapes(ShapePlace); }

std::vector<std::string> ShapePlacesAndHeights() {
  return DescribeShapes([](int number, const EDTSmartShapeNative& shape) {
    std::string place = ShapePlace(number, shape);
    // A height of 0 is left out, which makes the line the same as the one ShapePlaces gives.
    const int height = shape.start.endPointAdj.vOffset;
    if (height != 0) place += " height " + std::to_string(height);
    return place;
  });
}

std::vector<std::string> ShapeFaults() {
  std::vector<std::string> faults;
  // An entry counts as carrying the shape when it is either end; entries between the two ends do
  // not.
  auto stands = [](const EDTSmartShapeNative& shape, int32_t entry) {
    return shape.start.endPoint.GetEntryNum() == entry || shape.end.endPoint.GetEntryNum() == entry;
  };
  // First pass, from the shapes to the marks: both end entries must exist and hold a mark of the
  // shape. A shape that starts and ends on one entry has that entry checked twice, so a fault
  // there gives two lines.
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) {
    const auto shape = ShapeRecord(r.cmper);
    if (!shape || r.inci != 0 || (shape->flags2 & kShapeEntryAttached) == 0) continue;
    const std::string name = "shape " + std::to_string(r.cmper);
    for (const int32_t entry : {shape->start.endPoint.GetEntryNum(), shape->end.endPoint.GetEntryNum()}) {
      if (!fs::FindEntry(entry)) {
        faults.push_back(name + " names entry " + std::to_string(entry) + ", which no cell holds");
        continue;
      }
      const std::vector<int> marks = EntryAssignments(entry);
      if (std::find(marks.begin(), marks.end(), r.cmper) == marks.end())
        faults.push_back(name + ": " + EntryPlace(entry) + " holds no mark of it");
    }
  }
  // Second pass, from the marks back to the shapes, which finds marks the first pass cannot see.
  // Here cmper is the entry number, and the first two bytes of the record are the shape number.
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShapeEntMark)) {
    uint16_t number = 0;
    if (r.bytes.size() >= sizeof number) std::memcpy(&number, r.bytes.data(), sizeof number);
    const auto shape = ShapeRecord(number);
    // One message covers three cases: the shape is missing, it is not attached to entries, or both
    // its ends are on other entries.
    if (!shape || (shape->flags2 & kShapeEntryAttached) == 0 || !stands(*shape, r.cmper))
      faults.push_back("a mark of " + EntryPlace(r.cmper) + " (entry " + std::to_string(r.cmper) + ") names shape " +
                       std::to_string(number) + ", which does not stand on it");
  }
  return faults;
}

}  // namespace testkit
