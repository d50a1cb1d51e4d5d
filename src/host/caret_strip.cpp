#include "host/caret_strip.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;

// Where a captured argument goes: a buffer and its capacity in characters.
template <typename Char>
struct Capture {
  Char* buffer = nullptr;
  int capacity = 0;
};

// The capture buffers of one variant, by command name.
template <typename Char>
struct CaptureTargets {
  Capture<Char> font;
  Capture<Char> size;
  Capture<Char> efx;
};

// True when the zero-terminated text at `at` is exactly `name`.
template <typename Char>
bool NameIs(const Char* at, std::string_view name) {
  size_t i = 0;
  for (; i < name.size(); ++i) {
    if (at[i] != static_cast<Char>(static_cast<unsigned char>(name[i]))) return false;
  }
  return at[i] == 0;
}

// Copies the zero-terminated argument into the capture, cut to its capacity.
template <typename Char>
void CaptureArgument(const Char* argument, const Capture<Char>& into) {
  int n = 0;
  while (n < into.capacity - 1 && argument[n] != 0) {
    into.buffer[n] = argument[n];
    ++n;
  }
  into.buffer[n] = 0;
}

void UpdateEffectBits() {
  const std::string_view effects(Host.caretefx, strnlen(Host.caretefx, kCaretEffectsBytes));
  if (effects.find("bold") != std::string_view::npos) Host.icaretefx |= kCaretEffectBold;
  if (effects.find("italic") != std::string_view::npos) Host.icaretefx |= kCaretEffectItalic;
  if (effects.find("underline") != std::string_view::npos) Host.icaretefx |= kCaretEffectUnderline;
}

template <typename Char>
void StripCarets(Char* text, const CaptureTargets<Char>& targets, bool trackEffects) {
  size_t r = 0;
  size_t w = 0;
  bool plainSeen = false;
  while (text[r] != 0) {
    const Char c = text[r];
    if (c != static_cast<Char>('^')) {
      if (c == kLineFeed || c == kCarriageReturn) {
        text[w] = static_cast<Char>(' ');
      } else {
        text[w] = c;
        plainSeen = true;
      }
      ++r;
      ++w;
      continue;
    }
    // The command runs from the caret up to and including the first ')', or
    // to the end of the text.
    const size_t nameStart = r + 1;
    size_t end = nameStart;
    while (text[end] != 0 && text[end] != static_cast<Char>(')')) ++end;
    const size_t next = text[end] == 0 ? end : end + 1;
    size_t firstParen = 0;
    bool hasParen = false;
    for (size_t i = nameStart; i < end; ++i) {
      if (text[i] == static_cast<Char>('(')) {
        if (!hasParen) firstParen = i;
        hasParen = true;
        text[i] = 0;  // ends the name (and any argument part) in place
      }
    }
    // The name ends at the first '(' (now a zero); without one it runs on to
    // the end of the text and so matches no name unless it ends the text.
    const Char* name = text + nameStart;
    if (NameIs(name, "flat")) {
      text[w++] = static_cast<Char>('b');
    } else if (NameIs(name, "sharp")) {
      text[w++] = static_cast<Char>('#');
    } else if (!plainSeen && hasParen) {
      // The argument ends at the command's ')' (or the end of the text).
      const Char closing = text[end];
      text[end] = 0;
      const Char* argument = text + firstParen + 1;
      if (NameIs(name, "font") && targets.font.buffer != nullptr) CaptureArgument(argument, targets.font);
      if (NameIs(name, "size") && targets.size.buffer != nullptr) CaptureArgument(argument, targets.size);
      if (NameIs(name, "efx") && targets.efx.buffer != nullptr) CaptureArgument(argument, targets.efx);
      text[end] = closing;
    }
    if (trackEffects) UpdateEffectBits();
    r = next;
  }
  text[w] = 0;
}

}  // namespace

void txt_strip_carets(unsigned short* text) {
  if (text == nullptr) return;
  CaptureTargets<unsigned short> targets;
  targets.size = {Host.ucaretsize, kCaretSizeUnits};
  StripCarets(text, targets, false);
}

void txt_strip_carets(char* text) {
  Host.caretefx[0] = 0;
  Host.icaretefx = 0;
  if (text == nullptr) return;
  CaptureTargets<char> targets;
  targets.font = {Host.caretfont, kCaretFontBytes};
  targets.size = {Host.caretsize, kCaretSizeBytes};
  targets.efx = {Host.caretefx, kCaretEffectsBytes};
  StripCarets(text, targets, true);
}

void txt_strip_carets(eu16string& s) {
  std::vector<unsigned short> buffer(s.units().begin(), s.units().end());
  buffer.push_back(0);
  txt_strip_carets(buffer.data());
  s = eu16string(buffer.data());
}
