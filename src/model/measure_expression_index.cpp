#include "model/measure_expression_index.h"

#include "host/fx_records.h"
#include "host/score_expression_wrap.h"

namespace {

constexpr int kBound = 32767;

}  // namespace

TMeasureExpressionIndex::TMeasureExpressionIndex(int first, int last) : first_(first) {
  if (last < first) return;
  measures_.resize(static_cast<size_t>(last - first + 1));
  for (int m = first; m <= last; ++m) {
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec) || (spec.flags & kMeasureHasExpressions) == 0) continue;
    auto& staves = measures_[static_cast<size_t>(m - first)];
    EDTScoreExpressionWrap record{};
    for (int inci = 0; inci < kBound && record.fxload(m, inci); ++inci) {
      StaffExpressions& held = staves[record.getinst()];
      held.incis.push_back(inci);
      held.records.push_back(record);
    }
  }
}

const TMeasureExpressionIndex::StaffExpressions* TMeasureExpressionIndex::Find(int measure, int staff) const {
  if (measure < first_ || measure - first_ >= static_cast<int>(measures_.size())) return nullptr;
  const auto& staves = measures_[static_cast<size_t>(measure - first_)];
  const auto found = staves.find(staff);
  return found == staves.end() ? nullptr : &found->second;
}

const std::vector<int>* TMeasureExpressionIndex::Incis(int measure, int staff) const {
  const StaffExpressions* held = Find(measure, staff);
  return held == nullptr ? nullptr : &held->incis;
}

const std::vector<EDTScoreExpressionWrap>* TMeasureExpressionIndex::Records(int measure, int staff) const {
  const StaffExpressions* held = Find(measure, staff);
  return held == nullptr ? nullptr : &held->records;
}
