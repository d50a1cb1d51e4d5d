// The beat chart of one measure as a run holds it: loading, placing the
// points on their logical positions, rewriting and saving.
//
// Positions, end positions, the total width and the measure's width are
// 16-bit in Finale's records: every sum is worked out wide and limited to the
// 16-bit range when it is stored, so that a long measure stops at 32767
// instead of wrapping to a negative width.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/beat_chart.h"
#include "host/fx_records.h"

namespace {

constexpr int kPositioningModeMask = 0x0007;
constexpr int kModeBeatChart = 2;
constexpr int kModeBeatChartToo = 6;
constexpr int kNoMinimum = 2;           // minimum positions below this carry no information
constexpr int kManualMinimumWidth = 1;  // a header minimum width that marks a manual chart
constexpr int kTightSpareWidth = 22;    // EVPU after the tightest chart for the barline
constexpr int kPerMille = 1000;
constexpr int kRecordSize = 12;

int16_t Stored16(int64_t value) {
  return static_cast<int16_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

void TBeatChart::BeginRun() {
  BeatChartSaved = false;
  BeatChartSavedMeasure = 0;
  BeatChartSaveFailures = 0;
  BeatChartSaves = 0;
  RemovedHandles = 0;
}

bool TBeatChart::isManualPositioning() const {
  if (BeatChartHeader.minimumWidth < kNoMinimum) return true;
  return BeatChartCount > 0 && BeatChart[static_cast<size_t>(BeatChartCount)].minimumPosition < kNoMinimum;
}

void TBeatChart::LoadBeatChart(int measure) {
  BeatChartMeasure = measure;
  BeatChartLoaded = false;
  PlacedAll = false;
  const int mode = MeasureSpec.flags12 & kPositioningModeMask;
  if (mode != kModeBeatChart && mode != kModeBeatChartToo) return;
  BeatChartCount = 0;
  EDTBeatChartHeader header{};
  if (!fx_loadother(kTagBeatChart, measure, 0, &header, kRecordSize)) {
    BeatChart[1] = EDTBeatChartPoint{};
    BeatChart[2] = EDTBeatChartPoint{};
    return;
  }
  BeatChartHeader = header;
  for (int index = 1; index <= kBeatChartMaxPoints; ++index) {
    EDTBeatChartPoint point{};
    if (!fx_loadother(kTagBeatChart, measure, index, &point, kRecordSize)) break;
    BeatChart[static_cast<size_t>(index)] = point;
    DropPoint[static_cast<size_t>(index)] = false;
    BeatChartCount = index;
  }
  BeatChart[static_cast<size_t>(BeatChartCount) + 1] = EDTBeatChartPoint{};
  BeatChart[static_cast<size_t>(BeatChartCount) + 2] = EDTBeatChartPoint{};
  DropPoint[static_cast<size_t>(BeatChartCount) + 1] = false;
  DropPoint[static_cast<size_t>(BeatChartCount) + 2] = false;
  BeatChartLoaded = true;
}

void TBeatChart::logBC(bool skipDropped) {
  const int n = BeatChartCount;
  LogicalPositions.resize(static_cast<size_t>(n) + 2);
  LogicalPositions[0] = 0;
  auto point = [this](int i) -> EDTBeatChartPoint& { return BeatChart[static_cast<size_t>(i)]; };
  int64_t s = 0;
  if (n > 0) s = isManualPositioning() ? point(1).position : point(1).minimumPosition;
  // With no point marked every point counts: each one's next is the one after it.
  if (skipDropped) {
    skipDropped = false;
    for (int i = 1; i <= n && !skipDropped; ++i) skipDropped = DropPoint[static_cast<size_t>(i)];
  }
  PlacedAll = !skipDropped;
  if (!skipDropped) {
    for (int i = 1; i <= n; ++i) {
      LogicalPositions[static_cast<size_t>(i)] = static_cast<int>(s);
      EDTBeatChartPoint& here = point(i);
      const int next = i < n ? point(i + 1).position : BeatChartHeader.totalWidth;
      const int minimum = i < n ? point(i + 1).minimumPosition : BeatChartHeader.minimumWidth;
      here.endPosition = static_cast<int16_t>(next);
      s += std::max(next - here.position, minimum - here.minimumPosition);
    }
    LogicalPositions[static_cast<size_t>(n) + 1] = static_cast<int>(s);
    return;
  }
  auto dropped = [this](int i) { return DropPoint[static_cast<size_t>(i)]; };
  for (int i = 1; i <= n; ++i) {
    LogicalPositions[static_cast<size_t>(i)] = static_cast<int>(s);
    if (dropped(i)) continue;
    int j = i + 1;
    while (j <= n && dropped(j)) ++j;
    const int next = j <= n ? point(j).position : BeatChartHeader.totalWidth;
    const int minimum = j <= n ? point(j).minimumPosition : BeatChartHeader.minimumWidth;
    point(i).endPosition = static_cast<int16_t>(next);
    s += std::max(next - point(i).position, minimum - point(i).minimumPosition);
  }
  LogicalPositions[static_cast<size_t>(n) + 1] = static_cast<int>(s);
}

bool TBeatChart::add2BCH(int from, int amount) {
  const int n = BeatChartCount;
  bool whole = true;
  auto move = [&whole, amount](int16_t& value) {
    const int64_t moved = int64_t{value} + amount;
    value = Stored16(moved);
    whole = whole && value == moved;
  };
  for (int i = std::max(from, 1); i <= n; ++i) move(BeatChart[static_cast<size_t>(i)].position);
  for (int i = std::max(from - 1, 1); i < n; ++i) move(BeatChart[static_cast<size_t>(i)].endPosition);
  move(BeatChartHeader.totalWidth);
  if (n > 0) BeatChart[static_cast<size_t>(n)].endPosition = BeatChartHeader.totalWidth;
  MeasureSpec.width = Stored16(int64_t{MeasureSpec.width} + amount);
  logBC(false);
  return whole;
}

bool TBeatChart::add2PlacedBCH(int from, int amount) {
  const int n = BeatChartCount;
  // From the first point on the start of the logical positions moves too
  // (on a manual chart): that is add2BCH's own placing.
  if (from < 2 || from > n + 1 || !PlacedAll || LogicalPositions.size() != static_cast<size_t>(n) + 2)
    return add2BCH(from, amount);
  const int before = from - 1;
  const auto at = [](std::vector<int>& values, int i) -> int& { return values[static_cast<size_t>(i)]; };
  const int64_t oldSpan = int64_t{at(LogicalPositions, before + 1)} - at(LogicalPositions, before);
  bool whole = true;
  auto move = [&whole, amount](int16_t& value) {
    const int64_t moved = int64_t{value} + amount;
    value = Stored16(moved);
    whole = whole && value == moved;
  };
  // Each point from `from` on, and the end of the one before it (an end is
  // the next point's position, the last one's the total width).
  if (before < n) move(BeatChart[static_cast<size_t>(before)].endPosition);
  for (int i = from; i <= n; ++i) {
    EDTBeatChartPoint& point = BeatChart[static_cast<size_t>(i)];
    move(point.position);
    if (i < n) move(point.endPosition);
  }
  move(BeatChartHeader.totalWidth);
  BeatChart[static_cast<size_t>(n)].endPosition = BeatChartHeader.totalWidth;
  MeasureSpec.width = Stored16(int64_t{MeasureSpec.width} + amount);
  if (!whole) {
    logBC(false);
    return false;
  }
  // Every span but the one before `from` moved at both ends.
  const EDTBeatChartPoint& point = BeatChart[static_cast<size_t>(before)];
  const int next = before < n ? BeatChart[static_cast<size_t>(from)].position : BeatChartHeader.totalWidth;
  const int minimum = before < n ? BeatChart[static_cast<size_t>(from)].minimumPosition : BeatChartHeader.minimumWidth;
  const int64_t newSpan = std::max(next - point.position, minimum - point.minimumPosition);
  const int64_t change = newSpan - oldSpan;
  if (change != 0)
    for (int i = from; i <= n + 1; ++i) at(LogicalPositions, i) = static_cast<int>(at(LogicalPositions, i) + change);
  return true;
}

void TBeatChart::EnsureBeatChartIsManual(bool tightest) {
  const int n = BeatChartCount;
  if (n == 0 || isManualPositioning()) return;
  int64_t b = BeatChart[1].minimumPosition;
  for (int i = 1; i <= n; ++i) {
    EDTBeatChartPoint& point = BeatChart[static_cast<size_t>(i)];
    const bool last = i == n;
    const EDTBeatChartPoint& next = BeatChart[static_cast<size_t>(i) + 1];
    point.endPosition = last ? BeatChartHeader.totalWidth : next.position;
    const int d = (last ? BeatChartHeader.minimumWidth : next.minimumPosition) - point.minimumPosition;
    const int e = point.endPosition - point.position;
    point.position = Stored16(b);
    b += (tightest || e < d) ? d : e;
    point.endPosition = Stored16(b);
  }
  for (int i = 1; i <= n; ++i) BeatChart[static_cast<size_t>(i)].minimumPosition = i == 1 ? 0 : 1;
  BeatChartHeader.totalWidth = Stored16(b);
  BeatChartHeader.minimumWidth = kManualMinimumWidth;
  if (tightest) MeasureSpec.width = Stored16(b + kTightSpareWidth);
  logBC(false);
}

void TBeatChart::ClearMovedBCH() {
  const size_t size = static_cast<size_t>(BeatChartCount) + 2;
  std::fill(AddedSpace.begin(), AddedSpace.end(), 0);
  std::fill(SpaceFactors.begin(), SpaceFactors.end(), kPerMille);
  if (AddedSpace.size() < size) AddedSpace.resize(size, 0);
  if (SpaceFactors.size() < size) SpaceFactors.resize(size, kPerMille);
}

int TBeatChart::CalcBCpos(int time) const {
  const int n = BeatChartCount;
  int i = 0;
  while (i < n && BeatChart[static_cast<size_t>(i) + 1].time < time) ++i;
  const int64_t a = i == 0 ? 0 : BeatChart[static_cast<size_t>(i)].time;
  const int64_t b = i < n ? int64_t{BeatChart[static_cast<size_t>(i) + 1].time}
                          : int64_t{MeasureSpec.beats} * MeasureSpec.beatDuration;
  const int64_t c = i == 0 || static_cast<size_t>(i) >= LogicalPositions.size() ? 0 : LogicalPositions[static_cast<size_t>(i)];
  if (a == b) return static_cast<int>(c);
  const int64_t result = c + (time - a) * Efflen(i) / (b - a);
  return static_cast<int>(std::clamp<int64_t>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool TBeatChart::SaveBeatChart(int measure, bool dropMarked, bool holdWrites) {
  ++BeatChartSaves;
  DropPoint[1] = false;  // the first point always stays
  logBC(dropMarked);
  const int n = BeatChartCount;
  const auto marked = [this, n] {
    for (int i = 2; i <= n; ++i)
      if (DropPoint[static_cast<size_t>(i)]) return true;
    return false;
  };
  if (holdWrites && StoredMeasure == measure && StoredCount == n && !marked()) {
    HeldMeasure = measure;
    BeatChartSaved = true;
    BeatChartSavedMeasure = measure;
    return true;
  }
  const bool held = HeldMeasure == measure;
  HeldMeasure = 0;
  if (WriteChart(measure, dropMarked)) return true;
  if (held) HeldWriteFailed = true;
  return false;
}

bool TBeatChart::WriteHeldBeatChart(int measure) {
  if (HeldWriteFailed) {
    HeldWriteFailed = false;
    return false;
  }
  if (HeldMeasure != measure) return true;
  HeldMeasure = 0;
  return WriteChart(measure, false);
}

bool TBeatChart::WriteChart(int measure, bool dropMarked) {
  const int n = BeatChartCount;
  // Finale holds exactly the n points the step loaded or last wrote here: a
  // record it already holds as it is needs no write, and no stale record
  // can follow the last kept point.
  const bool known = StoredMeasure == measure && StoredCount == n;
  StoredMeasure = 0;  // known again only once every write went through
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  bool written = (known && same(BeatChartHeader, StoredHeader)) ||
                 fx_saveother(kTagBeatChart, measure, 0, &BeatChartHeader, kRecordSize);
  int index = 0;
  int last = n;
  for (int i = 1; i <= n && written; ++i) {
    const EDTBeatChartPoint& point = BeatChart[static_cast<size_t>(i)];
    if (dropMarked && i > 1 && DropPoint[static_cast<size_t>(i)]) {
      written = fx_deleteother(kTagBeatChart, measure, last);
      --last;
      if (written) ++RemovedHandles;
      continue;
    }
    ++index;
    if (known && same(point, StoredChart[static_cast<size_t>(index)])) continue;
    written = fx_saveother(kTagBeatChart, measure, index, &point, kRecordSize);
  }
  if (!written) {
    ++BeatChartSaveFailures;
    return false;
  }
  // What a longer chart left behind the last written point goes.
  EDTBeatChartPoint stale{};
  for (int k = 0; !known && k <= kBeatChartMaxPoints &&
                  fx_loadother(kTagBeatChart, measure, index + 1, &stale, kRecordSize);
       ++k)
    if (!fx_deleteother(kTagBeatChart, measure, index + 1)) break;
  BeatChartSaved = true;
  BeatChartSavedMeasure = measure;
  // The run's chart becomes what was written, the kept points in order, so
  // that a repetition goes on from it without reading it back.
  if (dropMarked && index < n) {
    int kept = 0;
    for (int i = 1; i <= n; ++i)
      if (i == 1 || !DropPoint[static_cast<size_t>(i)]) BeatChart[static_cast<size_t>(++kept)] = BeatChart[static_cast<size_t>(i)];
    for (int i = kept + 1; i <= n + 2; ++i) BeatChart[static_cast<size_t>(i)] = EDTBeatChartPoint{};
    BeatChartCount = kept;
    PlacedAll = false;
  }
  for (int i = 1; i <= BeatChartCount + 2; ++i) DropPoint[static_cast<size_t>(i)] = false;
  if (known) RememberStoredChart(measure);
  return true;
}

void TBeatChart::RememberStoredChart(int measure) {
  StoredMeasure = measure;
  StoredCount = BeatChartCount;
  StoredHeader = BeatChartHeader;
  std::copy_n(BeatChart.begin() + 1, BeatChartCount, StoredChart.begin() + 1);
}
