// A UTF-16 text with caret commands (Finale's inline formatting: '^', a
// command name and its arguments in parentheses), with its plain text and
// the font, size and style its font commands give.
#pragma once

#include <finale_plugin.h>

#include <optional>
#include <string>

#include "model/ce_data.h"

class CUTextObject : public CEData {
 public:
  // The text-block record 'SOTX' (26 bytes) and raw texts 'txbl'; no text.
  CUTextObject();

  // The text without caret commands: "^flat()" becomes 'b', every other
  // complete command "^...(...)" disappears; a caret without a complete
  // command after it stays, with everything after it. Empty without text.
  std::u16string GetPlainText() const;
  // Reads the (n + 1)-th run of commands that starts with a caret and an
  // 'f' into `font` (font number, size, effects, starting from the values
  // `font` holds) and answers 1; 0 with `font` unchanged when the text has
  // no such run.
  virtual int16_t GetFontInfo(EEnigmaFont& font, int n) const;

  char16_t Caret = u'^';
  char16_t Open = u'(';
  char16_t Close = u')';
  std::optional<std::u16string> Text;  // the loaded raw text; none before loading
  EXTAG RawTextTag = 0;                // tag of the raw-text record
  int16_t TextNumber = 0;              // number of the loaded raw text
};
