// Pitches Used (utility 60, "QD Pitches Used, H&andbells, Harmonica..."):
// its first page collects every distinct pitch sounding in the region and
// lists the pitches in the info window or writes them as a "Bells Used"
// chart (bells_chart.cpp); its second page rewrites the notes for a button
// harmonica (harmonica.cpp). This file holds the pitch list, the walk's
// hooks, the list in the info window and the seat.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// One distinct pitch the region sounds.
struct TPitch {
  int32_t displacement = 0;  // diatonic steps of the concert pitch from middle C
  int32_t accidental = 0;    // the concert pitch's accidental
  int32_t headClass = 0;     // CalcHeadType of the notehead character
  int32_t character = 0;     // notehead character; 0 = the standard notehead
  int32_t midiKey = 0;
  int32_t octaveMark = 0;    // 1: the chart draws it together with its upper octave
};

// Options of utility 60, read by field once a run.
struct PitchesUsedOptions {
  int octaves = 1;                  // (the list's octave numbers)
  bool enharmonicsApart = true;
  bool noteheadsApart = true;
  bool chart = true;                // Bells Used" Chart]": any choice but the list
  int chartMeasure = 1;
  bool measurePerNotehead = true;
  int octavesFrom = 73;             // a MIDI key (C#5)
  bool harmonica = false;

  static PitchesUsedOptions Read(const TOptionValues& values);
};

// What a run of utility 60 keeps: its options, the pitches met and the
// notehead characters met.
struct PitchesUsedState : TToolState {
  PitchesUsedOptions options;
  std::vector<TPitch> Pitches;
  // The notehead characters met, one per class, in order of first
  // appearance, beginning with 0 (the standard notehead).
  std::vector<int32_t> NoteheadChars;

  // Empties both lists; the notehead list gets its standard entry.
  void Clear();

 private:
  friend void CountPitchesUsed(TMiscKernel& run, const EXENTRY& entry, uint16_t concertKey);
  // The pitches met, by (class, displacement, accidental) and by (class,
  // MIDI key), so that a note finds its pitch without scanning the list.
  std::set<std::tuple<int, int, int>> spellings_;
  std::set<std::pair<int, int>> keys_;
  std::set<int> classes_;  // the classes of the notehead list
};

// The notehead class of a music-font character: characters that draw the
// same head shape share one; any other character is its own class.
int CalcHeadType(int character);
// Sort orders of the chart: by MIDI key, displacement and class; and within
// one key by class, then sharps before naturals before flats.
bool PitchesLessThan(const TPitch& a, const TPitch& b);
bool SamePitchesLessThan(const TPitch& a, const TPitch& b);

// The walk's hook in the first page: the entry's notes join the pitch list.
void CountPitchesUsed(TMiscKernel& run, const EXENTRY& entry, uint16_t concertKey);
// The pitch list as lines of names in the info window, under a heading per
// notehead kind when those are counted apart.
void ShowPitchesInfo(TMiscKernel& run);

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows PitchesUsedOptionRows();
// The seat of utility 60.
ToolSeat PitchesUsedSeat();
