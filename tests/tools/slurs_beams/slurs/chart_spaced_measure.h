// Measure 1 of the built score spaced by its beat chart: its measure record
// asks for chart spacing, and the chart puts beats 1, 2 and 3 at 0, 200 and
// 220 of a 240-wide measure, so a slur's positions differ plainly from
// spacing in proportion to time.
#pragma once

#include <finale_standin.h>
#include <testkit/typed_records.h>

#include <cstdint>
#include <utility>

#include "host/fx_records.h"

inline void SpaceMeasureOneByItsChart() {
  namespace fs = finale_standin;
  EDTMeasureSpec2014 spec = testkit::OtherAs<EDTMeasureSpec2014>(kTagMeasureSpec, 1).value();
  spec.flags12 = static_cast<uint16_t>((spec.flags12 & ~0x7) | 2);
  testkit::PutRecordAs(kTagMeasureSpec, fs::OtherKey(1), spec);
  EDTBeatChartHeader header{};
  header.totalDuration = 4096;
  header.totalWidth = 240;
  header.minimumWidth = 1;
  testkit::PutRecordAs(kTagBeatChart, fs::OtherKey(1, 0), header);
  const std::pair<int32_t, int16_t> points[] = {{0, 0}, {1024, 200}, {2048, 220}};
  for (int16_t i = 0; i < 3; ++i) {
    EDTBeatChartPoint point{};
    point.time = points[i].first;
    point.position = points[i].second;
    point.endPosition = i < 2 ? points[i + 1].second : 240;
    testkit::PutRecordAs(kTagBeatChart, fs::OtherKey(1, static_cast<int16_t>(i + 1)), point);
  }
}
