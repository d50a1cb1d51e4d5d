/*
 * Reads, writes, erases and copies smart shapes directly in the document, keeping each shape
 * record in step with the assignments that point at it. Erasing works from a loaded record, whose
 * ends tell which measures and entries to search, so the record has to be loaded before its
 * assignments can be removed. Copying first collects records through the measure assignments,
 * compares places so that a standing copy is not doubled, then creates the record and its
 * assignments. The cache SmS is told when a shape is created; erasures are not announced to it
 * here.
 */
#include "model/smart_shape_records.h"

#include <algorithm>
#include <compare>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/fx_records.h"
#include "model/smart_shapes.h"

namespace {

constexpr int kNewNumber = 65535;
constexpr int kMeasMarkSize = sizeof(EDTSmartShapeMeasMarkNative);

bool LoadMeasMark(int measure, int inci, EDTSmartShapeMeasMarkNative& mark) {
  return fx_loadother(kTagSmartShapeMeasMark, measure, inci, &mark, kMeasMarkSize);
}

// Where a measure-attached shape stands: its copy on another staff differs
// in the staff alone.
struct ShapePlace {
  int staff = 0;
  int type = 0;
  int startMeasure = 0;
  int32_t startPosition = 0;
  int endMeasure = 0;
  int32_t endPosition = 0;

  // Ordering and equality take in each field, so std::set finds a place only when staff, type and
  // both ends agree; a field added here narrows what counts as a copy.
  auto operator<=>(const ShapePlace&) const = default;
};

ShapePlace PlaceOf(const EDTSmartShapeNative& record) {
  return {record.start.endPoint.staff, record.type,          record.start.endPoint.measure,
          record.start.endPoint.position, record.end.endPoint.measure, record.end.endPoint.position};
}

}  // namespace

bool fx_loadsmartshape(int number, EDTSmartShapeNative& record) {
  return fx_loadother(ot_smartshape, number, 0, &record, sizeofsmartshape);
}

bool fx_savesmartshape(int number, const EDTSmartShapeNative& record) {
  return fx_saveother(ot_smartshape, number, 0, &record, sizeofsmartshape);
}

bool fx_createsmartshape(int& number, const EDTSmartShapeNative& record) {
  int inci = 0;
  if (!fx_createother(ot_smartshape, number, inci, &record, sizeofsmartshape)) return false;
  SmS.Created(number);
  return true;
}

bool fx_nextsmartshape(int& number, EDTSmartShapeNative& record) {
  int inci = 0;
  return fx_nextother(ot_smartshape, number, inci, &record, sizeofsmartshape);
}

bool EDTSmartShape::Load(int number) {
  Record = EDTSmartShapeNative{};
  return fx_loadsmartshape(number, Record);
}

bool EDTSmartShape::FullErase(int number) {
  const bool erased = EraseShapeOnly(number);
  // Works from Record in memory, so it still knows the measures and entries after the shape record
  // is gone. It runs even when that deletion failed.
  EraseCenterShapesAndMarkers(number);
  return erased;
}

bool EDTSmartShape::EraseShapeOnly(int number) { return fx_deleteother(ot_smartshape, number, 0); }

void EDTSmartShape::EraseCenterShapesAndMarkers(int number) {
  for (int m = Record.start.endPoint.measure; m <= Record.end.endPoint.measure; ++m)
    EDTSmartShapeMeasMark::FindAndEraseWithCenterShapes(m, number);
  if (IsEntryAttached(Record)) {
    EDTSmartShapeEntMark::FindAndErase(Record.start.endPoint.GetEntryNum(), number);
    EDTSmartShapeEntMark::FindAndErase(Record.end.endPoint.GetEntryNum(), number);
  }
}

bool EDTSmartShapeMeasMark::FindAndEraseWithCenterShapes(int measure, int number) {
  EDTSmartShapeMeasMarkNative mark{};
  int inci = 0;
  while (LoadMeasMark(measure, inci, mark)) {
    // The host closes the gap: the next assignment moves to this index. A
    // deletion it refuses is stepped over, so the walk always ends.
    if (ShapeNumberOf(mark) == number) {
      // The center shape is found through the number in this assignment, so it goes before the
      // assignment does; 0 means there is none.
      if (mark.centerShape != 0) fx_deletedetail(kTagCenterShape, number, mark.centerShape, 0);
      if (fx_deleteother(kTagSmartShapeMeasMark, measure, inci)) continue;
    }
    ++inci;
  }
  return true;
}

void EDTSmartShapeEntMark::FindAndErase(int32_t entry, int number) {
  // A buffer for the whole record: the tools create it with 12 bytes.
  EDTSmartShapeEntMarkNative mark{};
  int inci = 0;
  while (fx_loadentrydetail(kTagSmartShapeEntMark, entry, inci, &mark, sizeof mark)) {
    if (ShapeNumberOf(mark) == number && fx_deleteentrydetail(kTagSmartShapeEntMark, entry, inci))
      continue;
    ++inci;
  }
}

void CreateMeasureAssignmentRecordsAndCenterShapes(const EDTSmartShapeNative& record, int number) {
  const int first = record.start.endPoint.measure;
  const int last = record.end.endPoint.measure;
  for (int m = first; m <= last; ++m) {
    EDTSmartShapeMeasMarkNative mark{};
    // Number 40000 is stored as -25536 and comes back as 40000 through ShapeNumberOf.
    mark.shape = static_cast<int16_t>(number);
    // A shape from measure 3 to 6 gets center shapes in 4 and 5 only; one that lies in a single
    // measure or two neighbouring ones gets none.
    if (m != first && m != last) {
      const EDTCenterShape center{};
      uint32_t centerNumber = kNewNumber;
      int centerInci = 0;
      if (!fx_createdetail(kTagCenterShape, number, centerNumber, &center, sizeof center, centerInci)) continue;
      mark.centerShape = static_cast<int16_t>(centerNumber);
    }
    // A copy, because fx_createother takes the number by reference and could otherwise change the
    // loop counter.
    int measure = m;
    int inci = kNewInci;
    fx_createother(kTagSmartShapeMeasMark, measure, inci, &mark, kMeasMarkSize);
  }
}

void CopyPlacedShapes(std::vector<EDTSmartShapeNative> shapes, const std::vector<EDTSmartShapeNative>& onTarget,
                      int toStaff) {
  std::set<ShapePlace> standing;
  for (const EDTSmartShapeNative& record : onTarget) standing.insert(PlaceOf(record));
  for (EDTSmartShapeNative& record : shapes) {
    // The staves change before the lookup, so PlaceOf describes the copy to be made and not its
    // source. The vector was passed by value, so the caller's records stay as they were.
    record.start.endPoint.staff = static_cast<int16_t>(toStaff);
    record.end.endPoint.staff = static_cast<int16_t>(toStaff);
    if (standing.count(PlaceOf(record)) != 0) continue;
    int copy = kNewNumber;
    if (!fx_createsmartshape(copy, record)) continue;
    CreateMeasureAssignmentRecordsAndCenterShapes(record, copy);
  }
}

void CopyMASmartShapes(int fromStaff, int toStaff, int first, int last) {
  if (fromStaff == toStaff) return;
  // The shapes starting in first..last, read before a copy joins a list:
  // those of the one staff to copy, and those already on the other.
  std::vector<EDTSmartShapeNative> starting;
  std::vector<EDTSmartShapeNative> onTarget;
  for (int m = first; m <= last; ++m) {
    std::unordered_set<int> read;  // a shape assigned twice to the measure is read once
    EDTSmartShapeMeasMarkNative mark{};
    for (int inci = 0; LoadMeasMark(m, inci, mark); ++inci) {
      const int number = ShapeNumberOf(mark);
      EDTSmartShapeNative record{};
      // The start measure test keeps a long shape from being collected once per measure: one from
      // 3 to 5 is assigned to 3, 4 and 5 but taken only at 3.
      if (!read.insert(number).second || !fx_loadsmartshape(number, record) || IsEntryAttached(record) ||
          record.start.endPoint.measure != m)
        continue;
      if (record.start.endPoint.staff == toStaff) onTarget.push_back(record);
      if (record.start.endPoint.staff == fromStaff) starting.push_back(record);
    }
  }
  CopyPlacedShapes(std::move(starting), onTarget, toStaff);
}

void EraseCopiedMAShapesReachingPast(int staff, int first, int last, const std::vector<StaffMeasures>& musicWentTo) {
  if (musicWentTo.empty()) return;  // no staff holds a copy
  // Erased after the walk: each erasure closes gaps in the list.
  std::vector<std::pair<int, ShapePlace>> reaching;
  std::set<ShapePlace> elsewhere;  // the shapes of the other staves
  EDTSmartShapeMeasMarkNative mark{};
  for (int inci = 0; LoadMeasMark(last, inci, mark); ++inci) {
    const int number = ShapeNumberOf(mark);
    EDTSmartShapeNative record{};
    if (!fx_loadsmartshape(number, record) || IsEntryAttached(record)) continue;
    const ShapePlace place = PlaceOf(record);
    if (place.staff != staff) {
      elsewhere.insert(place);
      continue;
    }
    // With first 5 and last 8, a shape from 7 to 10 qualifies; one from 4 to 10 starts too early
    // and one from 7 to 8 ends inside the range.
    if (place.startMeasure < first || place.startMeasure > last || place.endMeasure <= last) continue;
    const auto same = [number](const std::pair<int, ShapePlace>& shape) { return shape.first == number; };
    if (std::none_of(reaching.begin(), reaching.end(), same)) reaching.emplace_back(number, place);
  }
  for (const std::pair<int, ShapePlace>& shape : reaching) {
    const ShapePlace& place = shape.second;
    const auto holdsCopy = [&place, &elsewhere](const StaffMeasures& to) {
      // The copy sought differs in its staff alone. A shape over 7 to 10 meets a staff that took
      // measures 9 to 12, since 9 <= 10 and 12 >= 7.
      ShapePlace copy = place;
      copy.staff = to.staff;
      return to.first <= place.endMeasure && to.last >= place.startMeasure && elsewhere.count(copy) != 0;
    };
    // The constructor loads the record again, which FullErase needs to find the assignments.
    if (std::any_of(musicWentTo.begin(), musicWentTo.end(), holdsCopy))
      EDTSmartShape(shape.first).FullErase(shape.first);
  }
}
