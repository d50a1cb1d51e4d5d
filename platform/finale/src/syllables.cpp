// The syllables of lyric texts: FX_GetSyllable_UTF16 and FX_SyllableInfo.
//
// One rule serves both. A raw lyric text is split into syllables: runs of
// characters between blanks (space, tab, line feed, carriage return); within
// a run, a hyphen-minus after at least one character ends the syllable (it
// is not part of it, and marks the syllable as hyphenated) and the rest of
// the run is the next syllable. Caret commands belong to no syllable and do
// not split one; a syllable's style is the plain style (font 1, size 12, no
// effects) changed by the commands between the syllable before it (or the
// start of the scan) and its end. An unclosed caret is an ordinary character.
#include <windows.h>
#include <win_standin.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fx_impl.h"
#include "standin_state.h"

namespace finale_standin::fx {
namespace {

constexpr int16_t kPlainFont = 1;
constexpr int16_t kPlainSize = 12;
// The width estimate: (size x characters x 16 / 12) / 2 EVPU.
constexpr int64_t kWidthNumerator = 16;
constexpr int64_t kWidthDenominator = 12 * 2;

struct Syllable {
  size_t start = 0;      // unit of its first character
  bool hyphen = false;   // a hyphen-minus ends it
  ETextStyle style{};    // the style the commands before it set
  std::u16string text;   // its characters, caret commands left out
  std::string ansi;      // the same in Windows-1252, as FX_SyllableInfo delivers them
};

ETextStyle PlainStyle() {
  ETextStyle style{};
  style.font = kPlainFont;
  style.size = kPlainSize;
  return style;
}

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The complete caret command at p applied to style: the position after it,
// or p when none starts there.
const WCHAR* SkipCommand(const WCHAR* p, ETextStyle& style) {
  return *p == u'^' ? ParseCaretCommand_UTF16(p, nullptr, 0, &style, kVersionCurrent) : p;
}

// The syllable at or after p (in a zero-terminated text); p moves behind it.
// False when no syllable is left.
bool NextSyllable(const WCHAR*& p, const WCHAR* origin, Syllable& out) {
  out = Syllable{};
  out.style = PlainStyle();
  for (;;) {
    if (*p == 0) return false;
    if (IsBlank(*p)) {
      ++p;
      continue;
    }
    const WCHAR* after = SkipCommand(p, out.style);
    if (after == p) break;
    p = after;
  }
  out.start = static_cast<size_t>(p - origin);
  while (*p != 0 && !IsBlank(*p)) {
    const WCHAR* after = SkipCommand(p, out.style);
    if (after != p) {
      p = after;
      continue;
    }
    if (*p == u'-' && !out.text.empty()) {
      out.hyphen = true;
      ++p;
      break;
    }
    out.text.push_back(*p++);
  }
  return true;
}

// Every syllable of a stored raw text (units up to the first zero; an odd
// last byte is the low byte of a last unit, as a load delivers it).
std::vector<Syllable> SyllablesOf(detail::RecordBytes bytes) {
  std::u16string text((bytes.size() + 1) / 2, u'\0');
  if (!bytes.empty()) std::memcpy(text.data(), bytes.data(), bytes.size());
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  std::vector<Syllable> syllables;
  const WCHAR* p = text.c_str();
  for (Syllable s; NextSyllable(p, text.c_str(), s);) {
    s.ansi = win_standin::Narrow(s.text, CP_ACP);
    syllables.push_back(std::move(s));
  }
  return syllables;
}

// The raw text tag of a lyric kind named by its raw text or assignment tag; 0
// for any other tag.
EXTAG RawTextTagOf(EXTAG tag) {
  if (tag == kTagVerseAssign || tag == kTagRawTextVerse) return kTagRawTextVerse;
  if (tag == kTagChorusAssign || tag == kTagRawTextChorus) return kTagRawTextChorus;
  if (tag == kTagSectionAssign || tag == kTagRawTextSection) return kTagRawTextSection;
  return 0;
}

}  // namespace

const WCHAR* GetSyllable_UTF16(const WCHAR* position, int32_t skip, EXTAG, ETextStyle* style, EVERSION) {
  if (position == nullptr || skip < 0) return nullptr;
  const WCHAR* p = position;
  Syllable syllable;
  for (int32_t i = 0; i <= skip; ++i)
    if (!NextSyllable(p, position, syllable)) return nullptr;
  if (style != nullptr) *style = syllable.style;
  return position + syllable.start;
}

// Each text's syllables are worked out once, their Windows-1252 characters
// with them, and kept until the text is written again: a run that reads many
// syllables of one text converts each of them once, not once a call.
FXBOOL SyllableInfo(EXTAG tag, int16_t text, int16_t syllable, char* buffer, int32_t size, int32_t* length,
                    ETextStyle* style, int16_t* hyphen, int32_t* width, EVERSION) {
  detail::Document* doc = detail::CurrentOrNull();
  const EXTAG rawTag = RawTextTagOf(tag);
  if (doc == nullptr || rawTag == 0 || syllable < 1) return 0;
  const auto syllables = doc->data.records.Derived<std::vector<Syllable>>(
      rawTag, detail::StoreKey{static_cast<uint16_t>(text), 0, 0}, SyllablesOf);
  if (!syllables || static_cast<size_t>(syllable) > syllables->size()) return 0;
  const Syllable& found = (*syllables)[static_cast<size_t>(syllable) - 1];
  const std::string& bytes = found.ansi;
  const size_t delivered = buffer != nullptr && size > 0 ? std::min(bytes.size(), static_cast<size_t>(size) - 1) : 0;
  if (buffer != nullptr && size > 0) {
    std::memcpy(buffer, bytes.data(), delivered);
    buffer[delivered] = '\0';
  }
  if (length != nullptr) *length = static_cast<int32_t>(delivered);
  if (style != nullptr) *style = found.style;
  if (hyphen != nullptr) *hyphen = found.hyphen ? 1 : 0;
  if (width != nullptr) {
    const int64_t estimate = int64_t{found.style.size} * static_cast<int64_t>(found.text.size()) * kWidthNumerator /
                             kWidthDenominator;
    *width = static_cast<int32_t>(std::clamp<int64_t>(estimate, INT32_MIN, INT32_MAX));
  }
  return 1;
}

}  // namespace finale_standin::fx
