/*
 * Checks how a dialog turns its state into one settings string, keeps it in the registry and takes
 * it back. The string starts with the custom strings or integers, goes on with position and size,
 * and ends with index and value pairs for the controls, where the index is the order in which the
 * components were created. getvalues builds the string and newvalues applies it; save and load do
 * the same through the registry, and revert returns to the state that TakeDefaultValues recorded.
 * Two example dialogs supply the components, so the order of their constructor lines is part of
 * what is tested. The later tests cover keyboard, mouse hover and activation messages.
 */
#include "forms/qd_form.h"

#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <type_traits>
#include <vector>

#include "forms/math_parser.h"
#include "frame/globals.h"
#include "forms/my_draw_grid.h"
#include "forms/my_edit.h"

namespace {

// Creates a component under its owner and names it. Each call takes the owner's next component
// index, and the settings strings refer to these indices, so calls can't be reordered or inserted
// without changing the strings in the tests.
template <typename T>
T* Make(TComponent* owner, const char16_t* name, TWinControl* parent = nullptr) {
  T* component = new T(owner);
  component->SetName(name);
  // Components that are no controls, such as TOpenDialog or TImageList, have no SetParent, so the
  // call must not even be compiled for them.
  if constexpr (std::is_base_of_v<TControl, T>) {
    if (parent != nullptr) component->SetParent(parent);
  }
  return component;
}

// An options dialog of a utility without fixed-font fields: its designed
// components, its evaluator, then the controls built for its fields. Two
// custom strings (the texts of its fixed-font fields, both empty here).
class ExampleDialog : public QDForm {
 public:
  // A second instance carries the name the class library gives it (_1).
  explicit ExampleDialog(TComponent* owner, const char16_t* name = u"DActOpt") : QDForm(owner) {
    SetName(name);
    SetBounds(100, 80, 375, 663);
    Make<TLabel>(this, u"Label1", this);
    Make<TLabel>(this, u"DummyLabel", this);
    pages = Make<TPageControl>(this, u"PageControl1", this);
    Make<TTabSheet>(this, u"TabSheet1")->SetPageControl(pages);
    Make<TLMDSpeedButton>(this, u"LMDSpeedButton1", this);
    for (const char16_t* name : {u"OKBtn", u"CancelBtn", u"DefaultBtn"}) Make<TLMDButton>(this, name, this);
    Make<TPanel>(this, u"SubMask1", this);
    for (const char16_t* name : {u"UndoBtn", u"RedoBtn", u"btExtra1", u"btExtra2"}) Make<TLMDButton>(this, name, this);
    Make<TButton>(this, u"Button1", this);
    // Thirteen components and the tab sheet precede it...
    collapse = Make<TLMDCheckBox>(this, u"cbCollapse", this);
    collapse->SetAllowGrayed(true);
    inactivate = Make<TLMDCheckBox>(this, u"cbInactivate", this);
    autoClose = Make<TLMDCheckBox>(this, u"cbAutoClose", this);
    Make<TOpenDialog>(this, u"dlgOpen");
    Make<TImageList>(this, u"ImageList1");
    Make<TMathParser>(this, u"Parser");
    Make<TLabel>(this, u"FieldLabel1", this);
    box = Make<TCheckBox>(this, u"Field1", this);
    Make<TLabel>(this, u"FieldLabel2", this);
    distance = new TMyEdit(this, kUnitInches, 0, &units, &UnitNames);
    distance->SetName(u"Field2");
    distance->SetParent(this);
    // Must come last: it records the present state as the defaults, so a control made or set after
    // it would be missing from them or have another value there.
    TakeDefaultValues();
  }
  UnicodeString ClassName() const override { return u"TExampleDialog"; }

  // Index -1 asks for the number of custom strings. The 0 for index 0 says that there are no
  // custom integers, so the settings begin with two "T" parts and no "C" part.
  int getcustomvalue(int i) override { return i == -1 ? 2 : 0; }
  AnsiString getcustomstring(int i) override { return i >= 1 && i <= 2 ? strings[i - 1] : AnsiString(); }
  void setcustomstring(int i, AnsiString text) override {
    if (i >= 1 && i <= 2) strings[i - 1] = text;
  }

  AnsiString strings[2];
  TPageControl* pages;
  TLMDCheckBox* collapse;
  TLMDCheckBox* inactivate;
  TLMDCheckBox* autoClose;
  TCheckBox* box;
  TMyEdit* distance;
};

// A dialog with one control of each stored kind, and two custom integers.
class SettingsDialog : public QDForm {
 public:
  explicit SettingsDialog(TComponent* owner, const char16_t* name = u"SettingsForm") : QDForm(owner) {
    SetName(name);
    SetBounds(120, 90, 300, 200);
    // The numbers at the line ends are the component indices that the settings strings in the
    // tests use. The three pages take 4 to 6, which is why the check box is 7.
    edit = Make<TEdit>(this, u"Edit1", this);                 // 0
    edit->SetText(u"default");
    choice = Make<TRadioGroup>(this, u"Choice", this);        // 1
    for (const char16_t* item : {u"one", u"two", u"three"}) choice->Items()->Add(item);
    choice->SetItemIndex(0);
    grid = Make<MyDrawGrid>(this, u"Grid", this);              // 2
    grid->SetBounds(0, 0, 400, 300);
    pages = Make<TPageControl>(this, u"Pages", this);          // 3
    for (const char16_t* page : {u"Page1", u"Page2", u"Page3"}) {  // 4, 5, 6
      Make<TTabSheet>(this, page)->SetPageControl(pages);
    }
    pages->SetActivePageIndex(0);
    flag = Make<TLMDCheckBox>(this, u"Flag", this);            // 7
    flag->SetAllowGrayed(true);
    // A plain edit shows its text as it is, so it is made without the unit tables.
    path = new TMyEdit(this, kUnitPlain, 0, nullptr, nullptr);  // 8
    path->SetName(u"Path");
    path->SetParent(this);
    // The handler does nothing, but it gives this edit a double-click action, unlike Edit1. The
    // revert test expects this edit to keep its text while Edit1 goes back.
    path->OnDblClick = [](TObject*) {};
    combo = Make<TComboBox>(this, u"Combo", this);             // 9
    TakeDefaultValues();
  }
  UnicodeString ClassName() const override { return u"TSettingsDialog"; }

  // Index 0 gives the number of custom integers, and 1 and 2 give the integers themselves, so the
  // array is read at one less than the index. Other indices, -1 for the strings among them, give
  // 0.
  int getcustomvalue(int i) override {
    if (i == 0) return 2;
    return i >= 1 && i <= 2 ? values[i - 1] : 0;
  }
  void setcustomvalue(int i, int value) override {
    if (i >= 1 && i <= 2) values[i - 1] = value;
  }

  int values[2] = {0, 0};
  TEdit* edit;
  TRadioGroup* choice;
  MyDrawGrid* grid;
  TPageControl* pages;
  TLMDCheckBox* flag;
  TMyEdit* path;
  TComboBox* combo;
};

class QDFormTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    // Whether a stored position is accepted depends on the monitors, so each test starts from one
    // known screen of 1280 by 1024.
    win_standin::SetMonitors({{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}});
  }

  static std::string Ansi(const AnsiString& text) { return text.str(); }
  static std::string Utf8(const UnicodeString& text) { return text.Utf8(); }

  // The stored settings string of a value name ("" when absent).
  static std::string Stored(const UnicodeString& valueName) {
    TRegistry registry;
    // OpenKey is told not to create the key, so looking for a value leaves no trace. A missing key
    // and a missing value both give the empty string.
    if (!registry.OpenKey(u"\\Software\\BRELIMOR", false) || !registry.ValueExists(valueName)) return "";
    return AnsiString(registry.ReadString(valueName)).str();
  }
  // Writes the string past the form's own save, so that tests can store settings which a dialog
  // would not write itself. The assertion leaves only this function when it fails; the calling
  // test goes on.
  static void Store(const UnicodeString& valueName, const std::string& settings) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(u"\\Software\\BRELIMOR", true));
    registry.WriteString(valueName, UnicodeString(AnsiString(settings)));
  }
};

TEST_F(QDFormTest, ExampleSettingsApplyAndComeBackUnchanged) {
  // Read from the left: two empty custom strings, each closed by a dot, then left and top, width
  // and height, then the pairs. Component 2 is on page 0, 14 is grayed ("G"), 15 is off, 16 and 21
  // are on, and 23 holds 144 EVPUs, shown as 0.5 inches.
  const std::string example = "T.T.P341,236S375,663:2:0:14:G:15:0:16:1:21:1:23:144";
  auto* dialog = new ExampleDialog(Application);
  dialog->newvalues(AnsiString(example), true, false, true);
  EXPECT_EQ(dialog->Left(), 341);
  EXPECT_EQ(dialog->Top(), 236);
  EXPECT_EQ(dialog->pages->ActivePageIndex(), 0);
  EXPECT_EQ(dialog->collapse->State(), cbGrayed);
  EXPECT_EQ(dialog->inactivate->State(), cbUnchecked);
  EXPECT_EQ(dialog->autoClose->State(), cbChecked);
  EXPECT_TRUE(dialog->box->Checked());
  EXPECT_EQ(Utf8(dialog->distance->Text()), "0.5");
  EXPECT_EQ(Ansi(dialog->getvalues()), example);
}

TEST_F(QDFormTest, DefaultsAreTheDesignedState) {
  auto* dialog = new SettingsDialog(Application);
  const std::string defaults = Ansi(dialog->DefaultValues);
  // rfind with position 0 finds the text only at the very start, so this is a test for a prefix.
  // The grid's value after "2:" is left open.
  EXPECT_EQ(defaults.rfind("C0.C0.P120,90S300,200:0:default:1:0:2:", 0), 0u) << defaults;
  dialog->edit->SetText(u"changed");
  dialog->choice->SetItemIndex(2);
  dialog->values[0] = 9;
  dialog->revert();
  EXPECT_EQ(Utf8(dialog->edit->Text()), "default");
  EXPECT_EQ(dialog->choice->ItemIndex(), 0);
  EXPECT_EQ(dialog->values[0], 0);
}

TEST_F(QDFormTest, SaveAndLoadRoundTripEveryStoredKind) {
  auto* first = new SettingsDialog(Application);
  first->values[0] = 42;
  first->values[1] = -7;
  // A colon separates the entries, so one inside a text has to be replaced when it is stored. The
  // path below brings a second case.
  first->edit->SetText(u"10:30");
  first->choice->SetItemIndex(2);
  first->grid->SetColCount(8);
  first->grid->SetRowCount(6);
  first->grid->SetCol(3);
  first->grid->SetRow(4);
  first->pages->SetActivePageIndex(2);
  first->flag->SetState(cbGrayed);
  first->path->SetText(u"C:\\Scores\\a:b");
  first->combo->SetText(u"Gr\u00FC\u00DFe");
  first->SetBounds(200, 150, 320, 240);
  first->save("X");

  const std::string stored = Stored(u"SettingsFormX");
  // The colon is stored as the character 0x0F. The literal is split because the hex escape would
  // otherwise take the "30" as further digits.
  EXPECT_NE(stored.find(":0:10\x0F" "30"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("10:30"), std::string::npos);

  // Two dialogs live at once and need different names. The "_1" is dropped when the registry value
  // is looked up, so both use SettingsFormX.
  auto* second = new SettingsDialog(Application, u"SettingsForm_1");
  second->load(true, "X");
  EXPECT_EQ(second->values[0], 42);
  EXPECT_EQ(second->values[1], -7);
  EXPECT_EQ(Utf8(second->edit->Text()), "10:30");
  EXPECT_EQ(second->choice->ItemIndex(), 2);
  EXPECT_EQ(second->grid->ColCount(), 8);
  EXPECT_EQ(second->grid->RowCount(), 6);
  EXPECT_EQ(second->grid->Col(), 3);
  EXPECT_EQ(second->grid->Row(), 4);
  EXPECT_EQ(second->pages->ActivePageIndex(), 2);
  EXPECT_EQ(second->flag->State(), cbGrayed);
  EXPECT_EQ(Utf8(second->path->Text()), "C:\\Scores\\a:b");
  EXPECT_EQ(second->combo->Text(), UnicodeString(u"Gr\u00FC\u00DFe"));
  // TRect takes right and bottom, not width and height: 200 + 320 is 520 and 150 + 240 is 390.
  EXPECT_EQ(second->BoundsRect(), TRect(200, 150, 520, 390));
  // Comparing the whole strings also catches a stored part that has no check of its own above.
  EXPECT_EQ(Ansi(second->getvalues()), Ansi(first->getvalues()));
}

TEST_F(QDFormTest, RevertLeavesThePageAndABrowsingEditAlone) {
  auto* dialog = new SettingsDialog(Application);
  dialog->pages->SetActivePageIndex(1);
  dialog->path->SetText(u"D:\\kept");
  dialog->edit->SetText(u"changed");
  // The open page and the path are stored with the settings, yet a revert passes over them; Edit1
  // shows that it did take place.
  dialog->revert();
  EXPECT_EQ(dialog->pages->ActivePageIndex(), 1);
  EXPECT_EQ(Utf8(dialog->path->Text()), "D:\\kept");
  EXPECT_EQ(Utf8(dialog->edit->Text()), "default");
}

TEST_F(QDFormTest, CustomStringsWithDotsSurviveAndOthersStayUnchanged) {
  auto* dialog = new ExampleDialog(Application);
  dialog->strings[0] = "v1.2";
  dialog->strings[1] = "plain";
  const std::string values = Ansi(dialog->getvalues());
  // A dot closes each custom string, so the dot inside "v1.2" is stored as 0x0F, the same
  // character that replaces a colon in a control's text.
  EXPECT_EQ(values.rfind("Tv1\x0F" "2.Tplain.P", 0), 0u) << values;
  dialog->save("Q");

  auto* other = new ExampleDialog(Application, u"DActOpt_1");
  other->collapse->SetState(cbChecked);  // a stored value, so a revert would show
  other->load(false, "Q");
  EXPECT_EQ(Ansi(other->strings[0]), "v1.2");
  EXPECT_EQ(Ansi(other->strings[1]), "plain");
  EXPECT_EQ(other->collapse->State(), cbUnchecked);
}

TEST_F(QDFormTest, MalformedHeadsStopQuietly) {
  struct Row {
    const char* settings;
    int value1;
    int value2;
    int left;
  };
  const Row rows[] = {
      {"C5.C-3.P200,150S300,200", 5, -3, 200},
      {"C5.C-3", 5, 0, 120},            // missing "." ends at once
      {"Cx.C2.P200,150S300,200", 0, 2, 200},  // not a number counts 0
      {"C1.C2.P0,150S300,200", 1, 2, 120},    // Left 0: no position
      {"C1.C2.P200,150", 1, 2, 120},          // missing separators: no position
  };
  // The custom integers read before a fault stay applied. "C5.C-3" sets the first to 5, but the
  // second has no closing dot and stays 0, and the form stays at its designed left of 120.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    auto* dialog = new SettingsDialog(Application);
    dialog->newvalues(AnsiString(row.settings), true, true, false);
    EXPECT_EQ(dialog->values[0], row.value1);
    EXPECT_EQ(dialog->values[1], row.value2);
    EXPECT_EQ(dialog->Left(), row.left);
    // The next row makes a dialog with the same name under the same owner, where the class library
    // wants names to be unique, so this one has to go first.
    dialog->Free();
  }
}

TEST_F(QDFormTest, PositionMustFitAMonitorOrTheFormIsCentred) {
  win_standin::SetMonitors({{{0, 0, 1000, 800}, {0, 0, 1000, 760}}, {{1000, 0, 2000, 800}, {1000, 0, 2000, 760}}});
  struct Row {
    const char* settings;
    int left;
    int top;
  };
  // The form is centred on the first monitor's full area, not its work area: left is 500 - 150 =
  // 350 and top is 400 - 100 = 300. The work area's height of 760 would give a top of 280.
  const int centredLeft = 500 - 300 / 2, centredTop = 400 - 200 / 2;
  // The form need not fit completely. At left 899 its right edge is at 1199, beyond the first
  // monitor, and it is still accepted because only the first 100 pixels count across.
  const Row rows[] = {
      {"P50,50S300,200", 50, 50},
      {"P899,50S300,200", 899, 50},            // 899 + 100 < 1000
      {"P900,50S300,200", centredLeft, centredTop},  // 900 + 100 is not inside
      {"P1500,100S300,200", 1500, 100},        // fits the second monitor
      {"P5000,100S300,200", centredLeft, centredTop},
      {"P50,750S300,200", centredLeft, centredTop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.settings);
    auto* dialog = new SettingsDialog(Application);
    dialog->newvalues(AnsiString(row.settings), true, false, true);
    EXPECT_EQ(dialog->Left(), row.left);
    EXPECT_EQ(dialog->Top(), row.top);
    EXPECT_EQ(dialog->Width(), 300);
    dialog->Free();
  }
}

TEST_F(QDFormTest, LoadAppliesTheSizeOnlyWhenAsked) {
  Store(u"SettingsForm", "C0.C0.P200,150S500,400");
  // The position is taken in both rounds; the flag decides about width and height alone, which
  // otherwise keep the designed 300 by 200.
  for (bool size : {false, true}) {
    SCOPED_TRACE(size);
    auto* dialog = new SettingsDialog(Application);
    dialog->load(size, "");
    EXPECT_EQ(dialog->Left(), 200);
    EXPECT_EQ(dialog->Width(), size ? 500 : 300);
    EXPECT_EQ(dialog->Height(), size ? 400 : 200);
    dialog->Free();
  }
}

TEST_F(QDFormTest, LoadWithoutAStoredValueChangesNothing) {
  auto* dialog = new SettingsDialog(Application);
  dialog->edit->SetText(u"typed");
  dialog->load(true, "Missing");
  EXPECT_EQ(Utf8(dialog->edit->Text()), "typed");
  // These are the designed bounds, 120 + 300 and 90 + 200, so a missing value causes neither a
  // move nor a revert. The typed text above would not survive a revert either.
  EXPECT_EQ(dialog->BoundsRect(), TRect(120, 90, 420, 290));
}

TEST_F(QDFormTest, ABadEntryRevertsAtLoadButKeepsThePosition) {
  // The edit's entry is fine and comes before the bad one for component 7. The expected "default"
  // therefore shows that a bad entry also undoes the entries before it.
  Store(u"SettingsForm", "C0.C0.P200,150S300,200:0:changed:7:X");
  auto* dialog = new SettingsDialog(Application);
  // The stored string has no entry for the choice, so only a revert can bring it back to 0.
  dialog->choice->SetItemIndex(1);
  dialog->load(false, "");
  EXPECT_EQ(Utf8(dialog->edit->Text()), "default");
  EXPECT_EQ(dialog->choice->ItemIndex(), 0);
  EXPECT_EQ(dialog->Left(), 200);
  EXPECT_EQ(dialog->Top(), 150);
}

TEST_F(QDFormTest, EntriesAreCheckedPerKind) {
  // Each row: one control entry applied at load; "reverted" means the parse
  // stopped and the dialog went back to its defaults (edit text "default").
  struct Row {
    const char* entry;
    int choice;
    int page;
    bool reverted;
  };
  // A choice is stored as one character counted from "0". The character before "0" is "/", which
  // therefore stands for -1, no selection.
  const Row rows[] = {
      {":1:/", 0, 0, false},   // no selection stored: unchanged
      {":1:1", 1, 0, false},
      {":1:3", 2, 0, false},   // the item count selects the last item
      {":1:4", 0, 0, true},    // above it stops
      {":1:12", 0, 0, false},  // not one character: ignored
      {":3:2", 0, 2, false},
      {":3:x", 0, 0, false},   // a non-digit counts as page 0
      {":3:3", 0, 0, true},    // no such page
      {":3:22", 0, 0, true},
      {":7:2", 0, 0, true},    // a TLMDCheckBox has no "2"
      {":99:1", 0, 0, true},   // no such component
      {":x:1", 0, 0, true},
      {":1", 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.entry);
    // The edit's entry comes first in each string, so its text tells afterwards whether the row's
    // entry was accepted or skipped ("loaded") or led to a revert ("default").
    Store(u"SettingsForm", std::string("C0.C0.P200,150S300,200:0:loaded") + row.entry);
    auto* dialog = new SettingsDialog(Application);
    dialog->load(false, "");
    EXPECT_EQ(dialog->choice->ItemIndex(), row.choice);
    EXPECT_EQ(dialog->pages->ActivePageIndex(), row.page);
    EXPECT_EQ(Utf8(dialog->edit->Text()), row.reverted ? "default" : "loaded");
    dialog->Free();
  }
}

TEST_F(QDFormTest, AHiddenPageIsNotSelected) {
  auto* dialog = new SettingsDialog(Application);
  dialog->pages->Pages(2)->SetTabVisible(false);
  // Component 3 is the page control and 2 the page just hidden, so the entry is well formed and
  // only the hidden tab keeps the first page active.
  dialog->newvalues("P200,150S300,200:3:2", true, false, true);
  EXPECT_EQ(dialog->pages->ActivePageIndex(), 0);
}

TEST_F(QDFormTest, GridEntriesOutsideTheGridAreIgnored) {
  struct Row {
    const char* value;
    int cols;
    int rows;
    int col;
    int row;
  };
  // Each of the three numbers in a grid entry holds two values. The first has the column and row
  // counts, so 8 and 6 become 8 * 4096 + 6 = 32774; the last has the selected column and row, so 3
  // and 4 become 12292.
  auto pack = [](int upper, int lower) { return std::to_string(upper * 4096 + lower); };
  const std::string good = pack(8, 6) + "," + pack(2, 2) + "," + pack(3, 4);
  // Columns and rows count from 0, so with 6 rows the last is 5 and row 6 is just outside. The
  // whole entry is then dropped: the counts also stay at 5 and 5 instead of becoming 8 and 6.
  const std::string rowAtCount = pack(8, 6) + "," + pack(1, 1) + "," + pack(3, 6);
  const std::string colAtCount = pack(8, 6) + "," + pack(1, 1) + "," + pack(8, 4);
  const Row rows[] = {
      {good.c_str(), 8, 6, 3, 4},
      {rowAtCount.c_str(), 5, 5, 1, 1},
      {colAtCount.c_str(), 5, 5, 1, 1},
      {"x,y,z", 5, 5, 1, 1},  // 1 and 1 everywhere: row 1 is not below 1 rows
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    auto* dialog = new SettingsDialog(Application);
    dialog->newvalues(AnsiString(std::string("P200,150S300,200:2:") + row.value), true, false, false);
    EXPECT_EQ(dialog->grid->ColCount(), row.cols);
    EXPECT_EQ(dialog->grid->RowCount(), row.rows);
    EXPECT_EQ(dialog->grid->Col(), row.col);
    EXPECT_EQ(dialog->grid->Row(), row.row);
    dialog->Free();
  }
}

TEST_F(QDFormTest, FurtherInstancesShareTheFirstInstancesValue) {
  struct Row {
    const char16_t* name;
    const char* suffix;
    const char* valueName;
  };
  // An underscore goes together with all digits right after it, and what follows is kept: "A_12b"
  // gives "Ab", and the suffix "EX" makes it "AbEX". Digits in the suffix stay, as in
  // "QD2Respell3".
  const Row rows[] = {
      {u"DActOpt_2", "QD2Respell", "DActOptQD2Respell"},
      {u"DActOpt_1", "", "DActOpt"},
      {u"DActOpt", "QD2Respell3", "DActOptQD2Respell3"},
      {u"OptionsForm", "", "OptionsForm"},
      {u"Text_Expr", "", "TextExpr"},  // only the "_" goes before a letter
      {u"A_12b", "EX", "AbEX"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.valueName);
    auto* dialog = new SettingsDialog(Application, row.name);
    EXPECT_EQ(Utf8(dialog->ValueName(row.suffix)), row.valueName);
    dialog->Free();
  }

  auto* second = new SettingsDialog(Application, u"DActOpt_2");
  second->edit->SetText(u"from the second");
  second->save("QD2Respell");
  auto* first = new SettingsDialog(Application, u"DActOpt");
  first->load(false, "QD2Respell");
  EXPECT_EQ(Utf8(first->edit->Text()), "from the second");
}

TEST_F(QDFormTest, AltLetterPressesTheAcceleratedButtonOfAModelessForm) {
  auto* dialog = new SettingsDialog(Application);
  auto* ok = Make<TButton>(dialog, u"OKBtn", dialog);
  ok->SetCaption(u"&OK");
  int clicks = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  dialog->Show();
  // The low word of WM_MENUCHAR's wParam is the typed character. The answer belongs in the high
  // word of the result, where MNC_CLOSE tells Windows to close the menu; that is why the expected
  // value is shifted by 16.
  const LRESULT pressed = SendMessageW(dialog->Handle(), WM_MENUCHAR, MAKEWPARAM(u'O', MF_SYSMENU), 0);
  EXPECT_EQ(pressed, static_cast<LRESULT>(MNC_CLOSE) << 16);
  EXPECT_EQ(clicks, 1);
  const LRESULT lowerCase = SendMessageW(dialog->Handle(), WM_MENUCHAR, MAKEWPARAM(u'o', MF_SYSMENU), 0);
  EXPECT_EQ(lowerCase, static_cast<LRESULT>(MNC_CLOSE) << 16);
  EXPECT_EQ(clicks, 2);
  const LRESULT nothing = SendMessageW(dialog->Handle(), WM_MENUCHAR, MAKEWPARAM(u'z', MF_SYSMENU), 0);
  // A letter without a matching button must not be answered as handled, and the click count stays
  // at 2.
  EXPECT_NE(nothing, static_cast<LRESULT>(MNC_CLOSE) << 16);
  EXPECT_EQ(clicks, 2);
}

// A panel that counts the mouse notifications it receives.
class HoverPanel : public TPanel {
 public:
  using TPanel::TPanel;
  // Counts first and then hands the message on, so the panel still behaves as usual.
  void WndProc(TMessage& message) override {
    if (message.Msg == CM_MOUSEENTER) ++entered;
    if (message.Msg == CM_MOUSELEAVE) ++left;
    TPanel::WndProc(message);
  }
  int entered = 0;
  int left = 0;
};

TEST_F(QDFormTest, HoverNotificationsFollowTheMouse) {
  auto* dialog = new SettingsDialog(Application);
  auto* a = Make<HoverPanel>(dialog, u"PanelA", dialog);
  a->SetBounds(10, 10, 50, 50);
  auto* b = Make<HoverPanel>(dialog, u"PanelB", dialog);
  b->SetBounds(100, 10, 50, 50);
  dialog->Show();

  // The point is given in the panel's own coordinates and converted, so the test doesn't depend on
  // where the form stands on the screen.
  Mouse->SetCursorPos(a->ClientToScreen(TPoint(5, 5)));
  // The result tells whether the control under the mouse has changed since the last call.
  // Notifications go out only on a change, so the second call returns false.
  EXPECT_TRUE(dialog->CheckMousePosition());
  EXPECT_EQ(a->entered, 1);
  EXPECT_FALSE(dialog->CheckMousePosition());  // still over the same control
  Mouse->SetCursorPos(b->ClientToScreen(TPoint(5, 5)));
  EXPECT_TRUE(dialog->CheckMousePosition());
  EXPECT_EQ(a->left, 1);
  EXPECT_EQ(b->entered, 1);
  EXPECT_TRUE(dialog->IsValidPtr(b));
  // IsValidPtr accepts the control now recorded under the mouse. Panel A still exists here, but it
  // is no longer the recorded one.
  EXPECT_FALSE(dialog->IsValidPtr(a));
}

TEST_F(QDFormTest, ADestroyedHoverControlIsForgottenNotTouched) {
  auto* dialog = new SettingsDialog(Application);
  auto* a = Make<HoverPanel>(dialog, u"PanelA", dialog);
  a->SetBounds(10, 10, 50, 50);
  dialog->Show();
  Mouse->SetCursorPos(a->ClientToScreen(TPoint(5, 5)));
  ASSERT_TRUE(dialog->CheckMousePosition());
  // Kept as a plain address to compare with; nothing may be read through it once the panel is
  // freed.
  const void* gone = a;
  a->Free();  // destroyed while recorded
  EXPECT_FALSE(dialog->IsValidPtr(gone));
  // The mouse now rests on the form itself: no leave goes to freed memory.
  dialog->CheckMousePosition();
  EXPECT_FALSE(dialog->IsValidPtr(gone));
}

TEST_F(QDFormTest, OnActivateHearsActivationAndDeactivationOnce) {
  auto* dialog = new SettingsDialog(Application);
  dialog->Show();
  int calls = 0;
  // Set after Show, so an activation caused by showing the form is not counted. SendMessageW
  // returns when the message has been handled, so the count can be checked right after it.
  dialog->OnActivate = [&](TObject* sender) {
    EXPECT_EQ(sender, dialog);
    ++calls;
  };
  SendMessageW(dialog->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(calls, 1);
  SendMessageW(dialog->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(calls, 2);
}

TEST_F(QDFormTest, AModelessDialogCollapsesWhileInactiveAsItsModeAsks) {
  auto* finale = new TForm(Application);  // stands for Finale's main window
  finale->Show();
  // Host is global and outlives the test, so the handle is set back to null at the end and no
  // later test sees a window of this one.
  Host.hMainWindow = finale->Handle();
  struct Row {
    int mode;
    bool collapses;
  };
  const Row rows[] = {{1, true}, {0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    auto* dialog = new SettingsDialog(Application);
    dialog->CollapseMode = row.mode;
    dialog->Show();
    // The bounds before the first deactivation are the measure for both modes: activation must
    // restore them exactly, and in mode 0 they must not change at all.
    const TRect full = dialog->BoundsRect();
    SendMessageW(dialog->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    if (row.collapses) {
      EXPECT_LT(dialog->Height(), full.Height());
    } else {
      EXPECT_EQ(dialog->BoundsRect(), full);
    }
    SendMessageW(dialog->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(dialog->BoundsRect(), full);
    dialog->Free();
  }
  Host.hMainWindow = nullptr;
}

}  // namespace
