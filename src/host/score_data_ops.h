// Score-data operations single tools need: copying tuplet definitions
// between layers, appending a syllable to a lyric text, the pitch statistics
// of a region, the top staff of a measure's system and whether a measure
// holds an expression on a staff.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>

// Pitch statistics of a region (MIDI key numbers).
struct TRangeInfoRec {
  int32_t MostNotes = 0;   // largest chord of each layer, summed over the layers, most of any staff measure
  int32_t Lowest = 0;
  int32_t Highest = 0;
  int32_t LowerBound = 0;  // the central range: > 90 % of the notes, equally far below and above the mean
  int32_t UpperBound = 0;
  int32_t Sum = 0;
  int32_t Count = 0;
  int32_t Mean = 0;
  int32_t Scratch = 0;     // top pitch of the last chord seen
};

// Copies the tuplet definitions of every source entry that starts tuplets to
// the destination entry at the same index of the measure.
void CopyTuplets(int measure, int staffList, int slot, int layer, int destSlot, int destLayer);

// Appends an 8-bit text to a raw text (one unit per byte), after a blank
// unless the stored text is empty or already ends in a blank or tab.
void AddSyllable(EXTAG tag, int number, const std::string& text);

// Pitch statistics over every staff measure of the region (whole measures).
void GetInstInfo(const EREGION& region, TRangeInfoRec& info);


// Whether the measure holds an expression assigned to the staff.
bool HasMeasDynamics(int measure, int staff);
