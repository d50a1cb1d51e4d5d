// The "Bells Used" chart of Pitches Used: one quarter note per pitch the
// region sounds, written into a measure of the score (a measure for each
// notehead kind when those are counted apart), with brackets around the
// spellings of one key and the upper octave drawn in the same entry.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "host/loaded_frame.h"

class TMiscKernel;
struct TPitch;

// Bracket articulations around the entries of one key: the first and last
// entry of the key, and of the entries that carry its octave.
struct ChartBrackets {
  bool openKey = false;      // A: the first spelling of the key
  bool closeKey = false;     // B: the last spelling of the key
  bool openOctave = false;   // C: the first spelling with the octave
  bool closeOctave = false;  // D: the last spelling with the octave
  bool Any() const { return openKey || closeKey || openOctave || closeOctave; }
};

// Writes the pitch list of the run as the chart into the measure of option 4
// on the staff of the region's first slot: false (after its message) when
// there are no pitches, the measure does not exist, its frame does not load
// or the user keeps the music already there.
bool CreateBellsUsedChart(TMiscKernel& run);

// Appends one chart entry for `pitch` to the frame (a second note an octave
// up with the octave mark), its concert pitch written in the steps of `key`,
// the chart measure's key signature, and hangs the brackets on it (definitions
// `openBracket` and `closeBracket`; 0 hangs none). A bracket needs the
// entry's number: the frame is then saved and loaded again, and `frame`
// holds the frame loaded (none when it did not load again).
void AddPitch(LoadedFrame& frame, const TPitch& pitch, uint16_t key, const ChartBrackets& brackets, int openBracket,
              int closeBracket);
