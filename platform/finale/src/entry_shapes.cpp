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
  int number = 0;
  uint32_t identity = 0;
  EDTSmartShapeNative record{};
  std::vector<const ShapeOfEntryGone*> ends;
};

// Where an end of a shape stands: a staff, a measure and a position there.
struct Place {
  int16_t staff = 0;
  int16_t measure = 0;
  int32_t position = 0;
};

// When a place is: its measure, then its position there. Staves do not
// count: the same time on two staves is one time.
std::pair<int16_t, int32_t> TimeOf(const Place& place) { return {place.measure, place.position}; }

// Which way a shape runs in time from its start to its end: later (its end
// after its start), at one time, or backward.
enum class Way { kLater, kAtOneTime, kBackward };
Way WayOf(const Place& start, const Place& end) {
  if (TimeOf(end) < TimeOf(start)) return Way::kBackward;
  return TimeOf(start) < TimeOf(end) ? Way::kLater : Way::kAtOneTime;
}

// The ways a shape that ran `before` keeps running once its ends follow
// copies, best first: its own; for a shape written later or at one time,
// then the other of those two (it goes only where every copy would make it
// end before its start). A shape written backwards keeps running backwards.
std::vector<Way> WaysKeeping(Way before) {
  switch (before) {
    case Way::kLater:
      return {Way::kLater, Way::kAtOneTime};
    case Way::kAtOneTime:
      return {Way::kAtOneTime, Way::kLater};
    case Way::kBackward:
      break;
  }
  return {Way::kBackward};
}

// Where the end stands: on an entry gone, where it stood (`gone`); on one in
// the score, where that one stands.
Place PlaceOf(const EntryPool& pool, const SSENDPT& end, const ShapeOfEntryGone* gone) {
  if (gone != nullptr) return {end.staff, end.measure, gone->position};
  const std::optional<HeldEntry> held = pool.Find(end.GetEntryNum());
  return {end.staff, end.measure, held ? held->entry.position : 0};
}

// A copy an end on an entry gone may follow.
struct Candidate {
  int32_t copy = 0;
  Place place;
};

// The copy an end on the entry `gone` may follow, where `entry` is one: a
// copy of its music (DocumentData::OriginOf) that stands in the score and
// stands for the shape.
std::optional<Candidate> CandidateAt(const DocumentData& data, const ShapeOfEntryGone& gone, uint32_t identity,
                                     int32_t entry) {
  if (entry == gone.entry) return std::nullopt;
  const PastedCopy* copy = data.AsCopy(entry);
  if (copy == nullptr || !copy->StandsFor(identity)) return std::nullopt;
  const std::optional<HeldEntry> held = data.pool.Find(entry);
  if (!held) return std::nullopt;
  return Candidate{entry, {held->cell.staff, held->cell.measure, held->entry.position}};
}

// The copies an end on the entry gone may follow, the one pasted last
// first; of the copies one paste made of its music, the one pasted from
// the entry gone itself first. visit(candidate) answers whether to stop.
template <typename Visit>
void ForEachCandidate(const DocumentData& data, const ShapeOfEntryGone& gone, uint32_t identity, Visit visit) {
  const int32_t origin = data.OriginOf(gone.entry);
  auto [oldest, at] = data.CopiesOf(origin);
  std::optional<uint64_t> paste;
  std::optional<int32_t> own;  // the copy that paste made of the entry gone
  while (at != oldest) {
    --at;
    const auto [music, pasted, entry] = *at;
    if (pasted != paste) {
      paste = pasted;
      own = data.CopyPastedFrom(music, gone.entry, pasted);
      if (own)
        if (const std::optional<Candidate> c = CandidateAt(data, gone, identity, *own); c && visit(*c)) return;
    }
    if (entry == own) continue;
    if (const std::optional<Candidate> c = CandidateAt(data, gone, identity, entry); c && visit(*c)) return;
  }
}

// Where a copy's time lies against another time, and the measures that
// hold the copies that may lie there.
enum class Relation { kBefore, kAt, kAfter };
std::pair<int16_t, int16_t> MeasuresOf(Relation relation, int16_t measure) {
  switch (relation) {
    case Relation::kBefore:
      return {1, measure};
    case Relation::kAt:
      return {measure, measure};
    case Relation::kAfter:
      break;
  }
  return {measure, INT16_MAX};
}

// The candidate pasted last (ForEachCandidate) whose time lies so against
// `time`. Two walks go a step each in turn: one from the copy pasted last,
// which ends at the first that lies so, and one over the copies held in
// the measures where such a copy may be, which ends having seen each of
// them: the search costs what the shorter needs, however many copies of
// the music stand elsewhere. Of the copies the paste found made, the one
// pasted from the entry gone itself comes first where it lies so too.
std::optional<Candidate> LatestLyingSo(const DocumentData& data, const ShapeOfEntryGone& gone, uint32_t identity,
                                       Relation relation, const Place& time) {
  const auto liesSo = [&](const Candidate& c) {
    switch (relation) {
      case Relation::kBefore:
        return TimeOf(c.place) < TimeOf(time);
      case Relation::kAt:
        return TimeOf(c.place) == TimeOf(time);
      case Relation::kAfter:
        break;
    }
    return TimeOf(time) < TimeOf(c.place);
  };
  const int32_t origin = data.OriginOf(gone.entry);
  const auto ownFirst = [&](const Candidate& found, uint64_t pasted) {
    const std::optional<int32_t> own = data.CopyPastedFrom(origin, gone.entry, pasted);
    if (!own || *own == found.copy) return found;
    const std::optional<Candidate> c = CandidateAt(data, gone, identity, *own);
    return c && liesSo(*c) ? *c : found;
  };
  auto [oldest, latest] = data.CopiesOf(origin);
  const auto [first, last] = MeasuresOf(relation, time.measure);
  auto [inMeasures, end] = data.CopiesIn(origin, first, last);
  std::optional<Candidate> best;  // of the walk over the measures
  uint64_t bestPasted = 0;
  for (;;) {
    if (latest == oldest) return std::nullopt;  // no copy lies so
    --latest;
    if (const auto c = CandidateAt(data, gone, identity, std::get<2>(*latest)); c && liesSo(*c))
      return ownFirst(*c, std::get<1>(*latest));
    if (inMeasures == end) return best ? std::optional(ownFirst(*best, bestPasted)) : std::nullopt;
    if (const auto c = CandidateAt(data, gone, identity, std::get<3>(*inMeasures));
        c && liesSo(*c) && (!best || std::get<2>(*inMeasures) > bestPasted)) {
      best = c;
      bestPasted = std::get<2>(*inMeasures);
    }
    ++inMeasures;
  }
}

// The shape with each end on an entry gone moved to a copy of that entry.
struct Followed {
  EDTSmartShapeNative record{};
  std::vector<std::pair<const ShapeOfEntryGone*, int32_t>> ends;  // (end gone, the copy it follows)
};

// Where the shape follows its entries gone: each end to the copy of its
// entry's music pasted last among those that keep the shape running the
// way it ran (WaysKeeping: its own way first); where both ends follow, the
// start's copy pasted last first. Nothing where no copies keep it so.
std::optional<Followed> WhereItFollows(const DocumentData& data, const NotedShape& noted) {
  const SSENDPT& start = noted.record.start.endPoint;
  const SSENDPT& end = noted.record.end.endPoint;
  const auto goneAt = [&noted](const SSENDPT& point) -> const ShapeOfEntryGone* {
    for (const ShapeOfEntryGone* gone : noted.ends)
      if (gone->entry == point.GetEntryNum()) return gone;
    return nullptr;
  };
  const ShapeOfEntryGone* startGone = goneAt(start);
  const ShapeOfEntryGone* endGone = goneAt(end);
  Followed followed{noted.record, {}};
  const auto follow = [&followed](SSENDPT& point, const ShapeOfEntryGone* gone, const Candidate& copy) {
    point = {copy.place.staff, copy.place.measure, copy.copy};
    followed.ends.emplace_back(gone, copy.copy);
  };
  // Both ends on one entry gone follow one copy, and stay at one place.
  if (startGone != nullptr && startGone == endGone) {
    std::optional<Candidate> found;
    ForEachCandidate(data, *startGone, noted.identity, [&found](const Candidate& c) {
      found = c;
      return true;
    });
    if (!found) return std::nullopt;
    follow(followed.record.start.endPoint, startGone, *found);
    followed.record.end.endPoint = followed.record.start.endPoint;
    return followed;
  }
  const Place startBefore = PlaceOf(data.pool, start, startGone);
  const Place endBefore = PlaceOf(data.pool, end, endGone);
  // Where a copy of the end must lie against the start for the shape to
  // run `way`, and the other way round.
  const auto endLies = [](Way way) {
    return way == Way::kLater ? Relation::kAfter : way == Way::kAtOneTime ? Relation::kAt : Relation::kBefore;
  };
  const auto startLies = [](Way way) {
    return way == Way::kLater ? Relation::kBefore : way == Way::kAtOneTime ? Relation::kAt : Relation::kAfter;
  };
  for (const Way way : WaysKeeping(WayOf(startBefore, endBefore))) {
    if (startGone == nullptr || endGone == nullptr) {
      const bool startFollows = startGone != nullptr;
      const std::optional<Candidate> copy =
          startFollows ? LatestLyingSo(data, *startGone, noted.identity, startLies(way), endBefore)
                       : LatestLyingSo(data, *endGone, noted.identity, endLies(way), startBefore);
      if (!copy) continue;
      follow(startFollows ? followed.record.start.endPoint : followed.record.end.endPoint,
             startFollows ? startGone : endGone, *copy);
      return followed;
    }
    std::optional<std::pair<Candidate, Candidate>> pair;
    ForEachCandidate(data, *startGone, noted.identity, [&](const Candidate& s) {
      if (const auto e = LatestLyingSo(data, *endGone, noted.identity, endLies(way), s.place)) pair.emplace(s, *e);
      return pair.has_value();
    });
    if (!pair) continue;
    follow(followed.record.start.endPoint, startGone, pair->first);
    follow(followed.record.end.endPoint, endGone, pair->second);
    return followed;
  }
  return std::nullopt;
}

// The shapes that followed their copies in an edit, by the entry their
// start followed onto.
using FollowedShapes = std::map<int32_t, std::vector<int>>;

// Whether another shape that is the same shape (RecordStore::ShapeIdentity)
// stands on exactly the entries `moved` names: one a paste made of the
// shape, copied whole, or one that followed there earlier in this edit
// (the lower number stays). A shape and its copy on two copies of the music
// at two places are two shapes, and shapes the user wrote are never one.
// Looked for among the marks of the start's entry and the shapes that
// followed onto it.
bool SameShapeStandsThere(const DocumentData& data, const FollowedShapes& followed, int number, uint32_t identity,
                          const EDTSmartShapeNative& moved) {
  const int32_t start = moved.start.endPoint.GetEntryNum();
  const int32_t end = moved.end.endPoint.GetEntryNum();
  const auto there = [&](int other) {
    if (other == number || data.records.ShapeIdentity(other) != identity) return false;
    const std::optional<EDTSmartShapeNative> record = EntryAttachedShape(data.records, other);
    return record && record->start.endPoint.GetEntryNum() == start && record->end.endPoint.GetEntryNum() == end;
  };
  if (const auto onto = followed.find(start);
      onto != followed.end() && std::any_of(onto->second.begin(), onto->second.end(), there))
    return true;
  bool found = false;
  data.records.ForEachInList(kTagSmartShapeEntMark, start, 0, [&](RecordBytes mark) {
    found = there(ShapeNamedBy(mark));
    return !found;
  });
  return found;
}

// Moves the shape's ends to the copies they follow: its record names them,
// and where the measures it spans changed its assignments and center shapes
// follow. The marks are the caller's.
void Follow(RecordStore& records, int number, const EDTSmartShapeNative& before, const EDTSmartShapeNative& moved) {
  if (MeasuresSpanned(records, moved) != MeasuresSpanned(records, before)) {
    ListsLeaving assignments(kTagSmartShapeMeasMark);
    const auto [first, last] = MeasuresSpanned(records, before);
    for (int64_t m = first; m <= last; ++m) assignments.Add(m, number);
    assignments.Apply(records);
    for (const StoreKey& key : CentersOf(records, number)) records.Erase(kTagCenterShape, key);
    AssignToMeasures(records, number, moved);
  }
  records.Put(kTagSmartShape, ShapeKey(number), BytesOf(moved));
}

// The copies that left the score are forgotten, but those whose shapes wait
// in `waiting` for an open edit to end, and those back in a cell.
void ForgetCopiesGone(DocumentData& data, const std::vector<ShapeOfEntryGone>* waiting) {
  if (data.copiesGone.empty()) return;
  std::vector<int32_t> gone;
  gone.swap(data.copiesGone);
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  std::vector<int32_t> kept;
  if (waiting != nullptr)
    for (const ShapeOfEntryGone& g : *waiting) kept.push_back(g.entry);
  std::sort(kept.begin(), kept.end());
  for (const int32_t copy : gone) {
    if (data.pool.CellOf(copy)) continue;
    if (std::binary_search(kept.begin(), kept.end(), copy))
      data.copiesGone.push_back(copy);
    else
      data.SetCopy(copy, std::nullopt);
  }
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
  std::optional<int32_t> position;  // the entry's, looked up once
  // The entry's first mark of each shape standing on it, in their order.
  data.records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&](RecordBytes mark) {
    const int number = ShapeNamedBy(mark);
    const auto shapeOf = [number](const ShapeOfEntryGone& g) { return g.shape == number; };
    if (std::any_of(noted.begin() + static_cast<std::ptrdiff_t>(first), noted.end(), shapeOf)) return true;
    const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(data.records, number);
    if (!shape || !Stands(*shape, entry)) return true;
    if (!position) {
      const std::optional<HeldEntry> held = data.pool.Find(entry);
      position = held ? held->entry.position : 0;
    }
    noted.push_back({entry, number, *position, RecordStore::Bytes(mark.begin(), mark.end())});
    return true;
  });
}

void EraseShapesOfEntriesGone(DocumentData& data, const std::vector<ShapeOfEntryGone>* waiting) {
  if (data.shapesOfEntriesGone.empty() && data.copiesGone.empty()) return;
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
  FollowedShapes followed;
  std::vector<std::pair<const ShapeOfEntryGone*, int32_t>> ends;  // (end gone, the copy it followed)
  NotedShape shape;
  for (auto from = byShape.begin(); from != byShape.end();) {
    const int number = (*from)->shape;
    const auto to = std::find_if(from, byShape.end(), [number](const ShapeOfEntryGone* g) { return g->shape != number; });
    const std::optional<EDTSmartShapeNative> record = EntryAttachedShape(data.records, number);
    shape.ends.clear();
    if (record) {
      shape.number = number;
      shape.identity = data.records.ShapeIdentity(number);
      shape.record = *record;
      for (auto g = from; g != to; ++g) {
        const auto sameEntry = [g](const ShapeOfEntryGone* end) { return end->entry == (*g)->entry; };
        if (Stands(shape.record, (*g)->entry) && std::none_of(shape.ends.begin(), shape.ends.end(), sameEntry))
          shape.ends.push_back(*g);
      }
    }
    from = to;
    if (shape.ends.empty()) continue;
    std::optional<Followed> moved = WhereItFollows(data, shape);
    if (moved && !SameShapeStandsThere(data, followed, number, shape.identity, moved->record)) {
      Follow(data.records, number, shape.record, moved->record);
      ends.insert(ends.end(), moved->ends.begin(), moved->ends.end());
      followed[moved->record.start.endPoint.GetEntryNum()].push_back(number);
    } else {
      erased.emplace_back(number, shape.record);
    }
  }
  // The copies get the marks in the order the entries gone held them (one
  // for each entry gone: both ends on one entry hold one mark), and the
  // smart-shape bit.
  ListsLeaving marksLeaving(kTagSmartShapeEntMark);
  std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [end, copy] : ends) {
    marksLeaving.Add(end->entry, end->shape);
    AddShapeMark(data.records, copy, end->mark, end->shape);
    MarkHoldsShapes(data.pool, copy);
  }
  marksLeaving.Apply(data.records);
  EraseShapes(data, erased);
  ForgetCopiesGone(data, waiting);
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
    CopiedShape& copy = copies.emplace_back(CopiedShape{number, records.ShapeIdentity(number), record, {}, {}});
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
  const auto held = [&records](int number) { return records.LowestFreeGroup(kTagSmartShape, number) != number; };
  const auto free = [&held](int number) { return number >= 1 && number < kFirstNumberNoShapeTakes && !held(number); };
  // A shape's own number is its own, whatever number it is.
  if (own && *own >= 1 && !held(*own)) return own;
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
