/*
 * Clears and copies the staff style assignments of a staff over a measure range, reading them by
 * inci until a load fails. CopyStaffStyles empties the destination's range first and then creates
 * clipped copies of the source's overlapping assignments. Source and destination must be different
 * staves, because the clearing comes before the source is read.
 */
#include "host/staff_styles.h"

#include <finale_plugin.h>

#include <algorithm>

#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {

constexpr int kFirstYearWithStaffStyles = 2000;

// Both ends are inclusive: an assignment over 5..8 overlaps 8..10 but not 9..12.
bool Overlaps(const EDTStaffStyleAssign& a, int first, int last) {
  return a.firstMeasure <= last && a.lastMeasure >= first;
}

}  // namespace

void ClearStaffStylesRadically(int staff, int first, int last) {
  EDTStaffStyleAssign assign{};
  int inci = 0;
  while (fx_loadother(kTagStaffStyleAssign, staff, inci, &assign, sizeof assign)) {
    // Finale closes the gap after a delete, so the same inci is read again;
    // a refused delete moves on instead of reading the same record forever.
    if (Overlaps(assign, first, last) && fx_deleteother(kTagStaffStyleAssign, staff, inci)) continue;
    ++inci;
  }
}

void CopyStaffStyles(int source, int destination, int first, int last) {
  if (Host.FinaleVersion < kFirstYearWithStaffStyles) return;
  ClearStaffStylesRadically(destination, first, last);
  EDTStaffStyleAssign assign{};
  for (int inci = 0; fx_loadother(kTagStaffStyleAssign, source, inci, &assign, sizeof assign); ++inci) {
    if (!Overlaps(assign, first, last)) continue;
    EDTStaffStyleAssign copy = assign;
    // An assignment over 3..12 copied for the range 5..8 arrives as 5..8.
    copy.firstMeasure = static_cast<int16_t>(std::max<int>(copy.firstMeasure, first));
    copy.lastMeasure = static_cast<int16_t>(std::min<int>(copy.lastMeasure, last));
    int cmper = destination;
    int newInci = kNewInci;
    fx_createother(kTagStaffStyleAssign, cmper, newInci, &copy, sizeof copy);
  }
}
