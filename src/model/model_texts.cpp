/*
 * Wraps the host's text calls so that each result is an eu16string of its own, which a later host
 * call cannot overwrite.
 */
#include "model/model_texts.h"

#include <vcl.h>

#include "host/caret_strip.h"
#include "host/host_texts.h"
#include "host/text_helpers.h"

namespace model_texts {

eu16string ReadTextBlock(int number, bool stripCarets, EDTTextBlock2004* block) {
  EDTTextBlock2004 loaded{};
  const unsigned short* text = fx_gettextblock2004_utf16(static_cast<short>(number), stripCarets, &loaded);
  // A block that does not load leaves the caller's record as it was.
  EDataID key{};
  key.other.cmper = static_cast<uint16_t>(number);
  uint32_t size = 0;
  // The text call does not tell whether the block exists, so a second load without a buffer asks
  // just that.
  if (block != nullptr && number != 0 && FX_LoadEData(kTagTextBlock, &key, nullptr, &size, kVersionCurrent) != 0)
    *block = loaded;
  return eu16string(text);
}

bool WriteTextBlock(int16_t& number, EDTTextBlock2004& block, const eu16string& text, EXTAG tag) {
  // The host call takes a short by reference; its value goes back to the caller even when the
  // write fails.
  short blockNumber = number;
  const bool ok = fx_puttextblock2004(blockNumber, block, text.c_str(), tag);
  number = blockNumber;
  return ok;
}

eu16string StaffName(int staff) { return eu16string(fx_getinstname_utf16(static_cast<short>(staff))); }

eu16string StripCarets(const eu16string& text) {
  eu16string stripped = text;
  txt_strip_carets(stripped);
  return stripped;
}

std::string ToAnsi(const eu16string& text) { return eu16stringToAnsiString(text).str(); }

}  // namespace model_texts
