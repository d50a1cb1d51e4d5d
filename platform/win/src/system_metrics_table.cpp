// The fixed system metrics, one row each (the screen and monitor metrics are
// computed from the monitor list).
#include "system_metrics_table.h"

#include <windows.h>

#include <array>

namespace win_standin::detail {

namespace {

constexpr std::array kRows = {
    //        index           value scales
    MetricRow{SM_CXVSCROLL, 17, true},
    MetricRow{SM_CYHSCROLL, 17, true},
    MetricRow{SM_CYCAPTION, 23, true},
    MetricRow{SM_CXBORDER, 1, false},
    MetricRow{SM_CYBORDER, 1, false},
    MetricRow{SM_CXDLGFRAME, 3, true},
    MetricRow{SM_CYDLGFRAME, 3, true},
    MetricRow{SM_CYMENU, 20, true},
    MetricRow{SM_CYVSCROLL, 17, true},
    MetricRow{SM_CXHSCROLL, 17, true},
    MetricRow{SM_CXSIZE, 36, true},
    MetricRow{SM_CYSIZE, 22, true},
    MetricRow{SM_CXFRAME, 4, true},
    MetricRow{SM_CYFRAME, 4, true},
};

}  // namespace

std::span<const MetricRow> SystemMetricRows() { return kRows; }

}  // namespace win_standin::detail
