// Shift Lyrics (utility 17): moves syllables by the durations of their notes
// (page 1, "Shift Lyrics": from the shortest to the longest affected
// duration, by interpolation), centred syllables by their punctuation
// (page 2), syllables that contain given texts (page 3, "Other Shifting"),
// with the choices of page 4 ("More": dotted notes, earlier adjustments,
// kinds).
#pragma once

#include <finale_plugin.h>

#include <string>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/common/syllables.h"

// Shift Lyrics' options, read by name once a run.
struct ShiftLyricsOptions {
  int shortestShift = 0;    // 0
  int longestShift = 0;     // 1
  int verticalShift = 0;    // 2
  int shortest = 0;         // 3, EDU
  int longest = 0;          // 4, EDU; never below shortest
  bool onlyUnshifted = false;  // 5
  int plainShift = 0;       // 6
  int punctuationShift = 0;  // 7
  int softHyphenShift = 0;  // 8
  std::string centredText1;  // 9, trimmed
  int centredShift1 = 0;    // 10
  std::string centredText2;  // 11
  int centredShift2 = 0;    // 12
  std::string leftText1;    // 13
  int leftShift1 = 0;       // 14
  std::string leftText2;    // 15
  int leftShift2 = 0;       // 16
  std::string punctuationOnly;  // 17
  bool adjustExtensions = false;  // 18
  bool dottedAsUndotted = false;  // 19
  int dottedShift = 0;      // 20
  bool modifyAdjusted = false;  // 21
  bool ignoreAdjustments = false;  // 22
  bool verses = false;      // 23
  bool choruses = false;    // 24
  bool sections = false;    // 25
  bool onlyCentred = false;  // 26

  static ShiftLyricsOptions Read(const TOptionValues& values);
};

// Page 1, 2 and 4's rule for the entry's syllables of one kind; without
// `lyricDetails` the document holds no 'dtLE' and every syllable counts as
// centred without asking.
void ShiftLyrics(const ShiftLyricsOptions& options, const EXENTRY& entry, const LyricKind& kind,
                 TLyricTexts* texts = nullptr, bool lyricDetails = true);
// Page 3's rule; the entry stands in `measure`.
void ShiftLyricsOther(const ShiftLyricsOptions& options, int measure, const EXENTRY& entry, const LyricKind& kind,
                      const TStaffSystems& systems, const TPages& pages, const EDTLyricOptions& lyricOptions,
                      TLyricTexts* texts = nullptr);

// The seat of utility 17 and its rows.
ToolSeat ShiftLyricsSeat();
ToolOptionRows ShiftLyricsOptionRows();
