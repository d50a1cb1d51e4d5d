// What one run of the playback writers keeps: the playback tool's own runs
// and Tremolos' playback notes share it. beginRun of each puts it back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/misc_kernel.h"

struct PlaybackRunState : TToolState {
  bool PlaybackChanged = false;       // something was written or removed
  bool LayerOverwriteAsked = false;   // the user answered whether a busy layer may be overwritten
  bool LayerOverwriteAnswer = false;  // ... and said yes
  std::vector<int32_t> PlaybackLayerKeys;  // staff x 10000 + measure x 4 + layer of layers filled in this run
  bool LayerPrefsMarked = false;      // the layer preferences were marked in this run
  // The layers (a bit each) that received playback notes at one staff and
  // measure, the last where notes were written: Tremolos leaves the hidden
  // notes of its own tremolos alone when the walk reaches their layer.
  int filledStaff = -1;
  int filledMeasure = -1;
  int32_t filledLayers = 0;
  // The forced trill interval (option 17), read once a run: none when the
  // text is empty, 1 when it is not a number.
  bool intervalRead = false;
  std::optional<int> forcedInterval;
};

// The run's playback state, put back to its start.
PlaybackRunState& BeginPlaybackRun(TMiscKernel& run);
// Option 17 of `options`, read at the run's first call.
std::optional<int> ForcedInterval(PlaybackRunState& state, const TOptionValues& options);
// Whether `key` (staff x 10000 + measure x 4 + layer) received playback
// notes in this run.
bool IsPlaybackLayerKey(const PlaybackRunState& state, int32_t key);
int32_t PlaybackLayerKey(int staff, int measure, int layer);
// The layers (bit per layer) that received playback notes at `staff` and
// `measure`, when that is where notes were last written; else none.
int32_t PlaybackLayersFilledAt(const PlaybackRunState& state, int staff, int measure);
