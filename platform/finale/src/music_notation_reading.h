// Reading a layer's music one measure at a time, for the document reader
// that never holds a whole score's entries at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "music_notation.h"

namespace scoredoc {

// Reads one measure's text into `out`, reusing the entries it already holds
// (and their notes' storage); error columns count from `columnBase`.
void ParseMeasureMusicInto(std::string_view text, std::size_t columnBase, MeasureMusic& out);

// Why the notation of `music` would not read back as the reader reads it (a
// tuplet its notes do not fill: "tuplet 3:2 expects 1536 EDU of notes, holds
// 2048"), or an empty text when it would: the one rule by which a save
// refuses music and an opening refuses the raw records that make such music.
std::string ReadBackProblem(const MeasureMusic& music);

// CalcEntryTimings into `out`, reusing its storage.
void CalcEntryTimingsInto(const MeasureMusic& music, std::vector<EntryTiming>& out);

// Calls visit(text, start) for each measure of a layer's text (measures
// separated by '|'; an empty text is one empty measure), `start` being where
// the measure's text begins in the layer's. A NotationError from the visit
// comes out naming the measure, as ParseLayerMusic names it.
template <typename Visit>
void ForEachMeasureText(std::string_view text, Visit visit) {
  std::size_t start = 0;
  for (std::size_t measure = 1;; ++measure) {
    const std::size_t bar = text.find('|', start);
    const std::string_view piece = text.substr(start, bar == std::string_view::npos ? bar : bar - start);
    try {
      visit(piece, start);
    } catch (const NotationError& e) {
      throw NotationError(e.Column(), "measure " + std::to_string(measure) + ": " + e.Message());
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

}  // namespace scoredoc
