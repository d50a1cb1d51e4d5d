// Smart shapes of the current document as a test reads them from the stand-in
// Finale: the shape records and their measure, center-shape and entry
// assignments.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testkit {

// The shape's 92-byte record; nothing when it is missing.
std::optional<EDTSmartShapeNative> ShapeRecord(int number);
// The shapes of the type as (number, first entry, last entry) in number
// order, where a shape attached to entries stands (a slur, a glissando ...).
std::vector<std::tuple<int, int32_t, int32_t>> NumberedShapes(int type);
// Writes the shape's record as it is (no assignments are touched).
void PutShapeRecord(int number, const EDTSmartShapeNative& record);
// Gives every number from 1 to 0xFFFD (the last a new shape takes) that
// holds no shape, but those of `free`, a shape record of zeros (no
// assignments): a document whose shape numbers are all taken but those.
void HoldEveryShapeNumberBut(const std::vector<int>& free);
// The shape attached to entries draws its ends to these notes of its first
// and last entry, by their IDs (0: the entry itself).
void NameShapeNotes(int number, int16_t startNote, int16_t endNote);
// The measure's assignments ('otMx') in inci order: (shape, center shape).
std::vector<std::pair<int, int>> MeasureAssignments(int measure);
// The shapes of the entry's assignments ('edEx') in inci order.
std::vector<int> EntryAssignments(int32_t entry);
// The numbers of the shape's center shapes ('D\x03Cx'), ascending.
std::vector<int> CenterShapes(int shape);
// Every way the shapes and their measure assignments ('otMx') disagree, one
// line each, as Finale draws a shape by them: a measure the shape spans
// that holds no assignment of it or more than one, an end measure's
// assignment naming a center shape, an inner measure's naming none or one
// that is not there ('D\x03Cx'), and an assignment in a measure its shape
// does not span. Empty when they agree.
std::vector<std::string> MeasureAssignmentFaults();

}  // namespace testkit
