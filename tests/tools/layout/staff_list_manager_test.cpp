// The Staff List Manager from the menu: which system it opens on, what
// switching systems, the position edits, the buttons and the timer write to
// the systems' staff lists, its size and its German captions.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/modal.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "forms/dact_opt.h"
#include "forms/plugin_state.h"
#include "forms/program_option_rows.h"
#include "host/host_globals.h"
#include "layout_fixture.h"
#include "menu_driver.h"
#include "message_box_driver.h"
#include "tools/layout/staff_list_manager.h"
#include "tools/tools_state.h"

namespace {

using Staves = std::vector<std::pair<int, int>>;
using Form = TStaffListManager;

std::u16string U(int n) { return IntToStr(n).u16(); }

constexpr int kGap = 300;  // distance between the staves of every list

// Shared frame of the tests. Score builds a document, Open starts the plugin if needed and runs
// the dialog with a handler, and Type and Click act inside that handler. What the dialog wrote is
// read back with ListOf, either while it is open or after Open returns. Score has to come before
// Open, because the dialog takes its systems from the document when it opens.
class StaffListManagerTest : public LayoutTest {
 protected:
  // Tools is global and outlives a test. In scroll view the dialog starts at Tools.SystemNumber,
  // so without this line a test would open on whatever system the previous one left.
  void SetUp() override {
    LayoutTest::SetUp();
    Tools.SystemNumber = 1;
  }
  // The plugin and its dialogs stop first, while what the base fixture set up is still there.
  void TearDown() override {
    StopPluginAndDialogs();
    LayoutTest::TearDown();
  }
  // `staves` staves "Staff k", `systems` systems of two measures each, two
  // systems a page; every list holds every staff, kGap apart. `music` gives
  // staves notes in every measure.
  static void Score(int staves, int systems, const std::vector<int>& music = {}) {
    // For two systems this gives four measures, lists 0 to 2 and one page; three or four systems
    // give two pages. Staff numbers in `music` count from 1, as in the lists.
    testkit::ScoreBuilder b;
    b.Measures(2 * systems);
    std::string bars;
    // One whole note a measure, with a separator before each bar but the first: two systems give
    // "c5/w | c5/w | c5/w | c5/w".
    for (int m = 0; m < 2 * systems; ++m) bars += m == 0 ? "c5/w" : " | c5/w";
    for (int s = 1; s <= staves; ++s) {
      b.Staff("Staff " + std::to_string(s));
      if (std::find(music.begin(), music.end(), s) != music.end()) b.Layer(1, bars);
    }
    b.Build();
    std::vector<Range> ranges;
    // The end of a range is the first measure after the system: n = 1 gives 3 to 5, which is
    // measures 3 and 4.
    for (int n = 0; n < systems; ++n) ranges.emplace_back(1 + 2 * n, 3 + 2 * n);
    Systems(ranges);
    // Starts at 0 because list 0 is the global list, the one Reset shows, and the systems' own
    // lists follow from 1.
    for (int n = 0; n <= systems; ++n) List(n, Full(staves));
    // Page p starts with system 2p - 1. With three systems, page 1 starts at system 1 and page 2
    // at system 3; p = 3 would start at 5 and ends the loop.
    for (int p = 1; 2 * p - 1 <= systems; ++p) Page(p, 2 * p - 1, 100);
    finale_standin::KeepLayoutStale(true);
  }
  // Positions count downwards from the top staff as zero or negative numbers: three staves give 0,
  // -300 and -600. The edits show them with the sign turned round.
  static Staves Full(int staves) {
    Staves list;
    for (int s = 1; s <= staves; ++s) list.emplace_back(s, -kGap * (s - 1));
    return list;
  }
  // Opens the dialog from the menu; `handler` acts on it while it is open.
  static void Open(std::function<void(Form&)> handler,
                   finale_standin::Language language = finale_standin::Language::English) {
    // A plugin that already runs is kept, so a test can start it itself to set options first, or
    // open the dialog several times in one session. The language then only picks the menu caption,
    // and has to match the running plugin.
    if (!finale_standin::PluginRunning()) StartPluginIn(language);
    // The handler must be registered before the menu item is chosen, because the dialog runs
    // modally inside that call. A failed ASSERT here leaves only Open, and one in a handler leaves
    // only the handler; the test body goes on.
    testkit::ExpectModalOf<Form>(std::move(handler));
    ASSERT_TRUE(ChooseMenuItem(language == finale_standin::Language::German
                                   ? u"QD &Manager f\u00FCr optimierte Akkoladen..."
                                   : u"QD Staff &List Manager..."));
  }
  // Types into an edit and leaves it, as the user does.
  static void Type(Form& f, TEdit* edit, const char16_t* text) {
    // Typing alone does not switch systems in these tests; moving the focus to the OK button makes
    // the edit lose it, which is when the number is taken. Tests that call SetText on a position
    // edit skip this on purpose, leaving the value pending until something commits it.
    edit->SetFocus();
    vcl_standin::UserType(edit, text);
    f.StaffListOk->SetFocus();
    win_standin::Pump();
  }
  static void Click(TControl* control) {
    vcl_standin::UserClick(control);
    win_standin::Pump();
  }
  // Two overloads, since an edit keeps its content in Text and not in Caption. A TEdit pointer
  // picks the second one; labels, buttons and the form itself fall to the first.
  static std::u16string Text(const TControl* control) { return control->Caption().u16(); }
  static std::u16string Text(const TEdit* edit) { return edit->Text().u16(); }
  // Gives the whole registry as one string by way of a temporary file, so that comparing two dumps
  // shows whether anything at all was stored in between.
  static std::string RegistryDump() {
    const std::string path = testing::TempDir() + "staff_list_manager_registry.json";
    win_standin::SaveRegistry(path);
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::remove(path.c_str());
    return all.str();
  }
};

// ---- choosing and switching systems --------------------------------------------------

TEST_F(StaffListManagerTest, TheFirstSystemComesFromTheSelectionElseThePageElseTheLastOne) {
  struct Row {
    const char* name;
    int selected;  // first measure selected, 0 = none
    int page;      // page shown in page view, 0 = scroll view
    int16_t last;  // the system shown last time
    int shown;
  };
  // With two measures a system and two systems a page, measure 5 and page 2 both lead to system 3.
  // `last` differs from `shown` in the first three rows, so the remembered system cannot be what
  // produced the result there.
  const Row rows[] = {
      {"the selection's first measure", 5, 2, 1, 3},
      {"a selection starting at measure 1 leaves it to the view", 1, 2, 1, 3},
      {"the page shown in page view", 0, 2, 1, 3},
      {"the system shown last in scroll view", 0, 0, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Score(2, 4);
    if (row.selected > 0) Select(row.selected, 0, row.selected, kEndOfMeasure, 1, 2);
    // Page 0 stands for scroll view; the page number passed along is still kept at 1 or more.
    finale_standin::SetPageView(row.page > 0, static_cast<int16_t>(std::max(row.page, 1)));
    Tools.SystemNumber = row.last;
    Open([&](Form& f) {
      EXPECT_EQ(Tools.SystemNumber, row.shown);
      EXPECT_EQ(Text(f.SysNum), U(row.shown));
      // A selection past measure 1 shows its own measure, otherwise the system's first one shows.
      // System 3 gives "5", "to 6" and page (3 + 1) / 2 = 2; system 2 gives "3", "to 4" and, by
      // integer division, page 1.
      EXPECT_EQ(Text(f.Measure), U(row.selected > 1 ? row.selected : 2 * row.shown - 1));
      EXPECT_EQ(Text(f.MeasTo), u"to " + U(2 * row.shown));
      EXPECT_EQ(Text(f.PgNum), U((row.shown + 1) / 2));
      EXPECT_TRUE(f.Caption().u16().starts_with(u"Staff List Manager "));
      Click(f.StaffListCancel);
    });
    // The next row calls Score again and needs a fresh start of the plugin, since Open would
    // otherwise keep the running one.
    StopPluginAndDialogs();
  }
}

// A switch writes the shown system's list before the next one shows; Cancel
// afterwards drops only the edits of the system then shown.
TEST_F(StaffListManagerTest, ASwitchCommitsTheShownSystemAndCancelKeepsIt) {
  Score(3, 2);
  Open([](Form& f) {
    // The number of edits follows the height of the window and not the staves: 3 staves here and
    // 64 in a later test both give 18.
    ASSERT_EQ(f.DistCount, 18);
    EXPECT_EQ(Text(f.DistEdits[1]), u"300") << "relative: the distance from the staff above";
    f.DistEdits[1]->SetText(u"400");
    Type(f, f.SysNum, u"2");
    // Staff 2 goes from -300 to -400, and staff 3 keeps its distance of 300 to it, so it ends at
    // -700 without having been edited.
    EXPECT_EQ(ListOf(1), (Staves{{1, 0}, {2, -400}, {3, -700}})) << "written before system 2 shows";
    EXPECT_EQ(Tools.SystemNumber, 2);
    EXPECT_EQ(Text(f.DistEdits[1]), u"300") << "system 2 as it was";
    // Set without a switch or OK afterwards, so this value is still pending when Cancel comes.
    f.DistEdits[2]->SetText(u"500");
    Click(f.StaffListCancel);
  });
  EXPECT_EQ(ListOf(1), (Staves{{1, 0}, {2, -400}, {3, -700}}));
  EXPECT_EQ(ListOf(2), Full(3)) << "Cancel dropped the edit of system 2";
  EXPECT_FALSE(Tools.SystemLoaded);
  EXPECT_EQ(Tools.SystemNumber, 2) << "the next opening starts there";
}

// Entering the number already shown still writes the list: 250 below staff 2 at -300 puts staff 3
// at -550. The write is checked while the dialog is open, so it cannot come from closing it.
TEST_F(StaffListManagerTest, TheSameNumberCommitsWithoutReloading) {
  Score(3, 2);
  Open([](Form& f) {
    f.DistEdits[2]->SetText(u"250");
    Type(f, f.SysNum, u"1");
    EXPECT_EQ(ListOf(1), (Staves{{1, 0}, {2, -300}, {3, -550}}));
    EXPECT_EQ(Text(f.DistEdits[2]), u"250") << "the list was not refilled";
    EXPECT_TRUE(Tools.SystemLoaded);
    Click(f.StaffListCancel);
  });
}

// The number edits: what a typed number shows, and where typing that is no
// number or out of range leads.
TEST_F(StaffListManagerTest, NumberEditsTable) {
  struct Row {
    const char* name;
    bool page;  // typed into the page edit, else the system edit
    const char16_t* typed;
    int system;
    const char16_t* sysNum;
    const char16_t* pgNum;
    const char16_t* measure;
    const char16_t* measTo;
  };
  // Four systems on two pages. Page 9 is cut to 2 in the page edit, yet system 1 stays shown.
  // System 7 is accepted although it does not exist, and shows the last page. For 70000 the system
  // number stops at 10000 while the edit keeps the typed text.
  const Row rows[] = {
      {"a page beyond the last shows the page count", true, u"9", 1, u"1", u"2", u"1", u"to 2"},
      {"a page shows its first system", true, u"2", 3, u"3", u"2", u"5", u"to 6"},
      {"a number without a system: its measure is \"?\"", false, u"7", 7, u"7", u"2", u"?", u""},
      {"70000 stays within the up-down's range", false, u"70000", 10000, u"70000", u"2", u"?", u""},
      {"no number keeps the system", false, u"x", 1, u"x", u"1", u"1", u"to 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Score(2, 4);
    Tools.SystemNumber = 1;
    Open([&](Form& f) {
      Type(f, row.page ? f.PgNum : f.SysNum, row.typed);
      EXPECT_EQ(Tools.SystemNumber, row.system);
      EXPECT_EQ(Text(f.SysNum), row.sysNum);
      EXPECT_EQ(Text(f.PgNum), row.pgNum);
      EXPECT_EQ(Text(f.Measure), row.measure);
      EXPECT_EQ(Text(f.MeasTo), row.measTo);
      // Both branches must close the dialog. For a system past the fourth a check is toggled and
      // OK pressed, which would write a list if the dialog did not hold back; the expectation
      // after Open looks for it.
      if (row.system > 4) {
        // The list of a system that does not exist is never written.
        vcl_standin::UserToggleCheck(f.StaffListBox, 1);
        Click(f.StaffListOk);
      } else {
        Click(f.StaffListCancel);
      }
    });
    if (row.system > 4) {
      EXPECT_TRUE(ListOf(row.system).empty());
    }
    StopPluginAndDialogs();
  }
}

// Measure 6 belongs to system 3, which starts at measure 5; the edit is not set back to 5. One
// step of the up-down then goes from system 3 to 4.
TEST_F(StaffListManagerTest, TheMeasureEditAndTheUpDownsSwitch) {
  Score(2, 4);
  Open([](Form& f) {
    Type(f, f.Measure, u"6");
    EXPECT_EQ(Tools.SystemNumber, 3);
    EXPECT_EQ(Text(f.Measure), u"6") << "the typed measure stays";
    vcl_standin::UserClickUpDown(f.UpDown1, btNext);
    win_standin::Pump();
    EXPECT_EQ(Tools.SystemNumber, 4);
    Click(f.StaffListCancel);
  });
}

// ---- positions and checks ---------------------------------------------------------------

// Relative 300 puts a staff 300 below the checked staff above it, and the
// staves below the window move with the last visible one.
TEST_F(StaffListManagerTest, RelativeDistancesMoveTheStavesBelowTheWindowToo) {
  // More staves than the window has edits, so that the last ones have no edit and can move only
  // along with a visible one.
  Score(25, 1);
  Open([](Form& f) {
    ASSERT_TRUE(f.relative->Checked());
    ASSERT_LT(f.DistCount, 25);
    f.DistEdits[3]->SetText(u"400");
    Click(f.StaffListOk);
  });
  // Index 3 is staff 4. Its distance grows from 300 to 400, which moves it and the staves after it
  // down by 100: staff 25 goes from -7200 to -7300.
  const Staves written = ListOf(1);
  ASSERT_EQ(written.size(), 25u);
  EXPECT_EQ(written[3].second - written[2].second, -400);
  EXPECT_EQ(written[24].second, -kGap * 24 - 100) << "below the window";
  EXPECT_EQ(written[24].second - written[23].second, -kGap);
}

TEST_F(StaffListManagerTest, AbsolutePositionsAndChecks) {
  Score(4, 1);
  Open([](Form& f) {
    // The box is on when the dialog opens with default settings, so one click turns to absolute
    // positions. Staff 3 at -600 then shows 600 and not its distance of 300.
    Click(f.relative);
    ASSERT_FALSE(f.relative->Checked());
    EXPECT_EQ(Text(f.DistEdits[2]), u"600") << "absolute: minus the position";
    f.DistEdits[2]->SetText(u"650");
    // List rows count from 0, so row 1 is staff 2. Taking it out of the system leaves staves 1, 3
    // and 4 in the written list.
    vcl_standin::UserToggleCheck(f.StaffListBox, 1);
    win_standin::Pump();
    EXPECT_FALSE(f.DistEdits[1]->Visible()) << "no edit beside a row outside the system";
    EXPECT_EQ(Text(f.DistEdits[1]), u"");
    Click(f.StaffListOk);
  });
  const Staves written = ListOf(1);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0].first, 1);
  EXPECT_EQ(written[1].first, 3);
  EXPECT_EQ(written[2].first, 4);
}

// Scrolling the list rebinds the edits at the next tick, after what was
// typed into the old rows was taken.
TEST_F(StaffListManagerTest, ScrollingRebindsTheEditsAtTheNextTick) {
  Score(30, 1);
  Open([](Form& f) {
    f.DistEdits[0]->SetText(u"100");  // relative: staff 1 100 below the top
    f.StaffListBox->SetTopIndex(5);
    EXPECT_EQ(f.TopIndex, 0) << "not before the tick";
    // Changing the top index does not touch the edits; the dialog's timer notices it. Advancing by
    // 100 is enough for one tick.
    win_standin::Advance(100);
    EXPECT_EQ(f.TopIndex, 5);
    // Kernel.Positions is indexed by list row, not by edit, so row 0 can still be checked after it
    // has scrolled away. The 100 typed there moved the whole list: row 5 lies at -100 - 1500 =
    // -1600.
    EXPECT_EQ(f.Kernel.Positions[0], -100);
    EXPECT_EQ(f.Kernel.Positions[5], -100 - 5 * kGap);
    EXPECT_EQ(Text(f.DistEdits[0]), u"300") << "row 5 against row 4";
    Click(f.StaffListOk);
  });
  EXPECT_EQ(ListOf(1)[29].second, -100 - 29 * kGap);
}

// A list scrolled so far that fewer rows than edits remain stores only its
// rows (the edits beyond the last staff stand for nothing). With 64 staves the
// membership flags fill their storage exactly, so that a row past the last
// would be read beyond it.
TEST_F(StaffListManagerTest, AListScrolledToItsEndStoresOnlyItsRows) {
  Score(64, 1);
  Open([](Form& f) {
    ASSERT_EQ(f.DistCount, 18);
    // Rows 60 to 63 remain, so edits 0 to 3 stand beside staves and edit 4 would stand for row 64,
    // which does not exist.
    f.StaffListBox->SetTopIndex(60);
    win_standin::Advance(100);
    ASSERT_EQ(f.TopIndex, 60);
    EXPECT_TRUE(f.DistEdits[3]->Visible());
    EXPECT_FALSE(f.DistEdits[4]->Visible()) << "no staff on row 64";
    f.DistEdits[1]->SetText(u"350");
    Click(f.StaffListOk);
  });
  const Staves written = ListOf(1);
  ASSERT_EQ(written.size(), 64u);
  // Edit 1 stands for row 61 after the scroll. Its 350 moves row 61 and the rows below it by
  // another 50, so the gap between rows 62 and 63 stays 300.
  EXPECT_EQ(written[61].second - written[60].second, -350);
  EXPECT_EQ(written[63].second - written[62].second, -kGap);
}

TEST_F(StaffListManagerTest, RevertDropsAndResetThenOkWritesTheGlobalList) {
  Score(3, 1);
  // System 1 lacks staff 2, so staff 3 is measured from staff 1 and its edit shows 250. This
  // differs from the global list in both checks and distance, which lets the test tell Revert from
  // Reset.
  List(1, {{1, 0}, {3, -250}});
  Open([](Form& f) {
    vcl_standin::UserToggleCheck(f.StaffListBox, 1);
    Click(f.Revert);
    EXPECT_FALSE(f.StaffListBox->Checked(1)) << "reverted";
    EXPECT_EQ(Text(f.DistEdits[2]), u"250");
    // Reset only fills the dialog from list 0; the OK below is what writes it to system 1.
    Click(f.Reset);
    EXPECT_TRUE(f.StaffListBox->Checked(1)) << "the global list shows";
    Click(f.StaffListOk);
  });
  EXPECT_EQ(ListOf(1), Full(3));
}

// ---- system 0, the buttons -------------------------------------------------------------

TEST_F(StaffListManagerTest, SystemZeroIsReadOnlyAndCopyToDoesNothingThere) {
  Score(2, 2);
  const Staves global = ListOf(0);
  // The boxes seen add up across tests, so they are cleared for the count at the end to mean this
  // test alone.
  SeenBoxes().clear();
  Open([](Form& f) {
    ::AnswerBox(u"OkBtn");
    Type(f, f.SysNum, u"0");
    EXPECT_FALSE(f.StaffListBox->Enabled());
    EXPECT_FALSE(f.DistEdits[0]->Visible());
    EXPECT_EQ(Text(f.PgNum), u"0");
    EXPECT_EQ(Text(f.Measure), u"");
    Type(f, f.SysNum, u"1");
    Type(f, f.SysNum, u"0");  // the note comes once per dialog
    ASSERT_TRUE(f.CopyTo->Enabled());
    // The button is enabled, but no modal dialog is expected here, unlike in the tests where Copy
    // to opens its options.
    Click(f.CopyTo);  // no options dialog opens
    Click(f.StaffListOk);
  });
  EXPECT_EQ(ListOf(0), global);
  EXPECT_EQ(SeenBoxes().size(), 1u);
}

// The Copy buttons run Copy System Optimization with their presets, which
// the options dialog shows and does not store.
TEST_F(StaffListManagerTest, CopyFromAndCopyToPresetCopySystemOptimization) {
  struct Row {
    const char* name;
    bool to;
    std::vector<std::u16string> fields;  // fields 0 to 2 as shown
    std::vector<bool> checks;            // fields 3 and 4
  };
  // System 2 is shown. Copy to fills in 2 and then 3, the system after it; Copy from fills in 2
  // twice, so that only the shown system is the target.
  const Row rows[] = {
      {"Copy from", false, {u"0", u"2", u"2"}, {false, true}},
      {"Copy to", true, {u"2", u"3", u"9999"}, {true, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Score(2, 3);
    Tools.SystemNumber = 2;
    Open([&](Form& f) {
      // Taken with the dialog already open, so that whatever opening it stores does not count as a
      // difference.
      const std::string before = RegistryDump();
      // Registered before the click, because the options dialog opens and closes inside it.
      testkit::ExpectModalOf<TDActOpt>([&](TDActOpt& d) {
        for (int field = 0; field < 3; ++field)
          EXPECT_EQ(dynamic_cast<TCustomEdit*>(d.FieldControls[field])->Text().u16(), row.fields[static_cast<size_t>(field)]);
        // `checks` holds only the two boxes, hence the shift: field 3 reads entry 0 and field 4
        // entry 1.
        for (int field = 3; field < 5; ++field)
          EXPECT_EQ(dynamic_cast<TCheckBox*>(d.FieldControls[field])->Checked(), row.checks[static_cast<size_t>(field - 3)]);
        vcl_standin::UserClick(d.CancelBtn);
      });
      Click(row.to ? f.CopyTo : f.CopyFrom);
      EXPECT_EQ(RegistryDump(), before) << "the utility's settings stay as they were";
      Click(f.StaffListCancel);
    });
    StopPluginAndDialogs();
  }
}

// Scale and the Copy buttons are undo steps of their own; the dialog's own
// writes are none. Copy to copies the shown system's list to the systems
// after it that hold the same staves, and the list shows what they left.
TEST_F(StaffListManagerTest, TheUtilitiesRunFromTheButtonsAreUndoSteps) {
  Score(2, 3);
  // -450 is neither the typed 350 nor the usual 300, so the lists at the end show that the pending
  // edit was written first and then copied.
  List(1, {{1, 0}, {2, -450}});
  Open([](Form& f) {
    f.DistEdits[1]->SetText(u"350");
    testkit::ExpectModalOf<TDActOpt>([](TDActOpt& d) { vcl_standin::UserClick(d.OKBtn); });
    Click(f.CopyTo);
    EXPECT_EQ(Text(f.DistEdits[1]), u"350") << "committed before the copy, shown again after it";
    // Scale is cancelled here and so must leave no undo step.
    testkit::ExpectModalOf<TDActOpt>([](TDActOpt& d) { vcl_standin::UserClick(d.CancelBtn); });
    Click(f.SpaceBtn);
    Click(f.StaffListOk);
  });
  EXPECT_EQ(ListOf(1), (Staves{{1, 0}, {2, -350}}));
  EXPECT_EQ(ListOf(2), ListOf(1));
  EXPECT_EQ(ListOf(3), ListOf(1));
  // A single step remains, the copy. Neither the commit before it nor the write at OK adds one.
  EXPECT_EQ(finale_standin::UndoSteps(), (std::vector<std::u16string>{u"QD Copy System Optimization"}));
}

TEST_F(StaffListManagerTest, FindOptimizationErrors) {
  struct Row {
    const char* name;
    bool error;
    const char16_t* sysNum;
  };
  for (const Row& row : {Row{"none: past the last system", false, u"4"}, Row{"one in system 2", true, u"2"}}) {
    SCOPED_TRACE(row.name);
    // Both staves have notes in every measure, so leaving staff 2 out of system 2's list hides
    // music and counts as an error. Without one the search runs through and stops at 4, one past
    // the third system.
    Score(2, 3, {1, 2});
    if (row.error) List(2, {{1, 0}});
    SeenBoxes().clear();
    Tools.SystemNumber = 1;
    Open([&](Form& f) {
      // An answer is prepared only when no error is expected: that result comes as a message box,
      // while a found error is reported through Finale's alert.
      if (!row.error) ::AnswerBox(u"OkBtn");
      Click(f.FindErrorBtn);
      EXPECT_EQ(Text(f.SysNum), row.sysNum);
      Click(f.StaffListCancel);
    });
    if (row.error) {
      ASSERT_FALSE(finale_standin::Alerts().empty());
      EXPECT_EQ(finale_standin::Alerts().back().text,
                u"Optimization error found in this system, instrument Staff 2         ");
    } else {
      ASSERT_EQ(SeenBoxes().size(), 1u);
      EXPECT_EQ(SeenBoxes()[0].text, u"No optimization errors found");
    }
    StopPluginAndDialogs();
  }
}

TEST_F(StaffListManagerTest, ShowSystemNumbersAndRedraw) {
  Score(2, 2);
  Open([](Form& f) {
    // Counted inside the handler, because choosing the dialog from the menu may have added entries
    // already. The button must run exactly two commands, in this order.
    const size_t before = finale_standin::ExecutedMenuItems().size();
    Click(f.btShowSystemNumbers);
    ASSERT_EQ(finale_standin::ExecutedMenuItems().size(), before + 2);
    EXPECT_EQ(finale_standin::ExecutedMenuItems()[before], 33000);
    EXPECT_EQ(finale_standin::ExecutedMenuItems()[before + 1], 33019);
    // The first click finds that system 1 has not been scrolled to and requests its first measure;
    // the second finds it done and only redraws.
    Click(f.RedispBtn);
    ASSERT_EQ(finale_standin::ScrollRequests().size(), 1u) << "Redraw scrolls to a system not scrolled to yet";
    EXPECT_EQ(finale_standin::ScrollRequests()[0].measure, 1);
    Click(f.RedispBtn);
    EXPECT_EQ(finale_standin::ScrollRequests().size(), 1u) << "then it redraws";
    EXPECT_FALSE(finale_standin::RedrawRequests().empty());
    Click(f.StaffListCancel);
  });
}

// Finale's layout stays as it is while the dialog is open; afterwards it is
// updated when program option 0 is on.
TEST_F(StaffListManagerTest, TheLayoutIsHeldWhileOpenAndUpdatedAfterwardsByOption0) {
  // The option's value doubles as the expected number of layout requests after closing: one when
  // on, none when off.
  for (const int option : {1, 0}) {
    SCOPED_TRACE(option);
    Score(2, 2);
    // Started here and not by Open, since the option has to be set in the running plugin before
    // the dialog opens.
    StartPluginIn(finale_standin::Language::English);
    ASSERT_TRUE(SetRows(Plugin.Options, ProgramOptionRows(), {{"autoUpdateLayout", option}}));
    const size_t before = finale_standin::LayoutRequests().size();
    Open([&](Form& f) {
      EXPECT_TRUE(Host.GAvoidUpdateLayout);
      Click(f.StaffListCancel);
    });
    EXPECT_FALSE(Host.GAvoidUpdateLayout);
    EXPECT_EQ(finale_standin::LayoutRequests().size(), before + static_cast<size_t>(option));
    StopPluginAndDialogs();
  }
}

// ---- the timer --------------------------------------------------------------------------

TEST_F(StaffListManagerTest, TheTimerScrollsOnceToANewlyShownSystem) {
  Score(2, 3);
  Open([](Form& f) {
    Type(f, f.SysNum, u"3");
    // The scroll waits a while after the switch: nothing at 800, one request by 1000, to measure 5
    // where system 3 starts. The further 3000 show that later ticks do not repeat it.
    win_standin::Advance(800);
    EXPECT_TRUE(finale_standin::ScrollRequests().empty());
    win_standin::Advance(200);
    ASSERT_EQ(finale_standin::ScrollRequests().size(), 1u);
    EXPECT_EQ(finale_standin::ScrollRequests()[0].measure, 5);
    win_standin::Advance(3000);
    EXPECT_EQ(finale_standin::ScrollRequests().size(), 1u);
    Click(f.StaffListCancel);
  });
}

TEST_F(StaffListManagerTest, TheTimerClosesTheDialogAsCancelWithoutSystems) {
  // Built without Score, which would define systems. The handler clicks nothing, so only the timer
  // can set the modal result.
  testkit::ScoreBuilder().Measures(2).Staff("A").Build();
  finale_standin::KeepLayoutStale(true);
  // Checked after Open as well as set inside it, so the test also fails if the handler does not
  // run.
  bool closed = false;
  Open([&](Form& f) {
    win_standin::Advance(100);
    closed = f.ModalResult() == mrCancel;
  });
  EXPECT_TRUE(closed);
  EXPECT_FALSE(Tools.SystemLoaded);
}

// ---- size --------------------------------------------------------------------------------

TEST_F(StaffListManagerTest, ResizingAddsAndFreesEditsAndRemembersTheHeight) {
  Score(40, 1);
  Open([](Form& f) {
    const int edits = f.DistCount;
    const int height = f.Height();
    f.SetHeight(height + 130);
    // A row is 13 high: 130 more gives ten more edits. They are named from 1, so the last one, at
    // index DistCount - 1, carries the number DistCount.
    EXPECT_EQ(f.DistCount, edits + 10);
    EXPECT_EQ(f.DistEdits[static_cast<size_t>(f.DistCount - 1)]->Name(), u"dist" + IntToStr(f.DistCount));
    EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"StaffListManagerHeight"),
              std::u16string(IntToStr(height + 130).u16()));
    // The stored value must still be the height from before; setting the old height again then
    // takes the ten edits away.
    f.SetWidth(f.Width() + 50);
    EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"StaffListManagerHeight"),
              std::u16string(IntToStr(height + 130).u16()))
        << "the width is not remembered";
    f.SetHeight(height);
    EXPECT_EQ(f.DistCount, edits);
    f.SetHeight(100);
    EXPECT_EQ(f.Height(), Form::kMinHeight);
    // A list taller than 200 rows keeps to the 200 edits the dialog holds.
    f.SetHeight(3000);
    EXPECT_EQ(f.DistCount, Form::kMaxDistEdits);
    Click(f.StaffListCancel);
  });
}

TEST_F(StaffListManagerTest, TheStoredHeight) {
  struct Row {
    const char16_t* stored;
    int height;
  };
  // A readable number below the minimum is raised to it, negative or not. Text that is no number
  // leads to a height of its own, kUnreadableHeight.
  for (const Row row : {Row{u"500", 500}, Row{u"-5", Form::kMinHeight}, Row{u"3", Form::kMinHeight},
                        Row{u"tall", Form::kUnreadableHeight}}) {
    SCOPED_TRACE(UnicodeString(row.stored).Utf8());
    Score(2, 1);
    win_standin::SetRegistryString(u"Software\\BRELIMOR", u"StaffListManagerHeight", row.stored);
    Open([&](Form& f) {
      EXPECT_EQ(f.Height(), row.height);
      // Even at the smallest height the list needs some room and at least one edit must exist.
      EXPECT_GT(f.StaffListBox->Height(), 0);
      EXPECT_GE(f.DistCount, 1);
      Click(f.StaffListCancel);
    });
    StopPluginAndDialogs();
  }
}

// ---- settings ----------------------------------------------------------------------------

// The dialog saves its settings at OK while its position edits exist, and
// opens the next time with what it saved: twice alike.
TEST_F(StaffListManagerTest, TheRelativeBoxIsRememberedFromOneOpeningToTheNext) {
  Score(30, 1);
  const auto stored = [] {
    return win_standin::RegistryString(u"Software\\BRELIMOR", u"StaffListManager").value_or(u"(none)");
  };
  // Saved entries are keyed by component index, and the edits exist only while the dialog is open,
  // so the index is looked up there and kept for the search afterwards.
  int secondEdit = -1;  // the component index of the second position edit
  Open([&](Form& f) {
    ASSERT_GT(f.DistCount, 1);
    for (int k = 0; k < f.ComponentCount(); ++k)
      if (f.Components(k) == f.DistEdits[1]) secondEdit = k;
    Click(f.relative);
    ASSERT_FALSE(f.relative->Checked());
    Click(f.StaffListOk);
  });
  const std::u16string first = stored();
  // The colons on both sides keep the index from matching inside a longer number.
  ASSERT_NE(first.find(u":" + U(secondEdit) + u":"), std::u16string::npos)
      << "the position edits are saved with the rest";
  // Loading and saving again must give the very same string, twice over, so that nothing drifts or
  // piles up from one opening to the next.
  for (int opening = 2; opening <= 3; ++opening) {
    SCOPED_TRACE(opening);
    Open([](Form& f) {
      EXPECT_FALSE(f.relative->Checked()) << "remembered";
      EXPECT_EQ(Text(f.DistEdits[2]), u"600") << "absolute positions";
      Click(f.StaffListOk);
    });
    EXPECT_EQ(stored(), first);
  }
}

TEST_F(StaffListManagerTest, StoredSettingsTable) {
  struct Row {
    const char* name;
    const char16_t* stored;
    bool relative;
  };
  // After the leading part come pairs of component index and value; an empty value leaves two
  // colons together. Entries for position edits that do not exist now are passed over, while a bad
  // entry drops the whole string. The box stored as off therefore shows whether the settings were
  // taken: off if so, on for the defaults.
  const Row rows[] = {
      {"saved at OK: the position edits' entries last", u"P632,369S655,341:2:0:4:0:6:1:9:1:12:1:25:300:26:600:27::28:",
       false},
      {"saved while taller: more position edits than now",
       u"P632,369S655,1341:2:0:4:0:6:1:9:1:12:1:25:300:26:600:27::28::29::30::31::32::33::34::35::36::37::38::39::40:"
       u":41::42::43::44::45::46::47::48::49::50::51::52::53::54::55::56::57::58::59::60:",
       false},
      {"a bad entry of a designed control: the defaults", u"P632,369S655,341:2:0:4:0:6:1:9:5:12:1:4:x:25:300", true},
      {"an entry no control could have: the defaults", u"P632,369S655,341:2:0:4:0:6:1:x7:1:25:300", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Score(4, 1);
    // Stored before opening, because the dialog reads its settings then.
    win_standin::SetRegistryString(u"Software\\BRELIMOR", u"StaffListManager", row.stored);
    Open([&](Form& f) {
      EXPECT_EQ(f.relative->Checked(), row.relative);
      Click(f.StaffListCancel);
    });
    StopPluginAndDialogs();
  }
}

// ---- German ------------------------------------------------------------------------------

TEST_F(StaffListManagerTest, GermanCaptions) {
  Score(2, 2);
  Open(
      [](Form& f) {
        // The caption of btShowSystemNumbers is expected in English here too. MeasTo ends in 2
        // because system 1 covers measures 1 and 2.
        const std::pair<TControl*, const char16_t*> captions[] = {
            {f.positions, u"EVPUs:"},
            {f.relative, u"relativ"},
            {f.OnPage, u"Seite:"},
            {f.SysDesc, u"Akkolade:"},
            {f.MeasTxt, u"Takte:"},
            {f.Revert, u"R\u00FCckg\u00E4ngig"},
            {f.Reset, u"Zur\u00FCcksetzen"},
            {f.SpaceBtn, u"Skalieren..."},
            {f.CopyFrom, u"Kopieren von..."},
            {f.CopyTo, u"Kopieren nach..."},
            {f.RedispBtn, u"Neu &zeichnen"},
            {f.FindErrorBtn, u"Optimierungsfehler finden"},
            {f.btShowSystemNumbers, u"Show System Numbers"},
            {f.StaffListOk, u"&OK"},
            {f.StaffListCancel, u"&Abbrechen"},
            {f.MeasTo, u"bis 2"},
        };
        for (const auto& [control, caption] : captions) {
          SCOPED_TRACE(control->Name().Utf8());
          EXPECT_EQ(Text(control), caption);
        }
        EXPECT_EQ(Text(&f), u"Manager f\u00FCr optimierte Akkoladen");
        EXPECT_EQ(f.RedispBtn->Width(), 100);
        for (TButton* small : {f.Revert, f.CopyFrom, f.CopyTo, f.SpaceBtn, f.Reset}) EXPECT_EQ(small->Font()->Size(), 8);
        // The text of MeasTo is built anew at a switch, so the German word must come back with the
        // new number, not just at opening.
        Type(f, f.SysNum, u"2");
        EXPECT_EQ(Text(f.MeasTo), u"bis 4");
        Click(f.StaffListCancel);
      },
      finale_standin::Language::German);
}

}  // namespace
