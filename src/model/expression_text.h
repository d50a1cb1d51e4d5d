// The raw text of a text expression definition ('txxp') as a text object:
// loaded by its number, and falling back to the document's default font for
// text expressions when its text names none.
#pragma once

#include <finale_plugin.h>

#include "model/cu_text_object.h"

class CExpressionText : public CUTextObject {
 public:
  // Record and raw-text tag 'txxp'.
  CExpressionText();

  // Loads raw text `number` (index 0): asks Finale for its size, then reads
  // it; Finale's answer to the last call. On failure the object has no text.
  int16_t Load(int16_t number, EVERSION version);
  // The base answer when it is 1; otherwise 0 for n other than 0, and for
  // n = 0 the default font of text expressions ('pfdf' item 15) with 1 (a
  // missing preference leaves `font` as it was).
  int16_t GetFontInfo(EEnigmaFont& font, int n) const override;
};
