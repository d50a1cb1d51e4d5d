// Positions in the music: whether a measure position lies in a region, and
// the comparison of two music points.
#pragma once

#include <finale_plugin.h>

// Whether (measure, position in EDU) lies in the region. Measures strictly
// between the region's start and end measure are inside at every position; in
// the start measure the position must be at least the start position, in the
// end measure at most the end position (both inclusive). A staff other than 0
// has its position rescaled from the staff's own measure length to the
// score's first; a negative position counts as 0.
bool InRegion(int measure, int position, EREGION region, int staff);

// Same staff list, slot, measure and position.
bool MusicPointsEqual(const EMUSICPOINT& a, const EMUSICPOINT& b);

// Diagnostic hooks; they record nothing.
void QDLog(const char* text);
void QDLog(const char* format, long value);
void LogRegion(const char* text, const EREGION& region);
