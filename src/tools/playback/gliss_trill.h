// The glissando, trill and tremolo writer: hidden playback notes in a free
// layer of the start staff for trills, tremolos and fingered glissandi (the
// written note silenced through its performance data), a ramp of pitch
// bends for a plain glissando.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <optional>

#include "forms/dialog_field.h"
#include "tools/common/playback_notes.h"

class TMiscKernel;
class TSmartShape;

// The silence mark of a written note replaced by playback notes.
constexpr int16_t kSilencedVelocity = -127;
constexpr int16_t kSilencedKey = -126;
constexpr int16_t kSilencedEnd = -7;

// PlayGlissTrill (playback_notes.h) for a glissando line (types 11, 25, 26)
// or a trill line (14).
bool SmShPlayGlissTrill(TMiscKernel& run, TSmartShape shape, TOptionValues& options, bool trill);

// Inserts one playback note (or rest) of `length` EDU at `position` behind
// the entry that ends there (else at index 0) and returns its index. Without
// a model, with a previous note and a direction, the note moves by
// semitones until it lies on that side of the previous one and, with an
// interval, that many semitones away (a negative interval turns the side);
// it moves by 24 semitones at most, else it keeps its first spelling.
// `tie`: 1 tied on, -1 tied from the note before, 0 none. -1, with the
// frame as it was, when the frame has no room for another entry.
int AddNoteToTGF(EXTGF2005a& frame, int32_t position, int32_t length, const EXNOTE& note, uint16_t key,
                 int direction, bool hidden, bool rest, std::optional<int> interval, const EXENTRY* previous,
                 const EXENTRY* model, int tie);

// A note entry becomes a rest: the note flag cleared and every note slot empty.
void MakeEntryRest(EXENTRY& entry);
