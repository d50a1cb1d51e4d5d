// Character set conversion (utility 30, "QD C&haracter set conversion..."):
// replaces characters in the raw texts of lyrics, text blocks and text
// expressions, character for character, by a from list and a to list; the
// default lists repair texts written in the Mac OS Roman code page and read
// as Windows text. Texts set in a music font or an excluded font stay.
#pragma once

#include <finale_plugin.h>

#include <string>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// One run's conversion: the pairs of the two lists (code points) with the
// pairs that change nothing dropped, and the font commands of the fonts
// whose texts are left alone, upper-cased.
struct CharacterConversion {
  // `from` and `to` in UTF-16; the n-th code point of `from` turns into the
  // n-th of `to` (the first occurrence counts; one beyond `to` stays). The
  // pairs of equal characters and those that turn a character into a zero
  // are dropped.
  CharacterConversion(const std::u16string& from, const std::u16string& to);

  std::u32string from;                      // after the equal pairs were dropped
  std::u32string to;
  std::vector<std::u16string> fontCommands;  // "^FONT(FONT0," and "^FONT(" + each sort table's name
};

// Converts one text in place, code point for code point: true when any
// character changed. Unless `force`, a text without "^FONT" (in any case),
// or with the font command of a music font or an excluded font, stays.
bool ConvertString(std::u16string& text, const CharacterConversion& conversion, bool force);

// Converts every raw text of one kind numbered first .. last - 1, read whole
// in UTF-16; writes back only the texts that changed. With a `progress`
// window, a cancel there stops it before the next text: false then, the
// texts before it converted.
bool ConvertUmlautsForTag(EXTAG tag, const CharacterConversion& conversion, int first, int last,
                          FXMASSEDIT progress = nullptr);

// The run: 8-bit lists in the ANSI code page (the option texts), and the
// fonts to exclude besides the music fonts (comma-separated). A cancel in its
// progress window stops it before the next text and keeps what it converted.
void ConvertUmlauts(const std::string& from, const std::string& to, const std::string& excluded);

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CharacterSetConversionOptionRows();
// The seat of utility 30.
ToolSeat CharacterSetConversionSeat();
