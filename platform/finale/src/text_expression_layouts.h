// The inline text of the oldest text expression definition layout ('SODT'
// with kVersionOldRecords): the text of the definition's text block ('SOTX'
// number at byte 0 of the stored definition, raw text 'tx' + its kind), seen
// as Windows-1252, without the font, size and style commands it begins with,
// which that layout keeps in its words 0 and 1. The record functions apply
// these around the record views.
#pragma once

#include "record_bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace finale_standin::detail {

// Words 0 (font number, size) and 1 (style) of the oldest layout's view,
// when the definition's text block begins with a font command: the font
// named there (by name in the document's font table, else by the number
// after its comma), the size of a size command (else the stored size), the
// style of a style command (else the stored style). Without such a command the view keeps
// the stored words.
void ApplyTextBlockFontWords(RecordBytes stored, std::vector<uint8_t>& view);

// The text of the stored definition's text block after its leading font,
// size and style commands (empty when it has no block).
std::string TextExpressionInlineText(RecordBytes stored);

// Writes `text` into the stored definition's text block, after the commands
// of its font, size and style (for a font of the document's table with a
// size: "^font(name,n)^size(s)^nfx(e)", as score documents write them; none
// otherwise); a definition without
// one gets a new raw text 'txxp' and a new text block of kind 'xp', whose
// number goes to byte 0 of `stored`. False when a record could not be made.
bool StoreTextExpressionInlineText(std::vector<uint8_t>& stored, const std::string& text);

}  // namespace finale_standin::detail
