// Smart Split Point (utility 81, Music menu): the notes of a two-staff
// instrument redistributed between its staves, measure by measure. At every
// point in time the lowest note of the upper staff may move down and the
// highest note of the lower staff may move up, within pitch ranges, chord
// intervals and leaps, with the note values adapted so that the result stays
// readable.
#pragma once

#include <finale_plugin.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "model/layer_frames.h"
#include "model/time_steps.h"

constexpr NoteNameRow kSplitLowestTop{"lowestTop", 0, u"Lowest note for top staff (C4=middle C):"};
constexpr NoteNameRow kSplitHighestBottom{"highestBottom", 1, u"Highest note for bottom staff:"};
constexpr NumberRow kSplitMinimumBottom{"minimumBottom", 2, u"Desired minimum number of notes in bottom staff"};
constexpr CheckRow kSplitResolveTies{"resolveTies", 3, u"Resolve unnecessary ties"};
constexpr CheckRow kSplitMergeV2{"mergeV2", 4, u"Merge notes from V2 where appropriate"};
constexpr CheckRow kSplitExpandV1{"expandV1", 5, u"Expand V1 note values by moving accomp. into V2"};
constexpr CheckRow kSplitReduce{"reduce", 6, u"Use Finale's logic to reduce entries"};
constexpr NumberRow kSplitUpperInterval{"upperInterval", 7, u"Max. simultaneous interval in upper staff (8=octave)"};
constexpr NumberRow kSplitLowerInterval{"lowerInterval", 8, u"Max. simultaneous interval in lower staff"};
constexpr NumberRow kSplitUpperLeap{"upperLeap", 9, u"Max. leap in upper staff"};
constexpr NumberRow kSplitLowerLeap{"lowerLeap", 10, u"in lower staff"};
constexpr CheckRow kSplitMinimizeIntervals{"minimizeIntervals", 11, u"Minimimize simultaneous intervals per staff"};
constexpr CheckRow kSplitShorten{"shorten", 12, u"Shorten notes to make space for new ones"};
constexpr CheckRow kSplitShortenTop{"shortenTop", 13, u"Allow shortening of topmost notes too"};
constexpr CheckRow kSplitExpand{"expand", 14, u"Expand note values to minimize rests"};
constexpr CheckRow kSplitLongerRests{"longerRests", 15, u"Moved notes replacing rests may become longer"};
constexpr CheckRow kSplitLongerChords{"longerChords", 16, u"Moved notes added to chords may become longer"};

struct SplitOptions {
  int lowestTop = 55;      // MIDI
  int highestBottom = 69;  // MIDI
  int minimumBottom = 0;
  bool resolveTies = true, mergeV2 = true, expandV1 = false, reduce = false;
  int upperInterval = 8, lowerInterval = 8, upperLeap = 8, lowerLeap = 8;
  bool minimizeIntervals = true, shorten = true, shortenTop = false, expand = true;
  bool longerRests = false, longerChords = true;
};
SplitOptions ReadSplitOptions(const TOptionValues& values);

// A tie whose start moved: the note that ends it may follow the same way.
struct TTiedNote {
  int32_t measure = 0;
  int32_t position = 0;      // EDU where the tied continuation starts
  int32_t displacement = 0;
  int32_t direction = 0;     // 1 = downward
  bool operator==(const TTiedNote&) const = default;
};

class MovedNoteRecords;

// The staff a move works on: its four frames and time steps, the measure's
// attributes. `inOrder`, when given, marks the steps known to be sorted by
// displacement since the time steps were built; a move sorts only the
// others, marks what it sorted, and clears the marks once it changes a
// frame. The one who builds the time steps again clears them too.
struct SplitStaff {
  LayerFrames frames{};
  TNInfo* steps = nullptr;
  int measure = 0;
  int staff = 0;
  EDTMeasureSpec2014 spec{};
  std::bitset<kTimeSteps>* inOrder = nullptr;
  // The records of the notes the run moves, which go with them once the
  // measure is finished; null: a move leaves the records as they are.
  MovedNoteRecords* records = nullptr;
};

// The limits of one call, as the direction of the move sets them.
struct MoveLimits {
  int sourceInterval = 8, destinationInterval = 8;
  int minimumDestinationNotes = 0;
  int sourceLeap = 8, destinationLeap = 8;
  int sourceLow = 0, sourceHigh = 0, destinationLow = 0, destinationHigh = 127;
};
MoveLimits DownwardLimits(const SplitOptions& o);
MoveLimits UpwardLimits(const SplitOptions& o);

// One attempt to move one note from step `sourceStep` of the source staff to
// step `destinationStep` of the destination: downward the lowest note of the
// upper staff, upward the highest note of the lower staff. True when a note
// moved; the frames are changed in place, the time steps are stale then.
bool TryMoveNotes(SplitStaff& source, SplitStaff& destination, int sourceStep, int destinationStep,
                  const MoveLimits& limits, bool downward, std::vector<TTiedNote>& tied, const SplitOptions& o);

// The run over the region's two staves: false when the region is not two
// staves. A measure whose time steps cannot be built is left as it was and
// the run goes on; the measures so left are named once at the end.
bool SmartSplitPoint(const EREGION& region, const SplitOptions& o);

ToolSeat SmartSplitPointSeat();
ToolOptionRows SmartSplitPointOptionRows();
