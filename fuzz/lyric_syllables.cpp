// Syllables of lyric texts of any bytes, as a damaged or foreign document may
// hold them (unclosed carets, lone hyphens, no terminator): the syllable
// reader, the count of syllables (calls of one syllable on until none is
// left) and the host's syllable information. Whatever the text, every
// answer points inside it, the count ends, each syllable the count reaches
// can be read, and none past it. A lyric line of Word Extensions counts the
// same syllables, and the option space it appends to the text becomes the
// text's one more syllable. Input: the raw verse text's bytes up to a
// byte 0xFF, then one byte naming a syllable to read.
#include <finale_standin.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/fx_calls.h"
#include "host/host_texts.h"
#include "tools/lyrics/lyric_line.h"
#include "tools/common/syllables.h"

namespace {

namespace fs = finale_standin;

constexpr int16_t kText = 1;
constexpr int kBytes = 100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  fs::NewDocument(u"Fuzz");
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  const std::string& raw = parts[0];
  fs::PutRecord(kTagRawTextVerse, fs::OtherKey(kText), std::vector<uint8_t>(raw.begin(), raw.end()));

  // The text as the plug-in reads it back: units up to the first zero.
  std::u16string text;
  ReadWholeRawText(kTagRawTextVerse, kText, text);
  const WCHAR* start = reinterpret_cast<const WCHAR*>(text.c_str());
  const WCHAR* end = start + text.size();

  // Calls of one syllable on from the start, until none is left.
  int after = 0;
  for (const WCHAR* p = start;;) {
    const WCHAR* next = FX_GetSyllable_UTF16(p, 1, kTagRawTextVerse, nullptr, kVersionCurrent);
    if (next == nullptr) break;
    fuzz::Check(next > p && next < end, "a syllable outside the text, or no progress through it");
    p = next;
    fuzz::Check(++after <= static_cast<int>(text.size()), "more syllables than characters");
  }
  const bool any = FX_GetSyllable_UTF16(start, 0, kTagRawTextVerse, nullptr, kVersionCurrent) != nullptr;
  const int syllables = any ? after + 1 : 0;

  const int wanted = parts[1].empty() ? 1 : static_cast<unsigned char>(parts[1][0]);
  for (int n : {1, wanted, syllables, syllables + 1}) {
    char buffer[kBytes];
    std::memset(buffer, '#', sizeof buffer);
    int32_t length = -1;
    int16_t hyphen = 0;
    int32_t width = 0;
    ETextStyle style{};
    const bool read = FX_SyllableInfo(kTagVerseAssign, kText, static_cast<int16_t>(n), buffer, kBytes, &length,
                                      &style, &hyphen, &width, kVersionCurrent) != 0;
    fuzz::Check(read == (n >= 1 && n <= syllables), "a syllable the count does not reach, or one it reaches missing");
    if (read) fuzz::Check(length >= 0 && length < kBytes && buffer[length] == '\0', "the text is not cut to the buffer");
    EDTLyricAssign record{};
    record.lyric = kText;
    record.syllable = static_cast<int16_t>(n);
    GetSyllable(record, kTagRawTextVerse, style);
    GetSyllableWidth(record, kTagRawTextVerse);
  }

  // The lyric line of the text counts what the scan counted; an option space
  // appended in the syllable's own style (or another, with its caret
  // commands) is one syllable more, and reads as a lone option space.
  CLyricInfo line;
  line.Start(0, kText, nullptr);
  fuzz::Check(line.SyllableCount() == syllables, "the line counts other syllables than the scan");
  ETextStyle appendStyle{};
  appendStyle.font = 1;
  appendStyle.size = static_cast<int16_t>(parts[1].size() > 1 ? 8 + static_cast<unsigned char>(parts[1][1]) % 20 : 12);
  line.AddOptionSpace(appendStyle, TWordExtOptions{}, kModeExtensions);
  // A caret command the text leaves open at its end takes what follows into
  // its arguments; such a damaged text is only run, not counted again.
  const size_t caret = text.rfind(u'^');
  if (caret != std::u16string::npos && text.find(u')', caret) == std::u16string::npos) return 0;
  CLyricInfo recount;
  recount.Start(0, kText, nullptr);
  fuzz::Check(line.SyllableCount() == syllables + 1 && recount.SyllableCount() == syllables + 1,
              "the appended option space is not one syllable more");
  char buffer[kBytes] = {};
  int32_t length = 0;
  fuzz::Check(FX_SyllableInfo(kTagVerseAssign, kText, static_cast<int16_t>(syllables + 1), buffer, kBytes, &length,
                              nullptr, nullptr, nullptr, kVersionCurrent) != 0 &&
                  length == 1 && static_cast<unsigned char>(buffer[0]) == 0xA0,
              "the appended syllable is not a lone option space");
  return 0;
}
