// The copies dialog of the batch print: file rows from the print dialog,
// rules applied to them, and named sets of rules kept in the registry.
#include <gtest/gtest.h>

#include <testkit/fixture.h>
#include <testkit/modal.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "forms/msg_dlg.h"
#include "message_box_driver.h"
#include "tools/io/copies_form.h"
#include "tools/io/print_multiple_files.h"

namespace fs = std::filesystem;

namespace {

// Drives the copies dialog the way a user would and checks its grids, its list of set names and
// the registry values behind them. A test usually fills the print dialog's file list, then calls
// Show, which queues a handler, opens the dialog modal and runs the test's body before clicking a
// closing button. The same dialog object serves each Show within a test, so what it keeps or
// rebuilds between showings can be observed. Handlers for the dialog and for message boxes must be
// queued before the call that opens the window, because that call does not return until the window
// closes.
const std::u16string kKey = u"Software\\BRELIMOR";

// Builds the registry value name from the bare decimal number, without padding: 7 gives "Rule#7".
std::u16string RuleName(int n) { return u"Rule#" + UnicodeString(IntToStr(n)).u16(); }

// ":," once per rule row that holds nothing.
std::u16string EmptyRows(int count) {
  // A stored row is a colon, the text to look for, a comma and the copies, so an empty row still
  // leaves ":,". A set with two filled rows therefore ends in EmptyRows(97), which makes 99 rows
  // in all.
  std::u16string rows;
  for (int i = 0; i < count; ++i) rows += u":,";
  return rows;
}

// Holds both forms, a folder of small score files and the recorded message texts. The two forms
// are linked in SetUp, so the dialog reads its files and default copies from the print form, and
// each test starts with fresh ones.
class CopiesFormTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    // The process id keeps test processes running at the same time out of each other's folder.
    // Removing the folder first clears what an aborted run with the same id may have left.
    folder = fs::temp_directory_path() / ("qd_copies_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    Application->CreateForm(dialog);
    Application->CreateForm(printForm);
    // The dialog takes its rows from this form, so the link has to be set before the first Show.
    dialog->PrintForm = printForm;
  }
  void TearDown() override {
    // The dialog goes first because it points to the print form, and both go before the base
    // fixture is taken down.
    delete dialog;
    delete printForm;
    fs::remove_all(folder);
    QdTest::TearDown();
  }

  // Puts these files into the print dialog's list and selects those marked.
  void ListFiles(const std::vector<std::pair<const char*, bool>>& files, const char16_t* copies) {
    // The files must exist before SetDirectory reads the folder. Each is then looked up by name,
    // because the list has its own order and need not follow the order given here.
    for (const auto& [name, selected] : files) std::ofstream(folder / name) << "score";
    TFileListBox* list = printForm->ListBox;
    list->SetDirectory(UnicodeString::FromUtf8(folder.string()));
    for (const auto& [name, selected] : files)
      list->SetSelected(list->Items()->IndexOf(UnicodeString::FromUtf8(name)), selected);
    printForm->edCopies->SetText(copies);
  }

  // Shows the dialog modal; `body` acts while it is shown, then `closer` is clicked.
  int Show(const std::function<void(TfmCopies&)>& body, const char16_t* closer = u"btCancel") {
    // Queued ahead of ShowModal, which blocks until the closer is clicked. The checks in `body`
    // therefore run while ShowModal is still on the stack, and its return value is the modal
    // result of the button clicked.
    testkit::ExpectModalOf<TfmCopies>([&](TfmCopies& form) {
      body(form);
      vcl_standin::UserClick(&testkit::Find<TButton>(form, closer));
    });
    return dialog->ShowModal();
  }

  // Expects the program's message box next, records its text and confirms it.
  void ExpectMessage() { AnswerBox(u"OkBtn", messages); }

  // Rule rows count from 1, as row 0 is the fixed header. Column 0 holds the text to look for and
  // column 1 the copies, kept as text.
  static void SetRule(TfmCopies& form, int row, const char16_t* lookFor, const char16_t* copies) {
    form.sgRules->SetCells(0, row, lookFor);
    form.sgRules->SetCells(1, row, copies);
  }
  // Returns the names in list order, so an index into this result is also the index to pass to
  // UserSelect.
  static std::vector<std::u16string> SetNames(const TfmCopies& form) {
    std::vector<std::u16string> names;
    for (int i = 0; i < form.cbRules->Items()->Count(); ++i) names.push_back(form.cbRules->Items()->Strings(i).u16());
    return names;
  }
  // Starts at row 1 to leave out the header, so a grid with nothing but its header gives an empty
  // vector.
  static std::vector<std::u16string> Column(const TStringGrid* grid, int col) {
    std::vector<std::u16string> cells;
    for (int row = 1; row < grid->RowCount(); ++row) cells.push_back(grid->Cells(col, row).u16());
    return cells;
  }
  // An empty optional means there is no such value, which lets a test tell a deleted set from one
  // stored with empty text.
  static std::optional<std::u16string> Rule(int n) { return win_standin::RegistryString(kKey, RuleName(n)); }
  static void StoreRule(int n, const std::u16string& value) { win_standin::SetRegistryString(kKey, RuleName(n), value); }
  // Saves the current rules under this name as a user would.
  static void SaveAs(TfmCopies& form, const char16_t* name) {
    // The name must be in the combo box before the click, because saving takes the set's name from
    // there. Typing a name does not load that set, so the rules in the grid stay as the test left
    // them.
    vcl_standin::UserType(form.cbRules, name);
    vcl_standin::UserClick(form.btSave);
  }

  fs::path folder;
  TfmCopies* dialog = nullptr;
  TPrintMultipleFiles* printForm = nullptr;
  // Show does not clear this, so a test that expects boxes in a loop has to empty it for each
  // round.
  std::vector<std::u16string> messages;
};

TEST_F(CopiesFormTest, ShowingListsTheSelectedFilesWithTheCopiesOfThePrintDialog) {
  struct Case {
    const char16_t* edit;
    const char16_t* shown;
  };
  // The edit's text goes through a number on its way to the grid: "007" loses its zeros, while
  // "two" and an empty text both become 0.
  const Case cases[] = {{u"3", u"3"}, {u"007", u"7"}, {u"two", u"0"}, {u"", u"0"}};
  // Given out of order and with mixed case, so the expected rows prove the sorting. The unselected
  // "c oboe.mus" must not appear.
  ListFiles({{"b horn.mus", true}, {"a flute.MUS", true}, {"c oboe.mus", false}, {"d tuba.mus", true}}, u"");
  for (const Case& c : cases) {
    SCOPED_TRACE(UnicodeString(c.edit).Utf8());
    printForm->edCopies->SetText(c.edit);
    Show([&](TfmCopies& form) {
      EXPECT_EQ(form.sgCopies->Cells(0, 0), u"File");
      EXPECT_EQ(form.sgCopies->Cells(1, 0), u"Copies");
      EXPECT_EQ(Column(form.sgCopies, 0), (std::vector<std::u16string>{u"a flute.MUS", u"b horn.mus", u"d tuba.mus"}));
      EXPECT_EQ(Column(form.sgCopies, 1), std::vector<std::u16string>(3, c.shown));
      EXPECT_EQ(form.sgCopies->FixedRows(), 1);
    });
  }
}

TEST_F(CopiesFormTest, OnlyTheCopiesColumnIsEditable) {
  ListFiles({{"a.mus", true}, {"b.mus", true}}, u"1");
  Show([&](TfmCopies& form) {
    EXPECT_EQ(form.sgCopies->Col(), 1);
    EXPECT_TRUE(form.sgCopies->Options().Contains(goEditing)) << "the dialog opens in the copies column";
    // The cell is given as column, then row: this is the file name of the second file. Editing is
    // switched by the column selected, so moving back to column 1 must turn it on again.
    vcl_standin::UserClickCell(form.sgCopies, 0, 2);
    EXPECT_FALSE(form.sgCopies->Options().Contains(goEditing));
    vcl_standin::UserClickCell(form.sgCopies, 1, 2);
    EXPECT_TRUE(form.sgCopies->Options().Contains(goEditing));
    // The cell's editor has to be open to receive the typing, and it is closed again before the
    // cell is read.
    form.sgCopies->SetEditorMode(true);
    vcl_standin::UserTypeInGrid(form.sgCopies, u"5");
    form.sgCopies->SetEditorMode(false);
    EXPECT_EQ(form.sgCopies->Cells(1, 2), u"5");
  });
}

TEST_F(CopiesFormTest, WithoutSelectedFilesOnlyTheHeaderIsShown) {
  ListFiles({{"a.mus", false}}, u"2");
  Show([&](TfmCopies& form) {
    EXPECT_EQ(form.sgCopies->RowCount(), 1);
    EXPECT_EQ(form.sgCopies->Cells(0, 0), u"File");
    vcl_standin::UserClick(form.btApply);  // nothing to apply to
  });
}

TEST_F(CopiesFormTest, GoAndCancelTellTheCallerWhetherToStart) {
  struct Case {
    const char16_t* button;
    bool go;
    int result;
  };
  // Go, cancel and go again on one dialog: the cancel must reset GoPressed left true by the first
  // round, and the third round must set it again.
  const Case cases[] = {{u"OkBtn", true, mrOk}, {u"btCancel", false, mrCancel}, {u"OkBtn", true, mrOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(UnicodeString(c.button).Utf8());
    EXPECT_EQ(Show([](TfmCopies&) {}, c.button), c.result);
    EXPECT_EQ(dialog->GoPressed, c.go);
  }
}

TEST_F(CopiesFormTest, ApplyLetsTheLastMatchingRuleWinIgnoringCase) {
  ListFiles({{"violin part.mus", true}, {"Viola.MUS", true}, {"score.mus", true}, {"flute.mus", true}}, u"1");
  Show([&](TfmCopies& form) {
    // "violin part.mus" matches rows 1 and 2, and the later row gives it 2 copies. "Viola.MUS"
    // matches only row 1 and gets 3.
    SetRule(form, 1, u"VIOL", u"3");
    SetRule(form, 2, u"VIOLIN", u"2");
    SetRule(form, 3, u"", u"9");  // an empty "Look for" matches nothing
    // Row 99 is the last rule row, so this shows that applying runs to the end of the grid. The
    // copies are carried over as text: "two" arrives unchanged instead of becoming 0.
    SetRule(form, 99, u"sCoRe", u"two");
    vcl_standin::UserClick(form.btApply);
    EXPECT_EQ(Column(form.sgCopies, 0),
              (std::vector<std::u16string>{u"flute.mus", u"score.mus", u"Viola.MUS", u"violin part.mus"}));
    // Rows follow the names above. "flute.mus" matches no rule and keeps the 1 that came from the
    // print dialog.
    EXPECT_EQ(Column(form.sgCopies, 1), (std::vector<std::u16string>{u"1", u"two", u"3", u"2"}));
  });
}

TEST_F(CopiesFormTest, RulesSurviveBetweenShowingsWhileFileRowsAreRebuilt) {
  ListFiles({{"a.mus", true}, {"b.mus", false}}, u"1");
  Show([&](TfmCopies& form) {
    SetRule(form, 4, u"B", u"6");
    form.sgCopies->SetCells(1, 1, u"8");
  });
  // Index 0 is a.mus and index 1 is b.mus, so the second showing has a different file in the same
  // grid row.
  printForm->ListBox->SetSelected(0, false);
  printForm->ListBox->SetSelected(1, true);
  Show([&](TfmCopies& form) {
    EXPECT_EQ(Column(form.sgCopies, 0), std::vector<std::u16string>{u"b.mus"});
    // The hand-typed 8 is gone because the row was rebuilt from the print dialog. The kept rule
    // B,6 has no effect either, since rules act only when Apply is clicked.
    EXPECT_EQ(Column(form.sgCopies, 1), std::vector<std::u16string>{u"1"});
    EXPECT_EQ(form.sgRules->Cells(0, 4), u"B");
    EXPECT_EQ(form.sgRules->Cells(1, 4), u"6");
  });
}

TEST_F(CopiesFormTest, ASavedSetIsStoredRowByRowAndLoadsBackIntoTheSameRows) {
  Show([&](TfmCopies& form) {
    SetRule(form, 1, u"VIOLIN", u"2");
    SetRule(form, 2, u"SCORE", u"1");
    SaveAs(form, u"Parts");
    // The name comes first, then one pair for each of the 99 rows, empty ones included. Keeping
    // the empty pairs is what lets a set return to the same rows.
    EXPECT_EQ(Rule(1), u"Parts:VIOLIN,2:SCORE,1" + EmptyRows(97));

    // Fills every row with values of its own, so that a shifted or dropped row shows after
    // loading. Row 12 gets "L12" and "120".
    for (int row = 1; row <= TfmCopies::kRuleRows; ++row) {
      const UnicodeString n = IntToStr(row);
      SetRule(form, row, (u"L" + n.u16()).c_str(), (n + u"0").c_str());
    }
    SaveAs(form, u"Full");
    EXPECT_EQ(SetNames(form), (std::vector<std::u16string>{u"Parts", u"Full"}));

    vcl_standin::UserClick(form.btClear);
    EXPECT_EQ(form.cbRules->Text(), u"");
    EXPECT_EQ(Column(form.sgRules, 0), std::vector<std::u16string>(99, u""));
    EXPECT_EQ(Column(form.sgRules, 1), std::vector<std::u16string>(99, u""));
    EXPECT_TRUE(Rule(1).has_value() && Rule(2).has_value()) << "clearing leaves the registry alone";

    vcl_standin::UserSelect(form.cbRules, 1);
    for (int row = 1; row <= TfmCopies::kRuleRows; ++row) {
      SCOPED_TRACE(row);
      const UnicodeString n = IntToStr(row);
      EXPECT_EQ(form.sgRules->Cells(0, row), u"L" + n.u16());
      EXPECT_EQ(form.sgRules->Cells(1, row), n + u"0");
    }
    // The grid still holds all 99 rows of "Full" here, so row 3 being empty afterwards proves that
    // loading overwrites rows left over from the previous set.
    vcl_standin::UserSelect(form.cbRules, 0);
    EXPECT_EQ(form.sgRules->Cells(0, 1), u"VIOLIN");
    EXPECT_EQ(form.sgRules->Cells(1, 2), u"1");
    EXPECT_EQ(form.sgRules->Cells(0, 3), u"") << "choosing a set empties the rows it does not fill";
    EXPECT_EQ(form.sgRules->RowCount(), 100);
    EXPECT_EQ(form.sgRules->FixedRows(), 1);

    vcl_standin::UserType(form.cbRules, u"Not a set");
    EXPECT_EQ(form.sgRules->Cells(0, 1), u"VIOLIN") << "typing a name loads nothing";
  });
}

TEST_F(CopiesFormTest, ShowingListsTheNameOfEveryStoredSet) {
  // Numbers 2 and 7 with gaps around them show that listing does not stop at a missing number.
  // Number 50 lies past the last of the 49 and is not read.
  StoreRule(2, u"Strings:VL,2" + EmptyRows(98));
  StoreRule(7, u"NoColon");
  StoreRule(50, u"Beyond:X,1");
  Show([&](TfmCopies& form) {
    // A value without a colon has no readable name, yet it still takes its place in the list as an
    // empty entry.
    EXPECT_EQ(SetNames(form), (std::vector<std::u16string>{u"Strings", u""}));
    vcl_standin::UserSelect(form.cbRules, 0);
    EXPECT_EQ(form.sgRules->Cells(0, 1), u"VL");
    EXPECT_EQ(form.sgRules->Cells(1, 1), u"2");
  });
}

TEST_F(CopiesFormTest, SaveFillsTheLowestFreeNumberOverwritesItsOwnSetAndDeleteLeavesGaps) {
  StoreRule(1, u"A:X,1");
  StoreRule(3, u"C:Y,2");
  StoreRule(4, u"CC:Z,3");  // starts like C but is another set
  Show([&](TfmCopies& form) {
    EXPECT_EQ(SetNames(form), (std::vector<std::u16string>{u"A", u"C", u"CC"}));
    SetRule(form, 1, u"NEW", u"4");
    SaveAs(form, u"New");
    EXPECT_EQ(Rule(2), u"New:NEW,4" + EmptyRows(98));
    // The new set took number 2 but stands last: the list grows at its end and is not ordered by
    // registry number.
    EXPECT_EQ(SetNames(form), (std::vector<std::u16string>{u"A", u"C", u"CC", u"New"}));

    vcl_standin::UserSelect(form.cbRules, 1);  // "C": its rules come in, then are edited
    EXPECT_EQ(form.sgRules->Cells(0, 1), u"Y");
    SetRule(form, 1, u"CHANGED", u"5");
    // The box still says "C" from the selection, so saving finds that set at number 3 and
    // overwrites it instead of taking a free number.
    vcl_standin::UserClick(form.btSave);
    EXPECT_EQ(Rule(3), u"C:CHANGED,5" + EmptyRows(98));
    EXPECT_EQ(Rule(4), u"CC:Z,3");
    EXPECT_EQ(SetNames(form).size(), 4u) << "an overwritten set is not listed twice";

    vcl_standin::UserSelect(form.cbRules, 1);  // "C" again
    vcl_standin::UserClick(form.btDelete);
    EXPECT_FALSE(Rule(3).has_value());
    EXPECT_EQ(Rule(4), u"CC:Z,3") << "a set whose name only starts with the deleted one stays";
    EXPECT_EQ(Rule(1), u"A:X,1") << "the other sets keep their numbers";
    EXPECT_EQ(SetNames(form), (std::vector<std::u16string>{u"A", u"CC", u"New"}));
    EXPECT_EQ(form.cbRules->Text(), u"");

    // Deleting emptied the name but not the rule grid, so the new set is saved with the rows
    // edited for "C".
    SaveAs(form, u"D");
    EXPECT_EQ(Rule(3), u"D:CHANGED,5" + EmptyRows(98)) << "the gap is filled first";
  });
}

TEST_F(CopiesFormTest, SetsTheValueFormatCannotHoldAreRefusedWithAMessage) {
  struct Case {
    const char16_t* name;
    const char16_t* lookFor;
    const char16_t* copies;
    bool storable;
  };
  // A colon ends the name and each row, so it is refused in all three texts. The first comma of a
  // row ends the text to look for: "X,Y" with 1 would read back as "X" and "Y,1", while copies of
  // "1,5" come back whole. A comma in the name does no harm, as the name runs up to the first
  // colon.
  const Case cases[] = {
      {u"a:b", u"X", u"1", false},   {u"n", u"X,Y", u"1", false}, {u"n", u"X:Y", u"1", false},
      {u"n", u"X", u"1:2", false},   {u"a,b", u"X", u"1", true},  {u"m", u"X", u"1,5", true},
  };
  Show([&](TfmCopies& form) {
    for (const Case& c : cases) {
      SCOPED_TRACE(UnicodeString(c.name).Utf8() + " / " + UnicodeString(c.lookFor).Utf8() + " / " +
                   UnicodeString(c.copies).Utf8());
      messages.clear();
      {
        TRegistry reg;  // every row starts without a stored set
        reg.OpenKey(u"\\Software\\BRELIMOR", true);
        reg.DeleteValue(RuleName(1));
      }
      // With the list emptied, index 0 below is the set this round has just saved.
      form.cbRules->Items()->Clear();
      SetRule(form, 1, c.lookFor, c.copies);
      if (!c.storable) ExpectMessage();
      SaveAs(form, c.name);
      EXPECT_EQ(messages.size(), c.storable ? 0u : 1u);
      EXPECT_EQ(Rule(1).has_value(), c.storable);
      if (!c.storable) continue;
      // Empties the grid first, so the cells checked below can only have come from the registry.
      vcl_standin::UserClick(form.btClear);
      vcl_standin::UserSelect(form.cbRules, 0);
      EXPECT_EQ(form.sgRules->Cells(0, 1), c.lookFor);
      EXPECT_EQ(form.sgRules->Cells(1, 1), c.copies);
    }
  });
}

TEST_F(CopiesFormTest, WhenAll49NumbersAreTakenANewSetIsRefused) {
  // Takes all 49 numbers, which leaves a new name nowhere to go while names already stored can
  // still be replaced.
  for (int n = 1; n <= TfmCopies::kRuleSets; ++n) StoreRule(n, u"S" + UnicodeString(IntToStr(n)).u16() + u":X,1");
  Show([&](TfmCopies& form) {
    SetRule(form, 1, u"Y", u"2");
    ExpectMessage();
    SaveAs(form, u"One too many");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_FALSE(Rule(50).has_value());
    EXPECT_EQ(SetNames(form).size(), 49u);

    // Index 48 is "S49", the set with the last number.
    vcl_standin::UserSelect(form.cbRules, 48);
    SetRule(form, 1, u"Y", u"2");
    vcl_standin::UserClick(form.btSave);
    EXPECT_EQ(Rule(49), u"S49:Y,2" + EmptyRows(98)) << "an existing set can still be overwritten";
    EXPECT_EQ(messages.size(), 1u);
  });
}

TEST_F(CopiesFormTest, ValuesEditedOutsideTheProgramAreReadSafely) {
  std::u16string overlong = u"Long";
  // Makes 120 pairs, 21 more than the grid has rows. Loading must neither add rows nor write past
  // row 99.
  for (int i = 1; i <= 120; ++i) overlong += u":R" + UnicodeString(IntToStr(i)).u16() + u",1";
  StoreRule(1, overlong);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\BRELIMOR", true));
    // Number 2 is taken by a value that gives no name. It is missing from the list, but saving
    // must skip it and use 3.
    reg.WriteInteger(RuleName(2), 7);  // not a text
  }
  Show([&](TfmCopies& form) {
    EXPECT_EQ(SetNames(form), std::vector<std::u16string>{u"Long"});
    vcl_standin::UserSelect(form.cbRules, 0);
    EXPECT_EQ(form.sgRules->RowCount(), 100);
    EXPECT_EQ(form.sgRules->Cells(0, 99), u"R99") << "pairs beyond the 99 rows are dropped";

    SaveAs(form, u"Next");
    EXPECT_TRUE(Rule(3).has_value()) << "a value that is not a text still takes its number";
  });
}

TEST_F(CopiesFormTest, WithoutTheSettingsKeyNothingIsListedOrStored) {
  StoreRule(1, u"Kept:X,1");
  // Set after the stored value is in place, because registry access fails from here until the
  // failure is reset.
  win_standin::SetRegistryFailure(ERROR_ACCESS_DENIED);
  Show([&](TfmCopies& form) {
    EXPECT_TRUE(SetNames(form).empty());
    SetRule(form, 1, u"Y", u"2");
    SaveAs(form, u"New");
    // The name is typed because the list is empty and offers nothing to select.
    vcl_standin::UserType(form.cbRules, u"Kept");
    vcl_standin::UserClick(form.btDelete);
  });
  // The registry must answer again before the checks can read what survived.
  win_standin::SetRegistryFailure(0);
  EXPECT_EQ(Rule(1), u"Kept:X,1");
  EXPECT_FALSE(Rule(2).has_value());
}

TEST_F(CopiesFormTest, ResizingSplitsTheGridsAndStopsAtAMinimumSize) {
  Show([&](TfmCopies& form) {
    form.SetBounds(form.Left(), form.Top(), form.Width() + 170, form.Height() + 100);
    const int copiesWidth = form.sgCopies->Width();
    // The columns share the grid's width less 4 pixels in the ratio 130 to 40. At a width of 344
    // that is 340 * 130 / 170 = 260 and 340 * 40 / 170 = 80. Integer division may leave a pixel
    // unused at other widths.
    EXPECT_EQ(form.sgCopies->ColWidths(0), (copiesWidth * 130 - 520) / 170);
    EXPECT_EQ(form.sgCopies->ColWidths(1), (copiesWidth * 40 - 160) / 170);
    const int rulesWidth = form.sgRules->Width();
    // The same split with the ratio 100 to 40: a width of 284 gives 200 and 80.
    EXPECT_EQ(form.sgRules->ColWidths(0), (rulesWidth * 100 - 400) / 140);
    EXPECT_EQ(form.sgRules->ColWidths(1), (rulesWidth * 40 - 160) / 140);

    form.SetBounds(form.Left(), form.Top(), 10, 10);
    // The smallest size is measured in Delete buttons, nine wide and twelve high, so it follows
    // the size of that button.
    EXPECT_EQ(form.Width(), 9 * form.btDelete->Width());
    EXPECT_EQ(form.Height(), 12 * form.btDelete->Height());
  });
}

}  // namespace
