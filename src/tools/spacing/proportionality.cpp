#include "tools/spacing/proportionality.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "tools/spacing/spacing_walk.h"

namespace {

constexpr NumberRow kMinimumPercent{"minimumPercent", 0, u"Minimum proportionality factor in percent (default=70)"};
constexpr CheckRow kTightest{"tightest", 1, u"Make notes as tight as possible"};
constexpr NumberRow kMaximumAdded{"maximumAdded", 2, u"Maximum whitespace to add (per case)"};
constexpr NumberRow kMaximumIncrease{"maximumIncrease", 3, u"Maximum whitespace increase in percent (per case)"};
constexpr NumberRow kLastNotePercent{"lastNotePercent", 4, u"Proportionality for a measure's last note"};
constexpr NumberRow kReducedFromLogStep{"reducedFromLogStep", 6,
                                        u"Reduced proportionality when logarithmic duration difference is >= "};
constexpr NumberRow kReductionPerStep{"reductionPerStep", 7, u"Reduce proportionality by x percent per log2 step, x="};
constexpr OptionRow kOptionRows[] = {kMinimumPercent, kTightest, kMaximumAdded, kMaximumIncrease, kLastNotePercent,
                                     kReducedFromLogStep, kReductionPerStep};

constexpr int kMsgOutOfOrder = 8;
constexpr int kTitleMeasureNotProcessed = 6;
constexpr int kShortestNormal = 128;  // EDU of a 32nd note: shorter ones borrow a neighbour's ratio
constexpr int kSameDuration = 4;      // EDU within which two durations count as the same
constexpr int kPerMille = 1000;
constexpr int64_t kLeastWidening = 1010;

void BeginProportionality(TMiscKernel& run) {
  ProportionalityState& state = run.State<ProportionalityState>();
  state.figuredCount = -1;
  ProportionalityOptions& options = state.options;
  const TOptionValues& values = run.OptionValues;
  options.minimumPercent = kMinimumPercent.Value(values);
  options.tightest = kTightest.Checked(values);
  options.maximumAdded = kMaximumAdded.Value(values);
  options.maximumIncrease = kMaximumIncrease.Value(values);
  options.lastNotePercent = kLastNotePercent.Value(values);
  options.reducedFromLogStep = kReducedFromLogStep.Value(values);
  options.reductionPerStep = kReductionPerStep.Value(values);
}

void OutOfOrder() { AlertMessage(0, kMsgOutOfOrder, kTitleMeasureNotProcessed, 0, true); }

size_t Ix(int i) { return static_cast<size_t>(i); }

int RatioOf(int64_t span, int duration) { return static_cast<int>(span * kPerMille / duration); }

bool Normal(const ProportionalityState& state, int k) { return state.durations[Ix(k)] >= kShortestNormal; }

// The nearest point of a normal duration after and before each point (0:
// none), found in one pass each way rather than searched for every point.
void FindNormalNeighbours(int n, ProportionalityState& state) {
  const auto size = static_cast<size_t>(n) + 2;
  state.following.assign(size, 0);
  state.preceding.assign(size, 0);
  for (int k = n, next = 0; k >= 1; --k) {
    state.following[Ix(k)] = next;
    if (Normal(state, k)) next = k;
  }
  for (int k = 1, last = 0; k <= n; ++k) {
    state.preceding[Ix(k)] = last;
    if (Normal(state, k)) last = k;
  }
}

// A point shorter than a 32nd takes the smaller value of its nearest normal
// neighbour, the following one first; a normal point keeps its own.
int Borrowed(const ProportionalityState& state, const std::vector<int>& values, int i) {
  const int value = values[Ix(i)];
  if (Normal(state, i)) return value;
  const int after = state.following[Ix(i)];
  const int before = state.preceding[Ix(i)];
  if (after != 0 && values[Ix(after)] < value) return values[Ix(after)];
  if (before != 0 && values[Ix(before)] < value) return values[Ix(before)];
  return value;
}

void IgnoreSmallDenominators(const TBeatChart& chart, ProportionalityState& state, std::vector<int>& ratios) {
  const int n = chart.BeatChartCount;
  state.durations.assign(static_cast<size_t>(n) + 2, 0);
  for (int k = 1; k <= n; ++k) state.durations[Ix(k)] = chart.EDUlen(k);
  FindNormalNeighbours(n, state);
  // The neighbours a short point borrows from are normal ones, which keep
  // their values: the order of the points does not matter.
  for (int i = 1; i <= n; ++i)
    if (!Normal(state, i)) ratios[Ix(i)] = Borrowed(state, ratios, i);
}

// The typical space per duration of point i's run of equal durations (before
// a short point borrows a neighbour's), from the effective spans in the state.
int RawMeanRatio(ProportionalityState& state, int i) {
  const int d = state.durations[Ix(i)];
  const int e = state.efflens[Ix(i)];
  const int first = state.runFirst[Ix(i)];
  const int last = state.runLast[Ix(i)];
  // A run of one point: its own span is its typical one.
  if (first == last) return RatioOf(e, d);
  int64_t sum = 0;
  int64_t count = 0;
  // Only spans 0..e count as the run's values; how often each occurs.
  std::vector<int>& counted = state.counted;
  counted.clear();
  for (int k = first; k <= last; ++k) {
    const int span = state.efflens[Ix(k)];
    sum += span;
    ++count;
    if (span >= 0 && span <= e) counted.push_back(span);
  }
  std::sort(counted.begin(), counted.end());
  auto occurrences = [&counted](int value) {
    const auto range = std::equal_range(counted.begin(), counted.end(), value);
    return static_cast<int>(range.second - range.first);
  };
  int64_t mean = count != 0 ? sum / count : e;
  int64_t typical = e;
  for (int value : counted)
    if (value >= 1 && value <= e - 1 && occurrences(value) > 1) {
      typical = value;
      break;
    }
  if (typical >= mean && count != 2) {
    for (size_t k = 0; k < counted.size(); ++k) {
      const int value = counted[k];
      if (k > 0 && counted[k - 1] == value) continue;
      if (value > mean && occurrences(value) == 1) {
        sum -= value;
        --count;
      }
    }
    if (count > 0) mean = sum / count;
    typical = mean;
  }
  return static_cast<int>(typical * kPerMille / d);
}

// Every figure of the chart worked out afresh; false after message 8.
bool FigureAll(const TBeatChart& chart, ProportionalityState& state) {
  const int n = chart.BeatChartCount;
  const auto size = static_cast<size_t>(n) + 2;
  state.figuredCount = -1;
  state.Ratios.assign(size, 0);
  state.DurationLogs.assign(size, 0);
  state.durations.assign(size, 0);
  state.efflens.assign(size, 0);
  for (int i = 1; i <= n; ++i) {
    const int e = chart.Efflen(i);
    const int d = chart.EDUlen(i);
    // A point at the time of the next one (or after it) has no duration to
    // divide by: the points are out of order just as with a negative span.
    if (e < 0 || d <= 0) {
      OutOfOrder();
      return false;
    }
    state.efflens[Ix(i)] = e;
    state.durations[Ix(i)] = d;
    state.Ratios[Ix(i)] = RatioOf(e, d);
    state.DurationLogs[Ix(i)] = std::bit_width(static_cast<unsigned>(d)) - 1;
  }
  FindNormalNeighbours(n, state);
  state.rawRatios = state.Ratios;
  for (int i = 1; i <= n; ++i) state.Ratios[Ix(i)] = Borrowed(state, state.rawRatios, i);
  // Each point's run: back from the point before it and on from the point
  // itself, while the durations are within kSameDuration of its own.
  state.runFirst.assign(size, 0);
  state.runLast.assign(size, 0);
  state.rawMeanRatios.assign(size, 0);
  state.MeanRatios.assign(size, 0);
  for (int i = 1; i <= n; ++i) {
    const int d = state.durations[Ix(i)];
    auto same = [&state, d](int k) { return std::abs(state.durations[Ix(k)] - d) <= kSameDuration; };
    int first = i;
    while (first > 1 && same(first - 1)) --first;
    int last = i;
    while (last < n && same(last + 1)) ++last;
    state.runFirst[Ix(i)] = first;
    state.runLast[Ix(i)] = last;
    state.rawMeanRatios[Ix(i)] = RawMeanRatio(state, i);
  }
  for (int i = 1; i <= n; ++i) state.MeanRatios[Ix(i)] = Borrowed(state, state.rawMeanRatios, i);
  state.refigured.assign(size, 0);
  state.refiguring = 0;
  state.figuredCount = n;
  return true;
}

// The final value of point q after its value before borrowing changed, and
// of the short points that borrow from it.
void Settle(const ProportionalityState& state, const std::vector<int>& raw, std::vector<int>& values, int q, int n) {
  values[Ix(q)] = Borrowed(state, raw, q);
  if (!Normal(state, q)) return;
  const int from = state.preceding[Ix(q)] + 1;
  const int to = state.following[Ix(q)] != 0 ? state.following[Ix(q)] - 1 : n;
  for (int k = from; k <= to; ++k)
    if (k != q) values[Ix(k)] = Borrowed(state, raw, k);
}

// The figures brought up to the chart: the times the figures were worked out
// from are the chart's, so only effective spans can differ. Each point whose
// span changed gets its ratio again, and every point whose run holds it its
// typical ratio; short points borrow again from the neighbours that changed.
// Anything else (other times, another length, a span out of order) is worked
// out afresh.
// The figures brought up to date after the spans in state.touched changed
// (their new effective spans already in state.efflens): each gets its ratio
// again, and every point whose run holds it its typical ratio; short points
// borrow again from the neighbours that changed.
void RefigureTouched(ProportionalityState& state, int n) {
  std::vector<int>& changed = state.touched;
  if (changed.empty()) return;
  for (int i : changed) state.rawRatios[Ix(i)] = RatioOf(state.efflens[Ix(i)], state.durations[Ix(i)]);
  for (int i : changed) Settle(state, state.rawRatios, state.Ratios, i, n);
  // The points whose runs hold point i: a run holds only durations within
  // kSameDuration of its own point's, so they lie among the points within
  // twice that of point i's duration.
  const int epoch = ++state.refiguring;
  const size_t spansChanged = changed.size();
  for (size_t c = 0; c < spansChanged; ++c) {
    const int i = changed[c];
    const int d = state.durations[Ix(i)];
    auto near = [&state, d](int k) { return std::abs(state.durations[Ix(k)] - d) <= 2 * kSameDuration; };
    int from = i;
    while (from > 1 && near(from - 1)) --from;
    int to = i;
    while (to < n && near(to + 1)) ++to;
    for (int p = from; p <= to; ++p) {
      if (state.refigured[Ix(p)] == epoch || state.runFirst[Ix(p)] > i || state.runLast[Ix(p)] < i) continue;
      state.refigured[Ix(p)] = epoch;
      state.rawMeanRatios[Ix(p)] = RawMeanRatio(state, p);
      changed.push_back(p);
    }
  }
  for (size_t c = spansChanged; c < changed.size(); ++c)
    Settle(state, state.rawMeanRatios, state.MeanRatios, changed[c], n);
}

// Takes point i's effective span from the chart; false when it is negative.
bool Retake(const TBeatChart& chart, ProportionalityState& state, int i) {
  const int e = chart.Efflen(i);
  if (e < 0) return false;
  if (e != state.efflens[Ix(i)]) {
    state.efflens[Ix(i)] = e;
    state.touched.push_back(i);
  }
  return true;
}

// The figures brought up to the chart: when the times the figures were
// worked out from are the chart's, only effective spans can differ, and only
// the points they count for are figured again. Anything else (other times,
// another length, a span out of order) is worked out afresh.
bool Refigure(const TBeatChart& chart, ProportionalityState& state) {
  const int n = chart.BeatChartCount;
  if (state.figuredCount != n) return FigureAll(chart, state);
  for (int i = 1; i <= n; ++i)
    if (chart.EDUlen(i) != state.durations[Ix(i)]) return FigureAll(chart, state);
  state.touched.clear();
  for (int i = 1; i <= n; ++i)
    if (!Retake(chart, state, i)) return FigureAll(chart, state);
  RefigureTouched(state, n);
  return true;
}

// The figures brought up to the chart after a widening moved every point
// from index on by the whole amount, the figures having been those of the
// chart before it: only the span before index changed (and the last one,
// were its end not the total width).
void RefigureAfterWidening(const TBeatChart& chart, ProportionalityState& state, int index) {
  const int n = chart.BeatChartCount;
  state.touched.clear();
  // A span taken twice (the widened one the last) is touched once: the
  // second time finds it as taken.
  for (int i : {index - 1, n}) {
    if (i >= 1 && i <= n && !Retake(chart, state, i)) {
      FigureAll(chart, state);
      return;
    }
  }
  RefigureTouched(state, n);
}

bool CalcRatiosOf(const TBeatChart& chart, ProportionalityState& state) { return FigureAll(chart, state); }

// The target's reduction for durations far apart: g log2 steps from
// `fromStep` on take `perStep` percent each; a reduction below zero leaves a
// negative factor, which widens nothing.
int64_t Reduced(int64_t factor, int g, const ProportionalityOptions& options) {
  if (g < options.reducedFromLogStep) return factor;
  return factor * (int64_t{options.reductionPerStep} * (options.reducedFromLogStep - 1 - g) + 100) / 100;
}

// CanAdjust, on the chart.
inline bool Adjustable(const TBeatChart& chart, int k) {
  if (k <= 0) return true;
  const int d = chart.EDUlen(k);
  if (std::abs(chart.EDUlen(k + 1) - d) > kSameDuration || std::abs(chart.EDUlen(k + 2) - d) > kSameDuration)
    return true;
  const int spans[] = {chart.Posilen(k), chart.Posilen(k + 1), chart.Posilen(k + 2)};
  const int least = *std::min_element(std::begin(spans), std::end(spans));
  return std::count_if(std::begin(spans), std::end(spans), [least](int span) { return span != least; }) == 1;
}

void Widen(TMiscKernel& run, const ProportionalityOptions& options, int index, int64_t factor, bool figured);

// One pass; `figured`: the run's figures are those of the chart as it stands.
bool ReduceDistortion(TMiscKernel& run, const ProportionalityOptions& options, bool figured = false) {
  ProportionalityState& state = run.State<ProportionalityState>();
  if (!figured && !Refigure(run.Chart, state)) return false;
  const int n = run.Chart.BeatChartCount;
  const int64_t p = options.minimumPercent;
  bool moved = false;
  // The figures hold points 0..n + 1, however often a widening refigures
  // them.
  for (int i = 1; i <= n; ++i) {
    if (i < n) {
      const int64_t c = state.MeanRatios[Ix(i + 1)];
      const int64_t ratio = state.Ratios[Ix(i)];
      if (ratio > 0 && ratio < c * p / 100 - 1 && Adjustable(run.Chart, i - 1) && Adjustable(run.Chart, i) &&
          Adjustable(run.Chart, i - 2)) {
        const int g = std::abs(state.DurationLogs[Ix(i + 1)] - state.DurationLogs[Ix(i)]);
        const int64_t f = Reduced(c * p * 10 / ratio, g, options);
        if (f >= kLeastWidening) {
          Widen(run, options, i + 1, f, true);
          moved = true;
        }
      }
    }
    if (i > 1) {
      const int64_t c = state.MeanRatios[Ix(i - 1)];
      const int64_t ratio = state.Ratios[Ix(i)];
      if (ratio > 0 && ratio < c * p / 100 - 1 && Adjustable(run.Chart, i - 1) && Adjustable(run.Chart, i - 2)) {
        const int64_t percent = i == n ? options.lastNotePercent : p;
        const int g = std::abs(state.DurationLogs[Ix(i - 1)] - state.DurationLogs[Ix(i)]);
        Widen(run, options, i + 1, Reduced(c * percent * 10 / ratio, g, options), true);
        moved = true;
      }
    }
  }
  return moved;
}

// Every point lasts and spans something: what CalcRatios checks before it
// divides.
bool InOrder(const TBeatChart& chart) {
  for (int i = 1; i <= chart.BeatChartCount; ++i)
    if (chart.Efflen(i) < 0 || chart.EDUlen(i) <= 0) return false;
  return true;
}

// ReduceDistMain within the beat-chart step, which placed the chart just
// before the edit: making it manual places it again when it changes it, so
// the pass goes on from the chart as placed. A repetition finds the chart as
// the last pass left it when the save between dropped no point: every pass
// leaves the figures those of its chart, so they need no refiguring.
bool Pass(TMiscKernel& run, const ProportionalityOptions& options, int depth) {
  TBeatChart& chart = run.Chart;
  if (depth == 0) chart.EnsureBeatChartIsManual(options.tightest);
  const bool asLeft = depth > 0 && chart.PlacedEveryPoint();
  if (!chart.PlacedEveryPoint()) chart.logBC(false);
  const bool figured = asLeft && run.State<ProportionalityState>().figuredCount == chart.BeatChartCount;
  return ReduceDistortion(run, options, figured);
}

BeatChartEditResult Edit(TMiscKernel& run, int depth, bool& skipEntries) {
  if (run.Chart.BeatChartCount < 2) return {};
  skipEntries = true;
  const ProportionalityOptions& options = run.State<ProportionalityState>().options;
  // "Make notes as tight as possible" rebuilds the chart from the tightest
  // positions and sets the measure's width to them; the step writes the
  // width back whatever the edit reports, so the tight chart goes with it
  // even when no span is widened. Points out of order leave the measure as
  // it was loaded, its width too.
  const EDTMeasureSpec2014 loaded = run.MeasureSpec;
  const bool tightened = depth == 0 && options.tightest && !run.Chart.isManualPositioning();
  const bool widened = Pass(run, options, depth);
  if (!tightened || widened) return {.changed = widened, .repeat = widened};
  if (InOrder(run.Chart)) return {.changed = true, .repeat = false};
  run.MeasureSpec = loaded;
  return {};
}

}  // namespace

bool ReduceDistMain(TMiscKernel& run, const ProportionalityOptions& options, int depth) {
  if (depth == 0) run.Chart.EnsureBeatChartIsManual(options.tightest);
  run.Chart.logBC(false);
  return ReduceDistortion(run, options);
}

bool CalcRatios(TMiscKernel& run) { return CalcRatiosOf(run.Chart, run.State<ProportionalityState>()); }

void IgnoreRatiosWithSmallDenominator(TMiscKernel& run, std::vector<int>& ratios) {
  IgnoreSmallDenominators(run.Chart, run.State<ProportionalityState>(), ratios);
}

bool CanAdjust(const TMiscKernel& run, int k) { return Adjustable(run.Chart, k); }

namespace {

// moveBCHright; with `figured`, the run's figures are those of the chart as
// it stands, so that only the widened span needs figuring again.
void Widen(TMiscKernel& run, const ProportionalityOptions& options, int index, int64_t factor, bool figured) {
  if (factor < kPerMille) return;
  TBeatChart& chart = run.Chart;
  if (index < 1 || static_cast<size_t>(index) >= chart.SpaceFactors.size() ||
      static_cast<size_t>(index) >= chart.AddedSpace.size())
    return;
  int& spaceFactor = chart.SpaceFactors[static_cast<size_t>(index)];
  if (spaceFactor > 0 && int64_t{options.maximumIncrease} * kPerMille / spaceFactor < factor / 10)
    factor = int64_t{options.maximumIncrease} * 10000 / spaceFactor;
  spaceFactor = static_cast<int>(std::min<int64_t>(int64_t{spaceFactor} * factor / kPerMille, INT32_MAX));
  const int64_t span = chart.Posilen(index - 1);
  int64_t extra = factor * span / kPerMille - span;
  if (extra == 0) return;
  int& added = chart.AddedSpace[static_cast<size_t>(index)];
  extra = std::min<int64_t>(extra, int64_t{options.maximumAdded} - added);
  if (extra <= 0) return;
  added += static_cast<int>(extra);
  ProportionalityState& state = run.State<ProportionalityState>();
  // Figures of the chart as it stands are figures of its placing: the
  // chart is placed, and a widening places only the span it changes.
  const int amount = static_cast<int>(extra);
  const bool whole = figured ? chart.add2PlacedBCH(index, amount) : chart.add2BCH(index, amount);
  if (whole && figured)
    RefigureAfterWidening(chart, state, index);
  else
    Refigure(chart, state);
}

}  // namespace

void moveBCHright(TMiscKernel& run, const ProportionalityOptions& options, int index, int64_t factor) {
  Widen(run, options, index, factor, false);
}

ToolOptionRows ProportionalityOptionRows() { return {kUtilityProportionality, kOptionRows}; }

ToolSeat ProportionalitySeat() {
  return SpacingSeat(kUtilityProportionality, BeginProportionality, SpacingMeasureStep<Edit>);
}
