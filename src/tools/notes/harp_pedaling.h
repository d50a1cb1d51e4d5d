// Harp Pedaling (utility 47, "QD &Harp Pedaling..."): follows the seven
// pedals of a pedal harp through the region in time order, over all its
// staves and shown layers at once. A note that needs a pedal in another
// position is respelled to fit a pedal as it stands, or gets a pedal-change
// mark; a diagram of the opening pedals goes to the start of the passage.
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// An entry of one of the measure's frames, with the staff of that frame and
// the concert key its notes are read in.
struct TEntry {
  EXENTRY* entry = nullptr;
  int staff = 0;
  uint16_t key = 0;
};
// The walk's order: a's entry starts before b's in the measure.
bool EntryLessThan(const TEntry& a, const TEntry& b);

// Writes the diagram of `pedals` (per pedal C..B: -1 flat, 0 natural, 1
// sharp, 2 unset, which becomes -1) as a measure expression in `measure` on
// `staff`, in font size `size`, with the harp font or in letters.
void DrawHarpDiagram(int (&pedals)[7], int staff, int measure, int size, bool harpFont);

// The walk: measure by measure from the run's region (changed by options 5
// and 6), on past its end while a pedal is still unknown. True when it ran
// to its end; false when the user cancelled or a double accidental stopped it.
bool MainLoop3(TMiscKernel& run);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows HarpPedalingOptionRows();
// The seat of utility 47.
ToolSeat HarpPedalingSeat();
