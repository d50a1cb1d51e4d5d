// The lists of the character-set conversion, as the options dialog hands them
// to the run (8-bit, ANSI code page), and a raw text converted by them, in
// memory and in the document. Input: the from list, 0xFF, the to list, 0xFF,
// a selector byte (bit 0: forced), then the text's UTF-16 units.
#include <finale_standin.h>
#include <windows.h>

#include <string>

#include "fuzz_support.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/character_set_conversion.h"

namespace {

std::u16string FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

size_t CodePoints(const std::u16string& text) {
  size_t points = 0;
  for (size_t i = 0; i < text.size(); ++i, ++points)
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
  return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  finale_standin::NewDocument(u"Fuzz");
  const std::vector<std::string> parts = fuzz::Parts(data, size, 3);
  TE->sortTables.Load("");
  const CharacterConversion conversion(FromAnsi(parts[0]), FromAnsi(parts[1]));
  for (size_t i = 0; i < conversion.from.size() && i < conversion.to.size(); ++i) {
    fuzz::Check(conversion.from[i] != conversion.to[i], "a pair that changes nothing was kept");
    fuzz::Check(conversion.to[i] != 0, "a pair that ends a text was kept");
  }

  const bool force = !parts[2].empty() && (parts[2][0] & 1) != 0;
  const std::u16string text = parts[2].empty() ? std::u16string() : fuzz::Units(parts[2].substr(1));
  std::u16string converted = text;
  const bool changed = ConvertString(converted, conversion, force);
  fuzz::Check(changed == (converted != text), "the answer says otherwise than the text");
  fuzz::Check(CodePoints(converted) == CodePoints(text), "a character was lost or made");

  // The same text as a lyric of the document: converted whole, written only
  // when it changed.
  const std::u16string stored = text.substr(0, text.find(u'\0'));
  std::vector<uint8_t> bytes((stored.size() + 1) * 2, 0);
  for (size_t i = 0; i < stored.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(stored[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(stored[i] >> 8);
  }
  finale_standin::PutRecord(kTagRawTextVerse, finale_standin::OtherKey(1), bytes);
  ConvertUmlautsForTag(kTagRawTextVerse, conversion, 1, 2);
  std::u16string expected = stored;
  ConvertString(expected, conversion, false);
  const auto after = finale_standin::GetRecord(kTagRawTextVerse, finale_standin::OtherKey(1));
  fuzz::Check(after.has_value(), "the lyric went");
  fuzz::Check(std::u16string(reinterpret_cast<const char16_t*>(after->data()), after->size() / 2 - 1) == expected,
              "the lyric was not converted whole");
  return 0;
}
