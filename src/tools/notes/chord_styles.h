// Custom Chord Styles (utility 15, "QD &Custom Chord Styles..."): rewrites
// the chord symbols of the region in the staff walk. Page 1 writes B as "H",
// page 2 the roots as solfège names, page 4 moves the alternate bass into
// the suffix behind a separator, page 5 transposes roots, basses and the
// pitch letters of suffixes; page 3 holds the fonts only. A hidden root or
// bass is written into the chord's suffix instead; suffixes are shared by
// every chord whose elements are the same.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// The index of a pitch letter in "CDEFGAB" ("H" gives 6; anything else 0).
int ScaleNumFromLetter(uint32_t character);
// The alteration an accidental character of the music font stands for:
// 1 '#', -1 'b', 0 'n', -2 and 2 for the double accidentals; -10 for any
// other character.
int AlterationFromLetter(uint32_t character);
// Respells the pitch (a step of the key, an alteration) as the key shows it
// with the fewest accidentals, and brings the step into 0..6.
void Simplify(int& step, int& alteration, uint16_t concertKey, uint16_t shownKey, bool transposedFlag,
              const EDTStaffSpec2014* spec);

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CustomChordStylesOptionRows();
// The seat of utility 15.
ToolSeat CustomChordStylesSeat();
