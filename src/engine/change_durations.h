// A note's playing length changed through its per-note playback records; the
// playback tool's marking pass calls it for notes that are neither tied on
// nor under a slur.
#pragma once

#include <finale_plugin.h>

// Sets every note's playback end change to actual duration x (percent - 100)
// / 100 (EDU, integer division) in the entry's playback records and saves
// them. True, and the entry flagged as having playback data, only when the
// entry has notes and Finale took every record.
bool ChangeDurations(EXENTRY& entry, int percent);
