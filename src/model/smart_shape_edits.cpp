// Hairpins and slurs changed through the smart-shape cache.
#include "model/smart_shapes.h"

#include "host/fx_records.h"
#include "model/smart_shape_records.h"

namespace {

constexpr int16_t kNoStaff = 32000;  // a staff no score has: the shape is out of sight

bool IsHairpin(int type) { return type == kShapeDecrescendo || type == kShapeCrescendo; }
bool IsFixedSlur(int type) { return type == kShapeSlurBelow || type == kShapeSlurAbove; }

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
