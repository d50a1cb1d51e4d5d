// The lyrics of the current document as a script shows them ("dump lyrics").
#pragma once

#include <string>
#include <vector>

namespace quodeck_host {

// The lyrics of measures first..last: the texts, each syllable assigned to
// an entry there (staff, measure, layer, entry; kind, text and syllable
// number, its text, offsets, word extension and 'edLE' layout word, the
// entry's 'dtLE' bytes), the tie records of those entries, and the lyric
// baselines of the document:
//   Lyrics of measures 1-2:
//     verse 1: "Ah , la"
//     staff 1, m1, layer 1, entry 1: verse 1.1 "Ah" offset -5 0, extension 0, layout 0x0202
//     baseline verse 1 (system 0, staff 0): -144
std::vector<std::string> DescribeLyrics(int first, int last);

}  // namespace quodeck_host
