// GetSystemMetrics values at 96 pixels per inch.
#pragma once

#include <span>

namespace win_standin::detail {

struct MetricRow {
  int index;
  int value;     // at 96 pixels per inch
  bool scales;   // grows with the pixels per inch
};

std::span<const MetricRow> SystemMetricRows();

}  // namespace win_standin::detail
