// Measures, slots, layers and regions: FX_GetMeasureDuration, FX_InstToSlot,
// FX_SlotToInst, FX_GetMaxLayers, FX_GetShowLayer, FX_GetCurERegions,
// FX_SetCurERegion.
#include "regions_measures.h"

#include "fx_impl.h"
#include "score_queries.h"

#include <climits>
#include <cstring>

namespace finale_standin::detail {

// With 3 staves in the list and 20 measures the region runs from slot 1, measure 1, position 0 to
// slot 3, measure 20, kEndOfMeasure. Without measures both measure numbers are 0.
EREGION DocumentRegionOf(const DocumentData& data, int16_t shownStaffList) {
  EREGION region{};
  const int16_t measures = MeasureCountOf(data);
  const size_t slots = StaffListLength(data, static_cast<uint16_t>(shownStaffList));
  region.start.staffList = shownStaffList;
  region.start.slot = 1;
  region.start.measure = measures > 0 ? 1 : 0;
  region.start.position = 0;
  region.end.staffList = shownStaffList;
  region.end.slot = static_cast<int16_t>(slots);
  region.end.measure = measures;
  region.end.position = kEndOfMeasure;
  return region;
}

bool AppendMeasure(DocumentData& data) {
  const int16_t measures = MeasureCountOf(data);
  // Tested before the addition below, since 32767 + 1 does not fit the int16_t measure number.
  if (measures < 1 || measures == INT16_MAX) return false;
  const EDTMeasureSpec2014 before = MeasureSpecOf(data, measures).value_or(EDTMeasureSpec2014{});
  EDTMeasureSpec2014 spec{};
  spec.width = before.width;
  spec.beats = before.beats;
  spec.beatDuration = before.beatDuration;
  const auto added = static_cast<int16_t>(measures + 1);
  data.records.Put(kTagMeasureSpec, {added, 0, 0}, BytesOf(spec));
  // Key answers an optional, which is passed on as it stands: a missing key is not turned into key
  // 0 here.
  data.SetKey(added, data.Key(measures));
  return true;
}

}  // namespace finale_standin::detail

namespace finale_standin::fx {

// beats x beat duration of the measure; a staff with a time signature of its
// own in that measure uses it. 0 when the measure does not exist.
int32_t GetMeasureDuration(int16_t staff, int16_t measure, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc) return 0;
  const auto spec = detail::MeasureSpecOf(doc->data, measure);
  // The measure is tested before the staff's own time, so a time signature kept for a measure that
  // does not exist still answers 0.
  if (!spec) return 0;
  // Staff 0 means no particular staff and goes straight to the measure's own time. With 4 beats of
  // 1024 the result is 4096.
  if (staff != 0) {
    if (const auto own = doc->data.OwnTime({staff, measure})) return int32_t{own->first} * own->second;
  }
  return int32_t{spec->beats} * spec->beatDuration;
}

int16_t InstToSlot(int16_t staff, uint16_t staffList, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc) return 0;
  return detail::SlotOfStaff(doc->data, staffList, staff);
}

int16_t SlotToInst(int16_t slot, uint16_t staffList, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  return doc ? detail::StaffAtSlot(doc->data, staffList, slot) : int16_t{0};
}

int16_t GetMaxLayers(EVERSION) { return 4; }

FXBOOL GetShowLayer(int16_t layer, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  // Layers count from 0 to 3 here. The range test must precede the cast below, which would turn -1
  // into a huge index.
  if (!doc || layer < 0 || layer >= 4) return 0;
  return doc->shownLayers[static_cast<size_t>(layer)] ? 1 : 0;
}

// Either pointer may be null when the caller wants just one region. Without a document the regions
// asked for are zeroed as well as 0 being returned, so no stale values remain in them.
FXBOOL GetCurERegions(EREGION* selection, EREGION* document, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (selection) *selection = doc ? doc->selection : EREGION{};
  if (document) *document = doc ? detail::DocumentRegionOf(doc->data, doc->shownStaffList) : EREGION{};
  return doc ? 1 : 0;
}

FXBOOL SetCurERegion(const EREGION* region, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !region) return 0;
  // The region is stored as given, without fitting it to the document's measures or slots.
  std::memcpy(&doc->selection, region, sizeof(EREGION));
  return 1;
}

}  // namespace finale_standin::fx
