// Hairpins and slurs changed through the smart-shape cache, and copies of
// measure-attached shapes to another staff.
#include "model/smart_shapes.h"

#include <set>
#include <utility>

#include "host/fx_records.h"
#include "model/smart_shape_records.h"

namespace {

constexpr int16_t kNoStaff = 32000;  // a staff no score has: the shape is out of sight
constexpr int kNewNumber = 65535;

bool IsHairpin(int type) { return type == kShapeDecrescendo || type == kShapeCrescendo; }
bool IsFixedSlur(int type) { return type == kShapeSlurBelow || type == kShapeSlurAbove; }
bool Inside(int value, int first, int last) { return value >= first && value <= last; }

}  // namespace

void TSmartShapes::DeleteHairpins(int staff, int measure) {
  for (int i = 0; i < Count(); ++i) {
    TSmartShape& shape = Get(i);
    if (!IsHairpin(shape.Type()) || shape.Start().staff != staff || shape.Start().measure != measure) continue;
    shape.Record.start.endPoint.staff = kNoStaff;
    shape.Record.end.endPoint.staff = kNoStaff;
    shape.Save();
  }
}

void TSmartShapes::SetHairpins(EREGION region, bool clearHorizontal, int width) {
  for (int i = 0; i < Count(); ++i) {
    TSmartShape& shape = Get(i);
    if (!IsHairpin(shape.Type()) || !SmSInRegion(shape, region, i)) continue;
    if (clearHorizontal) shape.Record.flags &= static_cast<uint16_t>(~kShapeNotHorizontal);
    if (width != 0) {
      const auto opening = static_cast<int16_t>(width);
      shape.Record.start.controlPoint.first.height = opening;
      shape.Record.end.controlPoint.first.height = opening;
      shape.Record.shapeControl.first.height = opening;
    }
    shape.Save();
  }
}

void TSmartShapes::UnfreezeNoteAttachedSlurs(int staff, int measure, int32_t entry) {
  const auto started = entryShapesByStart_.find(StartPlace(staff, measure));
  if (started == entryShapesByStart_.end()) return;
  for (const int i : started->second) {
    TSmartShape& shape = Get(i);
    if (!shape.EntryAttached() || !IsFixedSlur(shape.Type())) continue;
    if (shape.Start().staff != staff || shape.Start().measure != measure || shape.Start().GetEntryNum() != entry)
      continue;
    shape.Record.type = kShapeSlur;
    shape.Save();
  }
}

void TSmartShapes::DeleteNoteAttachedSlurs(int32_t entry) {
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    if (!shape.EntryAttached() || !IsFixedSlur(shape.Type())) continue;
    if (shape.Start().GetEntryNum() != entry && shape.End().GetEntryNum() != entry) continue;
    // With its assignments, so that nothing in the document points at a
    // shape that is gone. A shape erased before loads as nothing and erases
    // nothing more.
    EDTSmartShape(shape.Number).FullErase(shape.Number);
  }
}

void TSmartShapes::CopyMA(int fromStaff, int toStaff, int first, int last, bool skipExisting) {
  // The cached starts on the target staff: (measure, position).
  std::set<std::pair<int, int>> onTarget;
  if (skipExisting) {
    for (int i = 0; i < Count(); ++i) {
      const TSmartShape& shape = Get(i);
      const int measure = shape.Start().measure;  // copies: the record is packed
      const int position = shape.Start().position;
      if (shape.Start().staff == toStaff) onTarget.insert({measure, position});
    }
  }
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    if (!Inside(shape.Start().measure, first, last) && !Inside(shape.End().measure, first, last)) continue;
    if (shape.Start().staff != fromStaff || shape.EntryAttached()) continue;
    const int measure = shape.Start().measure;
    const int position = shape.Start().position;
    if (skipExisting && onTarget.count({measure, position}) != 0) return;
    EDTSmartShapeNative copy = shape.Record;
    copy.start.endPoint.staff = static_cast<int16_t>(toStaff);
    copy.end.endPoint.staff = static_cast<int16_t>(toStaff);
    int number = kNewNumber;
    if (!fx_createsmartshape(number, copy)) continue;
    EDTSmartShapeMeasMarkNative mark{};
    mark.shape = static_cast<int16_t>(number);
    for (int m = copy.start.endPoint.measure; m <= copy.end.endPoint.measure; ++m) {
      int measure = m;
      int inci = kNewInci;
      fx_createother(kTagSmartShapeMeasMark, measure, inci, &mark, sizeof mark);
    }
  }
}
