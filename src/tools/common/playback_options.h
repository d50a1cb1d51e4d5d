// The rows of the playback tool's options dialog (utility 67) that its
// passes read, by name. The glissando, trill and tremolo writer, the hairpin
// writer and the driver read a run's values only through these rows.
#pragma once

#include "forms/option_rows.h"

namespace playback_rows {

// Gliss
constexpr CheckRow kGlissandi{"glissandi", 0, u"Make glissandi play back?"};
constexpr NumberRow kGlissStart{"glissStart", 1, u"Start after what percentage of duration:"};
constexpr CheckRow kFingered{"fingered", 2, u"Fingered glissandi?"};
constexpr NumberRow kNotesPerOctave{"notesPerOctave", 3, u"Notes per octave:"};
constexpr NumberRow kBenderRange{"benderRange", 4, u"For what bender range:"};
constexpr CheckRow kSetBenderRange{"setBenderRange", 5, u"Set bender range?"};
constexpr NumberRow kBendEvents{"bendEvents", 6, u"Resolution: events per quarter note:"};
// Hairpins
constexpr CheckRow kHairpins{"hairpins", 7, u"Make hairpins play back (as volume changes)?"};
constexpr NumberRow kVolumeChanges{"volumeChanges", 8, u"Volume changes per quarter note:"};
constexpr CheckRow kResetAtEnd{"resetAtEnd", 9, u"Reset to 64 at end?"};
constexpr CheckRow kSetAtBeginning{"setAtBeginning", 10, u"Set to 64 at the beginning of the piece?"};
// Trills etc.
constexpr CheckRow kTrills{"trills", 11, u"Make trills/tremolos/diddles play back (notes in another layer)?"};
constexpr CheckRow kThreeSlashesUnmeasured{"threeSlashesUnmeasured", 12, u"Three slashes = unmeasured tremolo?"};
constexpr NumberRow kTrillSpeed{"trillSpeed", 13, u"Trill/tremolo speed (per quarter note):"};
constexpr NumberRow kTrillStart{"trillStart", 14, u"Start after what percentage of duration:"};
constexpr CheckRow kUpperFirst{"upperFirst", 15, u"Start trill with upper note?"};
constexpr CheckRow kTopNote{"topNote", 16, u"In chord, trill top note?"};
constexpr TextRow kForcedInterval{"forcedInterval", 17, u"Force trill interval (semitones):"};
// More
constexpr CheckRow kHideNotes{"hideNotes", 18, u"Hide added playback notes individually?"};
constexpr NumberRow kPreferredLayer{"preferredLayer", 19, u"Preferred layer for playback notes (1-4):"};
constexpr CheckRow kOverrideHumanPlayback{"overrideHumanPlayback", 20, u"Override Human Playback?"};
// Custom
constexpr CheckRow kChangeTrillKeys{"changeTrillKeys", 21, u"Change MIDI note number for trills/tremolos?"};
constexpr NumberRow kTrillKeyFrom{"trillKeyFrom", 22, u"from"};
constexpr NumberRow kTrillKeyTo{"trillKeyTo", 23, u"to"};
constexpr CheckRow kShiftStaccato{"shiftStaccato", 24, u"Shift MIDI note numbers for staccato notes?"};
constexpr NumberRow kStaccatoShift{"staccatoShift", 25, u"add:"};
constexpr CheckRow kAlterDurations{"alterDurations", 26, u"Alter note durations (except when legato)?"};
constexpr NumberRow kDurationPercent{"durationPercent", 27, u"percentage:"};

}  // namespace playback_rows

// Every row above, for the test that holds them against the table.
ToolOptionRows PlaybackOptionRows();
