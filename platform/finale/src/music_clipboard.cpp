// Finale's own editing of the selected music by keys: Backspace clears the
// selected measures of the selected staves, Ctrl+C copies them, Ctrl+V
// pastes the copy over the selected measures. Each leaves a line in
// MusicEdits(). Clearing and pasting are undo steps of their own, "Clear"
// and "Paste", as Finale lists its edits; copying changes nothing. What
// stands on the music goes with it (entry_shapes.h): the clear takes the
// entries with their details and smart shapes, and, on the staves it
// clears, the measure expressions placed on them alone and the shapes
// placed by position there; the copy takes the same, and a shape only where
// its start and end both stand on the copied music; the paste clears the
// music it replaces as the clear does and makes what it copied anew. Each
// pasted entry is remembered as a copy of its entry's music: a shape on an
// entry of that music follows a copy where the entry leaves the document
// (a shape on a copied entry with an end outside the copied music is left
// out of the copy, and follows it so).
#include "entry_cells.h"
#include "entry_shapes.h"
#include "music_clipboard.h"
#include "record_key.h"
#include "regions_measures.h"
#include "score_queries.h"
#include "standin_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace finale_standin {
namespace detail {
namespace {

constexpr int16_t kLayers = 4;
constexpr uint16_t kOneStaff = 0x1000;
constexpr size_t kExpressionStaffByte = 8;
constexpr size_t kExpressionFlagsByte = 10;

struct CopiedRecord {
  EXTAG tag = 0;
  StoreKey key;
  RecordStore::Bytes bytes;
};

// The music Ctrl+C copied: per staff (from the first) and measure (from the
// first) its four layers, the entries' detail records, the smart shapes
// standing on its entries alone or placed by position on it, with the
// entries' marks of them, and the staves' measure expressions.
struct Clip {
  DocumentId doc = 0;
  std::vector<int16_t> staves;  // the staves copied, from the first
  int16_t firstMeasure = 0;
  int measures = 0;
  std::map<std::tuple<int, int, int>, std::vector<EXENTRY>> cells;  // (staff, measure, layer)
  std::map<int32_t, std::vector<CopiedRecord>> details;             // by entry number, but the marks of shapes
  std::map<int32_t, std::vector<RecordStore::Bytes>> shapeMarks;    // by entry number, in their order
  std::map<int32_t, std::vector<uint32_t>> shapesOn;                // by entry number: the shapes its marks name (ShapeIdentity), ascending
  std::map<int32_t, RecordStore::Bytes> links;  // by entry number: link records ('eteE') with bytes of their own
  // The revisions of the marks and of the shape records as the copy read
  // them (RecordStore::Revision): while both stand, the copied entries hold
  // the shapes `shapesOn` names.
  std::pair<uint64_t, uint64_t> shapesRevision;
  std::vector<CopiedShape> shapes;                                  // copied whole, in number order
  std::map<std::pair<int, int>, std::vector<RecordStore::Bytes>> expressions;  // (staff, measure)
};

struct ClipboardState {
  std::optional<Clip> clip;
  std::vector<std::string> edits;
};

ClipboardState& C() {
  static ClipboardState state;
  return state;
}

std::string Staves(int firstSlot, int lastSlot) {
  return firstSlot == lastSlot ? "staff " + std::to_string(firstSlot)
                               : "staves " + std::to_string(firstSlot) + "-" + std::to_string(lastSlot);
}

std::string Describe(const char* verb, int firstMeasure, int lastMeasure, int firstSlot, int lastSlot) {
  return std::string("Finale ") + verb + " measures " + std::to_string(firstMeasure) + "-" +
         std::to_string(lastMeasure) + ", " + Staves(firstSlot, lastSlot) + ".";
}

int16_t ExpressionStaff(RecordBytes bytes) {
  int16_t staff = 0;
  if (bytes.size() > kExpressionStaffByte + 1) std::memcpy(&staff, bytes.data() + kExpressionStaffByte, sizeof staff);
  return staff;
}

bool OnOneStaff(RecordBytes bytes) {
  uint16_t flags = 0;
  if (bytes.size() > kExpressionFlagsByte + 1) std::memcpy(&flags, bytes.data() + kExpressionFlagsByte, sizeof flags);
  return (flags & kOneStaff) != 0;
}

// Whether an entry's link record holds its links alone: the usual length,
// zeros elsewhere. A paste carries any other to the pasted entry.
bool PlainLinks(RecordBytes bytes) {
  if (bytes.size() != sizeof(EDTEntry)) return false;
  const auto zero = [](uint8_t b) { return b == 0; };
  return std::all_of(bytes.begin(), bytes.begin() + offsetof(EDTEntry, previous), zero) &&
         std::all_of(bytes.begin() + offsetof(EDTEntry, next) + sizeof(int32_t), bytes.end(), zero);
}

// The pasted entry's link record: the copied entry's bytes, with the links
// the pasted entry has where the record is long enough to hold them (a
// shorter one holds none, as the copied one did).
void CarryLinks(RecordStore& records, int32_t entry, RecordStore::Bytes bytes) {
  constexpr size_t kLinksEnd = offsetof(EDTEntry, next) + sizeof(int32_t);
  if (bytes.size() >= kLinksEnd) {
    if (const std::optional<RecordBytes> own = records.Find(kTagEntry, {entry, 0, 0}); own && own->size() >= kLinksEnd)
      std::copy(own->begin() + offsetof(EDTEntry, previous), own->begin() + kLinksEnd,
                bytes.begin() + offsetof(EDTEntry, previous));
  }
  records.Put(kTagEntry, {entry, 0, 0}, std::move(bytes));
}

// A number that changes whenever a mark of a shape ('edEx') or a shape
// record changes.
std::pair<uint64_t, uint64_t> ShapesRevision(const RecordStore& records) {
  return {records.Revision(kTagSmartShapeEntMark), records.Revision(kTagSmartShape)};
}

// The staves and measures of the selection, as staff numbers.
struct Selected {
  std::vector<int16_t> staves;
  int16_t firstMeasure = 0;
  int16_t lastMeasure = 0;
};

std::optional<Selected> SelectionOf(const Document& doc) {
  const EREGION& region = doc.selection;
  if (region.start.measure <= 0) return std::nullopt;
  Selected selected;
  selected.firstMeasure = region.start.measure;
  selected.lastMeasure = std::min<int16_t>(region.end.measure, MeasureCountOf(doc.data));
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    const int16_t staff = StaffAtSlot(doc.data, region.start.staffList, static_cast<int16_t>(slot));
    if (StaffExists(doc.data, staff)) selected.staves.push_back(staff);
  }
  if (selected.staves.empty() || selected.lastMeasure < selected.firstMeasure) return std::nullopt;
  return selected;
}

// The cell's music is replaced by `entries`: the entries it held leave the
// document with their smart shapes (as every entry that leaves a cell does)
// and every detail record of theirs.
void Replace(Document& doc, const CellKey& cell, std::vector<EXENTRY>& entries) {
  const std::vector<EXENTRY> replaced = LoadCell(doc.data, cell);
  StoreCell(doc.data, cell, entries, GivenNumbers::Renumber);
  for (const EXENTRY& entry : replaced) doc.data.records.EraseEntryDetails(entry.entryNumber);
}

// The measure expressions a paste brings into a measure, by staff.
using PastedExpressions = std::map<int16_t, std::vector<RecordStore::Bytes>>;

// What stands on the staves in measures first..last besides their entries
// goes, as Finale's clear takes it: the measure expressions placed on one of
// those staves alone (the later ones of each measure moving down), and the
// smart shapes placed by position that start and end there. A shape that
// reaches past them, and an expression shown on a staff list, stay. A paste
// puts the expressions it brings (`pasted`, by measure) in the places of
// those of their staff that go, one for one, the others after the
// measure's last: a paste of music onto itself leaves each measure's
// expressions in their order; the shapes `staying` (those the paste would
// make again where they stand) stay as they are. Returns the shapes taken,
// in number order.
std::vector<std::pair<int, EDTSmartShapeNative>> ClearWhatStandsOn(Document& doc, const std::vector<int16_t>& staves,
                                                                   int16_t first, int16_t last,
                                                                   const std::map<int16_t, PastedExpressions>& pasted = {},
                                                                   const std::set<int>& staying = {}) {
  const std::set<int16_t> cleared(staves.begin(), staves.end());
  RecordStore& records = doc.data.records;
  std::vector<RecordStore::Bytes> list;
  std::map<int16_t, size_t> used;  // by staff: how many of its pasted expressions are in the list
  const auto goes = [&cleared](RecordBytes bytes) {
    return OnOneStaff(bytes) && cleared.contains(ExpressionStaff(bytes));
  };
  for (int measure = first; measure <= last; ++measure) {
    const auto m = static_cast<int16_t>(measure);
    const auto brought = pasted.find(m);
    if (brought == pasted.end()) {
      bool any = false;
      records.ForEachInList(kTagScoreExpression, m, 0, [&](RecordBytes bytes) { return !(any = goes(bytes)); });
      if (!any) continue;  // a measure whose expressions all stay is left as it is
    }
    list.clear();
    used.clear();
    int64_t count = 0;
    records.ForEachInList(kTagScoreExpression, m, 0, [&](RecordBytes bytes) {
      ++count;
      const int16_t staff = ExpressionStaff(bytes);
      if (!goes(bytes)) {
        list.emplace_back(bytes.begin(), bytes.end());
      } else if (brought != pasted.end()) {
        const auto own = brought->second.find(staff);
        size_t& next = used[staff];
        if (own != brought->second.end() && next < own->second.size()) list.push_back(own->second[next++]);
      }
      return true;
    });
    if (brought != pasted.end()) {
      for (const auto& [staff, expressions] : brought->second)
        list.insert(list.end(), expressions.begin() + static_cast<std::ptrdiff_t>(used[staff]), expressions.end());
    }
    for (size_t i = 0; i < list.size(); ++i)
      records.Put(kTagScoreExpression, {m, 0, static_cast<int64_t>(i)}, std::move(list[i]));
    for (auto i = static_cast<int64_t>(list.size()); i < count; ++i) records.Erase(kTagScoreExpression, {m, 0, i});
  }
  std::vector<std::pair<int, EDTSmartShapeNative>> shapes = ShapesPlacedWithin(records, cleared, first, last);
  std::erase_if(shapes, [&staying](const auto& shape) { return staying.contains(shape.first); });
  EraseShapes(doc.data, shapes);
  return shapes;
}

void Clear(Document& doc) {
  const auto selected = SelectionOf(doc);
  if (!selected) return;
  for (const int16_t staff : selected->staves) {
    for (int m = selected->firstMeasure; m <= selected->lastMeasure; ++m) {
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        std::vector<EXENTRY> none;
        Replace(doc, {staff, static_cast<int16_t>(m), layer}, none);
      }
    }
  }
  ClearWhatStandsOn(doc, selected->staves, selected->firstMeasure, selected->lastMeasure);
  C().edits.push_back(Describe("cleared", selected->firstMeasure, selected->lastMeasure, doc.selection.start.slot,
                               doc.selection.end.slot));
}

// The shapes the copy takes whole, in number order (the paste makes them
// anew in it): those the copied entries' marks name that stand on copied
// entries at both ends, and those placed by position on the copied staves
// and measures. A shape on a copied entry with an end outside the copy is
// left out: it stays where it is (and follows the copy where its entry
// leaves the document: RememberCopies).
void CopyShapes(const Document& doc, const Selected& selected, Clip& clip) {
  std::map<int, EDTSmartShapeNative> whole;
  if (!clip.shapeMarks.empty()) {
    std::vector<int32_t> copiedEntries;
    for (const auto& [cell, entries] : clip.cells)
      for (const EXENTRY& e : entries) copiedEntries.push_back(int32_t{e.entryNumber});  // a copy: the record is packed
    std::sort(copiedEntries.begin(), copiedEntries.end());
    const auto copied = [&copiedEntries](int32_t entry) {
      return std::binary_search(copiedEntries.begin(), copiedEntries.end(), entry);
    };
    for (const auto& [entry, marks] : clip.shapeMarks) {
      std::vector<uint32_t>& on = clip.shapesOn[entry];
      for (const RecordStore::Bytes& mark : marks) {
        const int number = ShapeNamedBy(mark);
        const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(doc.data.records, number);
        if (shape) on.push_back(doc.data.records.ShapeIdentity(number));
        if (shape && copied(shape->start.endPoint.GetEntryNum()) && copied(shape->end.endPoint.GetEntryNum()))
          whole.emplace(number, *shape);
      }
      std::sort(on.begin(), on.end());
      on.erase(std::unique(on.begin(), on.end()), on.end());
    }
  }
  const std::set<int16_t> staves(selected.staves.begin(), selected.staves.end());
  for (const auto& [number, shape] :
       ShapesPlacedWithin(doc.data.records, staves, selected.firstMeasure, selected.lastMeasure))
    whole.emplace(number, shape);
  clip.shapes = CopyShapes(doc.data.records, std::vector<std::pair<int, EDTSmartShapeNative>>(whole.begin(), whole.end()));
}

void Copy(const Document& doc) {
  const auto selected = SelectionOf(doc);
  if (!selected) return;
  Clip clip;
  clip.doc = doc.id;
  clip.staves = selected->staves;
  clip.firstMeasure = selected->firstMeasure;
  clip.measures = selected->lastMeasure - selected->firstMeasure + 1;
  for (size_t s = 0; s < clip.staves.size(); ++s) {
    const int16_t staff = clip.staves[s];
    for (int m = 0; m < clip.measures; ++m) {
      const auto measure = static_cast<int16_t>(selected->firstMeasure + m);
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        std::vector<EXENTRY> entries = LoadCell(doc.data, {staff, measure, layer});
        for (const EXENTRY& e : entries) {
          const auto entry = int32_t{e.entryNumber};
          if (const std::optional<RecordBytes> link = doc.data.records.Find(kTagEntry, {entry, 0, 0});
              link && !PlainLinks(*link))
            clip.links[entry].assign(link->begin(), link->end());
          doc.data.records.ForEachEntryDetail(entry, [&](EXTAG tag, const StoreKey& key, RecordBytes bytes) {
            if (tag == kTagSmartShapeEntMark)
              clip.shapeMarks[entry].emplace_back(bytes.begin(), bytes.end());
            else
              clip.details[entry].push_back({tag, key, RecordStore::Bytes(bytes.begin(), bytes.end())});
          });
        }
        clip.cells[{static_cast<int>(s), m, layer}] = std::move(entries);
      }
      doc.data.records.ForEachInList(kTagScoreExpression, measure, 0, [&](RecordBytes bytes) {
        if (OnOneStaff(bytes) && ExpressionStaff(bytes) == staff)
          clip.expressions[{static_cast<int>(s), m}].emplace_back(bytes.begin(), bytes.end());
        return true;
      });
    }
  }
  CopyShapes(doc, *selected, clip);
  clip.shapesRevision = ShapesRevision(doc.data.records);
  C().clip = std::move(clip);
  C().edits.push_back(Describe("copied", selected->firstMeasure, selected->lastMeasure, doc.selection.start.slot,
                               doc.selection.end.slot));
}

// By the copied entry's number, ascending: where its copy stands.
using PastedEntries = std::vector<std::pair<int32_t, PastedEnd>>;

// Where the copy of the entry stands; null where it was not pasted.
const PastedEnd* PastedCopyOf(const PastedEntries& pasted, int32_t entry) {
  const auto found = std::lower_bound(pasted.begin(), pasted.end(), entry,
                                      [](const auto& p, int32_t number) { return p.first < number; });
  return found != pasted.end() && found->first == entry ? &found->second : nullptr;
}

// Where the copy lands: its staves from the selection's first slot (those the
// score has) and its measures from the selection's first measure.
struct PasteTarget {
  std::vector<int16_t> staves;  // by the copy's staff index
  int16_t firstSlot = 0;
  int16_t firstMeasure = 0;
  int16_t lastMeasure = 0;  // the last measure pasted into
};

// The shapes a clear took, by number, ascending (ClearWhatStandsOn).
using TakenShapes = std::vector<std::pair<int, EDTSmartShapeNative>>;

// Whether the shape's record has its ends at these places (an entry, or a
// position, in the staff and measure).
bool EndsAt(const EDTSmartShapeNative& shape, const PastedEnd& start, const PastedEnd& end) {
  const auto at = [](const SSENDPT& point, const PastedEnd& place) {
    return point.staff == place.staff && point.measure == place.measure && point.position == place.place;
  };
  return at(shape.start.endPoint, start) && at(shape.end.endPoint, end);
}

// The shape that is the same shape (`identity`, RecordStore::ShapeIdentity)
// standing at these places, where one does: attached to entries, one the
// paste settled onto the pasted entries as its entries left (looked for
// among the marks of the start's entry); placed by position, one the paste
// found where it would make its copy (looked for among the shapes starting
// in the start's staff and measure). Music pasted onto itself.
std::optional<int> SameShapeAt(const RecordStore& records, uint32_t identity, bool entryAttached,
                               const PastedEnd& start, const PastedEnd& end) {
  const auto standsThere = [&](int number) {
    if (records.ShapeIdentity(number) != identity) return false;
    const std::optional<EDTSmartShapeNative> shape = ShapeRecord(records, number);
    return shape && ((shape->flags2 & kShapeEntryAttached) != 0) == entryAttached && EndsAt(*shape, start, end);
  };
  std::optional<int> found;
  if (entryAttached) {
    records.ForEachInList(kTagSmartShapeEntMark, start.place, 0, [&](RecordBytes mark) {
      if (standsThere(ShapeNamedBy(mark))) found = ShapeNamedBy(mark);
      return !found;
    });
  } else {
    for (const int number : records.PlacedShapes().StartingOn(start.staff, start.measure, start.measure))
      if (!found && standsThere(number)) found = number;
  }
  return found;
}

// Whether the shape the copy was made of, `number`, is one the paste's clear
// took (`taken`) from where its copy stands: music pasted onto itself.
bool TakenFromItsPlace(const TakenShapes& taken, int number, const PastedEnd& start, const PastedEnd& end) {
  const auto it = std::lower_bound(taken.begin(), taken.end(), number,
                                   [](const auto& shape, int n) { return shape.first < n; });
  return it != taken.end() && it->first == number && EndsAt(it->second, start, end);
}

// Where the copied shape's ends are pasted; nothing where one of them is not.
std::optional<std::pair<PastedEnd, PastedEnd>> PastedEnds(const Clip& clip, const PasteTarget& target,
                                                          const PastedEntries& pasted, const CopiedShape& shape) {
  std::optional<PastedEnd> start;
  std::optional<PastedEnd> end;
  if ((shape.record.flags2 & kShapeEntryAttached) != 0) {
    if (const PastedEnd* found = PastedCopyOf(pasted, shape.record.start.endPoint.GetEntryNum())) start = *found;
    if (const PastedEnd* found = PastedCopyOf(pasted, shape.record.end.endPoint.GetEntryNum())) end = *found;
  } else {
    const auto placed = [&](const SSENDPT& point) -> std::optional<PastedEnd> {
      const auto index = std::find(clip.staves.begin(), clip.staves.end(), point.staff) - clip.staves.begin();
      const int measure = target.firstMeasure + (point.measure - clip.firstMeasure);
      if (static_cast<size_t>(index) >= target.staves.size() || measure > target.lastMeasure) return std::nullopt;
      return PastedEnd{point.position, target.staves[static_cast<size_t>(index)], static_cast<int16_t>(measure)};
    };
    start = placed(shape.record.start.endPoint);
    end = placed(shape.record.end.endPoint);
  }
  if (!start || !end) return std::nullopt;
  return std::make_pair(*start, *end);
}

// The shapes placed by position that the paste would make again exactly
// where they stand (music pasted onto itself): its clear leaves them as they
// are, and it makes none of them.
std::set<int> PlacedShapesStaying(const Document& doc, const Clip& clip, const PasteTarget& target) {
  std::set<int> staying;
  if (clip.doc != doc.id) return staying;
  for (const CopiedShape& shape : clip.shapes) {
    if ((shape.record.flags2 & kShapeEntryAttached) != 0) continue;
    if (const auto ends = PastedEnds(clip, target, {}, shape))
      if (const auto number = SameShapeAt(doc.data.records, shape.identity, false, ends->first, ends->second))
        staying.insert(*number);
  }
  return staying;
}

// Each copied shape whose ends were both pasted is made anew on their
// copies, each copy of an entry marked as its entry was, numbered as
// ShapeNumbers hands numbers out (`taken`: the shapes placed by position the
// paste's clear took, by number); pasted in the document it was copied from,
// it is the shape it was copied from (RecordStore::ShapeIdentity). Where the
// same shape already stands there (one attached to entries that followed
// them onto their copies, one placed by position the clear left there:
// music pasted onto itself), it stands there as it is. Returns how many
// were left out because no shape number is free.
int PasteShapes(Document& doc, const Clip& clip, const PasteTarget& target, const PastedEntries& pasted,
                const TakenShapes& taken) {
  if (clip.shapes.empty()) return 0;
  ShapeNumbers numbers(doc.data);
  const bool sameDocument = clip.doc == doc.id;
  int leftOut = 0;
  std::map<int, int> made;  // the copied shape's number -> the new one's
  for (const CopiedShape& shape : clip.shapes) {
    const auto ends = PastedEnds(clip, target, pasted, shape);
    if (!ends) continue;
    const auto& [start, end] = *ends;
    if (sameDocument && SameShapeAt(doc.data.records, shape.identity, (shape.record.flags2 & kShapeEntryAttached) != 0,
                                    start, end))
      continue;
    const std::optional<int> number =
        numbers.Take(start, end,
                     TakenFromItsPlace(taken, shape.number, start, end) ? std::optional(shape.number) : std::nullopt);
    if (!number) {
      ++leftOut;
      continue;
    }
    PasteShape(doc.data.records, *number, shape, start, end);
    if (sameDocument) doc.data.records.SetShapeIdentity(*number, shape.identity);
    made[shape.number] = *number;
  }
  for (const auto& [entry, marks] : clip.shapeMarks) {
    const PastedEnd* copy = PastedCopyOf(pasted, entry);
    if (copy == nullptr) continue;
    for (const RecordStore::Bytes& mark : marks)
      if (const auto number = made.find(ShapeNamedBy(mark)); number != made.end())
        AddShapeMark(doc.data.records, copy->place, mark, number->second);
  }
  return leftOut;
}

// The shapes (RecordStore::ShapeIdentity, ascending) of the entry's marks.
std::vector<uint32_t> ShapesHeldBy(const RecordStore& records, int32_t entry) {
  std::vector<uint32_t> shapes;
  records.ForEachInList(kTagSmartShapeEntMark, entry, 0, [&](RecordBytes mark) {
    const int number = ShapeNamedBy(mark);
    if (EntryAttachedShape(records, number)) shapes.push_back(records.ShapeIdentity(number));
    return true;
  });
  std::sort(shapes.begin(), shapes.end());
  shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
  return shapes;
}

// By the copied entry's number, ascending: the shapes each copied entry of
// this document that stands in the score as the paste begins holds then
// (ShapesHeldBy), where it holds some or held some as it was copied.
using HeldShapes = std::vector<std::pair<int32_t, std::vector<uint32_t>>>;
HeldShapes ShapesHeldAsThePasteBegins(const Document& doc, const Clip& clip) {
  HeldShapes held;
  if (clip.doc != doc.id) return held;
  const DocumentData& data = doc.data;
  const bool noMarks = !data.records.HoldsAny(kTagSmartShapeEntMark);
  // No mark and no shape changed since the copy (an entry that left took
  // its marks with it): the entries hold what the copy found.
  if (noMarks || ShapesRevision(data.records) == clip.shapesRevision) {
    for (const auto& [entry, shapes] : clip.shapesOn)
      if (data.pool.CellOf(entry)) held.emplace_back(entry, noMarks ? std::vector<uint32_t>{} : shapes);
    return held;
  }
  for (const auto& [cell, entries] : clip.cells) {
    for (const EXENTRY& e : entries) {
      const auto entry = int32_t{e.entryNumber};  // a copy: the record is packed
      if (!data.pool.CellOf(entry)) continue;
      std::vector<uint32_t> shapes = ShapesHeldBy(data.records, entry);
      if (!shapes.empty() || clip.shapesOn.contains(entry)) held.emplace_back(entry, std::move(shapes));
    }
  }
  std::sort(held.begin(), held.end());
  return held;
}

// Each pasted entry of an entry that holds shapes, or that stands for some
// as a copy, is remembered as a copy of that entry's music
// (DocumentData::OriginOf: the entry itself, or the one it is a copy of),
// standing for the shapes the entry holds as the paste begins (`held`;
// those its marks named as it was copied, where it has left the score
// since) and those it stands for: where an entry of that music leaves the
// document, a shape on it may follow the copy (entry_shapes.h). Only music
// of this document that stands in the score as the paste begins, or that
// is remembered as pasted, is.
void RememberCopies(Document& doc, const Clip& clip, const PastedEntries& pasted, const HeldShapes& held) {
  DocumentData& data = doc.data;
  const uint64_t paste = data.NextPaste();
  static const std::vector<uint32_t> kNone;
  for (const auto& [copied, copy] : pasted) {
    const PastedCopy* asCopy = data.AsCopy(copied);
    const auto now = std::lower_bound(held.begin(), held.end(), copied,
                                      [](const auto& h, int32_t entry) { return h.first < entry; });
    const std::vector<uint32_t>* shapes = &kNone;
    if (now != held.end() && now->first == copied) {
      shapes = &now->second;
    } else if (const auto on = clip.shapesOn.find(copied); on != clip.shapesOn.end() && data.HasCopies(copied)) {
      shapes = &on->second;
    }
    if (asCopy == nullptr && shapes->empty()) continue;
    PastedCopy made{data.OriginOf(copied), copied, paste, copy.measure, *shapes};
    if (asCopy != nullptr) {
      made.shapes.insert(made.shapes.end(), asCopy->shapes.begin(), asCopy->shapes.end());
      std::sort(made.shapes.begin(), made.shapes.end());
      made.shapes.erase(std::unique(made.shapes.begin(), made.shapes.end()), made.shapes.end());
    }
    data.SetCopy(copy.place, std::move(made));
  }
}

// What the paste clears, besides the music it replaces, is settled before it
// makes the copied shapes: the shapes standing on the entries it replaced
// follow their copies or go, so that their numbers are free for the shapes
// pasted (a paste onto the music itself keeps its shapes' numbers). The
// shapes of entries gone earlier in an open edit still wait for its end.
class OwnShapesSettled {
 public:
  explicit OwnShapesSettled(DocumentData& data) : data_(data) { waiting_.swap(data_.shapesOfEntriesGone); }
  OwnShapesSettled(const OwnShapesSettled&) = delete;
  OwnShapesSettled& operator=(const OwnShapesSettled&) = delete;
  // The shapes of the entries the paste replaced follow their copies or go;
  // the copies of those waiting for the edit's end are kept for them.
  void Settle() { EraseShapesOfEntriesGone(data_, &waiting_); }
  ~OwnShapesSettled() {
    waiting_.insert(waiting_.end(), std::make_move_iterator(data_.shapesOfEntriesGone.begin()),
                    std::make_move_iterator(data_.shapesOfEntriesGone.end()));
    data_.shapesOfEntriesGone.swap(waiting_);
  }

 private:
  DocumentData& data_;
  std::vector<ShapeOfEntryGone> waiting_;
};

// "staff 3 of the copy was", "measures 2-3 of the copy were".
std::string LeftOut(const char* one, const char* several, int first, int last) {
  return first == last ? std::string(one) + " " + std::to_string(first) + " of the copy was"
                       : std::string(several) + " " + std::to_string(first) + "-" + std::to_string(last) +
                             " of the copy were";
}

// ";" and what of the copy was left out, with why, in place of the line's
// last full stop.
void SayLeftOut(std::string& line, const std::string& what) {
  line.pop_back();
  line += "; " + what;
}

void Paste(Document& doc) {
  const auto selected = SelectionOf(doc);
  if (!selected || !C().clip) return;
  const Clip& clip = *C().clip;
  PasteTarget target;
  target.firstSlot = doc.selection.start.slot;
  target.firstMeasure = selected->firstMeasure;
  for (size_t s = 0; s < clip.staves.size() && target.firstSlot + static_cast<int>(s) <= INT16_MAX; ++s) {
    const int16_t staff =
        StaffAtSlot(doc.data, doc.selection.start.staffList, static_cast<int16_t>(target.firstSlot + s));
    if (!StaffExists(doc.data, staff)) break;
    target.staves.push_back(staff);
  }
  // The score gets the measures the copy needs past its end.
  const int wanted = target.firstMeasure + clip.measures - 1;
  while (!target.staves.empty() && MeasureCountOf(doc.data) < wanted && AppendMeasure(doc.data)) {
  }
  target.lastMeasure = static_cast<int16_t>(std::min<int>(wanted, MeasureCountOf(doc.data)));

  // What the copied entries hold before the paste replaces any.
  const bool sameDocument = clip.doc == doc.id;
  const HeldShapes held = ShapesHeldAsThePasteBegins(doc, clip);
  const bool holding = std::any_of(held.begin(), held.end(), [](const auto& h) { return !h.second.empty(); });

  OwnShapesSettled settled(doc.data);
  // By the copied entry's number: where its copy stands, for the shapes.
  PastedEntries pasted;
  const bool shapes = !clip.shapes.empty() || holding || (sameDocument && doc.data.HoldsPastedCopies());
  for (size_t s = 0; s < target.staves.size(); ++s) {
    const int16_t staff = target.staves[s];
    for (int measure = target.firstMeasure; measure <= target.lastMeasure; ++measure) {
      const int m = measure - target.firstMeasure;
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        const auto found = clip.cells.find({static_cast<int>(s), m, layer});
        std::vector<EXENTRY> entries = found == clip.cells.end() ? std::vector<EXENTRY>{} : found->second;
        std::vector<int32_t> oldNumbers;
        for (EXENTRY& e : entries) {
          oldNumbers.push_back(int32_t{e.entryNumber});
          e.entryNumber = 0;  // new numbers from the host
        }
        const CellKey cell{staff, static_cast<int16_t>(measure), layer};
        Replace(doc, cell, entries);
        bool tuplets = false;
        for (size_t i = 0; i < entries.size() && i < oldNumbers.size(); ++i) {
          if (shapes) pasted.push_back({oldNumbers[i], {entries[i].entryNumber, staff, static_cast<int16_t>(measure)}});
          if (const auto link = clip.links.find(oldNumbers[i]); link != clip.links.end())
            CarryLinks(doc.data.records, entries[i].entryNumber, link->second);
          const auto details = clip.details.find(oldNumbers[i]);
          if (details == clip.details.end()) continue;
          for (const CopiedRecord& record : details->second) {
            StoreKey key = record.key;
            key.group = entries[i].entryNumber;
            doc.data.records.Put(record.tag, key, record.bytes);
            tuplets = tuplets || record.tag == kTagTuplet;
          }
        }
        // The pasted entries are timed by their tuplets, which they have now.
        if (tuplets) RetimeCell(doc.data, cell);
      }
    }
  }
  std::sort(pasted.begin(), pasted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // What stood on the music replaced goes, then the copy's comes.
  std::map<int16_t, PastedExpressions> expressions;
  for (size_t s = 0; s < target.staves.size(); ++s) {
    for (int measure = target.firstMeasure; measure <= target.lastMeasure; ++measure) {
      const auto copied = clip.expressions.find({static_cast<int>(s), measure - target.firstMeasure});
      if (copied == clip.expressions.end()) continue;
      std::vector<RecordStore::Bytes>& brought = expressions[static_cast<int16_t>(measure)][target.staves[s]];
      for (RecordStore::Bytes bytes : copied->second) {
        std::memcpy(bytes.data() + kExpressionStaffByte, &target.staves[s], sizeof(int16_t));
        brought.push_back(std::move(bytes));
      }
    }
  }
  const TakenShapes taken = ClearWhatStandsOn(doc, target.staves, target.firstMeasure, target.lastMeasure, expressions,
                                              PlacedShapesStaying(doc, clip, target));
  if (sameDocument && shapes) RememberCopies(doc, clip, pasted, held);
  settled.Settle();
  const int shapesLeftOut = PasteShapes(doc, clip, target, pasted, taken);

  const int lastSlot = target.firstSlot + static_cast<int>(target.staves.size()) - 1;
  std::string line = Describe("pasted into", target.firstMeasure, target.lastMeasure, target.firstSlot,
                              std::max<int>(target.firstSlot, lastSlot));
  // What was left out is named by the copy's own staves and measures, from 1.
  if (!target.staves.empty() && target.staves.size() < clip.staves.size())
    SayLeftOut(line, LeftOut("staff", "staves", static_cast<int>(target.staves.size()) + 1,
                             static_cast<int>(clip.staves.size())) +
                         " left out: the score holds no more staves.");
  if (!target.staves.empty() && target.lastMeasure < wanted)
    SayLeftOut(line, LeftOut("measure", "measures", target.lastMeasure - target.firstMeasure + 2, clip.measures) +
                         " left out: the score holds no more measures.");
  if (shapesLeftOut > 0)
    SayLeftOut(line, std::to_string(shapesLeftOut) + (shapesLeftOut == 1 ? " smart shape was" : " smart shapes were") +
                         " left out: every smart shape number is taken.");
  C().edits.push_back(std::move(line));
}

}  // namespace

bool ReactToMusicEditKey(uint32_t vk, bool control) {
  Document* doc = CurrentOrNull();
  if (doc == nullptr) return false;
  if (!control && vk == VK_BACK) {
    const OwnEdit edit(u"Clear");
    Clear(*doc);
    return true;
  }
  if (control && vk == 'C') {
    Copy(*doc);
    return true;
  }
  if (control && vk == 'V') {
    const OwnEdit edit(u"Paste");
    Paste(*doc);
    return true;
  }
  return false;
}

void ForgetMusicClipboard() { C() = ClipboardState{}; }

}  // namespace detail

const std::vector<std::string>& MusicEdits() { return detail::C().edits; }

}  // namespace finale_standin
