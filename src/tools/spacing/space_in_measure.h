// Add/Remove space in measure (utility 4): adds (or removes) space at the
// measure's beginning, at the end of the selection or at its end. Its
// variants 2 and 3 ("QD Refresh Beat Chart Display") add one EVPU at the end
// and take it away again, which makes Finale redraw the measure; Engine runs
// them after a run that saved a beat chart, through this seat.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// The rows of its options dialog that it reads, by name; the spacing
// hotkeys set the amount and the place through them.
namespace space_in_measure_rows {

constexpr NumberRow kSpaceToAdd{"spaceToAdd", 0, u"Space to add as free space (negative=remove)"};
constexpr ChoiceRow kAddAfter{"addAfter", 1, u"Add after:[beginning,selection,end]"};

}  // namespace space_in_measure_rows

class TMiscKernel;

// Where the space goes (option 1).
enum class SpacePlace { Beginning = 0, Selection = 1, End = 2 };

// Makes the chart manual and adds `amount` EVPU at `place` (the variant's
// refresh always at the end); a removal at the beginning or in the selection
// takes at most the space before the point it starts at. Always changes.
bool AddSpaceInMeasure(TMiscKernel& run, int amount, SpacePlace place, bool refresh);
ToolOptionRows SpaceInMeasureOptionRows();
// The seat of utility 4.
ToolSeat SpaceInMeasureSeat();
