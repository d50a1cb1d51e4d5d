// Page texts and their text blocks.
#include "host/page_texts.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include "host/fx_records.h"

namespace {

using PageTextsTest = QdTest;

TEST_F(PageTextsTest, SavedTextLoadsBackWithItsCaretCommands) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  // The caret command is part of the text and has to come back character for character.
  const eu16string texts[] = {eu16string("^font(Times)Title"), eu16string("second page")};
  for (int i = 0; i < 2; ++i) {
    TPageTextU t;
    t.Page = 3;
    t.Text = texts[i];
    t.Block.rawText = 1;  // as loaded from another document: must not overwrite text 1 here
    ASSERT_TRUE(fx_savepagetext(t));
  }
  for (int inci = 0; inci < 2; ++inci) {
    SCOPED_TRACE(inci);
    TPageTextU loaded;
    ASSERT_TRUE(fx_loadpagetext(3, loaded, inci));
    EXPECT_EQ(loaded.Page, 3);
    EXPECT_TRUE(loaded.Text == texts[inci]);
  }
  TPageTextU first;
  TPageTextU second;
  ASSERT_TRUE(fx_loadpagetext(3, first, 0));
  ASSERT_TRUE(fx_loadpagetext(3, second, 1));
  // Both texts were saved with rawText 1, so different numbers here prove that each save picked a
  // number of its own. Otherwise the second text would have replaced the first.
  EXPECT_NE(+first.Block.rawText, +second.Block.rawText);
  // The page holds texts at inci 0 and 1 only, so asking for 2 must fail.
  TPageTextU missing;
  EXPECT_FALSE(fx_loadpagetext(3, missing, 2));
}

}  // namespace
