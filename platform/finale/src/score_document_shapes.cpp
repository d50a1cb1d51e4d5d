// Smart shapes in score documents: their records and assignments.
#include "score_document_shapes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "record_key.h"
#include "standin_state.h"

namespace scoredoc::detail {

namespace fs = finale_standin;

namespace {

constexpr std::size_t kStartPositionOffset = offsetof(EDTSmartShapeNative, start) + offsetof(SSTERMSEG, endPoint) +
                                             offsetof(SSENDPT, position);
constexpr std::size_t kEndPositionOffset = offsetof(EDTSmartShapeNative, end) + offsetof(SSTERMSEG, endPoint) +
                                           offsetof(SSENDPT, position);

constexpr std::size_t kStartNoteOffset = offsetof(EDTSmartShapeNative, startNoteID);
constexpr std::size_t kEndNoteOffset = offsetof(EDTSmartShapeNative, endNoteID);

template <typename Body>
std::vector<uint8_t> BytesOf(const Body& body) {
  std::vector<uint8_t> bytes(sizeof body);
  std::memcpy(bytes.data(), &body, sizeof body);
  return bytes;
}

template <typename Body>
Body BodyOf(const std::vector<uint8_t>& bytes) {
  Body body{};
  std::memcpy(&body, bytes.data(), std::min(bytes.size(), sizeof body));
  return body;
}

std::string ShapePlace(int number) { return "smartShapes: shape " + std::to_string(number); }

EDTSmartShapeNative RecordOf(const SmartShape& s) {
  EDTSmartShapeNative rec{};
  rec.type = static_cast<int16_t>(s.type);
  rec.flags = s.flags;
  rec.flags2 = s.flags2;
  rec.start.endPoint = {static_cast<int16_t>(s.start.staff), static_cast<int16_t>(s.start.measure), s.start.position};
  rec.end.endPoint = {static_cast<int16_t>(s.end.staff), static_cast<int16_t>(s.end.measure), s.end.position};
  rec.start.endPointAdj.vOffset = static_cast<int16_t>(s.startHeight);
  rec.end.endPointAdj.vOffset = static_cast<int16_t>(s.endHeight);
  const auto width = static_cast<int16_t>(s.width);
  rec.start.controlPoint.first.height = width;
  rec.end.controlPoint.first.height = width;
  rec.shapeControl.first.height = width;
  return rec;
}

// The first free inci of each 'other' or entry-detail list of a tag that an
// install adds to. Every inci below the one a list took last is held, so the
// search for the next goes on from there rather than from 0: a shape costs
// the same however many others share its measure or entry.
class FreeIncis {
 public:
  explicit FreeIncis(EXTAG tag) : tag_(tag) {}
  // The inci the next record of `list` takes; `key(inci)` is its key.
  template <typename KeyOf>
  int16_t Take(int64_t list, KeyOf key) {
    int16_t& next = next_[list];  // 0 for a list not met yet
    while (fs::GetRecord(tag_, key(next))) ++next;
    return next++;
  }

 private:
  EXTAG tag_;
  std::unordered_map<int64_t, int16_t> next_;
};

void CheckEntryEnd(const SmartShape& s, const ShapeEnd& end, const char* which) {
  const auto cell = fs::FindEntry(end.position);
  if (!cell || cell->staff != end.staff || cell->measure != end.measure) {
    throw DocumentError(ShapePlace(s.number) + ": " + which + ": no entry " + std::to_string(end.position) +
                        " in staff " + std::to_string(end.staff) + ", measure " + std::to_string(end.measure));
  }
}

void AddEntryMark(FreeIncis& entryMarks, int32_t entry, int number) {
  EDTSmartShapeEntMarkNative mark{};
  mark.shape = static_cast<int16_t>(number);
  const int16_t inci = entryMarks.Take(entry, [entry](int16_t i) { return fs::EntryDetailKey(entry, i); });
  fs::PutRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(entry, inci), BytesOf(mark));
}

// The document's smart-shape records and assignments, gathered once.
// The assignments are kept by measure or entry and shape, so that a shape's
// are found without passing over those of the other shapes there.
struct ShapeRecords {
  std::map<int, EDTSmartShapeNative> shapes;  // number -> record (inci 0, full size)
  // (measure, shape number) -> the center shape of each of its 'otMx' there
  std::map<std::pair<int, int>, std::vector<int>> marks;
  std::set<std::pair<int, int>> centers;        // (shape, center-shape number) at inci 0
  std::set<std::pair<int32_t, int>> entryMarks;  // (entry, shape number) of each 'edEx'

  ShapeRecords() {
    for (const fs::Record& rec : fs::AllRecords()) {
      if (rec.tag == kTagSmartShape && rec.key.other.inci == 0 && rec.bytes.size() == sizeof(EDTSmartShapeNative)) {
        shapes[rec.key.other.cmper] = BodyOf<EDTSmartShapeNative>(rec.bytes);
      } else if (rec.tag == kTagSmartShapeMeasMark) {
        const auto mark = BodyOf<EDTSmartShapeMeasMarkNative>(rec.bytes);
        marks[{rec.key.other.cmper, static_cast<uint16_t>(mark.shape)}].push_back(mark.centerShape);
      } else if (rec.tag == kTagCenterShape && rec.key.detail.inci == 0) {
        centers.insert({rec.key.detail.cmper1, rec.key.detail.cmper2});
      } else if (rec.tag == kTagSmartShapeEntMark) {
        entryMarks.insert({rec.key.entryDetail.entryNumber,
                           static_cast<uint16_t>(BodyOf<EDTSmartShapeEntMarkNative>(rec.bytes).shape)});
      }
    }
  }

  // Every spanned measure holds one assignment of the shape, with the center
  // shapes 1, 2 ... of its inner measures, as installing makes them.
  bool MeasureMarksMatch(int number, int first, int last) const {
    int center = 0;
    for (int m = first; m <= last; ++m) {
      const bool inner = m != first && m != last;
      const int expected = inner ? ++center : 0;
      auto found = marks.find({m, number});
      if (found == marks.end() || found->second.size() != 1 || found->second.front() != expected) return false;
      if (inner && centers.count({number, expected}) == 0) return false;
    }
    return true;
  }

  bool EntryMarked(int32_t entry, int number) const { return entryMarks.count({entry, number}) != 0; }
};

// The end's entry in the document's numbering, when it stands in the end's cell.
std::optional<int32_t> ReadableEntry(const SSENDPT& end, const Renumbering& renumber) {
  const int32_t entry = end.GetEntryNum();
  auto number = renumber.find(entry);
  if (number == renumber.end()) return std::nullopt;
  const auto cell = fs::FindEntry(entry);
  if (!cell || cell->staff != end.staff || cell->measure != end.measure) return std::nullopt;
  return number->second;
}

}  // namespace

void InstallSmartShapes(const std::vector<SmartShape>& shapes) {
  FreeIncis measureMarks(kTagSmartShapeMeasMark);
  FreeIncis entryMarks(kTagSmartShapeEntMark);
  for (const SmartShape& s : shapes) {
    if (s.entryAttached) {
      CheckEntryEnd(s, s.start, "start");
      CheckEntryEnd(s, s.end, "end");
    }
    fs::PutRecord(kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(s.number)), BytesOf(RecordOf(s)));
    int16_t center = 0;
    for (int m = s.start.measure; m <= s.end.measure; ++m) {
      EDTSmartShapeMeasMarkNative mark{};
      mark.shape = static_cast<int16_t>(s.number);
      if (m != s.start.measure && m != s.end.measure) {
        mark.centerShape = ++center;
        fs::PutRecord(kTagCenterShape, fs::DetailKey(static_cast<uint16_t>(s.number), static_cast<uint16_t>(center)),
                      BytesOf(EDTCenterShape{}));
      }
      const auto measure = static_cast<uint16_t>(m);
      const int16_t inci = measureMarks.Take(measure, [measure](int16_t i) { return fs::OtherKey(measure, i); });
      fs::PutRecord(kTagSmartShapeMeasMark, fs::OtherKey(measure, inci), BytesOf(mark));
    }
    if (s.entryAttached) {
      AddEntryMark(entryMarks, s.start.position, s.number);
      if (s.end.position != s.start.position) AddEntryMark(entryMarks, s.end.position, s.number);
    }
  }
}

SmartShape ShapeOfRecord(int number, const EDTSmartShapeNative& rec) {
  SmartShape s;
  s.number = number;
  s.type = rec.type;
  s.flags = rec.flags;
  s.flags2 = rec.flags2;
  s.entryAttached = (rec.flags2 & kShapeEntryAttached) != 0;
  s.start = {rec.start.endPoint.staff, rec.start.endPoint.measure, rec.start.endPoint.position};
  s.end = {rec.end.endPoint.staff, rec.end.endPoint.measure, rec.end.endPoint.position};
  s.startHeight = rec.start.endPointAdj.vOffset;
  s.endHeight = rec.end.endPointAdj.vOffset;
  s.width = rec.shapeControl.first.height;
  return s;
}

SmartShape ShapeOfRecord(int number, const std::vector<uint8_t>& bytes) {
  return ShapeOfRecord(number, BodyOf<EDTSmartShapeNative>(bytes));
}

std::vector<SmartShape> CaptureSmartShapes(const Renumbering& renumber) {
  const ShapeRecords records;
  const int measures = fs::MeasureCount();
  std::vector<SmartShape> out;
  for (const auto& [number, rec] : records.shapes) {
    SmartShape s = ShapeOfRecord(number, rec);
    if (s.start.staff < 1 || s.end.staff < 1 || s.start.measure < 1 || s.start.measure > s.end.measure ||
        s.end.measure > measures) {
      continue;
    }
    if (!records.MeasureMarksMatch(number, s.start.measure, s.end.measure)) continue;
    if (s.entryAttached) {
      auto start = ReadableEntry(rec.start.endPoint, renumber);
      auto end = ReadableEntry(rec.end.endPoint, renumber);
      if (!start || !end || !records.EntryMarked(rec.start.endPoint.GetEntryNum(), number) ||
          !records.EntryMarked(rec.end.endPoint.GetEntryNum(), number)) {
        continue;
      }
      s.start.position = *start;
      s.end.position = *end;
    }
    out.push_back(s);
  }
  return out;
}

namespace {

// Whether the shape record (of 'O\x08Sx') is attached to entries and names
// at its start or end an entry that `held` says no cell holds.
bool OnEntryGone(fs::detail::RecordBytes bytes, const EntryHeld& held) {
  if (bytes.size() != sizeof(EDTSmartShapeNative)) return false;
  EDTSmartShapeNative shape{};
  std::memcpy(&shape, bytes.data(), sizeof shape);
  if ((shape.flags2 & kShapeEntryAttached) == 0) return false;
  return !held(shape.start.endPoint.GetEntryNum()) || !held(shape.end.endPoint.GetEntryNum());
}

// Whether a record of the tag, in a list of this group, is one of the
// shapes `gone`: a shape's record ('O\x08Sx') and its center shapes
// ('D\x03Cx') by their group, the shape's number; an assignment ('otMx') or
// an entry mark ('edEx') by the shape it names (bytes 0-1).
bool NamesAShapeGone(EXTAG tag, int64_t group, fs::detail::RecordBytes bytes, const std::set<int>& gone) {
  if (tag == kTagSmartShape || tag == kTagCenterShape) return gone.contains(static_cast<int>(group));
  if (tag != kTagSmartShapeMeasMark && tag != kTagSmartShapeEntMark) return false;
  uint16_t shape = 0;
  if (bytes.size() >= sizeof shape) std::memcpy(&shape, bytes.data(), sizeof shape);
  return gone.contains(shape);
}

// Removes from the list (group, sub) of the tag, whatever its indices, the
// records that goes(bytes) answers true for, as deleting each would: every
// record after one that goes moves down one. Those from the first that goes
// are taken out and the others put back, each below its place by the
// records gone before it.
template <typename Goes>
void RemoveFromBrokenList(fs::detail::RecordStore& store, EXTAG tag, int64_t group, int64_t sub, Goes goes) {
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> records;  // (index, bytes)
  for (auto key = store.After(tag, {group, sub, INT64_MIN}); key && key->SameList({group, sub});
       key = store.After(tag, *key)) {
    const fs::detail::RecordBytes bytes = *store.Find(tag, *key);
    records.emplace_back(key->index, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  int64_t goneBefore = 0;
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> back;
  for (auto& [index, bytes] : records) {
    const bool goesNow = goes(bytes);
    if (goesNow || goneBefore > 0) store.Erase(tag, {group, sub, index});
    if (goesNow)
      ++goneBefore;
    else if (goneBefore > 0)
      back.emplace_back(index - goneBefore, std::move(bytes));
  }
  for (auto& [index, bytes] : back) store.Put(tag, {group, sub, index}, std::move(bytes));
}

// Removes from every list (group, sub) of the tag the records that
// goes(group, bytes) answers true for, the later records of the list moving
// down past each as a deletion moves them (Finale closes the gap): found in
// one walk of the tag, each list that holds one rewritten once. A list whose
// indices run 0, 1, 2 ... without a gap, as every list Finale writes does,
// is rewritten in place by the store, kept whole by an open undo step; any
// other (raw records may leave a gap, or start below 0) by
// RemoveFromBrokenList.
template <typename Goes>
void RemoveFromLists(fs::detail::RecordStore& store, EXTAG tag, Goes goes) {
  struct List {
    int64_t group = 0;
    int64_t sub = 0;
    bool unbroken = true;  // indices 0, 1, 2 ...
    bool going = false;
  };
  std::vector<List> lists;  // those holding a record that goes
  std::optional<List> at;
  int64_t next = 0;
  store.ForEachOf(tag, [&](const fs::detail::StoreKey& key, fs::detail::RecordBytes bytes) {
    if (!at || key.group != at->group || key.sub != at->sub) {
      if (at && at->going) lists.push_back(*at);
      at = List{key.group, key.sub};
      next = 0;
    }
    at->unbroken = at->unbroken && key.index == next++;
    at->going = at->going || goes(key.group, bytes);
  });
  if (at && at->going) lists.push_back(*at);
  for (const List& list : lists) {
    const auto goesHere = [&goes, &list](fs::detail::RecordBytes bytes) { return goes(list.group, bytes); };
    if (list.unbroken)
      store.RemoveFromList(tag, list.group, list.sub, goesHere);
    else
      RemoveFromBrokenList(store, tag, list.group, list.sub, goesHere);
  }
}

}  // namespace

std::set<int> ShapesOnEntriesGone(const std::vector<fs::Record>& records, const EntryHeld& held) {
  std::set<int> gone;
  const auto first = std::lower_bound(records.begin(), records.end(), kTagSmartShape,
                                      [](const fs::Record& r, EXTAG tag) { return r.tag < tag; });
  for (auto r = first; r != records.end() && r->tag == kTagSmartShape; ++r)
    if (OnEntryGone(r->bytes, held)) gone.insert(r->key.other.cmper);
  return gone;
}

bool ShapeRecordGone(const fs::Record& record, const std::set<int>& gone) {
  if (gone.empty()) return false;
  const fs::detail::StoreKey key = fs::detail::DecodeKey(fs::detail::KeyShapeOf(record.tag), record.key);
  return NamesAShapeGone(record.tag, key.group, record.bytes, gone);
}

void DropShapesOnEntriesGone() {
  fs::detail::DocumentData& data = fs::detail::Current().data;
  if (!data.records.HoldsAny(kTagSmartShape)) return;
  // Read where the records are: a score holds many shapes, and rarely one
  // to drop.
  const EntryHeld held = [&data](int32_t entry) { return data.pool.CellOf(entry).has_value(); };
  std::set<int> gone;
  data.records.ForEachOf(kTagSmartShape, [&](const fs::detail::StoreKey& key, fs::detail::RecordBytes bytes) {
    if (key.sub == 0 && key.index == 0 && OnEntryGone(bytes, held)) gone.insert(static_cast<int>(key.group));
  });
  if (gone.empty()) return;
  for (const EXTAG tag : {kTagSmartShape, kTagCenterShape, kTagSmartShapeMeasMark, kTagSmartShapeEntMark})
    RemoveFromLists(data.records, tag, [&gone, tag](int64_t group, fs::detail::RecordBytes bytes) {
      return NamesAShapeGone(tag, group, bytes, gone);
    });
}

std::vector<fs::Record> UnreadShapeRecords(const std::vector<SmartShape>& readable, const EntryHeld& held) {
  const fs::detail::DocumentData& data = fs::detail::Current().data;
  std::vector<fs::Record> out;
  if (!data.records.HoldsAny(kTagSmartShape)) return out;
  std::set<int> read;
  for (const SmartShape& s : readable) read.insert(s.number);
  data.records.ForEachOf(kTagSmartShape, [&](const fs::detail::StoreKey& key, fs::detail::RecordBytes bytes) {
    const auto number = static_cast<int>(key.group);
    if (key.sub != 0 || key.index != 0 || read.contains(number) || OnEntryGone(bytes, held)) return;
    out.push_back({kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(number)),
                   std::vector<uint8_t>(bytes.begin(), bytes.end())});
  });
  return out;
}

void MarkEntriesHoldingShapes() {
  fs::detail::DocumentData& data = fs::detail::Current().data;
  // The entries holding a mark, by their cells: a flat list sorted once, as a
  // score may hold a mark on every other entry.
  std::vector<std::pair<fs::detail::CellKey, int32_t>> marked;
  int64_t last = 0;
  data.records.ForEachOf(kTagSmartShapeEntMark, [&](const fs::detail::StoreKey& key, fs::detail::RecordBytes) {
    if (key.group == last) return;  // the entry's later marks
    last = key.group;
    const auto entry = static_cast<int32_t>(key.group);
    if (const auto cell = data.pool.CellOf(entry)) marked.emplace_back(*cell, entry);
  });
  std::sort(marked.begin(), marked.end());
  std::vector<EXENTRY> held;
  for (auto from = marked.begin(); from != marked.end();) {
    const auto to = std::find_if(from, marked.end(), [&from](const auto& m) { return m.first != from->first; });
    held = data.pool.Entries(from->first);
    for (EXENTRY& e : held) {
      const auto number = int32_t{e.entryNumber};  // a copy: the record is packed
      if (std::binary_search(from, to, std::make_pair(from->first, number))) e.flags2 |= kEntry2HasSmartShapes;
    }
    data.pool.SetEntries(from->first, held);
    from = to;
  }
}

std::set<int> ShapesMaking(const RawRecord& made, const std::vector<SmartShape>& shapes) {
  std::set<int> numbers;
  for (const SmartShape& s : shapes) {
    bool makes = false;
    if (made.tag == kTagSmartShape || made.tag == kTagCenterShape) {
      makes = made.cmper == s.number;
    } else if (made.tag == kTagSmartShapeMeasMark) {
      makes = made.cmper >= s.start.measure && made.cmper <= s.end.measure;
    } else if (made.tag == kTagSmartShapeEntMark) {
      makes = s.entryAttached && (s.start.position == made.cmper || s.end.position == made.cmper);
    }
    if (makes) numbers.insert(s.number);
  }
  return numbers;
}

void RenumberShapeEntries(std::vector<uint8_t>& bytes,
                          const std::function<std::optional<int32_t>(int32_t)>& entry) {
  if (bytes.size() < sizeof(EDTSmartShapeNative)) return;
  if ((BodyOf<EDTSmartShapeNative>(bytes).flags2 & kShapeEntryAttached) == 0) return;
  for (std::size_t offset : {kStartPositionOffset, kEndPositionOffset}) {
    int32_t number = 0;
    std::memcpy(&number, bytes.data() + offset, sizeof number);
    if (auto renumbered = entry(number)) std::memcpy(bytes.data() + offset, &*renumbered, sizeof number);
  }
}

void RenameShapeNotes(std::vector<uint8_t>& bytes,
                      const std::function<std::optional<int16_t>(int32_t, int16_t)>& note) {
  if (bytes.size() < sizeof(EDTSmartShapeNative)) return;
  if ((BodyOf<EDTSmartShapeNative>(bytes).flags2 & kShapeEntryAttached) == 0) return;
  for (const auto& [entryOffset, noteOffset] : {std::pair{kStartPositionOffset, kStartNoteOffset},
                                                std::pair{kEndPositionOffset, kEndNoteOffset}}) {
    int32_t entry = 0;
    int16_t id = 0;
    std::memcpy(&entry, bytes.data() + entryOffset, sizeof entry);
    std::memcpy(&id, bytes.data() + noteOffset, sizeof id);
    if (auto given = note(entry, id)) std::memcpy(bytes.data() + noteOffset, &*given, sizeof id);
  }
}

}  // namespace scoredoc::detail
