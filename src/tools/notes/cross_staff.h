// Cross-Staff (utility 85, "QD Cr&oss-Staff..."): moves whole entries of the
// selected staves into the staff above or below as cross-staff notes, chosen
// by kind (single notes, octaves, chords), by pitch against a split point and
// by their place in the sequence of entries; adjusts the beams and noteheads
// of beamed notes, fills empty destination measures with hidden whole rests
// and removes existing cross-staff data. Alt+Up/Down run it with the last
// settings.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// The rows of its options dialog that it reads, by name; the Alt+Up/Down
// presets set the direction through them.
namespace cross_staff_rows {

constexpr NumberRow kBeamAdjustment{"beamAdjustment", 0, u"Vertical Beam Adjustment"};
constexpr CheckRow kFillEmpty{"fillEmpty", 1, u"Fill empty destination measures with invisible whole rests"};
constexpr CheckRow kRemoveExisting{"removeExisting", 2, u"Remove existing cross-staff data"};
constexpr CheckRow kSingleNotes{"singleNotes", 3, u"Single Notes"};
constexpr CheckRow kOctaves{"octaves", 4, u"Octaves"};
constexpr CheckRow kChords{"chords", 5, u"Chords"};
constexpr NumberRow kEvery{"every", 6, u"Apply to one entry out of"};
constexpr NumberRow kStartWith{"startWith", 7, u"Start with which entry number of selection"};
constexpr NoteNameRow kSplitPoint{"splitPoint", 8, u"Split Point"};
constexpr ChoiceRow kPitches{"pitches", 9, u"Pitches:[All,Below,Above]"};
constexpr ChoiceRow kDirection{"direction", 10, u"Cross Notes To Which Staff:[Previous,Next]"};

}  // namespace cross_staff_rows

class TMiscKernel;

// The staff walk's hook at an entry: note entries with notes cross (or come
// home); true when it changed the entry.
bool CrossStaff(TMiscKernel& run, WalkStep& step);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CrossStaffOptionRows();
// The seat of utility 85.
ToolSeat CrossStaffSeat();
