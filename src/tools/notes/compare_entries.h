// Compare Entries (utility 63, "QD Co&mpare Entries..."): "R&ead" records the
// entries of one staff's passage as the source; "C&ompare" compares the
// selected passage with it, lists the measures that differ and marks each
// difference in the score with a short comment.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// One entry of the source, in walk order.
struct TEntryRecord {
  int32_t measureIndex = 0;      // measure within the read region, from 0
  int32_t layer = 0;             // recorded, not compared
  uint8_t articulationCount = 0;  // 0..4
  int16_t articulations[4] = {};  // definition numbers of the entry's first four articulations
  uint8_t flag = 0;
  EXENTRY entry{};               // the entry as it was read
};

// The source, kept in the run between "R&ead" and "C&ompare" while the
// modeless dialog stays open.
struct CompareEntriesState : TToolState {
  std::vector<TEntryRecord> CompareSource;
  std::vector<int32_t> CompareTimeSigs;  // per read measure: beats x 65536 + beat duration
  size_t cursor = 0;                     // the next source record not yet matched
};

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CompareEntriesOptionRows();
// The seat of utility 63.
ToolSeat CompareEntriesSeat();
