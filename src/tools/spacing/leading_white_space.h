// Modify a measure's leading white-space (utility 7): limits (or sets) the
// space before a measure's first note, and can take a fixed amount from it.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

struct LeadingWhiteSpaceOptions {
  int limit = 12;          // EVPU before the first point at most
  bool always = false;     // set every measure to the limit, also a narrower one
  int subtract = 0;        // EVPU taken from the space before the first point
};

// Makes the chart manual and moves every point so that the first stands at
// the limit (when it stands further right, or always), then takes `subtract`
// (at most the space left before it). Always changes.
bool ModifyLeadingWhiteSpace(TMiscKernel& run, const LeadingWhiteSpaceOptions& options);
ToolOptionRows LeadingWhiteSpaceOptionRows();
ToolSeat LeadingWhiteSpaceSeat();
