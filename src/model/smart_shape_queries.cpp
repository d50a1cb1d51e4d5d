// The questions the walks and tools ask the smart-shape cache.
#include "model/smart_shapes.h"

namespace {

bool Inside(int value, int first, int last) { return value >= first && value <= last; }

bool IsGlissando(int type) { return type == kShapeGlissando || type == kShapeGlissandoLine; }

bool IsSlur(int type) {
  return type == kShapeSlurBelow || type == kShapeSlurAbove || type == kShapeSlur || type == kShapeSlurFollowing;
}

}  // namespace

bool TSmartShapes::SmSInRegion(const TSmartShape& shape, const EREGION& region, int /*index*/) const {
  const int firstMeasure = region.start.measure;
  const int lastMeasure = region.end.measure;
  // Only the two ends are tested, so a shape from measure 2 to measure 9 does not count as inside
  // a region of measures 4 to 6.
  if (!Inside(shape.Start().measure, firstMeasure, lastMeasure) && !Inside(shape.End().measure, firstMeasure, lastMeasure))
    return false;
  const uint16_t list = region.start.staffList;
  // Slots are looked up in the region's own staff list, because the same staff can stand in
  // another slot in another list.
  const int startSlot = FX_InstToSlot(shape.Start().staff, list, kVersionCurrent);
  const int endSlot = FX_InstToSlot(shape.End().staff, list, kVersionCurrent);
  return Inside(startSlot, region.start.slot, region.end.slot) || Inside(endSlot, region.start.slot, region.end.slot);
}

bool TSmartShapes::HasMAShape(int measure, int staff, int position, int type) const {
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    // An entry-attached shape keeps entry numbers in its positions, so comparing them with a
    // measure position would mean nothing.
    if (shape.Type() != type || shape.EntryAttached() || shape.Start().staff != staff) continue;
    const SSENDPT& start = shape.Start();
    const SSENDPT& end = shape.End();
    // The measure decides first and the position only within the same measure, with both ends
    // included. A shape from measure 3, position 1024 to measure 5, position 0 covers all of
    // measure 4 and 3/1024, but not 3/1023.
    const bool begunBefore = start.measure < measure || (start.measure == measure && start.position <= position);
    const bool endsAfter = end.measure > measure || (end.measure == measure && end.position >= position);
    if (begunBefore && endsAfter) return true;
  }
  return false;
}

bool TSmartShapes::ExistInMeasure(int measure, int staff) const {
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    if (shape.Start().staff == staff && Inside(measure, shape.Start().measure, shape.End().measure)) return true;
  }
  return false;
}

void TSmartShapes::PlacedStarting(int first, int last, std::map<int, std::vector<EDTSmartShapeNative>>& byStaff) const {
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    if (shape.EntryAttached() || !Inside(shape.Start().measure, first, last)) continue;
    // Only staves the caller has put in the map are filled; find, unlike operator[], adds no key
    // for the others.
    if (const auto staff = byStaff.find(shape.Start().staff); staff != byStaff.end())
      staff->second.push_back(shape.Record);
  }
}

bool TSmartShapes::StartGliss(int32_t entry) const {
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    if (IsGlissando(shape.Type()) && shape.EntryAttached() && shape.Start().position == entry) return true;
  }
  return false;
}

int TSmartShapes::EndGliss(int32_t entry, int noteId) const {
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    // The index is returned shifted by one to leave 0 free for no match, so subtract one before
    // passing it to Get.
    if (IsGlissando(shape.Type()) && shape.EntryAttached() && shape.End().position == entry &&
        shape.Record.endNoteID == noteId)
      return i + 1;
  }
  return 0;
}

int TSmartShapes::GetNetSlurs(int32_t entry) const {
  int net = 0;
  for (int i = 0; i < Count(); ++i) {
    const TSmartShape& shape = Get(i);
    if (!IsSlur(shape.Type()) || !shape.EntryAttached()) continue;
    // One slur ending at the entry and two starting there give 2 - 1 = 1.
    if (shape.Start().position == entry)
      ++net;
    else if (shape.End().position == entry)
      --net;
  }
  return net;
}
