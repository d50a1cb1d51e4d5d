// Documents as score text: opened from it, saved as it, and read back.
#pragma once

#include <score_document.h>

#include <functional>
#include <string>

// Writes `document` as a save writes its text and reads that text back as an
// opening does: the test fails where either refuses it or what comes back
// differs from `document`.
void ExpectSavedAndReadBack(const scoredoc::ScoreDocument& document);

// Opens the score document `text` as the current document, under `name`.
void OpenDocumentText(const std::string& text, const char* name);

// The current document as a save writes it.
std::string SavedText();

// Checks the current document with `check`, then saves it, opens the text
// saved as a new document and checks that one too: its save must be the
// text saved. The reopened document is closed again, and the one saved is
// current as before.
void ExpectTheSameOnceSavedAndOpened(const std::function<void()>& check);
