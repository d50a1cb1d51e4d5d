// The playback tool's duration pass through the staff-major walk: notes that
// are neither tied on nor under a slur are shortened (or lengthened) by a
// percentage through their per-note playback records, after the playback of
// their articulations. The playback tool's seat names the three hooks below.
#pragma once

#include <finale_plugin.h>

#include "engine/walk_step.h"

class TMiscKernel;

// Sets every note's playback end change to actual duration x (percent - 100)
// / 100 (EDU, integer division) in the entry's playback records and saves
// them. True, and the entry flagged as having playback data, only when the
// entry has notes and Finale took every record.
bool ChangeDurations(EXENTRY& entry, int percent);

// The pass's hooks: before the first staff (reads options 26 "Alter note
// durations" and 27 "percentage"), before each layer (no slur open), and at
// each entry (articulation playback, then the duration change of an entry
// that is not held). An articulation whose playback fails stops the walk.
bool PrepareDurationPass(TMiscKernel& run, WalkStep& step);
void StartDurationPassLayer(TMiscKernel& run, WalkStep& step);
bool DurationPassEntry(TMiscKernel& run, WalkStep& step);
