/*
 * Converts setting bytes to and from hexadecimal text, and prepares menu and message texts. The
 * two hexadecimal functions mirror each other, high digit first, so text from one restores the
 * same bytes through the other. Both clean overloads share one template, which removes marks first
 * and cuts the tab second.
 */
#include "host/option_text.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kAccelerator = '&';
constexpr char kBackspace = '\b';
constexpr char kTab = '\t';
constexpr size_t kAfterBackspace = 99;  // characters removed behind a backspace
constexpr size_t kShortcutLength = 255;  // characters removed from the tab on

// The seven Mac Roman characters of the message tables and their
// Windows-1252 twins.
struct MacToWindows {
  unsigned char mac;
  unsigned char windows;
};
constexpr MacToWindows kMacToWindows[] = {
    {0x80, 0xC4},  // Ä
    {0x85, 0xD6},  // Ö
    {0x86, 0xDC},  // Ü
    {0x8A, 0xE4},  // ä
    {0x9A, 0xF6},  // ö
    {0x9F, 0xFC},  // ü
    {0xA7, 0xDF},  // ß
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The same walk for 8-bit and 16-bit texts.
template <typename Text>
Text CleanMenuText(Text text, bool cutTab) {
  size_t i = 0;
  while (i < text.size()) {
    // Nothing advances after an erase, because the next character has moved to i; "&&" therefore
    // loses both marks.
    if (text[i] == kAccelerator) {
      text.erase(i, 1);
    } else if (text[i] == kBackspace) {
      // Removes the backspace and up to 99 characters behind it; erase stops at the end of a
      // shorter text.
      text.erase(i, 1 + kAfterBackspace);
    } else {
      ++i;
    }
  }
  if (cutTab) {
    const auto tab = text.find(static_cast<typename Text::value_type>(kTab));
    // The count includes the tab itself, so characters beyond the 255 move up to its place.
    if (tab != Text::npos) text.erase(tab, kShortcutLength);
  }
  return text;
}

}  // namespace

std::string DataToHex(const void* bytes, int n) {
  std::string text;
  if (bytes == nullptr || n <= 0) return text;
  const auto* data = static_cast<const unsigned char*>(bytes);
  text.reserve(2 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    text += kHexDigits[data[i] >> 4];
    text += kHexDigits[data[i] & 0x0F];
  }
  return text;
}

void HexToData(const std::string& text, void* out, int n) {
  if (out == nullptr) return;
  auto* data = static_cast<unsigned char*>(out);
  for (int i = 0; i < n; ++i) {
    const size_t at = 2 * static_cast<size_t>(i);
    int value = 0;
    // With n = 3, "1F3" gives 0x1F, then 3 from the lone digit, then 0 for the missing pair.
    if (at + 1 < text.size()) {
      const int high = HexValue(text[at]);
      const int low = HexValue(text[at + 1]);
      value = (high < 0 || low < 0) ? 0 : high * 16 + low;
    } else if (at < text.size()) {
      value = std::max(HexValue(text[at]), 0);
    }
    data[i] = static_cast<unsigned char>(value);
  }
}

std::string clean(std::string text, bool cutTab) { return CleanMenuText(std::move(text), cutTab); }

eu16string clean(eu16string text, bool cutTab) {
  return eu16string(CleanMenuText(std::move(text.units()), cutTab));
}

char* toWin(char* text) {
  if (text == nullptr) return text;
  for (char* p = text; *p != 0; ++p) {
    for (const auto& row : kMacToWindows) {
      // Where char is signed, 0x80 would read as -128 and never match the table without the cast.
      if (static_cast<unsigned char>(*p) == row.mac) {
        *p = static_cast<char>(row.windows);
        break;
      }
    }
  }
  return text;
}
