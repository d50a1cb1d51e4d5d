// The rest minimiser: removes rests, and ties between identical notes, inside
// one entry frame by lengthening the note before them, where the longer note
// may stand in the measure. The Rests tool's "Minimize rests" runs it entry
// by entry.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// Whether a note of `duration` EDU may start at `position` without being
// split at a beat of the measure: crossing a beat boundary takes at least a
// beat and a start on a half beat; in measures of 2, 4, 6 or 8 beats,
// crossing an even boundary (the middle of 4/4) takes two beats and a start
// on a beat.
bool CanCross(int32_t duration, int32_t position, const EDTMeasureSpec2014& spec);

// Tries to absorb entry `next` (F) into the note at `index` (E): F a rest
// (with `expand`) or a note E is tied to with the same notes (with
// `resolveTies`), in E's voice, or, for a tied voice-2 note, the voice-1
// note after it (which then stays as a rest). When the sum is one written
// value that CanCross allows, E lengthens, F goes, and the entry that now
// stands at `next` is tried in turn; otherwise, with `allowTies`, a rest
// right behind E becomes a copy of E's notes tied from it. Grace notes, and
// every entry a tuplet governs, are left alone: also one that lasts as long as
// it is written (a tuplet of one note in the time of one). True when the frame
// changed.
bool MinimizeRests(EXTGF2005a& frame, int index, int next, bool expand, bool allowTies, bool resolveTies,
                   const EDTMeasureSpec2014& spec);

// MinimizeRests for every entry of the frame with the entry after it; an
// entry that launches voice 2 is paired with the voice-1 entry after the
// voice-2 run (none when the run ends the frame). True when any call changed
// the frame.
bool MinimizeRests(EXTGF2005a& frame, bool expand, bool allowTies, bool resolveTies, const EDTMeasureSpec2014& spec);
