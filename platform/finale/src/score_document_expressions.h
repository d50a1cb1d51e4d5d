// Text expression definitions and measure expressions in score documents:
// installing the readable ones with their records, and reading back those
// whose records are exactly what installing makes. Used by
// score_document_standin.cpp and score_document_dump.cpp.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <finale_standin.h>

#include "score_document.h"

namespace scoredoc::detail {

// Each definition, in number order: a raw text 'txxp' and a text block of
// kind 'xp' under new numbers (one past the highest in use), the 'SODT'
// record (text block at 0, style at 2, flag word at 10 with the playback
// type and 0x800 for an enclosure, font number and size at 14, placement at
// 24, category at 26, description from 34) and, with an enclosure, a zero
// 'otDe' record. Throws DocumentError naming the definition.
void InstallTextExpressions(const std::vector<TextExpression>& definitions);

// The current document's definitions read from their records, readable or
// not; `readableOnly` keeps those whose records installing would make alike
// (a font of the table at its number, no flag bits or fields beyond the
// readable ones).
std::vector<TextExpression> ReadTextExpressions(bool readableOnly);

// The readable definitions that made `made` (a 'SODT', 'otDe', 'SOTX' or
// 'txxp' record among `allMade`), for a capture that finds it missing from
// the document.
std::set<int> DefinitionsMaking(const RawRecord& made, const std::vector<RawRecord>& allMade,
                                const std::vector<TextExpression>& definitions);

// Each expression at the next inci of its measure, in order (24 bytes:
// definition, position, offsets, staff, flag word, the rest zero), and flag
// 0x4000 of the measure's 'SOMS'.
void InstallMeasureExpressions(const std::vector<MeasureExpression>& expressions);

// The measure expressions of the measures whose every expression reads (incis
// 0, 1, 2 ... without a gap, 24 bytes, zeros past the flag word).
std::vector<MeasureExpression> CaptureMeasureExpressions();

// The visible text of raw text: caret commands removed, ^flat() as 'b' and
// ^sharp() as '#'.
std::string VisibleText(const std::string& text);

// The visible texts of the document's definitions by number: the readable
// ones, then those its raw records hold.
std::map<int, std::string> DefinitionTexts(const ScoreDocument& document);

}  // namespace scoredoc::detail
