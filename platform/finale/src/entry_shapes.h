// Smart shapes attached to entries, as the frame store keeps them. A shape's
// record ('O\x08Sx' at its number) names the entries its start and end stand
// on, and a note of each by its ID; each of those entries holds a mark naming
// the shape ('edEx'), each measure the shape spans an assignment of it
// ('otMx'), and each inner measure a center shape ('D\x03Cx' at the shape's
// number). An entry that leaves the document takes the shapes standing on it
// with all of these when the edit that took it away ends (NoteShapesOf,
// EraseShapesOfEntriesGone); Finale's paste makes a shape copied with its
// entries anew on the pasted ones (CopyShape, PasteShape).
#pragma once

#include "document_data.h"
#include "record_store.h"

#include <finale_plugin.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace finale_standin::detail {

// The shape's record when it is attached to entries (its full 92 bytes, the
// entry-attached bit set); nothing otherwise.
std::optional<EDTSmartShapeNative> EntryAttachedShape(const RecordStore& records, int number);

// The shapes the entry's marks name, in the marks' order, each once.
std::vector<int> ShapesMarkedOn(const RecordStore& records, int32_t entry);

// The entry leaves the document: each shape attached to entries that its
// marks name and whose start or end stands on it is noted, to go with it
// (EraseShapesOfEntriesGone). A shape whose mark a tool took away is not.
// One look-up when the entry holds no mark; before its marks leave.
void NoteShapesOf(DocumentData& data, int32_t entry);

// Each shape noted goes, with its assignments to measures and the marks of
// both its entries (the later ones of each list moving down one, as Finale
// closes a gap) and its center shapes; but one whose ends no longer name
// the entry noted (a tool handed it to the entry that took the place) or
// whose entry is back in a cell stays. Called where the edit that took the
// entries away ends: at once where no edit block is open over the document,
// else as the outermost one closes, so that a tool may save a frame and
// then hand the shapes of its entries gone to those that took their places.
void EraseShapesOfEntriesGone(DocumentData& data);

// A shape as copied with the entries it stands on.
struct CopiedShape {
  int number = 0;
  EDTSmartShapeNative record{};
  // The shape's assignment in each measure it spans, from its first: the
  // first one of the shape there (empty where there is none).
  std::vector<RecordStore::Bytes> measureMarks;
  // Its center shapes: the second and third numbers of the key, and the bytes.
  std::vector<std::pair<StoreKey, RecordStore::Bytes>> centers;
};
CopiedShape CopyShape(const RecordStore& records, int number, const EDTSmartShapeNative& record);

// Where an end of a pasted shape stands.
struct PastedEnd {
  int32_t entry = 0;
  int16_t staff = 0;
  int16_t measure = 0;
};
// Makes the copied shape anew, at one past the highest shape number in use,
// with its ends on these entries (each naming the note its copy named, by
// the ID the paste keeps): its record, its assignment in each measure it
// spans (appended to the measure's list) and its center shapes. The marks
// of its entries are the caller's (AddShapeMark). Returns the new number;
// nothing, and nothing made, where that number would be 0xFFFE or more.
std::optional<int> PasteShape(RecordStore& records, const CopiedShape& shape, const PastedEnd& start,
                              const PastedEnd& end);

// Appends to the entry's marks a copy of `mark` naming shape `number`.
void AddShapeMark(RecordStore& records, int32_t entry, RecordBytes mark, int number);

// The shape a mark ('edEx') or measure assignment ('otMx') names: its first
// word.
int ShapeNamedBy(RecordBytes mark);

}  // namespace finale_standin::detail
