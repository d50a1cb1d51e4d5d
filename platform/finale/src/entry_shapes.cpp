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

// Calls visit(entry) for the entries of the music of `origin`
// (DocumentData::OriginOf): the origin, then its copies, the one pasted last
// first; stops where visit answers true, and answers whether it did.
template <typename Visit>
bool AnyEntryOfMusic(const DocumentData& data, int32_t origin, Visit visit) {
  if (visit(origin)) return true;
  return data.AnyCopyOf(origin, [&visit](int32_t entry, const PastedCopy&) { return visit(entry); });
}

// Where an end of a shape stands: a staff, a measure and a position there.
struct Place {
  int16_t staff = 0;
  int16_t measure = 0;
  int32_t position = 0;
};

// Which way a shape runs from its start to its end: later (its end later
// in time), alongside (at the same time on another staff), at one place, or
// backward.
enum class Way { kLater, kAlongside, kAtOnePlace, kBackward };
Way WayOf(const Place& start, const Place& end) {
  const auto startTime = std::pair(start.measure, start.position);
  const auto endTime = std::pair(end.measure, end.position);
  if (endTime < startTime) return Way::kBackward;
  if (startTime < endTime) return Way::kLater;
  return start.staff == end.staff ? Way::kAtOnePlace : Way::kAlongside;
}

// How well a shape that ran `before` keeps its way running `after`: 0 best,
// 1 where it still runs forward another way (later and alongside are both
// forward), nothing where it does not keep its way.
std::optional<int> Keeps(Way before, Way after) {
  if (after == before) return 0;
  const auto forward = [](Way way) { return way == Way::kLater || way == Way::kAlongside; };
  if (forward(before) && forward(after)) return 1;
  return std::nullopt;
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

// The copies of the music of the entry gone that an end of the shape may
// follow: those that stand in the score and stand for the shape, the one
// pasted last first; visit(candidate) answers whether to stop.
template <typename Visit>
void ForEachCandidate(const DocumentData& data, const ShapeOfEntryGone& gone, uint32_t identity, Visit visit) {
  data.AnyCopyOf(data.OriginOf(gone.entry), [&](int32_t entry, const PastedCopy& copy) {
    if (entry == gone.entry || !copy.StandsFor(identity)) return false;
    const std::optional<HeldEntry> held = data.pool.Find(entry);
    if (!held) return false;
    return visit(Candidate{entry, {held->cell.staff, held->cell.measure, held->entry.position}});
  });
}

// The shape with each end on an entry gone moved to a copy of that entry.
struct Followed {
  EDTSmartShapeNative record{};
  std::vector<std::pair<const ShapeOfEntryGone*, int32_t>> ends;  // (end gone, the copy it follows)
};

// Where the shape follows its entries gone: each end to the copy of its
// entry's music pasted last among those that keep the shape running the way
// it ran (Keeps: a shape running forward follows first where it keeps
// running later, or alongside, then where it keeps running forward the
// other way); where both ends follow, the start's copy pasted last first.
// Nothing where no copies keep it so.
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
  const Place startBefore = PlaceOf(data.pool, start, startGone);
  const Place endBefore = PlaceOf(data.pool, end, endGone);
  const Way way = WayOf(startBefore, endBefore);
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
  if (startGone == nullptr || endGone == nullptr) {
    const ShapeOfEntryGone* gone = startGone != nullptr ? startGone : endGone;
    std::optional<Candidate> found;
    int foundRank = 0;
    ForEachCandidate(data, *gone, noted.identity, [&](const Candidate& c) {
      const std::optional<int> rank =
          Keeps(way, startGone != nullptr ? WayOf(c.place, endBefore) : WayOf(startBefore, c.place));
      if (rank && (!found || *rank < foundRank)) {
        found = c;
        foundRank = *rank;
      }
      return found && foundRank == 0;
    });
    if (!found) return std::nullopt;
    follow(startGone != nullptr ? followed.record.start.endPoint : followed.record.end.endPoint, gone, *found);
    return followed;
  }
  std::vector<Candidate> starts;
  std::vector<Candidate> ends;
  const auto gather = [](std::vector<Candidate>& into) {
    return [&into](const Candidate& c) {
      into.push_back(c);
      return false;
    };
  };
  ForEachCandidate(data, *startGone, noted.identity, gather(starts));
  if (starts.empty()) return std::nullopt;
  ForEachCandidate(data, *endGone, noted.identity, gather(ends));
  const Candidate* bestStart = nullptr;
  const Candidate* bestEnd = nullptr;
  int bestRank = 0;
  for (const Candidate& s : starts) {
    for (const Candidate& e : ends) {
      const std::optional<int> rank = Keeps(way, WayOf(s.place, e.place));
      if (!rank || (bestStart != nullptr && *rank >= bestRank)) continue;
      bestStart = &s;
      bestEnd = &e;
      bestRank = *rank;
      if (bestRank == 0) break;
    }
    if (bestStart != nullptr && bestRank == 0) break;
  }
  if (bestStart == nullptr) return std::nullopt;
  follow(followed.record.start.endPoint, startGone, *bestStart);
  follow(followed.record.end.endPoint, endGone, *bestEnd);
  return followed;
}

// The shapes that followed their copies in an edit, by the origin of their
// start's music.
using FollowedShapes = std::map<int32_t, std::vector<int>>;

// Whether another shape that is the same shape (RecordStore::ShapeIdentity)
// stands whole on the music the shape stands on: from an entry of the music
// of its start to one of the music of its end, both in the score. A paste
// makes such a shape of a shape copied whole (a tool may have reshaped it
// since), so that one shape stands on both the music and its copy: a shape of
// entries gone does not follow onto the copy where another stands for it.
// Looked for among the shapes that followed their copies in this edit, and
// among the marks of the entries of its start's music; the shapes going in
// it are no longer there. Shapes the user wrote are never the same shape,
// whatever their types.
bool StandsElsewhereWhole(const DocumentData& data, const NotedShape& noted, const std::vector<int>& going,
                          const FollowedShapes& followed) {
  const int32_t startOrigin = data.OriginOf(noted.record.start.endPoint.GetEntryNum());
  const int32_t endOrigin = data.OriginOf(noted.record.end.endPoint.GetEntryNum());
  const auto stands = [&](int other) {
    if (other == noted.number || std::binary_search(going.begin(), going.end(), other) ||
        data.records.ShapeIdentity(other) != noted.identity)
      return false;
    const std::optional<EDTSmartShapeNative> record = EntryAttachedShape(data.records, other);
    if (!record) return false;
    const int32_t start = record->start.endPoint.GetEntryNum();
    const int32_t end = record->end.endPoint.GetEntryNum();
    return data.OriginOf(start) == startOrigin && data.OriginOf(end) == endOrigin && data.pool.CellOf(start) &&
           data.pool.CellOf(end);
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

// The shapes the paste settling these is about to make (`pasting`, by
// identity): whether one is the same shape on the same music as the shape
// (from entries of the music of its start to entries of the music of its
// end), and whether one would stand exactly where the shape follows
// (`followed`: music pasted onto itself, where the paste makes none).
template <typename Visit>
bool AnyPastedAs(uint32_t identity, const std::vector<ShapeToPaste>& pasting, Visit visit) {
  for (auto it = std::lower_bound(pasting.begin(), pasting.end(), identity,
                                  [](const ShapeToPaste& p, uint32_t i) { return p.identity < i; });
       it != pasting.end() && it->identity == identity; ++it)
    if (visit(*it)) return true;
  return false;
}
bool ThePasteMakesIt(const DocumentData& data, const NotedShape& noted, const std::vector<ShapeToPaste>& pasting) {
  const int32_t startOrigin = data.OriginOf(noted.record.start.endPoint.GetEntryNum());
  const int32_t endOrigin = data.OriginOf(noted.record.end.endPoint.GetEntryNum());
  return AnyPastedAs(noted.identity, pasting, [&](const ShapeToPaste& p) {
    return data.OriginOf(p.start) == startOrigin && data.OriginOf(p.end) == endOrigin;
  });
}
bool ThePasteMakesItAt(uint32_t identity, const EDTSmartShapeNative& followed, const std::vector<ShapeToPaste>& pasting) {
  return AnyPastedAs(identity, pasting, [&followed](const ShapeToPaste& p) {
    return p.start == followed.start.endPoint.GetEntryNum() && p.end == followed.end.endPoint.GetEntryNum();
  });
}

// Whether a shape that is the same shape already followed, in this edit,
// onto the very entries the shape would follow onto (`moved`): two shapes of
// the music pasted onto itself and of an earlier copy of it both follow the
// copy the paste makes, where one stays.
bool AnotherFollowedOnto(const DocumentData& data, const FollowedShapes& followed, uint32_t identity,
                         const EDTSmartShapeNative& moved) {
  const int32_t start = moved.start.endPoint.GetEntryNum();
  const int32_t end = moved.end.endPoint.GetEntryNum();
  const auto there = followed.find(data.OriginOf(start));
  if (there == followed.end()) return false;
  return std::any_of(there->second.begin(), there->second.end(), [&](int other) {
    if (data.records.ShapeIdentity(other) != identity) return false;
    const std::optional<EDTSmartShapeNative> record = EntryAttachedShape(data.records, other);
    return record && record->start.endPoint.GetEntryNum() == start && record->end.endPoint.GetEntryNum() == end;
  });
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

void EraseShapesOfEntriesGone(DocumentData& data, const std::vector<ShapeOfEntryGone>* waiting,
                              const std::vector<ShapeToPaste>& pasting) {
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
  std::vector<int> going;  // their numbers, ascending as the noted shapes come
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
    // Where the paste makes the same shape on its music, the shape stays only
    // where it follows onto that copy's very entries, and no shape that is
    // the same shape (of a lower number) followed there before it; else it
    // goes where the same shape stands there already. Where it follows is
    // looked for last.
    std::optional<Followed> moved;
    if (ThePasteMakesIt(data, shape, pasting)) {
      moved = WhereItFollows(data, shape);
      if (moved && (!ThePasteMakesItAt(shape.identity, moved->record, pasting) ||
                    AnotherFollowedOnto(data, followed, shape.identity, moved->record)))
        moved.reset();
    } else if (!StandsElsewhereWhole(data, shape, going, followed)) {
      moved = WhereItFollows(data, shape);
    }
    if (moved) {
      Follow(data.records, number, shape.record, moved->record);
      ends.insert(ends.end(), moved->ends.begin(), moved->ends.end());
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
