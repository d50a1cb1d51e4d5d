// The browser's "show:" box and instant sorting: which definitions the grid
// shows, and in which order.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser_fixture.h"
#include "textexpr/selection_flags.h"

namespace {

using Texts = std::vector<std::string>;

// The filters tested here look at the text, the font and the size, so a style is not offered.
scoredoc::TextExpression Def(const char* text, const char* font = "Times New Roman", int size = 12) {
  return {.text = text, .font = font, .size = size};
}

// Makes the given number of uses of one definition, counted from 1. The measures alternate between
// 1 and 2 and each use has its own position: three uses stand in measures 1, 2, 1 at 0, 128 and
// 256.
std::vector<scoredoc::MeasureExpression> Uses(int definition, int times) {
  std::vector<scoredoc::MeasureExpression> uses;
  for (int i = 0; i < times; ++i)
    uses.push_back({.measure = 1 + i % 2, .position = 128 * i, .staff = 1, .definition = definition});
  return uses;
}

// With both boxes off the grid could show nothing, so unticking the last one ticks the other. The
// clicks try this in both directions, and "all" then removes the filter.
TEST_F(BrowserTest, TextualAndMusicalAreNeverBothOff) {
  Build({Def("dolce"), Def("ABC", "Maestro")});
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xTextual);
    EXPECT_EQ(ShownTexts(form), (Texts{"ABC"})) << "only musical: Times New Roman hidden";
    vcl_standin::UserClick(form.xMusical);
    EXPECT_TRUE(form.xTextual->Checked()) << "unticking musical ticks textual";
    EXPECT_FALSE(form.xMusical->Checked());
    EXPECT_EQ(ShownTexts(form), (Texts{"dolce"}));
    vcl_standin::UserClick(form.xTextual);
    EXPECT_TRUE(form.xMusical->Checked());
    EXPECT_FALSE(form.xTextual->Checked());
    vcl_standin::UserClick(form.xAll);
    EXPECT_EQ(form.FilterFlags(), kSelectNothing);
    EXPECT_EQ(ShownTexts(form), (Texts{"dolce", "ABC"}));
  });
}

// An empty search and no search are different things: the first shows nothing, the second
// everything. The two bracketed entries are commands and not texts to look for, and both languages
// work whatever the window's language is.
TEST_F(BrowserTest, TheSearchFindsAnyCaseAndTheEmptyOnes) {
  Build({Def("pizz."), Def("Pizzicato"), Def("arco"), Def(""), Def("   "), Def("tiny", "Times New Roman", 2),
         Def("empty: placeholder"), Def("SUBITO PIZZ")});
  struct Row {
    const char* what;
    std::u16string search;
    Texts shown;
  } rows[] = {
      {"PIZZ in any mix of cases", u"PIZZ", {"pizz.", "Pizzicato", "SUBITO PIZZ"}},
      {"an empty search text finds nothing", u"", {}},
      {"empty, blank, size 1 or 2 and placeholders", u"(empty expressions)", {"", "   ", "tiny", "empty: placeholder"}},
      {"the German entry too", u"(leere Bezeichnungen)", {"", "   ", "tiny", "empty: placeholder"}},
  };
  Open([&rows](TTextExprForm& form) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // Typing ticks the search box by itself, so the test never clicks it to start a search.
      vcl_standin::UserType(form.xSearchText, row.search);
      EXPECT_TRUE(form.xSearch->Checked());
      EXPECT_EQ(ShownTexts(form), row.shown);
    }
    vcl_standin::UserClick(form.xSearch);
    EXPECT_EQ(form.shownCount, 8) << "unticked: everything";
  });
}

// The uses are 5, 2, 0 and 1. "At most" leaves out the unused definition, so up to 4 finds only
// those with 2 and 1, and no definition reaches 15.
TEST_F(BrowserTest, TheUsageFilterCountsTheMeasureExpressions) {
  std::vector<scoredoc::MeasureExpression> uses = Uses(1, 5);
  for (const auto& use : Uses(2, 2)) uses.push_back(use);
  for (const auto& use : Uses(4, 1)) uses.push_back(use);
  Build({Def("five"), Def("two"), Def("unused"), Def("keyed once")}, uses);
  Open([](TTextExprForm& form) {
    TE->Get(3)->metatoolKey = '1';
    struct Row {
      const char* what;
      int item;
      Texts shown;
    } rows[] = {
        {"at most 4: unused and five times used hidden", 3, {"two", "keyed once"}},
        {"at least 15", 2, {}},
        {"unused", 1, {"unused"}},
        {"used", 0, {"five", "two", "keyed once"}},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      vcl_standin::UserSelectRadio(form.xUsage, row.item);
      // Choosing a usage item makes the browser count the uses, and the flag says that the counts
      // can be relied on.
      EXPECT_TRUE(TE->usageValid);
      EXPECT_EQ(ShownTexts(form), row.shown);
    }
    // The item "used" is still chosen, so the two filters work together, and only the fourth
    // definition has a key.
    vcl_standin::UserClick(form.xMeta);
    EXPECT_EQ(ShownTexts(form), (Texts{"keyed once"})) << "metatools only and used";
    vcl_standin::UserType(form.xAtLeast, u"2");
    EXPECT_EQ(form.xUsage->ItemIndex(), 2) << "typing a number chooses its item";
    // This second click unticks the metatool filter, leaving only "at least 2", which 5 and 2
    // satisfy.
    vcl_standin::UserClick(form.xMeta);
    EXPECT_EQ(ShownTexts(form), (Texts{"five", "two"}));
    vcl_standin::UserClick(form.xTwoDim);
    const auto usage = std::find(form.fieldCodes.begin(), form.fieldCodes.end(), kFieldUsage);
    // The iterator gives the column number below, so it has to point at an existing column.
    ASSERT_NE(usage, form.fieldCodes.end());
    EXPECT_EQ(CellText(form, static_cast<int>(usage - form.fieldCodes.begin()), 1), "5")
        << "the usage column shows the counts";
  });
}

// The chosen item is stored with the settings but belongs to one document. Opening the same
// document restores it and counts again; a document with another name gets item 4, which shows
// everything without counting.
TEST_F(BrowserTest, AUsageItemRestoredForAnotherDocumentFallsBackToAny) {
  Build({Def("used"), Def("unused")}, Uses(1, 1), "First");
  Open([](TTextExprForm& form) {
    vcl_standin::UserSelectRadio(form.xUsage, 0);
    EXPECT_EQ(ShownTexts(form), (Texts{"used"}));
    vcl_standin::UserClick(form.OkBtn);
  });
  Open([](TTextExprForm& form) {
    EXPECT_EQ(form.xUsage->ItemIndex(), 0) << "the same document: counted again";
    EXPECT_EQ(ShownTexts(form), (Texts{"used"}));
    vcl_standin::UserClick(form.OkBtn);
  });
  Build({Def("used"), Def("unused")}, Uses(1, 1), "Second");
  Open([](TTextExprForm& form) {
    EXPECT_EQ(form.xUsage->ItemIndex(), 4) << "another document: any";
    EXPECT_FALSE(TE->usageValid);
    EXPECT_EQ(ShownTexts(form), (Texts{"used", "unused"}));
  });
}

// Sorting changes only the order of the rows in the view. The options come from the sorter's own
// dialog, but the browser stores them under a separate name so that the sorter's settings stay
// untouched.
TEST_F(BrowserTest, InstantSortingOrdersTheViewAndTheDocumentStays) {
  Build({Def("zeta"), Def("alpha"), Def("mid")});
  Open([](TTextExprForm& form) {
    vcl_standin::UserClick(form.xSorted);
    EXPECT_EQ(ShownTexts(form), (Texts{"alpha", "mid", "zeta"}));
    vcl_standin::UserClick(form.xSorted);
    EXPECT_EQ(ShownTexts(form), (Texts{"zeta", "alpha", "mid"})) << "number order";
    // Has to be set up before the click, because the dialog runs inside that click and returns
    // only when it is closed.
    testkit::ExpectModalOf<TTextExprSorter>([](TTextExprSorter& sorter) {
      EXPECT_FALSE(sorter.Active);
      EXPECT_EQ(sorter.TxtSortGoBtn->Caption(), u"save options");
      vcl_standin::UserClick(sorter.TxtSortGoBtn);
    });
    vcl_standin::UserClick(form.xOptions);
    // The box was unticked above; it is ticked again so that OK stores it for the next opening.
    vcl_standin::UserClick(form.xSorted);
    vcl_standin::UserClick(form.OkBtn);
  });
  EXPECT_TRUE(win_standin::RegistryString(kBrowserSettingsKey, u"TextExprSorterEX").has_value());
  EXPECT_FALSE(win_standin::RegistryString(kBrowserSettingsKey, u"TextExprSorter").has_value());
  EXPECT_EQ(DocumentTexts(), (Texts{"zeta", "alpha", "mid"})) << "the document keeps its numbers";
  Open([](TTextExprForm& form) {
    EXPECT_TRUE(form.xSorted->Checked());
    EXPECT_EQ(ShownTexts(form), (Texts{"alpha", "mid", "zeta"})) << "sorted when it opens";
  });
}

}  // namespace
