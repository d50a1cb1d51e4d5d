#include "entry_shapes.h"

#include "entry_pool.h"
#include "new_shape_number.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <utility>

namespace finale_standin::detail {
namespace {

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
  void Add(int64_t group, int shape) { leaving_.emplace_back(group, shape); }
  void Apply(RecordStore& records) {
    std::sort(leaving_.begin(), leaving_.end());
    leaving_.erase(std::unique(leaving_.begin(), leaving_.end()), leaving_.end());
    for (auto from = leaving_.begin(); from != leaving_.end();) {
      const int64_t group = from->first;
      const auto to = std::find_if(from, leaving_.end(), [group](const auto& l) { return l.first != group; });
      records.RemoveFromList(tag_, group, 0, [from, to](RecordBytes bytes) {
        return std::binary_search(from, to, std::make_pair(from->first, ShapeNamedBy(bytes)));
      });
      from = to;
    }
  }

 private:
  EXTAG tag_;
  std::vector<std::pair<int64_t, int>> leaving_;  // (list, shape)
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
    records.Append(kTagSmartShapeMeasMark, m, 0, RecordStore::Bytes(bytes, bytes + sizeof mark));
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

// Calls visit(entry) for the entries of the music of `origin`
// (DocumentData::OriginOf): the origin, then its copies in the order they
// were pasted; stops where visit answers true, and answers whether it did.
template <typename Visit>
bool AnyEntryOfMusic(const DocumentData& data, int32_t origin, Visit visit) {
  if (visit(origin)) return true;
  if (const PastedCopies* copies = data.CopiesOf(origin))
    for (const PastedCopy& copy : *copies)
      if (visit(copy.copy)) return true;
  return false;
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
                          const std::vector<int>& going, const FollowedShapes& followed) {
  const int32_t startOrigin = data.OriginOf(shape.start.endPoint.GetEntryNum());
  const int32_t endOrigin = data.OriginOf(shape.end.endPoint.GetEntryNum());
  const auto stands = [&](int other) {
    if (other == number || std::binary_search(going.begin(), going.end(), other)) return false;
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
  return AnyEntryOfMusic(data, startOrigin, [&](int32_t entry) {
    bool found = false;
    data.records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&](RecordBytes mark) {
      found = stands(ShapeNamedBy(mark));
      return !found;
    });
    return found;
  });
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
// forgotten, but those in `waiting` (ascending): the list goes with the last
// of them.
void ForgetCopiesGone(DocumentData& data, int32_t origin, const std::vector<int32_t>& waiting) {
  const PastedCopies* held = data.CopiesOf(origin);
  if (held == nullptr) return;
  const auto gone = [&data, &waiting](const PastedCopy& c) {
    return !data.pool.CellOf(c.copy) && !std::binary_search(waiting.begin(), waiting.end(), c.copy);
  };
  if (std::none_of(held->begin(), held->end(), gone)) return;
  PastedCopies copies = *held;
  std::erase_if(copies, gone);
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
  std::vector<ShapeOfEntryGone>& noted = data.shapesOfEntriesGone;
  const size_t first = noted.size();
  // The entry's first mark of each shape standing on it, in their order.
  data.records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&](RecordBytes mark) {
    const int number = ShapeNamedBy(mark);
    const auto shapeOf = [number](const ShapeOfEntryGone& g) { return g.shape == number; };
    if (std::any_of(noted.begin() + static_cast<std::ptrdiff_t>(first), noted.end(), shapeOf)) return true;
    const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(data.records, number);
    if (shape && Stands(*shape, entry)) noted.push_back({entry, number, RecordStore::Bytes(mark.begin(), mark.end())});
    return true;
  });
}

void EraseShapesOfEntriesGone(DocumentData& data, const std::vector<ShapeOfEntryGone>* waiting) {
  if (data.shapesOfEntriesGone.empty()) return;
  // The edit has ended: its list empties.
  std::vector<ShapeOfEntryGone> gone;
  gone.swap(data.shapesOfEntriesGone);
  // The shapes noted of entries still gone, by number (in the order noted).
  std::vector<const ShapeOfEntryGone*> byShape;
  for (const ShapeOfEntryGone& g : gone)
    if (!data.pool.CellOf(g.entry)) byShape.push_back(&g);
  std::stable_sort(byShape.begin(), byShape.end(),
                   [](const ShapeOfEntryGone* a, const ShapeOfEntryGone* b) { return a->shape < b->shape; });
  std::vector<std::pair<int, EDTSmartShapeNative>> erased;
  std::vector<int> going;  // their numbers, ascending as the noted shapes come
  FollowedShapes followed;
  std::vector<FollowedEnd> ends;
  NotedShape shape;
  for (auto from = byShape.begin(); from != byShape.end();) {
    const int number = (*from)->shape;
    const auto to = std::find_if(from, byShape.end(), [number](const ShapeOfEntryGone* g) { return g->shape != number; });
    const std::optional<EDTSmartShapeNative> record = EntryAttachedShape(data.records, number);
    shape.ends.clear();
    if (record) {
      shape.record = *record;
      for (auto g = from; g != to; ++g) {
        const auto sameEntry = [g](const ShapeOfEntryGone* end) { return end->entry == (*g)->entry; };
        if (Stands(shape.record, (*g)->entry) && std::none_of(shape.ends.begin(), shape.ends.end(), sameEntry))
          shape.ends.push_back(*g);
      }
    }
    from = to;
    if (shape.ends.empty()) continue;
    if (!StandsElsewhereWhole(data, number, shape.record, going, followed) && FollowCopies(data, number, shape, ends)) {
      followed[data.OriginOf(shape.record.start.endPoint.GetEntryNum())].push_back(number);
    } else {
      erased.emplace_back(number, shape.record);
      going.push_back(number);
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
  EraseShapes(data, erased);
  // What was pasted of the music of the entries gone, by their origins.
  std::vector<int32_t> origins;
  for (const ShapeOfEntryGone& g : gone)
    if (!data.pool.CellOf(g.entry)) origins.push_back(data.OriginOf(g.entry));
  std::sort(origins.begin(), origins.end());
  origins.erase(std::unique(origins.begin(), origins.end()), origins.end());
  std::vector<int32_t> stillWaiting;
  if (waiting != nullptr)
    for (const ShapeOfEntryGone& g : *waiting) stillWaiting.push_back(g.entry);
  std::sort(stillWaiting.begin(), stillWaiting.end());
  for (const int32_t origin : origins) ForgetCopiesGone(data, origin, stillWaiting);
}

void EraseShapes(DocumentData& data, const std::vector<std::pair<int, EDTSmartShapeNative>>& shapes) {
  if (shapes.empty()) return;
  RecordStore& records = data.records;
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
    data.shapeNumbersFreed.Note({shape.start.endPoint.staff, shape.start.endPoint.measure, shape.end.endPoint.staff,
                                 shape.end.endPoint.measure},
                                number);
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

std::vector<CopiedShape> CopyShapes(const RecordStore& records,
                                    const std::vector<std::pair<int, EDTSmartShapeNative>>& shapes) {
  std::vector<CopiedShape> copies;
  copies.reserve(shapes.size());
  // By measure: (shape number, where its copy keeps its assignment there).
  std::map<int64_t, std::vector<std::pair<int, RecordStore::Bytes*>>> spanning;
  for (const auto& [number, record] : shapes) {
    // Room for every copy was made: the assignments' places stay where they are.
    CopiedShape& copy = copies.emplace_back(CopiedShape{number, record, {}, {}});
    const auto [first, last] = MeasuresSpanned(records, record);
    if (last >= first) copy.measureMarks.resize(static_cast<size_t>(last - first + 1));
    for (size_t i = 0; i < copy.measureMarks.size(); ++i)
      spanning[first + static_cast<int64_t>(i)].emplace_back(number, &copy.measureMarks[i]);
    for (const StoreKey& key : CentersOf(records, number)) {
      const std::optional<RecordBytes> bytes = records.Find(kTagCenterShape, key);
      copy.centers.emplace_back(key, RecordStore::Bytes(bytes->begin(), bytes->end()));
    }
  }
  // Each copy takes the first assignment of its shape in each measure: a
  // pass over the measure's list for all of them.
  for (auto& measure : spanning) {
    const int64_t m = measure.first;
    std::vector<std::pair<int, RecordStore::Bytes*>>& wanted = measure.second;
    std::sort(wanted.begin(), wanted.end());
    size_t found = 0;
    records.ForEachInList(kTagSmartShapeMeasMark, m, 0, [&](RecordBytes bytes) {
      const auto it = std::lower_bound(wanted.begin(), wanted.end(), ShapeNamedBy(bytes),
                                       [](const auto& w, int number) { return w.first < number; });
      if (it != wanted.end() && it->first == ShapeNamedBy(bytes) && it->second->empty()) {
        it->second->assign(bytes.begin(), bytes.end());
        ++found;
      }
      return found < wanted.size();
    });
  }
  return copies;
}

std::optional<int> ShapeNumbers::Take(const PastedEnd& start, const PastedEnd& end, std::optional<int> own) {
  const RecordStore& records = data_.records;
  const auto free = [&records](int number) {
    return number >= 1 && number < kFirstNumberNoShapeTakes && records.LowestFreeGroup(kTagSmartShape, number) == number;
  };
  if (own && free(*own)) return own;
  if (const std::optional<int> freed = data_.shapeNumbersFreed.Take({start.staff, start.measure, end.staff, end.measure}, free))
    return freed;
  return NewShapeNumber(records);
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
    records.Append(kTagSmartShapeMeasMark, m, 0, Naming(mark, number));
  }
  for (const auto& [key, bytes] : shape.centers) records.Put(kTagCenterShape, {number, key.sub, key.index}, bytes);
}

void AddShapeMark(RecordStore& records, int32_t entry, RecordBytes mark, int number) {
  records.Put(kTagSmartShapeEntMark, {entry, 0, records.NextIndex(kTagSmartShapeEntMark, entry, 0)},
              Naming(mark, number));
}

}  // namespace finale_standin::detail
