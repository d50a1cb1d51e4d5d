#include "testkit/shape_records.h"

#include <finale_standin.h>

#include <algorithm>
#include <cstring>

namespace testkit {

namespace fs = finale_standin;

namespace {

template <typename Body>
Body BodyOf(const std::vector<uint8_t>& bytes) {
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

void PutShapeRecord(int number, const EDTSmartShapeNative& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  fs::PutRecord(kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(number)), std::move(bytes));
}

void NameShapeNotes(int number, int16_t startNote, int16_t endNote) {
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
  for (const fs::Record& rec : fs::AllRecords())
    if (rec.tag == kTagCenterShape && rec.key.detail.cmper1 == shape) out.push_back(rec.key.detail.cmper2);
  return out;
}

}  // namespace testkit
