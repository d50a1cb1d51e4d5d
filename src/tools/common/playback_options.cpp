/*
 * Collects the playback dialog's separately named row constants into one array and returns it
 * together with the utility's id.
 */
#include "tools/common/playback_options.h"

#include "forms/utility_ids.h"

namespace {

using namespace playback_rows;
// Listed by row number, 0 to 27; a row added to the header must be entered here too, or
// PlaybackOptionRows leaves it out.
constexpr OptionRow kRows[] = {kGlissandi,      kGlissStart,       kFingered,         kNotesPerOctave,
                               kBenderRange,    kSetBenderRange,   kBendEvents,       kHairpins,
                               kVolumeChanges,  kResetAtEnd,       kSetAtBeginning,   kTrills,
                               kThreeSlashesUnmeasured, kTrillSpeed, kTrillStart,    kUpperFirst,
                               kTopNote,        kForcedInterval,   kHideNotes,        kPreferredLayer,
                               kOverrideHumanPlayback, kChangeTrillKeys, kTrillKeyFrom, kTrillKeyTo,
                               kShiftStaccato,  kStaccatoShift,    kAlterDurations,   kDurationPercent};

}  // namespace

// The array has static storage, so a result that merely refers to it stays valid after the call.
ToolOptionRows PlaybackOptionRows() { return {kUtilityPlayback, kRows}; }
