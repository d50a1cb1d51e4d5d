// The four layer frames of one staff and measure, and questions about when
// their entries start and sound, for one staff or several.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/fx_calls.h"
#include "host/layers_voices.h"

// Layers 0 to 3; null for a layer not loaded.
using LayerFrames = std::array<EXTGF2005a*, 4>;

constexpr int32_t kNoLaterEdu = 2147483647;

// Whether `skipLayers` holds the digit of the layer (1 to 4 for layers 0 to 3).
// Asked for every layer of every staff and measure of a walk, and the text is
// a few characters, so it is read here rather than searched through a call.
inline bool LayerSkipped(std::string_view skipLayers, int layer) {
  const char digit = static_cast<char>('1' + layer);
  for (const char c : skipLayers)
    if (c == digit) return true;
  return false;
}

// Loads layers 0 to 3 of a staff list's slot and measure (load option 1),
// leaving null the skipped layers and those Finale does not give. `frames`
// must hold no frames. The number of loaded layers that hold an entry.
// Inline, as FreeLayers: walks load and free four frames for every staff and
// measure, and most of them have no use for the number.
// `skippedLayers`: the layers as LayerDigits reads them, for a caller that
// reads its text once for many staves and measures.
inline int LoadLayers(int staffList, int measure, int slot, LayerFrames& frames, uint32_t skippedLayers) {
  LoadTGFLayers(staffList, slot, measure, skippedLayers, frames);
  int holding = 0;
  for (const EXTGF2005a* frame : frames) holding += frame != nullptr && frame->entryCount > 0 ? 1 : 0;
  return holding;
}
inline int LoadLayers(int staffList, int measure, int slot, LayerFrames& frames, std::string_view skipLayers) {
  return LoadLayers(staffList, measure, slot, frames, LayerDigits(skipLayers));
}
// Frees every frame and sets it to null.
inline void FreeLayers(LayerFrames& frames) { FreeTGFLayers(frames); }

// Whether entry `index` of the frame begins a break between strands: a
// voice-2 entry after a voice-1 entry of its frame, or after a voice-2 entry
// whose bit 0 differs.
bool BeginsBreak(const EXTGF2005a& frame, int index);

// The earliest entry start after `position` in the four frames; kNoLaterEdu
// when none. `brk` tells whether an entry starting there begins a break.
int32_t nextEDU(const LayerFrames& frames, int32_t position, bool& brk);
// The same over several staves, without the break.
int32_t nextEDU(std::span<const LayerFrames> staves, int32_t position);
// The latest entry start before `position`; 0 when none.
int32_t prevEDU(std::span<const LayerFrames> staves, int32_t position);
int32_t prevEDU(const LayerFrames& frames, int32_t position);
// False when an entry of the staves starts before `position` and ends after it.
bool AllNotesStart(std::span<const LayerFrames> staves, int32_t position);
// False when a note entry of the staves sounds at `position`
// (start <= position < start + duration).
bool AllRests(std::span<const LayerFrames> staves, int32_t position);
