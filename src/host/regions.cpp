/*
 * Tests whether a measure position lies in a region and compares music points field by field.
 * Measure numbers decide first; positions are rescaled and compared only in the region's first and
 * last measure.
 */
#include "host/regions.h"

#include <cstdint>

#include "host/fx_records.h"

bool InRegion(int measure, int position, EREGION region, int staff) {
  const int startMeasure = region.start.measure;
  const int endMeasure = region.end.measure;
  if (measure < startMeasure || measure > endMeasure) return false;
  if (measure > startMeasure && measure < endMeasure) return true;

  int64_t scaled = position;
  if (staff != 0) {
    // A staff with a time signature of its own: its position in score EDU.
    const auto m = static_cast<short>(measure);
    // Multiplied before dividing, in 64 bits, to keep precision: position 1536 with lengths 4096
    // (score) and 3072 (staff) gives 2048.
    scaled = scaled * SafeGetMeasureDuration(0, m) / SafeGetMeasureDuration(static_cast<short>(staff), m);
  }
  if (scaled < 0) scaled = 0;

  // Both tests apply when the region lies within one measure.
  if (measure == startMeasure && scaled < region.start.position) return false;
  if (measure == endMeasure && scaled > region.end.position) return false;
  return true;
}

bool MusicPointsEqual(const EMUSICPOINT& a, const EMUSICPOINT& b) {
  return a.staffList == b.staffList && a.measure == b.measure && a.slot == b.slot && a.position == b.position;
}

void QDLog(const char* /*text*/) {}
void QDLog(const char* /*format*/, long /*value*/) {}
void LogRegion(const char* /*text*/, const EREGION& /*region*/) {}
