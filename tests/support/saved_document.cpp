#include "saved_document.h"

#include <gtest/gtest.h>

#include <string>

void ExpectSavedAndReadBack(const scoredoc::ScoreDocument& document) {
  std::string saved;
  ASSERT_NO_THROW(saved = scoredoc::WriteScoreDocument(document));
  scoredoc::ScoreDocument reread;
  ASSERT_NO_THROW(reread = scoredoc::ReadScoreDocument(saved, "saved.json"));
  EXPECT_EQ(reread, document);
}

void OpenDocumentText(const std::string& text, const char* name) {
  scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(text, name), name);
}

std::string SavedText() { return scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()); }
