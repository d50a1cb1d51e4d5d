// Smart shapes in score documents: installing the readable shapes with their
// assignments, and reading back the shapes whose assignments are those that
// installing makes. Used by score_document_standin.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <finale_standin.h>

#include "score_document.h"

namespace scoredoc::detail {

// Entry numbers as InstallScoreDocument hands them out, by stored number.
using Renumbering = std::map<int32_t, int32_t>;

// Writes each shape's 92-byte record, an 'otMx' assignment in every measure it
// spans (with a 'D\x03Cx' center shape, numbered 1, 2 ... per shape, in each
// inner measure) and, for an entry-attached shape, an 'edEx' assignment at its
// first and last entry. The entries must already stand in the ends' staff and
// measure. Throws DocumentError naming the shape.
void InstallSmartShapes(const std::vector<SmartShape>& shapes);

// The readable fields of a shape's record (entries as the record numbers
// them); a record shorter than 92 bytes reads as followed by zeros.
SmartShape ShapeOfRecord(int number, const EDTSmartShapeNative& record);
SmartShape ShapeOfRecord(int number, const std::vector<uint8_t>& bytes);

// The shapes of the current document that read as a readable shape: the
// record's ends lie in the score, every measure it spans has its 'otMx'
// assignment with the center shapes installing makes, and an entry-attached
// shape has its 'edEx' assignments and its entries in the ends' cells. Entry
// numbers are renumbered.
std::vector<SmartShape> CaptureSmartShapes(const Renumbering& renumber);

// Whether a cell of the document holds the entry of this number.
using EntryHeld = std::function<bool(int32_t)>;

// The shapes attached to entries whose start or end names an entry no cell
// holds, among the records of the document (in (tag, key) order): a save
// leaves them out with everything that names them (ShapeRecordGone), and an
// opening drops them so (DropShapesOnEntriesGone), as an entry that leaves a
// cell takes its shapes; either way such a shape never comes back on
// whichever entry takes that number later.
std::set<int> ShapesOnEntriesGone(const std::vector<finale_standin::Record>& records, const EntryHeld& held);
// Whether the record is one of such a shape: its record, a center shape of
// it, or an assignment or entry mark naming it.
bool ShapeRecordGone(const finale_standin::Record& record, const std::set<int>& gone);

// The shape records ('O\x08Sx' at inci 0) of the current document whose
// number names none of the `readable` shapes, in number order, but those
// attached to an entry that `held` says no cell holds: the records of the
// shapes a save keeps raw, as the readable part cannot express them.
std::vector<finale_standin::Record> UnreadShapeRecords(const std::vector<SmartShape>& readable,
                                                       const EntryHeld& held);

// Opening, once every record is written: the shapes of ShapesOnEntriesGone
// go from the current document with every record ShapeRecordGone names, the
// later records of each list moving down to close the gap, as a save leaves
// them out: each list that holds one rewritten once. Silent, as the save is.
void DropShapesOnEntriesGone();

// Opening, after DropShapesOnEntriesGone: every entry that holds a mark of a
// shape ('edEx') gets the smart-shape bit of its second flag word
// (kEntry2HasSmartShapes), as Finale keeps it; a score document does not
// keep that word.
void MarkEntriesHoldingShapes();

// The readable shapes that may have made the record `made`, for a capture
// that finds that record missing from the document.
std::set<int> ShapesMaking(const RawRecord& made, const std::vector<SmartShape>& shapes);

// Renumbers the entry numbers of an entry-attached shape's record in place;
// `entry` answers the new number, or nothing to keep the old one.
void RenumberShapeEntries(std::vector<uint8_t>& bytes,
                          const std::function<std::optional<int32_t>(int32_t)>& entry);

// Renames the note IDs of an entry-attached shape's record in place: the
// start note, of its first entry, and the end note, of its last. `note(entry,
// id)` answers the ID the note gets, or nothing to keep the ID; entries by
// the numbers the record holds.
void RenameShapeNotes(std::vector<uint8_t>& bytes,
                      const std::function<std::optional<int16_t>(int32_t, int16_t)>& note);

}  // namespace scoredoc::detail
