// Raw texts with caret commands, as documents hand them to the plug-in: the
// plain text without commands, the font runs read from them, and Finale's
// parser of one command at every position. Input: the text's UTF-16 units,
// two bytes each.
#include <finale_plugin.h>
#include <finale_standin.h>

#include <string>

#include "fuzz_support.h"
#include "host/fx_calls.h"
#include "model/cu_text_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  finale_standin::NewDocument(u"Fuzz");
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  CUTextObject object;
  object.Text = text;
  const std::u16string plain = object.GetPlainText();
  fuzz::Check(plain.size() <= text.size(), "the plain text is longer than the text");
  for (int n = 0; n < 3; ++n) {
    EEnigmaFont font{};
    const int16_t found = object.GetFontInfo(font, n);
    fuzz::Check(found == 0 || found == 1, "a font run is found or not");
  }

  // Finale's parser, from every position of the zero-terminated text.
  const std::u16string terminated = text + u'\0';
  const WCHAR* begin = terminated.c_str();
  const WCHAR* end = begin + text.size();
  for (const WCHAR* position = begin; position < end; ++position) {
    uint16_t parsed = 0;
    ETextStyle style{};
    const WCHAR* next = FX_ParseCaretCommand_UTF16(position, &parsed, kTagRawTextBlock, &style, kVersionCurrent);
    fuzz::Check(next >= position && next <= end, "the parser left the text");
    fuzz::Check(parsed == 0 || parsed == 1, "the parser answers 0 or 1");
  }
  return 0;
}
