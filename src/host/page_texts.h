// Page texts with their text, for moving them between documents.
#pragma once

#include <finale_plugin.h>

#include "host/eu16string.h"

struct TPageTextU {
  EDTPageText Record{};       // the page text record
  EDTTextBlock2004 Block{};   // its text block
  eu16string Text;            // the block's text, caret commands kept
  int Page = 0;
};

// Loads page text `inci` of the page with its text; false when the page text
// is missing.
bool fx_loadpagetext(int page, TPageTextU& t, int inci);

// Stores the text as a new text block with a new raw text and appends a new
// page text on the text's page. Returns whether Finale created the page text.
bool fx_savepagetext(TPageTextU t);
