// Staff style assignments of a staff over a range of measures.
#pragma once

// Deletes every staff style assignment of the staff that overlaps measures
// first..last, whole (also the part outside the range).
void ClearStaffStylesRadically(int staff, int first, int last);

// Replaces the destination's staff styles in first..last by the source's,
// clipped to the range. Hosts older than 2000 keep their styles.
void CopyStaffStyles(int source, int destination, int first, int last);
