// What a tool changed in its copy of a smart-shape record, carried into the
// record as the document holds it now. Finale moves a shape's end onto the
// pasted copy of an entry that leaves the score; a copy read before that
// still names the entry, and written back whole it would take the move back.
#pragma once

#include <finale_plugin.h>

// Writes into `now` every field that `edited` changed from `read` (the record
// as the copy was read): a value whole (an end's position, all 32 bits of
// it), a flag word bit by bit. Every other field keeps what `now` holds.
void ApplyShapeChanges(const EDTSmartShapeNative& read, const EDTSmartShapeNative& edited, EDTSmartShapeNative& now);
