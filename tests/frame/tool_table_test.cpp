// The tool table and the title tables: the menu every user sees, checked as a
// whole rather than row by row.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "forms/code_names.h"
#include "forms/names_unicode.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "frame/tool_table.h"
#include "frame_fixture.h"

namespace {

// Turns a null table entry into an empty string, because building a std::u16string from a null
// pointer is undefined. Tests that must tell null from empty compare the pointer itself.
std::u16string Text(const WCHAR* text) { return text != nullptr ? text : u""; }

class ToolTableTest : public FrameTest {};

// Walks the whole table once per language. Rows 0 to 76 must give a title, and the rows from 77 up
// to kToolRows must have tool id 0 and an empty text.
TEST_F(ToolTableTest, EveryMenuRowHasAPrefixedTextInBothLanguagesAndTheTailIsEmpty) {
  Host.FinVersion = 0x19000000;
  for (int lang = 0; lang < 2; ++lang) {
    Host.language = lang;
    for (int row = 0; row < kToolRows; ++row) {
      SCOPED_TRACE("language " + std::to_string(lang) + " row " + std::to_string(row));
      const std::u16string text = gettoolname(row);
      if (row >= 77) {
        EXPECT_EQ(Frame.extensions[row].toolId, 0);
        EXPECT_TRUE(text.empty());
        continue;
      }
      // The prefix is three characters long, blank included, so a title of just "QD " fails here.
      // The assertion also stops the test before substr is applied to a text that is too short.
      ASSERT_GT(text.size(), 3u);
      EXPECT_EQ(text.substr(0, 3), u"QD ");
    }
  }
}

TEST_F(ToolTableTest, ToolIdsAreUniqueAndUtilitiesHaveTitlesAndSettingsNames) {
  std::set<int> seen;
  for (int row = 0; row < 77; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const int toolId = Frame.extensions[row].toolId;
    // insert().second is false when the id is already in the set, so a duplicate is reported at
    // the second row that uses it.
    EXPECT_TRUE(seen.insert(toolId).second) << "tool id " << toolId << " twice";
    // Ids up to kLastFrameTool carry both texts in the row itself. Higher ids are split into a
    // variant and a utility, and their titles are looked up in NamesUnicode.
    if (toolId <= kLastFrameTool) {
      EXPECT_NE(Frame.extensions[row].english, nullptr);
      EXPECT_NE(Frame.extensions[row].german, nullptr);
      continue;
    }
    const int variant = VariantOf(toolId);
    const int utility = UtilityOf(toolId);
    // The variant is used below as the index variant - 1, so a 0 would read at index -1. The
    // assertion ends the test before that can happen.
    ASSERT_TRUE(variant == 1 || variant == 2);
    EXPECT_NE(CodeNames[utility], nullptr);
    EXPECT_FALSE(Text(NamesUnicode[0][variant - 1][utility]).empty());
    EXPECT_FALSE(Text(NamesUnicode[1][variant - 1][utility]).empty());
  }
  EXPECT_EQ(seen.size(), 77u);
}

TEST_F(ToolTableTest, SubmenuGroupsOpenAndCloseInPairs) {
  // Seven groups: every row with a submenu title opens one, a "last" row
  // closes it, and no group is opened inside another.
  int groups = 0;
  // Carries over from row to row: a submenu title sets it and a "last" row clears it. The title is
  // checked before the "last" mark, so a group of a single row, with both on the same row, counts
  // as opened and closed.
  bool open = false;
  for (int row = 0; row < 77; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const TExtensionEntry& entry = Frame.extensions[row];
    // Both sides are booleans, so this demands that a submenu title exists in both languages or in
    // neither.
    EXPECT_EQ(entry.englishSubmenu == nullptr, entry.germanSubmenu == nullptr);
    if (entry.englishSubmenu != nullptr) {
      EXPECT_FALSE(open);
      open = true;
      ++groups;
    }
    if (entry.lastInSubmenu) {
      EXPECT_TRUE(open);
      open = false;
    }
    EXPECT_EQ(entry.hostFlag, 0);
  }
  EXPECT_EQ(groups, 7);
  // A last group that never got its "last" row would leave this true after row 76.
  EXPECT_FALSE(open);
}

// Row 48 is asked for in English and then in German, so a title filled in for one language must
// not be returned for the other.
TEST_F(ToolTableTest, TitlesAreFilledFromNamesUnicodeAtFirstUseAndKept) {
  struct Case {
    int row;
    uint32_t host;
    int lang;
    std::u16string expected;
  };
  const Case cases[] = {
      {0, 0x19000000, 0, u"QD &Browser..."},
      {3, 0x19000000, 0, u"QD &Tremolos..."},
      {35, 0x19000000, 1, u"QD &Entfernen... "},  // trailing blank kept
      {6, 0x19000000, 1, u"QD &Füllen..."},
      {15, 0x19000000, 0, u"QD Fix Trill Notes (if accidentals changed)"},
      {53, 0x19000000, 1, u"QD &Proportionalität..."},
      {48, 0x19000000, 0, u"QD &Left-align melisma syllables..."},
      {48, 0x19000000, 1, u"QD &Melisma-Silben links ausrichten..."},
      {76, 0x19000000, 1, u"QD &Über Quodeck..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " language " + std::to_string(c.lang));
    Host.FinVersion = c.host;
    Host.language = c.lang;
    EXPECT_EQ(std::u16string(gettoolname(c.row)), c.expected);
    // Only language 1 reads the german field, any other value the english one. Reading the row
    // after gettoolname shows that the text was stored there and not just returned.
    const WCHAR* stored = c.lang == 1 ? Frame.extensions[c.row].german : Frame.extensions[c.row].english;
    EXPECT_EQ(Text(stored), c.expected) << "the row keeps the text it was given";
  }
}

TEST_F(ToolTableTest, ToolIdsMapToRowsAndNewHostsRunLeftAlignInsteadOf205) {
  struct Case {
    uint32_t host;
    int toolId;
    int effective;
    int row;
  };
  // The switch lies at host version 0x04000000: there 205 becomes 113, while 0x03FFFFFF still
  // keeps 205. Both ids belong to row 48, so the row is the same on either host. The unknown id
  // 999 passes unchanged and gets row 0, which is also the Browser's row, so a result of 0 does
  // not prove that the id was found.
  const Case cases[] = {
      {0x19000000, 205, 113, 48}, {0x03FFFFFF, 205, 205, 48}, {0x04000000, 205, 113, 48},
      {0x19000000, 182, 182, 44}, {0x19000000, 105, 105, 47}, {0x19000000, 999, 999, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("host " + std::to_string(c.host) + " tool " + std::to_string(c.toolId));
    Host.FinVersion = c.host;
    EXPECT_EQ(EffectiveToolId(c.toolId), c.effective);
    EXPECT_EQ(ToolRowOf(c.toolId), c.row);
  }
}

// Three results are told apart for the second variant: a real title, an empty string that is not
// null, and a null pointer. A utility that has a second variant is tested first, so it needs a
// title even if its number lies in the range that otherwise holds empty strings.
TEST_F(ToolTableTest, VariantTwoTitlesExistOnlyWhereAVariantTwoExists) {
  for (int utility = 0; utility < kUtilityCount; ++utility) {
    SCOPED_TRACE("utility " + std::to_string(utility));
    // The indexes are language, variant - 1 and utility, so [0][1] is the English title of variant
    // 2.
    const WCHAR* english = NamesUnicode[0][1][utility];
    const bool hasVariant2 = utility == kUtilityTrillNotes || utility == kUtilitySpaceInMeasure ||
                             utility == kUtilityMoveSyllables || utility == kUtilityProportionality ||
                             utility == kUtilityParentheses || utility == kUtilityNewSpacing;
    if (hasVariant2) {
      EXPECT_FALSE(Text(english).empty());
    } else if (utility >= kUtilityRemove && utility <= kUtilityCompressSpacing) {
      ASSERT_NE(english, nullptr);
      EXPECT_TRUE(Text(english).empty());
    } else {
      EXPECT_EQ(english, nullptr);
    }
    // Comparing two booleans checks both directions: kUtilitySaveAudioFiles must have no name, and
    // every other utility must have one. The same holds for the German titles and for CodeNames.
    EXPECT_EQ(NamesUnicode[0][0][utility] == nullptr, utility == kUtilitySaveAudioFiles);
    EXPECT_EQ(NamesUnicode[1][0][utility] == nullptr, utility == kUtilitySaveAudioFiles);
    EXPECT_EQ(CodeNames[utility] == nullptr, utility == kUtilitySaveAudioFiles);
  }
}

}  // namespace
