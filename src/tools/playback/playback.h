// The playback tool (utility 67, "QD Play&back..."): makes Finale play what
// the notation only shows. "Go" writes the playback of glissandi, trills,
// tremolos, hairpins, staccato and legato; "Remove these effects from
// selection" takes it back; "&Play" has Finale play the selection.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"

class TMiscKernel;
class TSmartShape;

// The run modes the options dialog's buttons pass.
constexpr int kPlaybackApply = 1;
constexpr int kPlaybackRemove = 2;
constexpr int kPlaybackPlay = 3;

// The recognisers of articulation characters: the whole code with the
// standard music-font layout, else its low byte.
bool isStaccato(uint32_t character);
bool isTrill(uint32_t character);
bool isTrem(uint32_t character);      // three or more strokes
bool is16thTrem(uint32_t character);  // two strokes
bool is8thTrem(uint32_t character);   // one stroke

// The run of one mode; see the modes above.
bool Playback(TMiscKernel& run, int mode);
// The marking pass: trill lines' key numbers, then the staff walk with the
// articulation and duration hooks. True when the walk ran.
bool SpecialPlayback(TMiscKernel& run);
// Key number changes of the entry's notes: with `restore` the notes whose
// change equals it go back to 0; else the notes of key number `from` (every
// note when 0) get to - from (to when from is 0). True when a change was saved.
bool ChangePitches(EXENTRY& entry, int from, int to, uint16_t key, int restore);
// The playback of the entry's articulations (the marking pass only changes
// key numbers); clears `proceed` when a write failed and the run must stop.
bool PlaybackArticulation(TMiscKernel& run, int measure, int staff, int layer, EXENTRY& entry, bool& proceed,
                          uint16_t key, bool markingPass);

// The seat of utility 67.
ToolSeat PlaybackSeat();
