// Smart shapes as the frame store and Finale's clear, copy and paste keep
// them. A shape's record ('O\x08Sx' at its number) names where its start and
// end stand: on entries (a note of each by its ID), or at a staff, measure
// and position. Each entry a shape stands on holds a mark naming it
// ('edEx'), each measure the shape spans an assignment of it ('otMx'), and
// each inner measure a center shape ('D\x03Cx' at the shape's number).
//
// An entry that leaves the document takes the shapes standing on it with all
// of these when the edit that took it away ends (NoteShapesOf,
// EraseShapesOfEntriesGone), but where Finale's paste made a copy of the
// entry that stands in the score: the shape's end follows the copy. Finale's
// paste makes a shape copied with its music anew on the pasted music
// (CopyShapes, PasteShape); its clear takes the shapes placed by position on
// the music it clears (ShapesPlacedWithin, EraseShapes).
#pragma once

#include "document_data.h"
#include "record_store.h"

#include <finale_plugin.h>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace finale_standin::detail {

// The shape's record (its full 92 bytes); nothing where there is none.
std::optional<EDTSmartShapeNative> ShapeRecord(const RecordStore& records, int number);

// The shape's record when it is attached to entries (the entry-attached bit
// set); nothing otherwise.
std::optional<EDTSmartShapeNative> EntryAttachedShape(const RecordStore& records, int number);

// The entry leaves the document: each shape attached to entries that its
// marks name and whose start or end stands on it is noted, with its mark,
// to go with it or follow a copy of it (EraseShapesOfEntriesGone). A shape
// whose mark a tool took away is not. One look-up when the entry holds no
// mark; before its marks leave.
void NoteShapesOf(DocumentData& data, int32_t entry);

// Called where the edit that took entries away ends: at once where no edit
// block is open over the document, else as the outermost one closes, so
// that a tool may save a frame and then hand the shapes of its entries gone
// to those that took their places. For each shape noted that still stands
// on an entry gone (a tool may have handed it on, or the entry be back in a
// cell), in number order:
// - each of its ends on an entry gone follows a copy of that entry's music
//   (DocumentData::OriginOf, CopiesOf) that stands in the score and stands
//   for the shape: the copy pasted last among those that keep the shape
//   running the way it ran in time (later, at one time, or backward; the
//   staves do not count): a shape written later or at one time follows
//   first where it keeps its own way, then where it keeps the other, and
//   goes only where every copy would make it end before its start; one
//   written backwards follows only where it keeps running backwards. Where
//   both ends follow, the start's copy pasted last comes first. The record
//   names the copy, its staff and measure, the copy holds the entry's mark
//   of it (and the smart-shape bit of its second flag word), the gone
//   entry's mark goes, and the assignments to measures follow the measures
//   it spans now;
// - a shape and the shapes pasted from it, and from those, are one shape
//   (RecordStore::ShapeIdentity): where one of them stands on exactly the
//   entries the shape would follow onto (a paste made it there, or it
//   followed there first in this edit), the shape goes. Two of them on two
//   copies of the music at two places are two shapes, and shapes the user
//   wrote are never one shape;
// - a shape that goes takes its assignments to measures, its center shapes
//   and the marks of both its entries with it, the later records of each
//   list moving down as Finale closes a gap. Each list is rewritten once
//   however many of its shapes go.
// The copies that left the score are then forgotten, but those whose shapes
// still wait in `waiting` for an edit that is open to end.
void EraseShapesOfEntriesGone(DocumentData& data, const std::vector<ShapeOfEntryGone>* waiting = nullptr);

// The shapes go with everything that names them: their assignments to the
// measures they span, their center shapes, the marks of the entries they
// stand on; each list rewritten once. Their numbers are noted as freed
// (DocumentData::shapeNumbersFreed).
void EraseShapes(DocumentData& data, const std::vector<std::pair<int, EDTSmartShapeNative>>& shapes);

// The shapes placed by position (not attached to entries) whose start and
// end both stand on these staves within measures first..last, in number
// order, with their records: a look-up per staff and a step per shape
// starting there (RecordStore::PlacedShapes).
std::vector<std::pair<int, EDTSmartShapeNative>> ShapesPlacedWithin(const RecordStore& records,
                                                                    const std::set<int16_t>& staves, int16_t first,
                                                                    int16_t last);

// A shape as copied with the music it stands on.
struct CopiedShape {
  int number = 0;
  uint32_t identity = 0;  // RecordStore::ShapeIdentity
  EDTSmartShapeNative record{};
  // The shape's assignment in each measure it spans, from its first: the
  // first one of the shape there (empty where there is none).
  std::vector<RecordStore::Bytes> measureMarks;
  // Its center shapes: the second and third numbers of the key, and the bytes.
  std::vector<std::pair<StoreKey, RecordStore::Bytes>> centers;
};
// The shapes (number, record) as copied, in their order: each measure's list
// of assignments is read once for all of them.
std::vector<CopiedShape> CopyShapes(const RecordStore& records,
                                    const std::vector<std::pair<int, EDTSmartShapeNative>>& shapes);

// Where an end of a pasted shape stands: the entry (a shape attached to
// entries) or the position in EDU (a shape placed by position) in `place`.
struct PastedEnd {
  int32_t place = 0;
  int16_t staff = 0;
  int16_t measure = 0;
};

// Hands out the numbers of the shapes a paste makes, so that a reader that
// looks for new shapes only above the highest number it has seen, and checks
// the ones it knows by their numbers and places (the plug-in's SmS), finds
// every pasted one:
// - a shape pasted where the same paste's clear took the shape it was copied
//   from, standing where that one stood (music pasted onto itself), keeps
//   that one's number (`own`): such a reader finds it as it was;
// - else one Finale's clear or paste took since the plug-in last read a
//   shape (DocumentData::shapeNumbersFreed), where the new shape stands on
//   the same staves and measures as that one did: a reader that held that
//   shape finds the new one where it looks for the old, and one that did
//   not has not looked since (so the shapes pasted onto a staff just cleared
//   take the numbers of those the clear took);
// - else the number any new shape takes (NewShapeNumber): one past the
//   highest a shape has held, else the lowest free; none where every number
//   below 0xFFFE is taken.
class ShapeNumbers {
 public:
  explicit ShapeNumbers(DocumentData& data) : data_(data) {}
  // For a shape from `start` to `end`; `own`: the number of the shape the
  // copy was made of, where the new shape may keep it (above); it does where
  // no shape holds it.
  std::optional<int> Take(const PastedEnd& start, const PastedEnd& end, std::optional<int> own = std::nullopt);

 private:
  DocumentData& data_;
};

// Makes the copied shape anew at `number`, its ends at these places (an
// entry's end naming the note its copy named, by the ID the paste keeps):
// its record, its assignment in each measure it spans (appended to the
// measure's list) and its center shapes. The marks of its entries are the
// caller's (AddShapeMark).
void PasteShape(RecordStore& records, int number, const CopiedShape& shape, const PastedEnd& start,
                const PastedEnd& end);

// Appends to the entry's marks a copy of `mark` naming shape `number`.
void AddShapeMark(RecordStore& records, int32_t entry, RecordBytes mark, int number);

// The shape a mark ('edEx') or measure assignment ('otMx') names: its first
// word.
int ShapeNamedBy(RecordBytes mark);

}  // namespace finale_standin::detail
