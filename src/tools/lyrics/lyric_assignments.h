// Assignments (utility 88): the verse syllables of one verse copied to a
// range of other verses, entry by entry.
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

struct AssignmentCopyOptions {
  int from = 0;       // option 0: the verse copied
  int firstTo = 0;    // option 1
  int lastTo = 0;     // option 2
};

// Copies the entry's assignments of verse `from` (of the kind `tag`) to each
// verse firstTo..lastTo other than `from`, from 1 up, that the entry does not
// carry yet.
void CopyLyricsAssignmentsDetails(const AssignmentCopyOptions& options, const EXENTRY& entry, EXTAG tag);

ToolSeat LyricAssignmentsSeat();
ToolOptionRows LyricAssignmentsOptionRows();
