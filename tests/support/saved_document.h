// A document as a save writes it and an opening reads it back.
#pragma once

#include <score_document.h>

// Writes `document` as a save writes its text and reads that text back as an
// opening does: the test fails where either refuses it or what comes back
// differs from `document`.
void ExpectSavedAndReadBack(const scoredoc::ScoreDocument& document);
