/*
 * Carries documents through score text and back to show that nothing is lost: text captured from
 * the current document is installed as another one and captured again for comparison.
 */
#include "saved_document.h"

#include <gtest/gtest.h>

#include <finale_standin.h>

#include <string>

void ExpectSavedAndReadBack(const scoredoc::ScoreDocument& document) {
  std::string saved;
  // A failed ASSERT leaves only this function, so the calling test runs on.
  ASSERT_NO_THROW(saved = scoredoc::WriteScoreDocument(document));
  scoredoc::ScoreDocument reread;
  ASSERT_NO_THROW(reread = scoredoc::ReadScoreDocument(saved, "saved.json"));
  EXPECT_EQ(reread, document);
}

void OpenDocumentText(const std::string& text, const char* name) {
  scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(text, name), name);
}

std::string SavedText() { return scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()); }

void ExpectTheSameOnceSavedAndOpened(const std::function<void()>& check) {
  check();
  // The id is taken before the opening, which makes another document current.
  const std::optional<finale_standin::DocumentId> edited = finale_standin::CurrentDocument();
  ASSERT_TRUE(edited.has_value());
  const std::string saved = SavedText();
  OpenDocumentText(saved, "saved.json");
  {
    SCOPED_TRACE("saved and opened again");
    check();
    EXPECT_EQ(SavedText(), saved) << "saved, opened and saved again";
  }
  finale_standin::CloseDocument(*finale_standin::CurrentDocument());
  finale_standin::SetCurrentDocument(*edited);
}
