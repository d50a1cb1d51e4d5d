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
    for (const auto& leaving : leaving_) {
      const std::set<int>& shapes = leaving.second;
      records.RemoveFromList(tag_, leaving.first, 0,
                             [&shapes](RecordBytes bytes) { return shapes.contains(ShapeNamedBy(bytes)); });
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

// Whether the entry is of the music that `origin` names: the origin itself
// or a copy Finale's paste made of it.
bool OfMusic(const DocumentData& data, int32_t entry, int32_t origin) { return data.OriginOf(entry) == origin; }

// The entries of the music of `origin` (DocumentData::OriginOf): the
// origin, then its copies in the order they were pasted.
std::vector<int32_t> EntriesOfMusic(const DocumentData& data, int32_t origin) {
  std::vector<int32_t> entries{origin};
  if (const PastedCopies* copies = data.CopiesOf(origin))
    for (const PastedCopy& copy : *copies) entries.push_back(copy.copy);
  return entries;
}

// Where an end on the entry gone follows: the copy of its music (a copy of
// the entry, or of the entry it is a copy of) that Finale's paste made last,
// that stands in the score and that stands for the shape; none where there
// is no such copy.
std::optional<std::pair<int32_t, CellKey>> CopyStandingFor(const DocumentData& data, int32_t entry, int number) {
  const PastedCopies* copies = data.CopiesOf(data.OriginOf(entry));
  if (copies == nullptr) return std::nullopt;
  for (auto copy = copies->rbegin(); copy != copies->rend(); ++copy) {
    if (copy->copy == entry) continue;
    if (std::find(copy->shapes.begin(), copy->shapes.end(), number) == copy->shapes.end()) continue;
    if (const std::optional<CellKey> cell = data.pool.CellOf(copy->copy)) return std::make_pair(copy->copy, *cell);
  }
  return std::nullopt;
}

// Whether another shape of the shape's type stands whole on the music it
// stands on: from an entry of the music of its start to one of the music of
// its end, both in the score. A paste makes such a shape of a shape copied
// whole (a tool may have reshaped it since: a hairpin's height aligned), so
// that the shape stands on both the music and its copy; a shape of entries
// gone does not follow onto the copy where such a one stands for it. Looked
// for among the marks of the entries of its start's music, and among the
// shapes that followed their copies in this edit; the shapes going in it are
// no longer there.
// The shapes that followed their copies in an edit, by the origin of their
// start's music.
using FollowedShapes = std::map<int32_t, std::vector<int>>;

bool StandsElsewhereWhole(const DocumentData& data, int number, const EDTSmartShapeNative& shape,
                          const std::set<int>& going, const FollowedShapes& followed) {
  const int32_t startOrigin = data.OriginOf(shape.start.endPoint.GetEntryNum());
  const int32_t endOrigin = data.OriginOf(shape.end.endPoint.GetEntryNum());
  const auto stands = [&](int other) {
    if (other == number || going.contains(other)) return false;
    const std::optional<EDTSmartShapeNative> record = EntryAttachedShape(data.records, other);
    if (!record) return false;
    const int32_t start = record->start.endPoint.GetEntryNum();
    const int32_t end = record->end.endPoint.GetEntryNum();
    return OfMusic(data, start, startOrigin) && OfMusic(data, end, endOrigin) && data.pool.CellOf(start) &&
           data.pool.CellOf(end) && record->type == shape.type;
  };
  if (const auto moved = followed.find(startOrigin);
      moved != followed.end() && std::any_of(moved->second.begin(), moved->second.end(), stands))
    return true;
  for (const int32_t entry : EntriesOfMusic(data, startOrigin)) {
    if (!data.pool.CellOf(entry)) continue;
    bool found = false;
    data.records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&](RecordBytes mark) {
      found = stands(ShapeNamedBy(mark));
      return !found;
    });
    if (found) return true;
  }
  return false;
}

// Where an end on an entry stands in time: its measure, then the entry's
// position there.
using Place = std::pair<int16_t, int32_t>;
Place PlaceOf(const EntryPool& pool, const SSENDPT& end) {
  const std::optional<HeldEntry> held = pool.Find(end.GetEntryNum());
  return {end.measure, held ? held->entry.position : 0};
}

// Whether the shape, its ends moved from `before` to `after`, would run
// backwards: end before it starts, or where it starts though it did not
// before. A copy stands where its entry stood in its measure, so both are
// timed by the entries the moved record names.
bool RunsBackwards(const EntryPool& pool, const EDTSmartShapeNative& before, const EDTSmartShapeNative& after) {
  const Place start = PlaceOf(pool, after.start.endPoint);
  const Place end = PlaceOf(pool, after.end.endPoint);
  if (end < start) return true;
  const Place startBefore{before.start.endPoint.measure, start.second};
  const Place endBefore{before.end.endPoint.measure, end.second};
  return end == start && startBefore < endBefore;
}

// An end of a shape on an entry gone, moved to a copy of the entry.
struct FollowedEnd {
  const ShapeOfEntryGone* gone = nullptr;
  int32_t copy = 0;
};

// Moves each end of the shape on an entry gone to the copy standing for that
// entry (CopyStandingFor), with the assignments that name it, and adds the
// ends moved to `ends`, whose marks are the caller's. False, changing
// nothing, where an end has no copy or the shape would run backwards
// (RunsBackwards).
bool FollowCopies(DocumentData& data, int number, const NotedShape& noted, std::vector<FollowedEnd>& ends) {
  EDTSmartShapeNative moved = noted.record;
  std::vector<FollowedEnd> follows;
  for (const ShapeOfEntryGone* end : noted.ends) {
    const auto copy = CopyStandingFor(data, end->entry, number);
    if (!copy) return false;
    for (SSENDPT* point : {&moved.start.endPoint, &moved.end.endPoint})
      if (point->GetEntryNum() == end->entry) *point = {copy->second.staff, copy->second.measure, copy->first};
    follows.push_back({end, copy->first});
  }
  if (RunsBackwards(data.pool, noted.record, moved)) return false;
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
  ends.insert(ends.end(), follows.begin(), follows.end());
  return true;
}

// The copies of the origin's music that are no longer in the score are
// forgotten: the list goes with the last of them.
void ForgetCopiesGone(DocumentData& data, int32_t origin) {
  const PastedCopies* held = data.CopiesOf(origin);
  if (held == nullptr) return;
  PastedCopies copies = *held;
  std::erase_if(copies, [&data](const PastedCopy& c) { return !data.pool.CellOf(c.copy); });
  data.SetCopiesOf(origin, std::move(copies));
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
  std::vector<std::pair<int, EDTSmartShapeNative>> erased;
  std::set<int> going;
  FollowedShapes followed;
  std::vector<FollowedEnd> ends;
  for (const auto& [number, shape] : noted) {
    if (shape.ends.empty()) continue;
    if (!StandsElsewhereWhole(data, number, shape.record, going, followed) && FollowCopies(data, number, shape, ends)) {
      followed[data.OriginOf(shape.record.start.endPoint.GetEntryNum())].push_back(number);
    } else {
      erased.emplace_back(number, shape.record);
      going.insert(number);
    }
  }
  // The copies get the marks in the order the entries gone held them (one
  // for each entry gone: both ends on one entry hold one mark), and the
  // smart-shape bit.
  ListsLeaving marksLeaving(kTagSmartShapeEntMark);
  std::sort(ends.begin(), ends.end(), [](const FollowedEnd& a, const FollowedEnd& b) { return a.gone < b.gone; });
  for (const FollowedEnd& end : ends) {
    marksLeaving.Add(end.gone->entry, end.gone->shape);
    AddShapeMark(data.records, end.copy, end.gone->mark, end.gone->shape);
    MarkHoldsShapes(data.pool, end.copy);
  }
  marksLeaving.Apply(data.records);
  EraseShapes(data.records, erased);
  // What was pasted of the music of the entries gone, by their origins.
  std::set<int32_t> origins;
  for (const ShapeOfEntryGone& g : gone)
    if (!data.pool.CellOf(g.entry)) origins.insert(data.OriginOf(g.entry));
  for (const int32_t origin : origins) ForgetCopiesGone(data, origin);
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

std::vector<std::pair<int, EDTSmartShapeNative>> ShapesPlacedWithin(const RecordStore& records,
                                                                    const std::set<int16_t>& staves, int16_t first,
                                                                    int16_t last) {
  std::vector<std::pair<int, EDTSmartShapeNative>> within;
  for (const int16_t staff : staves) {
    for (const int number : records.PlacedShapes().StartingOn(staff, first, last)) {
      const std::optional<EDTSmartShapeNative> shape = ShapeRecord(records, number);
      if (!shape) continue;
      const SSENDPT& end = shape->end.endPoint;
      if (staves.contains(end.staff) && end.measure >= first && end.measure <= last) within.emplace_back(number, *shape);
    }
  }
  std::sort(within.begin(), within.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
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

std::optional<int> ShapeNumbers::Take(int copied) {
  if (copied >= 1 && copied < kFirstNumberNoShapeTakes && records_.LowestFreeGroup(kTagSmartShape, copied) == copied)
    return copied;
  if (lowestFree_ >= kFirstNumberNoShapeTakes) return std::nullopt;
  const int64_t free = records_.LowestFreeGroup(kTagSmartShape, lowestFree_);
  lowestFree_ = static_cast<int>(std::min<int64_t>(free, kFirstNumberNoShapeTakes));
  if (free >= kFirstNumberNoShapeTakes) return std::nullopt;
  ++lowestFree_;  // the caller makes the shape there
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
