// Modify Slurs (utility 75, "QD Modify S&lurs..."): works on the slurs that
// the region's measures hold: converts measure-attached slurs into
// entry-attached ones, turns a slur between two adjacent equal chords into
// ties, resets the end positioning, recalculates the contour (or makes an
// engraver slur), raises or lowers the slurs by a fixed amount, and resolves
// collisions of slur ends with articulations.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The tool: every slur met in the region's measures, each once. False only
// when the user cancelled at the progress bar.
bool ResetSlurs(TMiscKernel& run);

// The entry of staff `slot` (of the region's staff list) and `measure`
// nearest to the position `edu`, searched layer by layer (layer 2 before
// layer 1 with lowerLayerFirst) from index `firstIndex` on: a note with a
// duration (any entry with a duration when the run allows rests), an entry
// before the position counting half its distance with preferEarlier, one
// after it with preferLater; at position 0 or before, the frame's first
// entry. Marks it as carrying smart shapes (its frame is saved) and gives its
// number and index. False when no layer has one.
bool ConvertMAtoNA(TMiscKernel& run, const EREGION& region, int slot, int measure, int32_t edu, int32_t& entry,
                   int firstIndex, bool preferEarlier, bool preferLater, int& index, bool lowerLayerFirst);

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows ModifySlursOptionRows();
// The seat of utility 75.
ToolSeat ModifySlursSeat();
