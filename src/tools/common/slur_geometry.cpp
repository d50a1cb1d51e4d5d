// Slur geometry: positions in measures, distances, contours and sides.
#include "tools/common/slur_geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "host/entry_geometry.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"
#include "model/smart_shape_records.h"

namespace {

constexpr int kBeforeFirstPoint = 100;  // EVPU: where a position before the chart's first point stands
constexpr int kPercent = 100;
constexpr int kLayers = 4;

// Kept in the run's own state, so ReadSlurContour fills the same object that SlurContour later
// hands out. Until the first read it holds zeros, which CalculateSlurContour turns into height 0
// and inset 0 for every span.
struct SlurContourState : TToolState {
  EDTSlurContourPrefs contour{};
};

// `value` narrowed to int, saturating (sums of EVPU distances stay far inside).
int Saturated(int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// `from` + (`to` - `from`) x (x - x0) / (x1 - x0), products before the division.
int Between(int from, int to, int64_t x, int64_t x0, int64_t x1) {
  // Needs x0 != x1. Widening to 64 bits keeps the product from overflowing, and the division
  // truncates toward zero. Between(0, 100, 30, 20, 60) gives 0 + 100 x 10 / 40 = 25.
  return Saturated(from + (int64_t{to} - from) * (x - x0) / (x1 - x0));
}

// The spec of `measure` into run.MeasureSpec (all zero when it does not
// load), its beat chart into run.Chart, and the chart's positions when
// the measure is spaced by it.
void EnterMeasure(TMiscKernel& run, int measure) {
  run.MeasureSpec = EDTMeasureSpec2014{};
  fx_loadmeasurespec(static_cast<short>(measure), run.MeasureSpec);
  run.Chart.LoadBeatChart(measure);
  if (run.Chart.BeatChartLoaded) run.Chart.logBC(false);
}

// Whether the contour has the form the tools write: insets alike in absolute
// value (the whole shape's first inset aside), heights alike, both ends'
// context words zero.
bool HasToolContour(const EDTSmartShapeNative& r) {
  // Magnitudes are compared because SetSlurContour writes the second inset of each pair negated. A
  // contour of all zeros, as MakeEngraverSlur leaves it, also passes while both context words are
  // zero.
  const int inset = std::abs(r.start.controlPoint.first.inset);
  for (int other : {r.start.controlPoint.second.inset, r.end.controlPoint.first.inset,
                    r.end.controlPoint.second.inset, r.shapeControl.second.inset})
    if (std::abs(other) != inset) return false;
  const int height = std::abs(r.start.controlPoint.first.height);
  for (int other : {r.start.controlPoint.second.height, r.end.controlPoint.first.height,
                    r.end.controlPoint.second.height, r.shapeControl.first.height, r.shapeControl.second.height})
    if (std::abs(other) != height) return false;
  return r.start.endPointAdj.context == 0 && r.end.endPointAdj.context == 0;
}

// Fills every field of `end` from one FindEntry call, looking the note up by the entry number
// stored in the slur's end point. When it returns false the caller must not use `end`.
bool FindSlurEnd(int staffList, int slot, int measure, const SSENDPT& point, int key, int key2, SlurEnd& end) {
  return FindEntry(staffList, slot, measure, point.GetEntryNum(), end.entry, &end.layer, &end.severalLayers, false,
                   &end.stemUp, point.staff, key, &end.beamedShort, static_cast<int>(FindEntryMode::ByNumber),
                   Runs.transposed, key2);
}

}  // namespace

const EDTSlurContourPrefs& SlurContour(TMiscKernel& run) { return run.State<SlurContourState>().contour; }

void ReadSlurContour(TMiscKernel& run) {
  EDTSlurContourPrefs& contour = run.State<SlurContourState>().contour;
  contour = EDTSlurContourPrefs{};
  fx_loadother(kTagSlurContour, kSlurContourNumber, 0, &contour, static_cast<int>(sizeof contour));
}

// Reads run.MeasureSpec and run.Chart as they stand and loads nothing itself, so EnterMeasure must
// have run for the same measure. `measure` only serves to ask for the duration.
int CalcPosition(TMiscKernel& run, int32_t edu, int measure) {
  const int width = run.MeasureSpec.width;
  const TBeatChart& chart = run.Chart;
  // The chart counts only when its positions cover every point the loop below reads, indices 1 to
  // BeatChartCount. Otherwise n is 0 and the position falls back to the share of the width.
  const bool placed = chart.BeatChartLoaded && chart.LogicalPositions.size() >= static_cast<size_t>(chart.BeatChartCount) + 2;
  const int n = placed ? chart.BeatChartCount : 0;
  if (n == 0) {
    const int duration = SafeGetMeasureDuration(0, static_cast<short>(measure));
    // For example, EDU 1024 of 4096 in a measure 600 wide stands at 150.
    return Saturated(int64_t{edu} * width / duration);
  }
  // Point i stands at its logical position, where logBC placed it.
  auto time = [&chart](int i) { return chart.BeatChart[static_cast<size_t>(i)].time; };
  auto place = [&chart](int i) { return chart.LogicalPositions[static_cast<size_t>(i)]; };
  for (int i = 1; i <= n; ++i) {
    // Stops at the first point at or after `edu`, which relies on the points' times ascending.
    // Past this line time(i - 1) < edu < time(i), so Between never divides by zero. With points at
    // time 0, place 100 and time 1024, place 300, EDU 512 lands at 200.
    if (time(i) < edu) continue;
    if (time(i) == edu) return place(i);
    if (i == 1) return kBeforeFirstPoint;
    return Between(place(i - 1), place(i), edu, time(i - 1), time(i));
  }
  return width;
}

int CalculateDistance(TMiscKernel& run, int firstMeasure, int32_t firstEdu, int lastMeasure, int32_t lastEdu) {
  // Must come before the CalcPosition calls, which read the measure from the run. Within one
  // measure this single load serves both positions, and the result is negative when lastEdu stands
  // before firstEdu.
  EnterMeasure(run, firstMeasure);
  if (firstMeasure == lastMeasure)
    return Saturated(int64_t{CalcPosition(run, lastEdu, lastMeasure)} - CalcPosition(run, firstEdu, firstMeasure));
  // Taken while the run still holds the first measure. From position 450 in a measure 600 wide,
  // across one measure of 500, to position 100 in the last, the sum is 150 + 500 + 100 = 750.
  int64_t distance = int64_t{run.MeasureSpec.width} - CalcPosition(run, firstEdu, firstMeasure);
  for (int m = firstMeasure + 1; m < lastMeasure; ++m) {
    // Only the width is needed here, so a local spec is enough and no beat chart is loaded for the
    // measures between.
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    distance += spec.width;
  }
  // Replaces the first measure in the run, which is left holding the last measure after the call.
  EnterMeasure(run, lastMeasure);
  return Saturated(distance + CalcPosition(run, lastEdu, lastMeasure));
}

int CalculateSlurContour(const EDTSlurContourPrefs& contour, int span, int& inset) {
  const SlurContourPoint& s = contour.shortSpan;
  const SlurContourPoint& m = contour.mediumSpan;
  const SlurContourPoint& l = contour.longSpan;
  if (span <= s.span) {
    inset = s.inset;
    return s.height;
  }
  if (span >= l.span) {
    inset = l.inset;
    return l.height;
  }
  // Between the two points around the span; points of equal span share the
  // mean of their values.
  const SlurContourPoint& lower = span > m.span ? m : s;
  // A span equal to the medium point's takes the short-to-medium stretch and yields exactly the
  // medium values. With heights 20, 40 and 60 at spans 100, 200 and 400, a span of 300 gives 40 +
  // 20 x 100 / 200 = 50.
  const SlurContourPoint& upper = span > m.span ? l : m;
  if (lower.span >= upper.span) {
    inset = (lower.inset + upper.inset) / 2;
    return (lower.height + upper.height) / 2;
  }
  inset = Between(lower.inset, upper.inset, span, lower.span, upper.span);
  return Between(lower.height, upper.height, span, lower.span, upper.span);
}

bool IsSlurAbove(const EDTSmartShapeNative& record, bool startStemUp, bool endStemUp, int layer,
                 bool severalLayers) {
  if (record.type == kShapeSlurBelow) return false;
  if (record.type == kShapeSlurAbove) return true;
  // The range check guards the index into Host.LayerPrefs; a layer outside 0 to 3 is decided by
  // the stems alone.
  if (layer >= 0 && layer < kLayers) {
    const uint16_t prefs = Host.LayerPrefs[layer].flags;
    // Fixed stems count unconditionally, unless the "with others" flag is also set; then they
    // count only when another layer holds music.
    if ((prefs & kLayerStemsFixed) != 0 && ((prefs & kLayerStemsFixedWithOthers) == 0 || severalLayers))
      return (prefs & kLayerStemsUp) != 0;
  }
  return !(startStemUp && endStemUp);
}

bool ResetSlurContour(TMiscKernel& run, EDTSmartShapeNative& record, int startSlot, int endSlot, int staffList,
                      bool leaveManual, int distancePercent, int heightPercent) {
  if (!IsEntryAttached(record)) return false;
  const SSENDPT& startPoint = record.start.endPoint;
  const SSENDPT& endPoint = record.end.endPoint;
  const int key = FX_GetKeySig(startPoint.measure, startPoint.staff, 0, 0, kVersionCurrent);
  // Both keys come from the start point's measure and staff and are used for both ends. Without
  // transposition key2 simply repeats key.
  const int key2 = Runs.transposed ? FX_GetKeySig(startPoint.measure, startPoint.staff, 1, 0, kVersionCurrent) : key;
  SlurEnd first;
  SlurEnd last;
  if (!FindSlurEnd(staffList, startSlot, startPoint.measure, startPoint, key, key2, first)) return false;
  if (!FindSlurEnd(staffList, endSlot, endPoint.measure, endPoint, key, key2, last)) return false;
  return ResetSlurContourOfEnds(run, record, first, last, leaveManual, distancePercent, heightPercent);
}

bool ResetSlurContourOfEnds(TMiscKernel& run, EDTSmartShapeNative& record, const SlurEnd& first, const SlurEnd& last,
                            bool leaveManual, int distancePercent, int heightPercent) {
  if (!IsEntryAttached(record)) return false;
  const SSENDPT& startPoint = record.start.endPoint;
  const SSENDPT& endPoint = record.end.endPoint;
  const int key = FX_GetKeySig(startPoint.measure, startPoint.staff, 0, 0, kVersionCurrent);
  const int key2 = Runs.transposed ? FX_GetKeySig(startPoint.measure, startPoint.staff, 1, 0, kVersionCurrent) : key;

  // The first note's layer speaks for the whole slur. The side only affects how the distance is
  // measured; the contour written at the end has the same signs above and below.
  const bool above = IsSlurAbove(record, first.stemUp, last.stemUp, first.layer, first.severalLayers);
  // Entry positions serve as the EDU of both ends, and the notes' own horizontal offsets are added
  // so that a shifted note lengthens or shortens the slur.
  int64_t distance = int64_t{CalculateDistance(run, startPoint.measure, first.entry.position, endPoint.measure,
                                               last.entry.position)} +
                     last.entry.hOffset - first.entry.hOffset;
  // The plain horizontal distance stands only when the slur runs on the stem side of both notes
  // and both have beamedShort set. Otherwise the difference in height counts too.
  if (above != first.stemUp || above != last.stemUp || !first.beamedShort || !last.beamedShort) {
    const int y1 =
        GetEntryY(startPoint.staff, startPoint.measure, first.entry, key, Runs.transposed, nullptr, above, key2);
    const int y2 = GetEntryY(endPoint.staff, endPoint.measure, last.entry, key, Runs.transposed, nullptr, above, key2);
    const int64_t previous = distance;
    const double rise = static_cast<double>(y1) - y2;
    distance = static_cast<int64_t>(std::sqrt(static_cast<double>(distance) * distance + rise * rise));
    // With opposite stems the horizontal distance weighs double against the slanted one. A
    // distance of 300 and a rise of 400 give 500, then (500 + 2 x 300) / 3 = 366.
    if (first.stemUp != last.stemUp) distance = (distance + 2 * previous) / 3;
  }
  if (leaveManual && !HasToolContour(record)) return false;

  // The first percentage scales the span looked up in the settings, the second the height found
  // there; the inset is not scaled itself. At 120 and 50 percent, a distance of 200 is looked up
  // as 240, and a height of 24 becomes 12.
  distance = distance * distancePercent / kPercent;
  int inset = 0;
  const int height = Saturated(
      int64_t{CalculateSlurContour(SlurContour(run), Saturated(distance), inset)} * heightPercent / kPercent);
  SetSlurContour(record, inset, height);
  return true;
}

// Leaves the ends' context words alone, so HasToolContour recognises the result only when those
// are zero already.
void SetSlurContour(EDTSmartShapeNative& record, int inset, int height) {
  for (SSCTLPTADJ* adjustment : {&record.start.controlPoint, &record.end.controlPoint, &record.shapeControl}) {
    adjustment->first = {static_cast<int16_t>(inset), static_cast<int16_t>(height)};
    adjustment->second = {static_cast<int16_t>(-inset), static_cast<int16_t>(height)};
    adjustment->flags = kSlurControlPointFlags;
  }
}

void MakeEngraverSlur(EDTSmartShapeNative& record) {
  // Clears the engraver bits before setting the new code, so no earlier code mixes in and the
  // other bits of flags2 survive.
  record.flags2 = static_cast<uint16_t>((record.flags2 & ~kShapeEngraverMask) | kShapeEngraverSlur);
  record.start.controlPoint = SSCTLPTADJ{};
  record.end.controlPoint = SSCTLPTADJ{};
  record.shapeControl = SSCTLPTADJ{};
}

void MarkMeasureHasSmartShapes(int measure) {
  EDTMeasureSpec2014 spec{};
  // Leaving here keeps a spec that did not load from being saved over the measure.
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return;
  if ((spec.flags12 & kMeasureHasSmartShapes) != 0) return;
  spec.flags12 |= kMeasureHasSmartShapes;
  fx_savemeasurespec(static_cast<short>(measure), spec);
}
