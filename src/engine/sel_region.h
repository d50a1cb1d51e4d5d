// The region a tool works on.
#pragma once

#include <finale_plugin.h>

#include "engine/run_globals.h"  // Runs.selregioncanask

constexpr int kQuestionWholeDocument = 11;  // "No region selected. Process the whole document?"

// Whether a region counts as a selection: its start measure is not 0.
bool IsSelection(const EREGION& region);

// The region of the current run (PSelRegion), or null when there is none.
// While the engine lets it ask (selregioncanask): takes the regions the engine
// fetched; without a selection, asks numbered question `question` (11 when 0)
// when `mayAsk` is true and gives the whole document on Yes, or shows the
// "Please select a region ..." alert when it is false. Otherwise, `mayAsk`
// gives the whole document without asking.
EREGION* SelRegion(bool mayAsk, int question);
