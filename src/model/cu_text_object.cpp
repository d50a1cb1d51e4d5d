/*
 * Sets up an empty text-block record and interprets the caret commands of the loaded text.
 * GetPlainText strips them from a copy by plain searching, while GetFontInfo finds a font command
 * itself and leaves its parsing to Finale. Neither changes the stored text.
 */
#include "model/cu_text_object.h"

#include "host/fx_calls.h"

namespace {

constexpr size_t kTextBlockSize = sizeof(EDTTextBlock2004);
constexpr std::u16string_view kFlat = u"^flat()";

}  // namespace

CUTextObject::CUTextObject() {
  Tag = kTagTextBlock;
  Record.assign(kTextBlockSize, 0);
  RawTextTag = kTagRawTextBlock;
}

std::u16string CUTextObject::GetPlainText() const {
  std::u16string text = Text.value_or(std::u16string());
  size_t from = 0;
  for (;;) {
    const size_t caret = text.find(Caret, from);
    if (caret == std::u16string::npos) break;
    const size_t open = text.find(Open, caret + 1);
    const size_t close = open == std::u16string::npos ? std::u16string::npos : text.find(Close, open + 1);
    // A caret without a complete command stays, and so does the rest.
    if (close == std::u16string::npos) break;
    size_t removeFrom = caret;
    if (std::u16string_view(text).substr(caret, kFlat.size()) == kFlat) {
      // The caret's own place takes the 'b', and erasing starts one unit later:
      // "B^flat()^size(12)x" becomes "Bb^size(12)x" and then "Bbx".
      text[caret] = u'b';
      removeFrom = caret + 1;
    }
    text.erase(removeFrom, close + 1 - removeFrom);
    // The search resumes at the same index, because after an erase the next command may have moved
    // there.
    from = caret;
  }
  return text;
}

int16_t CUTextObject::GetFontInfo(EEnigmaFont& font, int n) const {
  if (!Text || n < 0) return 0;
  const std::u16string& text = *Text;
  const auto length = static_cast<long>(text.size());
  auto runStartsAt = [&](long p) { return text[static_cast<size_t>(p)] == Caret && text[static_cast<size_t>(p) + 1] == u'f'; };
  long p = -1;
  for (int run = 0; run <= n; ++run) {
    // Steps past the previous match; from -1 this makes the first search start at 0.
    ++p;
    while (p < length - 2 && !runStartsAt(p)) ++p;
  }
  // The length test comes first because runStartsAt also reads the unit after p.
  if (p >= length - 1 || !runStartsAt(p)) return 0;
  ETextStyle style{};
  style.font = font.font;
  style.size = font.size;
  style.effects = font.effects;
  const WCHAR* position = text.c_str() + p;
  while (*position == Caret) {
    uint16_t parsed = 0;
    const WCHAR* next = FX_ParseCaretCommand_UTF16(position, &parsed, kTagRawTextBlock, &style, kVersionCurrent);
    // Without progress the loop would never end, so a null or unmoved position stops it; what was
    // parsed so far is kept.
    if (next == nullptr || next <= position) break;
    position = next;
  }
  font.font = style.font;
  font.size = style.size;
  font.effects = style.effects;
  return 1;
}
