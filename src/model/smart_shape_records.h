// Finale's smart shapes as records: the 92-byte shape record, its measure
// assignments ('otMx', one in every measure the shape spans), its center
// shapes ('D\x03Cx', one per inner measure) and, for a shape attached to
// entries, its entry assignments ('edEx') at the first and last entry. Typed
// access to the shape record, a record object that loads one shape and
// erases it with everything that points at it, and the writers of the
// assignments of new shapes.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

constexpr EXTAG ot_smartshape = kTagSmartShape;
constexpr int sizeofsmartshape = sizeof(EDTSmartShapeNative);

// Each returns the host's answer.
bool fx_loadsmartshape(int number, EDTSmartShapeNative& record);
bool fx_savesmartshape(int number, const EDTSmartShapeNative& record);
// Creates the record; number 65535 asks for a new number, which comes back.
// The smart-shape cache learns of the new shape (TSmartShapes::Created).
bool fx_createsmartshape(int& number, const EDTSmartShapeNative& record);
// Loads the next existing shape after `number` and sets `number` to it.
bool fx_nextsmartshape(int& number, EDTSmartShapeNative& record);

// The shape number an assignment names. The record keeps it in a 16-bit
// word, but numbers run to 65534: read as signed, those above 32767 would
// name no shape.
inline int ShapeNumberOf(const EDTSmartShapeMeasMarkNative& mark) { return static_cast<uint16_t>(mark.shape); }
inline int ShapeNumberOf(const EDTSmartShapeEntMarkNative& mark) { return static_cast<uint16_t>(mark.shape); }

// Whether the shape's ends are entries rather than measure positions.
inline bool IsEntryAttached(const EDTSmartShapeNative& record) {
  return (record.flags2 & kShapeEntryAttached) != 0;
}

// One smart shape, loaded from the document.
class EDTSmartShape {
 public:
  EDTSmartShape() = default;
  // Loads the shape; a missing shape leaves the record zero.
  explicit EDTSmartShape(int number) { Load(number); }

  bool Load(int number);
  // Deletes the shape record, then its assignments and center shapes as the
  // loaded record names them; the answer of the first.
  bool FullErase(int number);
  // Deletes only the shape record.
  bool EraseShapeOnly(int number);
  // Deletes the shape's measure assignments (and their center shapes) in
  // every measure from the loaded record's start measure to its end measure
  // and, for an entry-attached shape, its entry assignments at both ends.
  void EraseCenterShapesAndMarkers(int number);

  EDTSmartShapeNative Record{};
};

class EDTSmartShapeMeasMark {
 public:
  // Deletes every assignment of the shape in the measure, with its center
  // shape. Always true.
  static bool FindAndEraseWithCenterShapes(int measure, int number);
};

class EDTSmartShapeEntMark {
 public:
  // Deletes every assignment of the shape at the entry.
  static void FindAndErase(int32_t entry, int number);
};

// Writes the assignments of a new shape: one in every measure from its start
// to its end measure, with a center shape in each inner measure (no
// assignment for an inner measure whose center shape the host refuses).
void CreateMeasureAssignmentRecordsAndCenterShapes(const EDTSmartShapeNative& record, int number);
// The one copier of shapes placed by position (measure-attached): copies
// each of `shapes` (records of one staff) to `toStaff` as a whole shape: the
// record with both ends on toStaff, an assignment in every measure it spans
// and the center shapes of its inner measures
// (CreateMeasureAssignmentRecordsAndCenterShapes). A shape whose copy
// already stands on toStaff (one of `onTarget`, the shapes placed by
// position there: the same type with the same ends; Finale's paste made it,
// or an earlier copy) is not copied again; the others still are.
void CopyPlacedShapes(std::vector<EDTSmartShapeNative> shapes, const std::vector<EDTSmartShapeNative>& onTarget,
                      int toStaff);
// Copies the shapes placed by position that start on `fromStaff` in measures
// first..last (they go with the music they start on) to `toStaff` by
// CopyPlacedShapes, as the document holds them: the assignments of
// first..last, each shape read once. Nothing when the staves are the same.
void CopyMASmartShapes(int fromStaff, int toStaff, int first, int last);
// Measures first..last of a staff.
struct StaffMeasures {
  int staff = 0;
  int first = 0;
  int last = 0;
};
// Erases, with their assignments and center shapes, the measure-attached
// shapes that start on the staff in measures first..last, end after last
// and have a copy on a staff that took the staff's music in a measure they
// span (one of `musicWentTo`): a measure-attached shape of the same type
// with the same ends, there. A shape without a copy stays. A shape and its
// copies are all assigned to measure last, whose assignments are read once.
// The smart-shape cache finds the erased shapes gone when it checks them.
void EraseCopiedMAShapesReachingPast(int staff, int first, int last,
                                     const std::vector<StaffMeasures>& musicWentTo);
