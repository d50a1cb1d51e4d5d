// The inline text of the oldest text expression definition layout ('SODT'
// with kVersionOldRecords): the text of the definition's text block ('SOTX'
// number at byte 0 of the stored definition, raw text 'tx' + its kind), seen
// as Windows-1252. The record functions apply these around the record views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace finale_standin::detail {

// The text of the stored definition's text block (empty when it has none).
std::string TextExpressionInlineText(const std::vector<uint8_t>& stored);

// Writes `text` into the stored definition's text block; a definition without
// one gets a new raw text 'txxp' and a new text block of kind 'xp', whose
// number goes to byte 0 of `stored`. False when a record could not be made.
bool StoreTextExpressionInlineText(std::vector<uint8_t>& stored, const std::string& text);

}  // namespace finale_standin::detail
