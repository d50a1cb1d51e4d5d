// The fixture the Add Cue Notes tests share: the tool's defaults, a run of it
// with a destination list as the dialog would pass it, and a layer's entries.
#pragma once

#include <finale_standin.h>

#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/loaded_frame.h"

class CueTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityAddCueNotes);
  }
  // Add Cue Notes into the staves of these list rows.
  int Run(std::vector<int> rows) {
    run_.ListSelection = std::move(rows);
    return run_.Engine(kUtilityAddCueNotes, 1, 0, true, true);
  }
  // The entries of a staff's layer (1-based) in a measure.
  static std::vector<EXENTRY> Entries(int slot, int measure, int layer) {
    LoadedFrame frame(0, slot, measure, layer - 1, 1);
    std::vector<EXENTRY> entries;
    if (frame.get() == nullptr) return entries;
    for (int i = 0; i < frame->entryCount; ++i) entries.push_back(frame->entries[i]);
    return entries;
  }
};
