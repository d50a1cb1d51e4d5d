#include "model/measure_expression_index.h"

#include <algorithm>

#include "host/fx_records.h"
#include "host/score_expression_wrap.h"

namespace {

constexpr int kBound = 32767;

// One expression of a measure while the measure is read.
struct ReadHere {
  int staff;
  int inci;
  EDTScoreExpressionWrap record;
};

}  // namespace

TMeasureExpressionIndex::TMeasureExpressionIndex(int first, int last) : first_(first) {
  if (last < first) return;
  starts_.reserve(static_cast<size_t>(last - first + 2));
  // One measure's expressions, sorted by staff before they join the arrays;
  // kept across measures, so that reading allocates only as the arrays grow.
  std::vector<ReadHere> measure;
  for (int m = first; m <= last; ++m) {
    starts_.push_back(incis_.size());
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec) || (spec.flags & kMeasureHasExpressions) == 0) continue;
    measure.clear();
    EDTScoreExpressionWrap record{};
    for (int inci = 0; inci < kBound && record.fxload(m, inci); ++inci)
      measure.push_back({record.getinst(), inci, record});
    // Incis are unique, so this order is total: each staff's incis keep rising.
    std::sort(measure.begin(), measure.end(), [](const ReadHere& a, const ReadHere& b) {
      return a.staff < b.staff || (a.staff == b.staff && a.inci < b.inci);
    });
    if (incis_.empty() && !measure.empty()) {
      // Most scores hold about as many expressions in every measure.
      const size_t guess = measure.size() * static_cast<size_t>(last - first + 1);
      staves_.reserve(guess);
      incis_.reserve(guess);
      records_.reserve(guess);
    }
    for (const ReadHere& held : measure) {
      staves_.push_back(held.staff);
      incis_.push_back(held.inci);
      records_.push_back(held.record);
    }
  }
  starts_.push_back(incis_.size());
}

TMeasureExpressionIndex::Range TMeasureExpressionIndex::Find(int measure, int staff) const {
  if (measure < first_ || static_cast<size_t>(measure - first_) + 1 >= starts_.size()) return {};
  const size_t at = static_cast<size_t>(measure - first_);
  const auto end = staves_.begin() + static_cast<std::ptrdiff_t>(starts_[at + 1]);
  auto from = std::lower_bound(staves_.begin() + static_cast<std::ptrdiff_t>(starts_[at]), end, staff);
  // A staff holds few expressions in a measure: its last is near.
  auto to = from;
  while (to != end && *to == staff) ++to;
  return {static_cast<size_t>(from - staves_.begin()), static_cast<size_t>(to - staves_.begin())};
}

std::span<const int> TMeasureExpressionIndex::Incis(int measure, int staff) const {
  const Range held = Find(measure, staff);
  return std::span<const int>(incis_).subspan(held.from, held.to - held.from);
}

TMeasureExpressionIndex::Held TMeasureExpressionIndex::Of(int measure, int staff) const {
  const Range held = Find(measure, staff);
  return {std::span<const int>(incis_).subspan(held.from, held.to - held.from),
          std::span<const EDTScoreExpressionWrap>(records_).subspan(held.from, held.to - held.from)};
}

std::span<const int> TMeasureExpressionIndex::StavesIn(int measure) const {
  if (measure < first_ || static_cast<size_t>(measure - first_) + 1 >= starts_.size()) return {};
  const size_t at = static_cast<size_t>(measure - first_);
  return std::span<const int>(staves_).subspan(starts_[at], starts_[at + 1] - starts_[at]);
}
