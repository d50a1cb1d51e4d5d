// The host text services the score model uses, in the shapes the model
// needs: eu16string results instead of the shared static buffers of the host
// text functions, which they call.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>

#include "host/eu16string.h"

namespace model_texts {

constexpr int kTextUnits = 1000;  // longest text read, terminator included

// Text block `number` (26-byte layout) with its raw text, caret commands
// removed with `stripCarets`; the block record is copied to `block` when one
// is given and the block loads. A missing block or raw text gives "".
eu16string ReadTextBlock(int number, bool stripCarets, EDTTextBlock2004* block);

// Writes `text` as the raw text of `block`, then creates (number -1) or saves
// the block; see fx_puttextblock2004.
bool WriteTextBlock(int16_t& number, EDTTextBlock2004& block, const eu16string& text, EXTAG tag);

// The staff's full name, else its abbreviated name; empty when the staff
// record does not load.
eu16string StaffName(int staff);

// Caret commands removed (txt_strip_carets).
eu16string StripCarets(const eu16string& text);

// The text in the ANSI code page.
std::string ToAnsi(const eu16string& text);

}  // namespace model_texts
