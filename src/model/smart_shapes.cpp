/*
 * Keeps an in-memory list of the smart shapes of a range of measures and brings it back into line
 * with the document at each Update. Update either reloads through the measure assignments or
 * checks part of the list, then adds the shapes noted by Created and those numbered above
 * HighestNumber. The items, the set of cached numbers and the index by start place describe the
 * same shapes, so Append fills them together and LoadAll empties them together. A failed check
 * reloads the whole cached range instead of repairing one item.
 */
#include "model/smart_shapes.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "host/find_last_item.h"
#include "host/fx_records.h"
#include "host/window_state.h"
#include "model/smart_shape_records.h"

TSmartShapes SmS;

namespace {

constexpr int kToTheEnd = INT32_MAX;
constexpr int kSpotCheckShare = 20;  // about one shape in twenty is checked
constexpr int kMaxIdStep = 30;
constexpr int kMeasMarkSize = sizeof(EDTSmartShapeMeasMarkNative);

bool Inside(int measure, int first, int last) { return measure >= first && measure <= last; }

// Whether the document has the measure: measures beyond its end hold no
// assignment, so the search for the first one stops there.
bool MeasureExists(int measure) {
  EDTMeasureSpec2014 spec{};
  return measure >= 1 && measure <= INT16_MAX && fx_loadmeasurespec(static_cast<short>(measure), spec);
}

}  // namespace

void TSmartShapes::Append(int number, const EDTSmartShapeNative& record) {
  Items.push_back(std::make_unique<TSmartShape>(number, record));
  cachedNumbers_.insert(number);
  const TSmartShape& item = Get(Count() - 1);
  // Stores the position in Items, so removing or reordering items without rebuilding this index
  // would make it name other shapes.
  if (item.EntryAttached())
    entryShapesByStart_[StartPlace(item.Start().staff, item.Start().measure)].push_back(Count() - 1);
}

TSmartShape& TSmartShapes::Get(int index) { return static_cast<TSmartShape&>(*Items[static_cast<size_t>(index)]); }

const TSmartShape& TSmartShapes::Get(int index) const {
  return static_cast<const TSmartShape&>(*Items[static_cast<size_t>(index)]);
}

void TSmartShapes::Update(int first, int last) {
  if (last == 0) last = kToTheEnd;
  const bool otherDocument = FinaleFileChanged(DocumentTitle);
  // A request to the end has last 2147483647, so a cache loaded for 1 to 20 is too short for it
  // and reloads, while one loaded to the end can serve it.
  if (otherDocument || Items.empty() || last > LastMeasure || first < FirstMeasure) {
    LoadAll(first, last);
    return;
  }
  const int count = Count();
  // The step between spot checks: 100 items give 5, so indexes 1, 6, 11 and so on are checked;
  // below 40 items the step is 1 and every item is.
  const int share = std::max(1, count / kSpotCheckShare);
  for (int i = 0; i < count; ++i) {
    TSmartShape& item = Get(i);
    // Index 0 falls on the rule only when every shape is checked: -1 % 1 is 0.
    const bool checked = Inside(item.Start().measure, first, last) || Inside(item.End().measure, first, last) ||
                         (i - 1) % share == 0;
    if (checked && !VerifyOne(i, item)) {
      LoadAll(FirstMeasure, LastMeasure);
      return;
    }
  }
  if (!LoadCreated()) {
    LoadAll(FirstMeasure, LastMeasure);
    return;
  }
  LoadRest();
}

void TSmartShapes::Created(int number) {
  if (number <= HighestNumber) created_.insert(number);
}

bool TSmartShapes::LoadCreated() {
  const std::set<int32_t> created = std::move(created_);
  created_.clear();
  for (const int32_t number : created) {
    if (cachedNumbers_.count(number) != 0) return false;
    LoadSmS(number);
  }
  return true;
}

bool TSmartShapes::VerifyOne(int /*index*/, TSmartShape& item) {
  EDTSmartShapeNative record{};
  if (!fx_loadsmartshape(item.Number, record)) return false;
  const SSENDPT& start = item.Record.start.endPoint;
  const SSENDPT& end = item.Record.end.endPoint;
  // Positions are not compared: an end moved within its measure passes, and Reread takes over the
  // new position.
  if (record.start.endPoint.staff != start.staff || record.start.endPoint.measure != start.measure ||
      record.end.endPoint.staff != end.staff || record.end.endPoint.measure != end.measure)
    return false;
  item.Reread(record);
  return true;
}

void TSmartShapes::LoadAll(int first, int last) {
  if (last == 0) last = kToTheEnd;
  FirstMeasure = first;
  LastMeasure = last;
  Items.clear();
  cachedNumbers_.clear();
  created_.clear();
  entryShapesByStart_.clear();

  EDTSmartShapeMeasMarkNative mark{};
  int measure = first;
  for (;; ++measure) {
    if (fx_loadother(kTagSmartShapeMeasMark, measure, 0, &mark, kMeasMarkSize)) break;
    if (measure >= last || !MeasureExists(measure + 1)) return;  // none: the highest number stays
  }
  LoadSmS(ShapeNumberOf(mark));
  int maximum = ShapeNumberOf(mark);
  int inci = 0;
  // fx_nextother can step into a later measure and changes measure itself, so the bound is tested
  // after the call. With assignments in 3 and 7 and last 5, the walk stops on reaching 7.
  while (fx_nextother(kTagSmartShapeMeasMark, measure, inci, &mark, kMeasMarkSize) && measure <= last) {
    maximum = std::max(maximum, ShapeNumberOf(mark));
    LoadSmS(ShapeNumberOf(mark));
  }
  DetermineMaxID(maximum);
}

void TSmartShapes::LoadSmS(int number) {
  if (cachedNumbers_.count(number) != 0) return;
  EDTSmartShapeNative record{};
  if (fx_loadsmartshape(number, record)) Append(number, record);
}

int TSmartShapes::LoadRest() {
  int appended = 0;
  int number = HighestNumber;
  EDTSmartShapeNative record{};
  while (fx_nextsmartshape(number, record)) {
    // Raised even for a number that is skipped below, so the next call starts after it.
    HighestNumber = number;
    // The highest number can lag behind the cache (the measure assignments'
    // highest shape was deleted): a shape cached already is not added twice.
    if (cachedNumbers_.count(number) != 0) continue;
    Append(number, record);
    ++appended;
  }
  return appended;
}

void TSmartShapes::DetermineMaxID(int number) {
  // The search answers in 16 signed bits; shape numbers run to 65534.
  HighestNumber = static_cast<uint16_t>(FindLastItem(ot_smartshape, sizeofsmartshape, kMaxIdStep, nullptr, number));
}
