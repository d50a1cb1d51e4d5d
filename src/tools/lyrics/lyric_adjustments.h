// Adjustments, Baselines (utility 56): pages 1 "Reset" and 4 "More" reset the
// offsets and the alignment and justification settings of the region's
// syllables; pages 2 and 3 set baselines (lyric_baselines.h).
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

struct LyricResetOptions {
  bool horizontal = false;     // 0
  bool vertical = false;       // 1
  bool alignment = false;      // 2
  bool justification = false;  // 3
  bool verses = false;         // 24
  bool choruses = false;       // 25
  bool sections = false;       // 26
};

// The reset of the entry's syllables (verses, sections, choruses as chosen).
void RemoveLyrics(const LyricResetOptions& options, const EXENTRY& entry);

ToolSeat LyricAdjustmentsSeat();
ToolOptionRows LyricAdjustmentsOptionRows();
