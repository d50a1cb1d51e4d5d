#include "entry_shapes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace finale_standin::detail {
namespace {

// The first number no new shape takes: 0xFFFE is a number of its own and
// 0xFFFF asks for a new one (the assignments name a shape in 16 bits).
constexpr int kFirstNumberNoShapeTakes = 0xFFFE;

StoreKey ShapeKey(int number) { return {number, 0, 0}; }

RecordStore::Bytes BytesOf(const EDTSmartShapeNative& record) {
  RecordStore::Bytes bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// A copy of `bytes` naming shape `number` in its first word.
RecordStore::Bytes Naming(RecordBytes bytes, int number) {
  RecordStore::Bytes named(bytes.begin(), bytes.end());
  const auto shape = static_cast<int16_t>(number);
  if (named.size() < sizeof shape) named.resize(sizeof shape);
  std::memcpy(named.data(), &shape, sizeof shape);
  return named;
}

// The first and last measure a shape's record spans, within the document's
// measures.
std::pair<int64_t, int64_t> MeasuresSpanned(const RecordStore& records, const EDTSmartShapeNative& shape) {
  const int16_t start = shape.start.endPoint.measure;
  const int16_t end = shape.end.endPoint.measure;
  return {std::max<int64_t>(1, std::min(start, end)),
          std::min<int64_t>(std::max(start, end), records.HighestMeasure())};
}

// Deletes from the list (group, 0, 0), (group, 0, 1) ... of `tag` every
// record naming the shape; the later ones move down.
void DeleteNaming(RecordStore& records, EXTAG tag, int64_t group, int number) {
  for (int64_t inci = 0;;) {
    const StoreKey key{group, 0, inci};
    const std::optional<RecordBytes> bytes = records.Find(tag, key);
    if (!bytes) return;
    if (ShapeNamedBy(*bytes) != number || !records.Delete(tag, key)) ++inci;
  }
}

// Whether a start or end of the shape stands on the entry.
bool Stands(const EDTSmartShapeNative& shape, int32_t entry) {
  return shape.start.endPoint.GetEntryNum() == entry || shape.end.endPoint.GetEntryNum() == entry;
}

// The shape goes with everything that names it.
void EraseShape(RecordStore& records, int number, const EDTSmartShapeNative& shape) {
  const auto [first, last] = MeasuresSpanned(records, shape);
  for (int64_t m = first; m <= last; ++m) DeleteNaming(records, kTagSmartShapeMeasMark, m, number);
  std::vector<StoreKey> centers;
  for (auto key = records.After(kTagCenterShape, {number, INT64_MIN, INT64_MIN}); key && key->group == number;
       key = records.After(kTagCenterShape, *key))
    centers.push_back(*key);
  for (const StoreKey& key : centers) records.Erase(kTagCenterShape, key);
  for (const int32_t entry : {shape.start.endPoint.GetEntryNum(), shape.end.endPoint.GetEntryNum()})
    DeleteNaming(records, kTagSmartShapeEntMark, entry, number);
  records.Erase(kTagSmartShape, ShapeKey(number));
}

}  // namespace

int ShapeNamedBy(RecordBytes mark) {
  uint16_t shape = 0;
  if (mark.size() >= sizeof shape) std::memcpy(&shape, mark.data(), sizeof shape);
  return shape;
}

std::optional<EDTSmartShapeNative> EntryAttachedShape(const RecordStore& records, int number) {
  const std::optional<RecordBytes> bytes = records.Find(kTagSmartShape, ShapeKey(number));
  if (!bytes || bytes->size() != sizeof(EDTSmartShapeNative)) return std::nullopt;
  EDTSmartShapeNative shape{};
  std::memcpy(&shape, bytes->data(), sizeof shape);
  if ((shape.flags2 & kShapeEntryAttached) == 0) return std::nullopt;
  return shape;
}

std::vector<int> ShapesMarkedOn(const RecordStore& records, int32_t entry) {
  std::vector<int> shapes;
  records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&shapes](RecordBytes mark) {
    const int number = ShapeNamedBy(mark);
    if (std::find(shapes.begin(), shapes.end(), number) == shapes.end()) shapes.push_back(number);
    return true;
  });
  return shapes;
}

void NoteShapesOf(DocumentData& data, int32_t entry) {
  if (!data.records.Find(kTagSmartShapeEntMark, {entry, 0, 0})) return;
  for (const int number : ShapesMarkedOn(data.records, entry)) {
    const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(data.records, number);
    if (shape && Stands(*shape, entry)) data.shapesOfEntriesGone.push_back({entry, number});
  }
}

void EraseShapesOfEntriesGone(DocumentData& data) {
  if (data.shapesOfEntriesGone.empty()) return;
  // The edit has ended: its list empties.
  std::vector<ShapeOfEntryGone> gone;
  gone.swap(data.shapesOfEntriesGone);
  for (const ShapeOfEntryGone& g : gone) {
    if (data.pool.CellOf(g.entry)) continue;
    const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(data.records, g.shape);
    if (shape && Stands(*shape, g.entry)) EraseShape(data.records, g.shape, *shape);
  }
}

CopiedShape CopyShape(const RecordStore& records, int number, const EDTSmartShapeNative& record) {
  CopiedShape copy{number, record, {}, {}};
  const auto [first, last] = MeasuresSpanned(records, record);
  for (int64_t m = first; m <= last; ++m) {
    RecordStore::Bytes& mark = copy.measureMarks.emplace_back();
    records.ForEachInList(kTagSmartShapeMeasMark, m, 0, [&](RecordBytes bytes) {
      if (ShapeNamedBy(bytes) != number) return true;
      mark.assign(bytes.begin(), bytes.end());
      return false;
    });
  }
  for (auto key = records.After(kTagCenterShape, {number, INT64_MIN, INT64_MIN}); key && key->group == number;
       key = records.After(kTagCenterShape, *key)) {
    const std::optional<RecordBytes> bytes = records.Find(kTagCenterShape, *key);
    copy.centers.emplace_back(*key, RecordStore::Bytes(bytes->begin(), bytes->end()));
  }
  return copy;
}

std::optional<int> PasteShape(RecordStore& records, const CopiedShape& shape, const PastedEnd& start,
                              const PastedEnd& end) {
  const auto number = static_cast<int>(records.NewGroup(kTagSmartShape));
  if (number >= kFirstNumberNoShapeTakes || records.Find(kTagSmartShape, ShapeKey(number))) return std::nullopt;
  EDTSmartShapeNative record = shape.record;
  record.start.endPoint = {start.staff, start.measure, start.entry};
  record.end.endPoint = {end.staff, end.measure, end.entry};
  records.Put(kTagSmartShape, ShapeKey(number), BytesOf(record));
  const auto [first, last] = MeasuresSpanned(records, record);
  for (int64_t m = first; m <= last; ++m) {
    const auto copied = static_cast<size_t>(m - first);
    const RecordStore::Bytes none(sizeof(EDTSmartShapeMeasMarkNative), 0);
    const RecordStore::Bytes& mark =
        copied < shape.measureMarks.size() && !shape.measureMarks[copied].empty() ? shape.measureMarks[copied] : none;
    records.Put(kTagSmartShapeMeasMark, {m, 0, records.NextIndex(kTagSmartShapeMeasMark, m, 0)},
                Naming(mark, number));
  }
  for (const auto& [key, bytes] : shape.centers) records.Put(kTagCenterShape, {number, key.sub, key.index}, bytes);
  return number;
}

void AddShapeMark(RecordStore& records, int32_t entry, RecordBytes mark, int number) {
  records.Put(kTagSmartShapeEntMark, {entry, 0, records.NextIndex(kTagSmartShapeEntMark, entry, 0)},
              Naming(mark, number));
}

}  // namespace finale_standin::detail
