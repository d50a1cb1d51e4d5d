// Text blocks attached to measures in score documents: installing the
// readable ones with their blocks and raw texts, and reading them back. Used
// by score_document_standin.cpp and score_document_dump.cpp.
#pragma once

#include <set>
#include <vector>

#include "score_document.h"

namespace scoredoc::detail {

// Each text, in order: a raw text 'txbl' and a 48-byte text block ('SOTX',
// the raw text's number at 0, 1 at byte 2 for a bounded block, kind 'bl' at
// 24, the rest zero) under new numbers (one past the highest in use), and a
// 10-byte 'dtmt' assignment (block, offsets, the rest zero) at the next inci
// of its staff and measure. Throws DocumentError naming the text.
void InstallMeasureTexts(const std::vector<MeasureText>& texts);

// The 'dtmt' assignments of the current document whose staff and measure are
// the score's and whose block and raw text load, in key order (staff,
// measure, inci); a block's word at byte 2 other than 0 reads as bounded.
std::vector<MeasureText> CaptureMeasureTexts();

// The texts (indexes into `texts`, which installing made in that order) that
// made the record `made` (a 'dtmt', 'SOTX' or 'txbl' record among `allMade`).
std::set<int> MeasureTextsMaking(const RawRecord& made, const std::vector<RawRecord>& allMade,
                                 const std::vector<MeasureText>& texts);

}  // namespace scoredoc::detail
