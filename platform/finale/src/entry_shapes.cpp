#include "entry_shapes.h"

#include "entry_pool.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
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

// Whether a start or end of the shape stands on the entry.
bool Stands(const EDTSmartShapeNative& shape, int32_t entry) {
  return shape.start.endPoint.GetEntryNum() == entry || shape.end.endPoint.GetEntryNum() == entry;
}

// The records of lists of one tag that name shapes leaving them, gathered so
// that each list is rewritten once: its other records keep their order and
// close the gaps, as Finale closes a gap; those before the first that goes
// stay where they are.
class ListsLeaving {
 public:
  explicit ListsLeaving(EXTAG tag) : tag_(tag) {}
  void Add(int64_t group, int shape) { leaving_[group].insert(shape); }
  void Apply(RecordStore& records) const {
    std::vector<RecordStore::Bytes> kept;
    for (const auto& leaving : leaving_) {
      const int64_t group = leaving.first;
      const std::set<int>& shapes = leaving.second;
      kept.clear();
      int64_t count = 0;
      int64_t firstGoing = -1;
      records.ForEachInList(tag_, group, 0, [&](RecordBytes bytes) {
        const bool goes = shapes.contains(ShapeNamedBy(bytes));
        if (goes && firstGoing < 0) firstGoing = count;
        if (!goes && firstGoing >= 0) kept.emplace_back(bytes.begin(), bytes.end());
        ++count;
        return true;
      });
      if (firstGoing < 0) continue;
      for (size_t i = 0; i < kept.size(); ++i)
        records.Put(tag_, {group, 0, firstGoing + static_cast<int64_t>(i)}, std::move(kept[i]));
      for (int64_t i = firstGoing + static_cast<int64_t>(kept.size()); i < count; ++i)
        records.Erase(tag_, {group, 0, i});
    }
  }

 private:
  EXTAG tag_;
  std::map<int64_t, std::set<int>> leaving_;
};

// Every center shape of the shape.
std::vector<StoreKey> CentersOf(const RecordStore& records, int number) {
  std::vector<StoreKey> centers;
  for (auto key = records.After(kTagCenterShape, {number, INT64_MIN, INT64_MIN}); key && key->group == number;
       key = records.After(kTagCenterShape, *key))
    centers.push_back(*key);
  return centers;
}

// Gives the shape an assignment in each measure it spans, appended to the
// measure's list, and a center shape for each inner measure (numbered 1, 2
// ... and named in its measure's assignment), as a document gets them when
// it opens.
void AssignToMeasures(RecordStore& records, int number, const EDTSmartShapeNative& shape) {
  const auto [first, last] = MeasuresSpanned(records, shape);
  int16_t center = 0;
  for (int64_t m = first; m <= last; ++m) {
    EDTSmartShapeMeasMarkNative mark{};
    mark.shape = static_cast<int16_t>(number);
    if (m != first && m != last) {
      mark.centerShape = ++center;
      records.Put(kTagCenterShape, {number, center, 0}, RecordStore::Bytes(sizeof(EDTCenterShape), 0));
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&mark);
    records.Put(kTagSmartShapeMeasMark, {m, 0, records.NextIndex(kTagSmartShapeMeasMark, m, 0)},
                RecordStore::Bytes(bytes, bytes + sizeof mark));
  }
}

// Gives the entry the smart-shape bit of its second flag word, as Finale
// keeps it on an entry that holds a mark of a shape.
void MarkHoldsShapes(EntryPool& pool, int32_t entry) {
  const std::optional<CellKey> cell = pool.CellOf(entry);
  if (!cell) return;
  std::vector<EXENTRY> entries = pool.Entries(*cell);
  for (EXENTRY& e : entries) {
    if (e.entryNumber != entry) continue;
    if ((e.flags2 & kEntry2HasSmartShapes) != 0) return;
    e.flags2 = static_cast<uint16_t>(e.flags2 | kEntry2HasSmartShapes);
    pool.SetEntries(*cell, entries);
    return;
  }
}

// A shape noted at the end of an edit, with the entries gone it stands on
// and their marks of it.
struct NotedShape {
  EDTSmartShapeNative record{};
  std::vector<const ShapeOfEntryGone*> ends;
};

// Where an end on the entry gone follows: the copy of it Finale's paste made
// last that stands in the score and left the shape out; none where there is
// no such copy.
std::optional<std::pair<int32_t, CellKey>> CopyStandingFor(const DocumentData& data, int32_t entry, int number) {
  const PastedCopies* copies = data.CopiesOf(entry);
  if (copies == nullptr) return std::nullopt;
  for (auto copy = copies->rbegin(); copy != copies->rend(); ++copy) {
    if (std::find(copy->shapes.begin(), copy->shapes.end(), number) == copy->shapes.end()) continue;
    if (const std::optional<CellKey> cell = data.pool.CellOf(copy->copy)) return std::make_pair(copy->copy, *cell);
  }
  return std::nullopt;
}

// Moves each end of the shape on an entry gone to the copy standing for that
// entry (CopyStandingFor), with the marks and assignments that name it.
// False, changing nothing, where an end has no copy or the shape would end
// in a measure before the one it starts in.
bool FollowCopies(DocumentData& data, int number, const NotedShape& noted, ListsLeaving& marksLeaving) {
  EDTSmartShapeNative moved = noted.record;
  std::vector<std::pair<const ShapeOfEntryGone*, int32_t>> follows;  // (the end gone, its copy)
  for (const ShapeOfEntryGone* end : noted.ends) {
    const auto copy = CopyStandingFor(data, end->entry, number);
    if (!copy) return false;
    for (SSENDPT* point : {&moved.start.endPoint, &moved.end.endPoint})
      if (point->GetEntryNum() == end->entry) *point = {copy->second.staff, copy->second.measure, copy->first};
    follows.emplace_back(end, copy->first);
  }
  if (moved.start.endPoint.measure > moved.end.endPoint.measure) return false;
  RecordStore& records = data.records;
  if (MeasuresSpanned(records, moved) != MeasuresSpanned(records, noted.record)) {
    ListsLeaving assignments(kTagSmartShapeMeasMark);
    const auto [first, last] = MeasuresSpanned(records, noted.record);
    for (int64_t m = first; m <= last; ++m) assignments.Add(m, number);
    assignments.Apply(records);
    for (const StoreKey& key : CentersOf(records, number)) records.Erase(kTagCenterShape, key);
    AssignToMeasures(records, number, moved);
  }
  records.Put(kTagSmartShape, ShapeKey(number), BytesOf(moved));
  // One mark for each entry gone (both ends on one entry hold one mark).
  for (const auto& [end, copy] : follows) {
    marksLeaving.Add(end->entry, number);
    AddShapeMark(records, copy, end->mark, number);
    MarkHoldsShapes(data.pool, copy);
  }
  return true;
}

}  // namespace

int ShapeNamedBy(RecordBytes mark) {
  uint16_t shape = 0;
  if (mark.size() >= sizeof shape) std::memcpy(&shape, mark.data(), sizeof shape);
  return shape;
}

std::optional<EDTSmartShapeNative> ShapeRecord(const RecordStore& records, int number) {
  const std::optional<RecordBytes> bytes = records.Find(kTagSmartShape, ShapeKey(number));
  if (!bytes || bytes->size() != sizeof(EDTSmartShapeNative)) return std::nullopt;
  EDTSmartShapeNative shape{};
  std::memcpy(&shape, bytes->data(), sizeof shape);
  return shape;
}

std::optional<EDTSmartShapeNative> EntryAttachedShape(const RecordStore& records, int number) {
  std::optional<EDTSmartShapeNative> shape = ShapeRecord(records, number);
  if (!shape || (shape->flags2 & kShapeEntryAttached) == 0) return std::nullopt;
  return shape;
}

void NoteShapesOf(DocumentData& data, int32_t entry) {
  if (!data.records.Find(kTagSmartShapeEntMark, {entry, 0, 0})) return;
  std::vector<std::pair<int, RecordStore::Bytes>> marks;
  data.records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&marks](RecordBytes mark) {
    const int number = ShapeNamedBy(mark);
    if (std::none_of(marks.begin(), marks.end(), [number](const auto& m) { return m.first == number; }))
      marks.emplace_back(number, RecordStore::Bytes(mark.begin(), mark.end()));
    return true;
  });
  for (auto& [number, mark] : marks) {
    const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(data.records, number);
    if (shape && Stands(*shape, entry)) data.shapesOfEntriesGone.push_back({entry, number, std::move(mark)});
  }
}

void EraseShapesOfEntriesGone(DocumentData& data) {
  if (data.shapesOfEntriesGone.empty()) return;
  // The edit has ended: its list empties.
  std::vector<ShapeOfEntryGone> gone;
  gone.swap(data.shapesOfEntriesGone);
  std::map<int, NotedShape> noted;  // by number
  for (const ShapeOfEntryGone& g : gone) {
    if (data.pool.CellOf(g.entry)) continue;
    auto it = noted.find(g.shape);
    if (it == noted.end()) {
      const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(data.records, g.shape);
      if (!shape) continue;
      it = noted.emplace(g.shape, NotedShape{*shape, {}}).first;
    }
    if (!Stands(it->second.record, g.entry)) continue;
    const bool known = std::any_of(it->second.ends.begin(), it->second.ends.end(),
                                   [&g](const ShapeOfEntryGone* end) { return end->entry == g.entry; });
    if (!known) it->second.ends.push_back(&g);
  }
  ListsLeaving marksLeaving(kTagSmartShapeEntMark);
  std::vector<std::pair<int, EDTSmartShapeNative>> erased;
  for (const auto& [number, shape] : noted) {
    if (shape.ends.empty()) continue;
    if (!FollowCopies(data, number, shape, marksLeaving)) erased.emplace_back(number, shape.record);
  }
  marksLeaving.Apply(data.records);
  EraseShapes(data.records, erased);
  for (const ShapeOfEntryGone& g : gone)
    if (!data.pool.CellOf(g.entry)) data.SetCopiesOf(g.entry, std::nullopt);
}

void EraseShapes(RecordStore& records, const std::vector<std::pair<int, EDTSmartShapeNative>>& shapes) {
  if (shapes.empty()) return;
  ListsLeaving assignments(kTagSmartShapeMeasMark);
  ListsLeaving marks(kTagSmartShapeEntMark);
  for (const auto& [number, shape] : shapes) {
    const auto [first, last] = MeasuresSpanned(records, shape);
    for (int64_t m = first; m <= last; ++m) assignments.Add(m, number);
    if ((shape.flags2 & kShapeEntryAttached) != 0) {
      marks.Add(shape.start.endPoint.GetEntryNum(), number);
      marks.Add(shape.end.endPoint.GetEntryNum(), number);
    }
  }
  assignments.Apply(records);
  marks.Apply(records);
  for (const auto& [number, shape] : shapes) {
    for (const StoreKey& key : CentersOf(records, number)) records.Erase(kTagCenterShape, key);
    records.Erase(kTagSmartShape, ShapeKey(number));
  }
}

std::vector<std::pair<int, EDTSmartShapeNative>> ShapesPlacedWithin(const DocumentData& data,
                                                                    const std::set<int16_t>& staves, int16_t first,
                                                                    int16_t last) {
  DocumentData::PlacedShapes& placed = data.placedShapes;
  const uint64_t revision = data.records.Revision(kTagSmartShape);
  if (placed.revision != revision) {
    placed.shapes.clear();
    data.records.ForEachOf(kTagSmartShape, [&placed](const StoreKey& key, RecordBytes bytes) {
      if (key.sub != 0 || key.index != 0 || bytes.size() != sizeof(EDTSmartShapeNative)) return;
      EDTSmartShapeNative shape{};
      std::memcpy(&shape, bytes.data(), sizeof shape);
      if ((shape.flags2 & kShapeEntryAttached) == 0) placed.shapes.emplace_back(static_cast<int>(key.group), shape);
    });
    placed.revision = revision;
  }
  std::vector<std::pair<int, EDTSmartShapeNative>> within;
  for (const auto& [number, shape] : placed.shapes) {
    const SSENDPT& start = shape.start.endPoint;
    const SSENDPT& end = shape.end.endPoint;
    if (staves.contains(start.staff) && staves.contains(end.staff) && start.measure >= first &&
        start.measure <= last && end.measure >= first && end.measure <= last)
      within.emplace_back(number, shape);
  }
  return within;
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
  for (const StoreKey& key : CentersOf(records, number)) {
    const std::optional<RecordBytes> bytes = records.Find(kTagCenterShape, key);
    copy.centers.emplace_back(key, RecordStore::Bytes(bytes->begin(), bytes->end()));
  }
  return copy;
}

std::optional<int> ShapeNumbers::Take(std::optional<int> own) {
  if (own && !records_.Find(kTagSmartShape, ShapeKey(*own))) return own;
  const int64_t next = records_.HighestShapeNumberHeld() + 1;
  if (next < kFirstNumberNoShapeTakes) return static_cast<int>(next);
  const int64_t free = records_.LowestFreeGroup(kTagSmartShape, lowestFree_);
  if (free >= kFirstNumberNoShapeTakes) return std::nullopt;
  lowestFree_ = static_cast<int>(free) + 1;  // the caller makes the shape there
  return static_cast<int>(free);
}

void PasteShape(RecordStore& records, int number, const CopiedShape& shape, const PastedEnd& start,
                const PastedEnd& end) {
  EDTSmartShapeNative record = shape.record;
  record.start.endPoint = {start.staff, start.measure, start.place};
  record.end.endPoint = {end.staff, end.measure, end.place};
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
}

void AddShapeMark(RecordStore& records, int32_t entry, RecordBytes mark, int number) {
  records.Put(kTagSmartShapeEntMark, {entry, 0, records.NextIndex(kTagSmartShapeEntMark, entry, 0)},
              Naming(mark, number));
}

}  // namespace finale_standin::detail
