// Smart shapes attached to entries, as the frame store keeps them. A shape's
// record ('O\x08Sx' at its number) names the entries its start and end stand
// on, and a note of each by its ID; each of those entries holds a mark naming
// the shape ('edEx'), each measure the shape spans an assignment of it
// ('otMx'), and each inner measure a center shape ('D\x03Cx' at the shape's
// number). An entry that leaves the document takes the shapes standing on it
// with all of these (EraseShapesOf).
#pragma once

#include "record_store.h"

#include <finale_plugin.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace finale_standin::detail {

// The shape's record when it is attached to entries (its full 92 bytes, the
// entry-attached bit set); nothing otherwise.
std::optional<EDTSmartShapeNative> EntryAttachedShape(const RecordStore& records, int number);

// The shapes the entry's marks name, in the marks' order, each once.
std::vector<int> ShapesMarkedOn(const RecordStore& records, int32_t entry);

// The entry leaves the document: every shape attached to entries that its
// marks name and whose start or end stands on it goes, with the shape's
// assignments to measures and the marks of both its entries (the later ones
// of each list moving down one, as Finale closes a gap) and its center
// shapes. A shape whose ends a tool has moved to other entries before, or
// whose mark it took away, stays. One look-up when the entry holds no mark.
void EraseShapesOf(RecordStore& records, int32_t entry);

// The shape a mark ('edEx') or measure assignment ('otMx') names: its first
// word.
int ShapeNamedBy(RecordBytes mark);

}  // namespace finale_standin::detail
