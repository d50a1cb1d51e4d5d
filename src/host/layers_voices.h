// Moving music between layers and tidying the layers and voices of a staff
// measure. Every function works on frames the caller loaded, changes them in
// place and reports whether it changed them; the caller saves and frees.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string_view>
#include <vector>

// Moves the music of layer B into the places where layer A holds
// placeholders (or appends it after A's last entry); B keeps placeholders
// where its music was. False, with nothing changed, when both layers sound
// at one position or nothing can be moved.
bool LayerOptimization(EXTGF2005a* a, EXTGF2005a* b);

// The layers a text of layer digits names, one bit a layer: bit 0 for the
// digit 1 (layer 0) to bit 3 for the digit 4. Other characters name none.
// Read once a staff measure by the layer loads and the tidy-up, so it is
// read here rather than called.
inline uint32_t LayerDigits(std::string_view text) {
  uint32_t layers = 0;
  for (const char c : text)
    if (c >= '1' && c <= '4') layers |= 1u << (c - '1');
  return layers;
}

// Tidies the four layers of a staff measure inside [start, end): removes
// voice 2 when asked, empties layers of placeholders only, deletes entries
// that overlap the music and fills gaps with rests. Layers whose digit (1-4)
// appears in `skipLayers`, and null frames, are left alone. Returns true
// after a full run; when it has to stop early, whether the first voice-2
// simplification changed something.
bool ClearEmptyLayersAndVoices(EXTGF2005a* frames[4], int32_t start, int32_t end, bool removeVoice2,
                               std::string_view skipLayers);
// The same with the layers left alone as LayerDigits reads them, for a
// caller that reads its text once for many staves and measures.
bool ClearEmptyLayersAndVoices(EXTGF2005a* frames[4], int32_t start, int32_t end, bool removeVoice2,
                               uint32_t skippedLayers);

// Drops voice-2 runs of rests after a note and lets a voice-2 run take the
// place of the rest that launches it, where it fits there: it ends by the
// rest's end, and the rest starts no tuplet and lies in none that plays it at
// another speed than written. False for a null frame.
bool SimplifyV2Launches(EXTGF2005a* frame);

// Merges a single voice-2 entry into the note that launches it when both
// sound alike (same position and durations, at most 12 notes together).
bool MergeV2WhereOK(EXTGF2005a* frame);

// A note launching a voice-2 run of two or more entries that ends with it,
// followed by a short off-beat note: the note lengthens to include the
// follower, which joins voice 2, when the sum is a plain duration (no dots)
// or a whole number of beats, and an entry holds it. `tuplets`, when given,
// tells for each entry of the frame whether a tuplet governs it (non-zero),
// as the tools' tuplet nesting reads it: a note or follower that one governs
// is left alone, also where it lasts as long as it is written.
bool HandleV1V2SpecialCase(EXTGF2005a* frame, EDTMeasureSpec2014 spec, const std::vector<int>* tuplets = nullptr);

// Whether a voice-2 entry other than the frame's last covers `position`.
bool AnyV2PresentAtElldur(const EXTGF2005a* frame, int32_t position);
