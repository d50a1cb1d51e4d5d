// Finale's own editing of the selected music by keys: Backspace clears the
// selected measures of the selected staves, Ctrl+C copies them, Ctrl+V
// pastes the copy over the selected measures. Each leaves a line in
// MusicEdits(). Clearing and pasting are undo steps of their own, "Clear"
// and "Paste", as Finale lists its edits; copying changes nothing. The smart
// shapes attached to the music go with it: a shape whose ends both stand on
// copied entries is pasted anew on their copies, and the entries a clear or
// a paste replaces take theirs with them (entry_shapes.h).
#include "entry_cells.h"
#include "entry_shapes.h"
#include "music_clipboard.h"
#include "record_key.h"
#include "score_queries.h"
#include "standin_state.h"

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
// attached to its entries alone with the entries' marks of them, and the
// staff's measure expressions.
struct Clip {
  int staves = 0;
  int measures = 0;
  std::map<std::tuple<int, int, int>, std::vector<EXENTRY>> cells;  // (staff, measure, layer)
  std::map<int32_t, std::vector<CopiedRecord>> details;             // by entry number, but the marks of shapes
  std::map<int32_t, std::vector<RecordStore::Bytes>> shapeMarks;     // by entry number, in their order
  std::vector<CopiedShape> shapes;                                   // whose ends both stand on copied entries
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

std::string Describe(const char* verb, const EREGION& region, int firstSlot, int lastSlot) {
  std::string line = std::string("Finale ") + verb + " measures " + std::to_string(region.start.measure) + "-" +
                     std::to_string(region.end.measure) + ", ";
  line += firstSlot == lastSlot ? "staff " + std::to_string(firstSlot)
                                : "staves " + std::to_string(firstSlot) + "-" + std::to_string(lastSlot);
  return line + ".";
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
  for (int16_t slot = region.start.slot; slot <= region.end.slot; ++slot) {
    const int16_t staff = StaffAtSlot(doc.data, region.start.staffList, slot);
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

void Clear(Document& doc) {
  const auto selected = SelectionOf(doc);
  if (!selected) return;
  for (const int16_t staff : selected->staves) {
    for (int16_t m = selected->firstMeasure; m <= selected->lastMeasure; ++m) {
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        std::vector<EXENTRY> none;
        Replace(doc, {staff, m, layer}, none);
      }
    }
  }
  C().edits.push_back(Describe("cleared", doc.selection, doc.selection.start.slot, doc.selection.end.slot));
}

// The shapes the copied entries' marks name that are attached to copied
// entries at both ends, in number order (the paste makes them anew in it). A
// shape with an end outside the copy is not copied: it stays where it is.
void CopyShapes(const Document& doc, Clip& clip) {
  if (clip.shapeMarks.empty()) return;
  std::set<int32_t> copied;
  for (const auto& [cell, entries] : clip.cells)
    for (const EXENTRY& e : entries) copied.insert(int32_t{e.entryNumber});  // a copy: the record is packed
  std::set<int> marked;
  for (const auto& [entry, marks] : clip.shapeMarks)
    for (const RecordStore::Bytes& mark : marks) marked.insert(ShapeNamedBy(mark));
  for (const int number : marked) {
    const std::optional<EDTSmartShapeNative> shape = EntryAttachedShape(doc.data.records, number);
    if (shape && copied.contains(shape->start.endPoint.GetEntryNum()) &&
        copied.contains(shape->end.endPoint.GetEntryNum()))
      clip.shapes.push_back(CopyShape(doc.data.records, number, *shape));
  }
}

void Copy(const Document& doc) {
  const auto selected = SelectionOf(doc);
  if (!selected) return;
  Clip clip;
  clip.staves = static_cast<int>(selected->staves.size());
  clip.measures = selected->lastMeasure - selected->firstMeasure + 1;
  for (int s = 0; s < clip.staves; ++s) {
    const int16_t staff = selected->staves[static_cast<size_t>(s)];
    for (int m = 0; m < clip.measures; ++m) {
      const auto measure = static_cast<int16_t>(selected->firstMeasure + m);
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        std::vector<EXENTRY> entries = LoadCell(doc.data, {staff, measure, layer});
        for (const EXENTRY& e : entries) {
          const auto entry = int32_t{e.entryNumber};
          doc.data.records.ForEachEntryDetail(entry, [&](EXTAG tag, const StoreKey& key, RecordBytes bytes) {
            if (tag == kTagSmartShapeEntMark)
              clip.shapeMarks[entry].emplace_back(bytes.begin(), bytes.end());
            else
              clip.details[entry].push_back({tag, key, RecordStore::Bytes(bytes.begin(), bytes.end())});
          });
        }
        clip.cells[{s, m, layer}] = std::move(entries);
      }
      doc.data.records.ForEachInList(kTagScoreExpression, measure, 0, [&](RecordBytes bytes) {
        if (OnOneStaff(bytes) && ExpressionStaff(bytes) == staff)
          clip.expressions[{s, m}].emplace_back(bytes.begin(), bytes.end());
        return true;
      });
    }
  }
  CopyShapes(doc, clip);
  C().clip = std::move(clip);
  C().edits.push_back(Describe("copied", doc.selection, doc.selection.start.slot, doc.selection.end.slot));
}

// Each copied shape whose entries were both pasted is made anew on their
// copies, each copy marked as its entry was.
void PasteShapes(Document& doc, const Clip& clip, const std::map<int32_t, PastedEnd>& pasted) {
  if (clip.shapes.empty()) return;
  std::map<int, int> made;  // the copied shape's number -> the new one's
  for (const CopiedShape& shape : clip.shapes) {
    const auto start = pasted.find(shape.record.start.endPoint.GetEntryNum());
    const auto end = pasted.find(shape.record.end.endPoint.GetEntryNum());
    if (start == pasted.end() || end == pasted.end()) continue;
    if (const std::optional<int> number = PasteShape(doc.data.records, shape, start->second, end->second))
      made[shape.number] = *number;
  }
  if (made.empty()) return;
  for (const auto& [entry, marks] : clip.shapeMarks) {
    const auto copy = pasted.find(entry);
    if (copy == pasted.end()) continue;
    for (const RecordStore::Bytes& mark : marks)
      if (const auto number = made.find(ShapeNamedBy(mark)); number != made.end())
        AddShapeMark(doc.data.records, copy->second.entry, mark, number->second);
  }
}

void Paste(Document& doc) {
  const auto selected = SelectionOf(doc);
  if (!selected || !C().clip) return;
  const Clip& clip = *C().clip;
  const int16_t firstSlot = doc.selection.start.slot;
  int lastSlot = firstSlot;
  std::map<int32_t, PastedEnd> pasted;  // by the copied entry's number: where its copy stands, for the shapes
  for (int s = 0; s < clip.staves; ++s) {
    const auto slot = static_cast<int16_t>(firstSlot + s);
    const int16_t staff = StaffAtSlot(doc.data, doc.selection.start.staffList, slot);
    if (!StaffExists(doc.data, staff)) break;
    lastSlot = slot;
    for (int m = 0; m < clip.measures; ++m) {
      const auto measure = static_cast<int16_t>(selected->firstMeasure + m);
      if (measure > MeasureCountOf(doc.data)) break;
      for (int16_t layer = 0; layer < kLayers; ++layer) {
        const auto found = clip.cells.find({s, m, layer});
        std::vector<EXENTRY> entries = found == clip.cells.end() ? std::vector<EXENTRY>{} : found->second;
        std::vector<int32_t> oldNumbers;
        for (EXENTRY& e : entries) {
          oldNumbers.push_back(int32_t{e.entryNumber});
          e.entryNumber = 0;  // new numbers from the host
        }
        const CellKey cell{staff, measure, layer};
        Replace(doc, cell, entries);
        bool tuplets = false;
        for (size_t i = 0; i < entries.size() && i < oldNumbers.size(); ++i) {
          if (!clip.shapes.empty()) pasted[oldNumbers[i]] = {entries[i].entryNumber, staff, measure};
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
      const auto expressions = clip.expressions.find({s, m});
      if (expressions == clip.expressions.end()) continue;
      for (RecordStore::Bytes bytes : expressions->second) {
        std::memcpy(bytes.data() + kExpressionStaffByte, &staff, sizeof staff);
        const int64_t inci = doc.data.records.NextIndex(kTagScoreExpression, measure, 0);
        doc.data.records.Put(kTagScoreExpression, {measure, 0, inci}, std::move(bytes));
      }
    }
  }
  PasteShapes(doc, clip, pasted);
  EREGION shown = doc.selection;
  shown.end.measure = static_cast<int16_t>(selected->firstMeasure + clip.measures - 1);
  C().edits.push_back(Describe("pasted into", shown, firstSlot, lastSlot));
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
