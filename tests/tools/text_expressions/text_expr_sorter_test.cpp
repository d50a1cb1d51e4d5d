// The Text Expression Sorter: its dialog (tool 4) shown modally, its priority
// edits, delete boxes, stored settings and languages, and utility 9, the same
// sort run by Engine from its options.
#include "tools/text_expressions/text_expr_sorter.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/modal.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine/run_globals.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"

namespace {

constexpr char16_t kSettings[] = u"Software\\BRELIMOR";
// The value of IDNO in Windows message boxes, queued as the answer to the delete question.
constexpr int kIdNo = 7;

// Loads the document anew before reading, so the result is the stored order. An order that exists
// only in TE's memory is discarded by this call, and checks on it have to come first.
std::vector<std::string> Texts() {
  TE->Load();
  std::vector<std::string> texts;
  for (int i = 0; i < TE->Count(); ++i) texts.push_back(TE->Get(i)->Text());
  return texts;
}

// The document has "dolce", "arco" and "zzz" as definitions 1 to 3, out of alphabetical order so
// that a sort shows.
class TextExprSorterTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder b;
    b.Measures(2).Staff("One");
    for (const char* text : {"dolce", "arco", "zzz"})
    b.TextExpression({.text = text, .font = "Times New Roman", .size = 12});
    // Only definitions 1 and 2 are placed in the score. "zzz" stays unused and is the one
    // definition that the delete option can take.
    b.Expression({.measure = 1, .staff = 1, .definition = 1}).Expression({.measure = 2, .staff = 1, .definition = 2});
    b.Build();
    // Taken after the build, so that the region is that of the finished document.
    Host._DocRegion = finale_standin::DocumentRegion();
  }
  // Shows tool 4's dialog and hands it to `act`; the dialog's result.
  static int Show(const std::function<void(TTextExprSorter&)>& act) {
    // The handler must be queued before the dialog is shown. Capturing `act` by reference is
    // enough, because the dialog has closed by the time this function returns.
    testkit::ExpectModalOf<TTextExprSorter>([&act](TTextExprSorter& dialog) { act(dialog); });
    return ShowTextExpressionSorter();
  }
  // Joins the edits in the order family, size, style, the same order as in the rows below: "1,3,2"
  // means size 3 and style 2.
  static std::u16string Priorities(const TTextExprSorter& d) {
    return d.FamPriority->Text().u16() + u"," + d.SizePriority->Text().u16() + u"," + d.StylePriority->Text().u16();
  }
};

// After each entry the three edits must again hold 1, 2 and 3, each once. The number typed is
// brought into range first; an edit that already held it gives way and takes the one left over.
TEST_F(TextExprSorterTest, ThePriorityEditsHoldOneTwoAndThreeBetweenThem) {
  // Indexes into the `edits` array below, which has to keep this order.
  enum { kFamily, kSize, kStyle };
  struct Typed {
    int edit;
    std::u16string text;
  };
  struct Row {
    const char* what;
    // The fifth row shows two steps. Style 2 pushes size to 3, giving 1,3,2; then 5 in family
    // counts as 3, size gives way and takes the free 1, giving 3,1,2.
    std::vector<Typed> typed;  // in this order, from 1, 2, 3
    std::u16string priorities;
  } rows[] = {
      {"2 into style while size holds 2: size is cleared and takes the free 3", {{kStyle, u"2"}}, u"1,3,2"},
      {"5 becomes 3", {{kStyle, u"5"}}, u"1,2,3"},
      {"a text that is no number counts 0 and takes the free place", {{kFamily, u"x"}}, u"1,2,3"},
      {"3 into family: style is cleared and takes the free 1", {{kFamily, u"3"}}, u"3,2,1"},
      {"5 into family while size holds 3: family 3, size takes the free 1",
       {{kStyle, u"2"}, {kFamily, u"5"}},
       u"3,1,2"},
      {"9 into size while style holds 3: size 3, style takes the free 2", {{kSize, u"9"}}, u"1,3,2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Show([&row](TTextExprSorter& d) {
      // All three boxes are ticked first, since a priority edit shows only when its own box and at
      // least one other are ticked.
      for (TCheckBox* box : {d.SepFamilies, d.SepSizes, d.SepStyles}) vcl_standin::UserClick(box);
      TEdit* edits[] = {d.FamPriority, d.SizePriority, d.StylePriority};
      for (const Typed& typed : row.typed) vcl_standin::UserType(edits[typed.edit], typed.text);
      EXPECT_EQ(Priorities(d), row.priorities);
      // The defaults must bring back both the numbers and the unticked boxes, whatever the row has
      // typed.
      vcl_standin::UserClick(d.DefaultsBtn);
      EXPECT_EQ(Priorities(d), u"1,2,3") << "the defaults";
      EXPECT_FALSE(d.SepFamilies->Checked());
      vcl_standin::UserClick(d.CancelBtn);
    });
  }
}

TEST_F(TextExprSorterTest, PrioritiesShowOnlyForTwoOrMoreGroupings) {
  Show([](TTextExprSorter& d) {
    EXPECT_FALSE(d.Label3->Visible());
    // With a single grouping there is no order to choose, so the edit and the label stay hidden.
    vcl_standin::UserClick(d.SepSizes);
    EXPECT_FALSE(d.SizePriority->Visible()) << "one box: no priority edit";
    EXPECT_FALSE(d.Label3->Visible());
    // The second box makes the order matter: the edits of both ticked boxes appear, with the
    // label.
    vcl_standin::UserClick(d.SepStyles);
    EXPECT_TRUE(d.SizePriority->Visible());
    EXPECT_TRUE(d.StylePriority->Visible());
    EXPECT_TRUE(d.UpDown3->Visible());
    EXPECT_FALSE(d.FamPriority->Visible()) << "its box is not ticked";
    EXPECT_TRUE(d.Label3->Visible());
    vcl_standin::UserClick(d.CancelBtn);
  });
}

TEST_F(TextExprSorterTest, GoSortsTheDocumentAndCloses) {
  // Show returns the dialog's modal result, so mrOk here also proves that the Go button closed it.
  EXPECT_EQ(Show([](TTextExprSorter& d) {
              EXPECT_EQ(d.Caption(), u"Text Expression Sorter 3.00rc10");
              EXPECT_EQ(d.TxtSortGoBtn->Caption(), u"Go!");
              EXPECT_EQ(d.Info->Caption(), u"This plug-in will sort your text expressions.");
              EXPECT_FALSE(d.NoSorting->Visible()) << "shown only with \"delete unused ones\" ticked";
              vcl_standin::UserClick(d.DeleteUnused);
              EXPECT_TRUE(d.NoSorting->Visible());
              vcl_standin::UserClick(d.TxtSortGoBtn);
            }),
            mrOk);
  // Sorted, and without the unused "zzz". No answer was queued, so the alert's standard answer let
  // the deletion go ahead.
  EXPECT_EQ(Texts(), (std::vector<std::string>{"arco", "dolce"}));
  ASSERT_EQ(finale_standin::Alerts().size(), 1u);
  EXPECT_EQ(finale_standin::Alerts()[0].text,
            u"This will delete 1 unused text expressions from the document. Proceed?");
  EXPECT_TRUE(finale_standin::UndoSteps().empty()) << "the dialog opens no undo step";
  // Go also stores the settings, under the name without "EX"; the name with it belongs to the
  // other mode.
  EXPECT_TRUE(win_standin::RegistryString(kSettings, u"TextExprSorter").has_value());
  EXPECT_FALSE(win_standin::RegistryString(kSettings, u"TextExprSorterEX").has_value());
}

TEST_F(TextExprSorterTest, OnlyASizeOfOneOrLessMakesADefinitionStickToTheOneBeforeIt) {
  // "b" follows "dolce" in the document; only an empty one (size 0 or 1)
  // stays behind it, a large size byte is no empty definition.
  struct Row {
    // Stored as one byte. Read as a signed byte, 144 would be -112 and 255 would be -1, both below
    // 1, and "b" would wrongly count as empty; those two rows guard against that.
    int size;
    std::vector<std::string> sorted;
  } rows[] = {
      {144, {"arco", "b", "dolce"}},
      {255, {"arco", "b", "dolce"}},
      {12, {"arco", "b", "dolce"}},
      {1, {"arco", "dolce", "b"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    // Each row gets a document of its own in place of the one from SetUp. With size 1, "b" moves
    // along behind "dolce"; otherwise it sorts alphabetically between "arco" and "dolce".
    testkit::ScoreBuilder b;
    b.Measures(1).Staff("One");
    b.TextExpression({.text = "dolce", .font = "Times New Roman", .size = 12});
    b.TextExpression({.text = "b", .font = "Times New Roman", .size = row.size});
    b.TextExpression({.text = "arco", .font = "Times New Roman", .size = 12});
    b.Build();
    Host._DocRegion = finale_standin::DocumentRegion();
    Show([](TTextExprSorter& d) {
      // A click toggles the box, and Go stores the settings, so an earlier row may have left it
      // ticked. It is clicked only when it is off.
      if (!d.EmptyStick->Checked()) vcl_standin::UserClick(d.EmptyStick);
      vcl_standin::UserClick(d.TxtSortGoBtn);
    });
    EXPECT_EQ(Texts(), row.sorted);
  }
}

TEST_F(TextExprSorterTest, AnsweringNoKeepsTheDialogOpenAndTheDocumentAsItWas) {
  const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
  // Queued before the dialog opens, because the question comes up inside the click on Go.
  finale_standin::QueueAlertAnswer(kIdNo);
  EXPECT_EQ(Show([](TTextExprSorter& d) {
              vcl_standin::UserClick(d.DeleteUnused);
              vcl_standin::UserClick(d.TxtSortGoBtn);
              EXPECT_TRUE(d.Visible());
              EXPECT_EQ(d.ModalResult(), mrNone) << "still open";
              // The refused run leaves the dialog open, so the handler has to close it itself; the
              // result is then mrCancel.
              vcl_standin::UserClick(d.CancelBtn);
            }),
            mrCancel);
  const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
  ASSERT_EQ(after.size(), before.size());
  // Compares all records and not just the texts, so a change anywhere in the document would show.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
}

TEST_F(TextExprSorterTest, APartViewHidesTheDeleteBoxesAndStillSorts) {
  // Switches the view from the score to a part before the dialog is shown.
  finale_standin::SetCurrentPartID(3);
  Show([](TTextExprSorter& d) {
    EXPECT_FALSE(d.DeleteUnused->Visible());
    EXPECT_FALSE(d.NoSorting->Visible());
    vcl_standin::UserClick(d.TxtSortGoBtn);
  });
  EXPECT_EQ(Texts(), (std::vector<std::string>{"arco", "dolce", "zzz"})) << "renumbered, nothing deleted";
  EXPECT_TRUE(Runs.inpart);
}

TEST_F(TextExprSorterTest, SettingsAreStoredPerModeAndAStoredPriorityThatIsNoNumberLoadsHarmlessly) {
  // The instant sorting's options (inactive) go under "EX" and sort in memory.
  TTextExprSorter* options = nullptr;
  // Created directly and not through ShowTextExpressionSorter, which leaves the dialog in the mode
  // that only keeps options.
  Application->CreateForm(options);
  testkit::ExpectModalOf<TTextExprSorter>([](TTextExprSorter& d) {
    EXPECT_EQ(d.TxtSortGoBtn->Caption(), u"save options");
    vcl_standin::UserClick(d.SepFamilies);
    vcl_standin::UserClick(d.TxtSortGoBtn);
  });
  // TE has to hold the definitions before the dialog runs, as this mode sorts what is in memory.
  TE->Load();
  options->ShowModal();
  options->Free();
  EXPECT_TRUE(TE->sortOptions.separateFamilies);
  // Has to come before the call to Texts() below, which loads the document again and so drops the
  // order in memory.
  EXPECT_EQ(TE->Get(0)->Text(), "arco") << "sorted in memory";
  EXPECT_EQ(Texts(), (std::vector<std::string>{"dolce", "arco", "zzz"})) << "the document keeps its order";
  const auto stored = win_standin::RegistryString(kSettings, u"TextExprSorterEX");
  ASSERT_TRUE(stored.has_value());
  EXPECT_FALSE(win_standin::RegistryString(kSettings, u"TextExprSorter").has_value());

  // The same settings under the active name, with the family priority "x".
  TTextExprSorter* probe = nullptr;
  // The stored settings name a control by its index among the form's components. A second form is
  // created only to look up the index of the family priority edit.
  Application->CreateForm(probe);
  int index = -1;
  for (int k = 0; k < probe->ComponentCount(); ++k)
    if (probe->Components(k) == probe->FamPriority) index = k;
  probe->Free();
  // The index stays -1 if the edit was not found; the search below would then look for a nonsense
  // entry.
  ASSERT_GE(index, 0);
  std::u16string value = *stored;
  // An entry reads colon, index, colon, value. With index 12, ":12:1" would be replaced by
  // ":12:x".
  const std::u16string entry = u":" + UnicodeString(IntToStr(index)).u16() + u":1";
  const size_t at = value.find(entry);
  // replace() throws when given npos, so the test ends here if the entry is missing.
  ASSERT_NE(at, std::u16string::npos);
  value.replace(at, entry.size(), u":" + UnicodeString(IntToStr(index)).u16() + u":x");
  win_standin::SetRegistryString(kSettings, u"TextExprSorter", value);
  Show([](TTextExprSorter& d) {
    EXPECT_EQ(d.FamPriority->Text(), u"x");
    // Go must work with the "x" still in the edit: loading does not correct it, and the sort must
    // not fail on it.
    vcl_standin::UserClick(d.TxtSortGoBtn);
  });
  EXPECT_EQ(TE->sortOptions.familyPriority, 4) << "no number: a place no key uses";
  EXPECT_EQ(Texts(), (std::vector<std::string>{"arco", "dolce", "zzz"}));
}

TEST_F(TextExprSorterTest, InGermanTheGoButtonReadsStartAndTheCaptionLosesTheVersion) {
  // Set before the dialog is shown, so that it comes up in German.
  Host.language = 1;
  Show([](TTextExprSorter& d) {
    EXPECT_EQ(d.Caption(), u"Vortragsbezeichnungen sortieren");
    EXPECT_EQ(d.TxtSortGoBtn->Caption(), u"Start");
    EXPECT_EQ(d.Info->Caption(), u"Dieser Plug-In sortiert Ihre Vortragsbezeichnungen.");
    EXPECT_EQ(d.DeleteUnused->Caption(), u"unbenutzte l\u00F6schen");
    vcl_standin::UserClick(d.CancelBtn);
  });
}

TEST_F(TextExprSorterTest, Utility9SortsByItsOptionsInOneUndoStep) {
  // The same sort as in the dialog, with its choices taken from option rows.
  ASSERT_TRUE(SetRows(run_.OptionValues, TextExpressionSorterOptionRows(),
                      {{"deleteUnused", 1}, {"emptySticks", 1}, {"additionalFonts", " "}}));
  // Here too the run asks before deleting; with no answer queued, it goes ahead.
  EXPECT_EQ(run_.Engine(kUtilityTextExpressionSorter, 1, 0, true, true), 1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"arco", "dolce"}));
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Text Expression Sorter"});
  // One step restores both the order and the deleted "zzz". The refused run below therefore starts
  // from the original document again.
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_EQ(Texts(), (std::vector<std::string>{"dolce", "arco", "zzz"})) << "Ctrl+Z takes the whole sort back";

  // No to the question fails the run and writes nothing.
  finale_standin::QueueAlertAnswer(kIdNo);
  // 0 reports the failed run. Its result differs from the first one only because of the queued
  // "No".
  EXPECT_EQ(run_.Engine(kUtilityTextExpressionSorter, 1, 0, true, true), 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"dolce", "arco", "zzz"}));
}

}  // namespace
