// The Remove page of Word Extensions, Hyphens: which extensions go, which
// stay, the alert when none was found, and a cancel that keeps what went.
#include "tools/lyrics/remove_word_extensions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "lyric_test_support.h"
#include "tools/lyrics/word_extensions.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

class RemoveWordExtensionsTest : public EngineTest {
 protected:
  // Two measures of four quarters with lyrics, entries 1-8.
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("Voice")
        .Layer(1, "c5/q@100000 d5/q@100000 e5/q@100000 f5/q@100000 | c5/q@100000 d5/q@100000 e5/q@100000 f5/q@100000")
        .Build();
    PutText(kTagRawTextVerse, 1, u"a b c d e f g h");
    PutText(kTagRawTextChorus, 1, u"a b c d e f g h");
  }

  static EREGION Region(int32_t from, int32_t to) {
    EREGION region{};
    region.start = {0, 1, 1, from};
    region.end = {0, 1, 2, to};
    return region;
  }

  static int Remove(int32_t from, int32_t to, bool all, int shorterThan) {
    const EREGION region = Region(from, to);
    return DoDeleteWordExtensions(&region, all, shorterThan);
  }

  static int ExtensionOf(EXTAG tag, int32_t entry, int index = 0) { return Assignments(tag, entry)[index].extension; }
};

TEST_F(RemoveWordExtensionsTest, ShortOnesGoTheRestStay) {
  // Verse extensions 29, 30, 0 and 100 on entries 1-4; on entry 5 a chorus
  // and a section assignment as well; entry 6 two verse assignments.
  const int lengths[] = {29, 30, 0, 100};
  for (int32_t e = 1; e <= 4; ++e) PutAssignment(kTagVerseAssign, e, 0, Assignment(1, e, 0, lengths[e - 1]));
  PutAssignment(kTagVerseAssign, 5, 0, Assignment(1, 5, 0, 10));
  PutAssignment(kTagChorusAssign, 5, 0, Assignment(1, 5, 0, 10));
  PutAssignment(kTagSectionAssign, 5, 0, Assignment(1, 5, 0, 10));
  PutAssignment(kTagVerseAssign, 6, 0, Assignment(1, 6, 0, 5));
  PutAssignment(kTagVerseAssign, 6, 1, Assignment(2, 6, 0, 50));

  EXPECT_EQ(Remove(0, kEndOfMeasure, false, 30), 5);
  EXPECT_EQ(ExtensionOf(kTagVerseAssign, 1), 0);
  EXPECT_EQ(ExtensionOf(kTagVerseAssign, 2), 30);
  EXPECT_EQ(ExtensionOf(kTagVerseAssign, 3), 0);
  EXPECT_EQ(ExtensionOf(kTagVerseAssign, 4), 100);
  for (EXTAG tag : {kTagVerseAssign, kTagChorusAssign, kTagSectionAssign}) EXPECT_EQ(ExtensionOf(tag, 5), 0);
  EXPECT_EQ(ExtensionOf(kTagVerseAssign, 6, 0), 0);
  EXPECT_EQ(ExtensionOf(kTagVerseAssign, 6, 1), 50);

  // All: every extension that is not 0 counts.
  EXPECT_EQ(Remove(0, kEndOfMeasure, true, 30), 3);
  EXPECT_EQ(Remove(0, kEndOfMeasure, true, 30), 0);
}

// Entries before the start position in the first measure and after the end
// position in the last keep their extensions.
TEST_F(RemoveWordExtensionsTest, EntriesOutsideTheRegionsPositionsKeepTheirs) {
  for (int32_t e = 1; e <= 8; ++e) PutAssignment(kTagVerseAssign, e, 0, Assignment(1, e, 0, 10));
  EXPECT_EQ(Remove(1024, 2048, false, 30), 6);
  const int expected[] = {10, 0, 0, 0, 0, 0, 0, 10};
  for (int32_t e = 1; e <= 8; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(ExtensionOf(kTagVerseAssign, e), expected[e - 1]);
  }
}

// From the menu's page: nothing to remove says so.
TEST_F(RemoveWordExtensionsTest, NothingToRemoveSaysSo) {
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1, 0, 0));
  Defaults(kUtilityWordExtensions);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  const EREGION region = Region(0, kEndOfMeasure);
  EXPECT_EQ(WordExtPage(&region, ReadWordExtOptions(run_.OptionValues), 2), 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_.back(), u"No word extensions were found to remove");
}

// Esc waiting stops after the first measure; what went stays gone.
TEST_F(RemoveWordExtensionsTest, ACancelKeepsWhatWasRemoved) {
  for (int32_t e = 1; e <= 8; ++e) PutAssignment(kTagVerseAssign, e, 0, Assignment(1, e, 0, 10));
  SetFocus(fs::MainWindow());
  win_standin::TypeKey(VK_ESCAPE);
  EXPECT_EQ(Remove(0, kEndOfMeasure, true, 30), 4);
  for (int32_t e = 1; e <= 8; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(ExtensionOf(kTagVerseAssign, e), e <= 4 ? 0 : 10);
  }
}

}  // namespace
