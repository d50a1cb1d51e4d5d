/*
 * Keeps one smart shape as an editable copy beside a snapshot of the record as last read or
 * written. Height edits touch the copy alone. Saving loads the stored record afresh, lays the
 * differences between snapshot and copy over it, writes it, and makes the result both copy and
 * snapshot. The sort key and the above mark are worked out at construction, and neither the edits
 * nor a reread here renews them.
 */
#include "model/smart_shape.h"

#include <algorithm>

#include "model/expressions.h"
#include "model/smart_shape_changes.h"
#include "model/smart_shape_records.h"

namespace {

constexpr uint16_t kStartContextAligned = 0x400D;
constexpr uint16_t kEndContextAligned = 0x400C;
constexpr int kStraightenHigher = 0;
constexpr int kStraightenLower = 1;
constexpr int kStraightenMean = 2;

bool Inside(int measure, int first, int last) { return measure >= first && measure <= last; }

}  // namespace

TSmartShape::TSmartShape(int number, const EDTSmartShapeNative& record)
    : Number(number), Record(record), read_(record) {
  Staff = record.start.endPoint.staff;
  Measure = record.start.endPoint.measure;
  Position = record.start.endPoint.position;
  const int duration = FX_GetMeasureDuration(record.start.endPoint.staff, record.start.endPoint.measure,
                                             kVersionCurrent);
  SortKey = CalcSortKey(Measure, Position, duration);
  Above = record.start.endPointAdj.vOffset >= 0;
}

bool TSmartShape::EntryAttached() const { return IsEntryAttached(Record); }

int TSmartShape::GetY(int first, int last) const {
  const int start = Record.start.endPointAdj.vOffset;
  const int end = Record.end.endPointAdj.vOffset;
  // Tested first, so a shape with neither end in the range also reports its end's offset.
  if (!Inside(Record.start.endPoint.measure, first, last)) return end;
  // The integer mean drops its fraction toward zero: offsets 10 and -5 give 2.
  if (Inside(Record.end.endPoint.measure, first, last)) return (start + end) / 2;
  return start;
}

void TSmartShape::SetY(int y, int first, int last) {
  // Cleared before the ends are tested, so it happens even when neither end lies in the range.
  Record.flags &= static_cast<uint16_t>(~kShapeNotHorizontal);
  const bool entries = EntryAttached();
  if (Inside(Record.start.endPoint.measure, first, last)) {
    Record.start.endPointAdj.vOffset = static_cast<int16_t>(y);
    if (entries) Record.start.endPointAdj.context = kStartContextAligned;
  }
  if (Inside(Record.end.endPoint.measure, first, last)) {
    Record.end.endPointAdj.vOffset = static_cast<int16_t>(y);
    if (entries) Record.end.endPointAdj.context = kEndContextAligned;
  }
}

void TSmartShape::Straighten(int mode) {
  const int start = Record.start.endPointAdj.vOffset;
  const int end = Record.end.endPointAdj.vOffset;
  int height = start;
  if (mode == kStraightenHigher) height = std::max(start, end);
  if (mode == kStraightenLower) height = std::min(start, end);
  if (mode == kStraightenMean) height = (start + end) / 2;
  Record.start.endPointAdj.vOffset = static_cast<int16_t>(height);
  Record.end.endPointAdj.vOffset = static_cast<int16_t>(height);
}

bool TSmartShape::Save() {
  EDTSmartShapeNative now{};
  if (!fx_loadsmartshape(Number, now)) return false;
  ApplyShapeChanges(read_, Record, now);
  if (!fx_savesmartshape(Number, now)) return false;
  // Reached only after a successful write: on a failure the copy and the snapshot still differ,
  // and a later call finds the same changes.
  Reread(now);
  return true;
}

void TSmartShape::Reread(const EDTSmartShapeNative& record) {
  Record = record;
  read_ = record;
}
