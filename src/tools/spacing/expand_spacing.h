// Expand Spacing (utility 18) and Compress Spacing (utility 19): stretch (or
// squeeze) the selected part of a measure by a number of EVPU, spreading the
// change over the points in it in proportion to their distance from its
// start; the points after it move by the whole amount.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// The rows of their options dialogs that they read, by name; the spacing
// hotkeys set the amount through them.
namespace expand_spacing_rows {

constexpr NumberRow kExpandBy{"expandBy", 0, u"Expand spacing by"};
constexpr NumberRow kCompressBy{"compressBy", 0, u"Compress spacing by"};
constexpr CheckRow kIncludeBarlineSpace{"includeBarlineSpace", 1, u"Include space between notes and barlines?"};

}  // namespace expand_spacing_rows

class TMiscKernel;

// Makes the chart manual and stretches the selected time range by `amount`
// (negative: squeezes); with `includeBarlineSpace` the space before the
// first and after the last point counts too. True when it changed the chart.
bool ExpandSpacing(TMiscKernel& run, int amount, bool includeBarlineSpace);
ToolOptionRows ExpandSpacingOptionRows();
ToolOptionRows CompressSpacingOptionRows();
ToolSeat ExpandSpacingSeat();
ToolSeat CompressSpacingSeat();
