/*
 * Gives tests direct access to smart shape records and to the measure, entry and center shape
 * records that refer to them. Records travel as byte vectors: BodyOf copies them into native
 * structs, and PutShapeRecord copies a struct back out for the helpers that change shapes. Lookups
 * by key count inci up from 0 until a record is missing, while the other readers scan record
 * lists. MeasureAssignmentFaults joins three such lists and returns text for each mismatch, so an
 * empty result means they agree.
 */
#include "testkit/shape_records.h"

#include <finale_standin.h>
#include <score_document.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace testkit {

namespace fs = finale_standin;

namespace {

template <typename Body>
Body BodyOf(const std::vector<uint8_t>& bytes) {
  // Zeroed first because a record may be shorter than the struct: 10 bytes read into a 16-byte
  // body leave the last 6 zero. Bytes beyond the struct are dropped.
  Body body{};
  std::memcpy(&body, bytes.data(), std::min(bytes.size(), sizeof body));
  return body;
}

}  // namespace

std::optional<EDTSmartShapeNative> ShapeRecord(int number) {
  auto bytes = fs::GetRecord(kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(number)));
  if (!bytes) return std::nullopt;
  return BodyOf<EDTSmartShapeNative>(*bytes);
}

std::vector<std::tuple<int, int32_t, int32_t>> NumberedShapes(int type) {
  std::vector<std::tuple<int, int32_t, int32_t>> shapes;
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) {
    if (r.inci != 0) continue;
    const auto shape = BodyOf<EDTSmartShapeNative>(r.bytes);
    if (shape.type == type)
      shapes.emplace_back(r.cmper, shape.start.endPoint.GetEntryNum(), shape.end.endPoint.GetEntryNum());
  }
  return shapes;
}

void PutShapeRecord(int number, const EDTSmartShapeNative& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  fs::PutRecord(kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(number)), std::move(bytes));
}

// Numbers in free are only skipped, not cleared, so one that already has a record stays taken.
// Existing shapes keep their contents.
void HoldEveryShapeNumberBut(const std::vector<int>& free) {
  constexpr int kLastNewNumber = 0xFFFD;
  const EDTSmartShapeNative zeros{};
  for (int number = 1; number <= kLastNewNumber; ++number)
    if (std::find(free.begin(), free.end(), number) == free.end() && !ShapeRecord(number)) PutShapeRecord(number, zeros);
}

void NameShapeNotes(int number, int16_t startNote, int16_t endNote) {
  // Throws std::bad_optional_access when the number has no record, so nothing is written in that
  // case.
  EDTSmartShapeNative record = ShapeRecord(number).value();
  record.startNoteID = startNote;
  record.endNoteID = endNote;
  PutShapeRecord(number, record);
}

std::vector<std::pair<int, int>> MeasureAssignments(int measure) {
  std::vector<std::pair<int, int>> out;
  const auto m = static_cast<uint16_t>(measure);
  for (int16_t inci = 0;; ++inci) {
    auto bytes = fs::GetRecord(kTagSmartShapeMeasMark, fs::OtherKey(m, inci));
    if (!bytes) break;
    const auto mark = BodyOf<EDTSmartShapeMeasMarkNative>(*bytes);
    // The cast gives the number as 0..65535, like the record keys: a stored -3 reads as 65533.
    out.emplace_back(static_cast<uint16_t>(mark.shape), mark.centerShape);
  }
  return out;
}

std::vector<int> EntryAssignments(int32_t entry) {
  std::vector<int> out;
  for (int16_t inci = 0;; ++inci) {
    auto bytes = fs::GetRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(entry, inci));
    if (!bytes) break;
    out.push_back(static_cast<uint16_t>(BodyOf<EDTSmartShapeEntMarkNative>(*bytes).shape));
  }
  return out;
}

std::vector<int> CenterShapes(int shape) {
  std::vector<int> out;
  // The tag is tested first so that key.detail is read only from center shape records.
  for (const fs::Record& rec : fs::AllRecords())
    if (rec.tag == kTagCenterShape && rec.key.detail.cmper1 == shape) out.push_back(rec.key.detail.cmper2);
  return out;
}

std::vector<std::string> MeasureAssignmentFaults() {
  std::map<std::pair<int, int>, std::vector<int>> marks;  // (shape, measure) -> center shapes named there
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShapeMeasMark)) {
    const auto mark = BodyOf<EDTSmartShapeMeasMarkNative>(r.bytes);
    // A list per pair keeps duplicates, which a single value would hide.
    marks[{static_cast<uint16_t>(mark.shape), r.cmper}].push_back(mark.centerShape);
  }
  std::set<std::pair<int, int>> centers;  // (shape, center shape)
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagCenterShape))
    if (r.inci == 0) centers.insert({r.cmper, r.cmper2});
  std::vector<std::string> faults;
  std::set<std::pair<int, int>> spanned;  // (shape, measure)
  for (const scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(kTagSmartShape)) {
    if (r.inci != 0) continue;
    const auto shape = BodyOf<EDTSmartShapeNative>(r.bytes);
    const int first = shape.start.endPoint.measure;
    const int last = shape.end.endPoint.measure;
    const std::string name = "shape " + std::to_string(r.cmper) + ": measure ";
    // If last is before first, nothing is spanned and the shape's marks are all reported by the
    // final loop.
    for (int m = first; m <= last; ++m) {
      spanned.insert({r.cmper, m});
      const auto found = marks.find({r.cmper, m});
      const std::string at = name + std::to_string(m);
      if (found == marks.end() || found->second.size() != 1) {
        faults.push_back(at + " holds " + std::to_string(found == marks.end() ? 0 : found->second.size()) +
                         " assignments of it");
        continue;
      }
      const int center = found->second.front();
      // For a shape over measures 3 to 6, the marks in 3 and 6 must name 0, and those in 4 and 5
      // an existing center shape. A one-measure shape has only an end.
      if (m == first || m == last) {
        if (center != 0) faults.push_back(at + ", an end, names center shape " + std::to_string(center));
      } else if (centers.count({r.cmper, center}) == 0) {
        faults.push_back(at + ", inside it, names center shape " + std::to_string(center) + ", which is not there");
      }
    }
  }
  // The reverse check finds marks outside their shape's span, including marks whose shape has no
  // record.
  for (const auto& [where, named] : marks)
    if (spanned.count(where) == 0)
      faults.push_back("measure " + std::to_string(where.second) + " holds an assignment of shape " +
                       std::to_string(where.first) + ", which does not span it");
  return faults;
}

}  // namespace testkit
