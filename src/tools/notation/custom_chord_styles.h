// Custom Chord Styles (utility 15, "QD &Custom Chord Styles..."): the staff
// walk's branch of the chord tool. Hosts after 2009 keep chords per staff
// and measure, older hosts per entry. The renaming itself is the chord tool's
// (RenameChord2010s, RenameChords); until it is there the command says that
// the tool is not available.
#pragma once

#include "engine/tool_seat.h"

// The seat of utility 15.
ToolSeat CustomChordStylesSeat();
