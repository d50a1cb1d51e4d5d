// Setters that have effects, and the user's actions.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

namespace {

// Separates what happens when code sets a property from what happens when the user acts on a
// control. Setters are called directly, user actions go through the vcl_standin User helpers, and
// handlers count or log the events that result. The fixture creates one form per test, and
// controls added to it are owned by it. The form starts hidden, so a test must call Show before a
// user action can succeed. The last tests cover layout: anchors and the resize veto.
class ControlEventsTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    Application->CreateForm(form);
    form->SetCaption(u"Controls");
  }
  // Makes the form both owner and parent, so the control goes away with the form and a test need
  // not delete it.
  template <typename T>
  T* Add() {
    auto* c = new T(form);
    c->SetParent(form);
    return c;
  }
  // Counts the notifications of an event.
  std::function<void(TObject*)> Count(int& n) {
    // Captures the counter by reference, so it must live for as long as the event can fire.
    return [&n](TObject*) { ++n; };
  }
  TForm* form = nullptr;
};

TEST_F(ControlEventsTest, CheckBoxStateChangesFireOnClickOnlyWhenStateChanges) {
  struct Row {
    const char* name;
    TCheckBoxState from;
    TCheckBoxState to;
    int clicks;
  };
  const Row rows[] = {{"unchecked to checked", cbUnchecked, cbChecked, 1},
                      {"checked to checked", cbChecked, cbChecked, 0},
                      {"checked to grayed", cbChecked, cbGrayed, 1},
                      {"grayed to unchecked", cbGrayed, cbUnchecked, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* box = Add<TLMDCheckBox>();
    // The starting state is set before the handlers are attached, so that this change is not
    // counted.
    box->SetState(r.from);
    int clicks = 0, changes = 0;
    box->OnClick = Count(clicks);
    box->OnChange = Count(changes);
    box->SetState(r.to);
    EXPECT_EQ(clicks, r.clicks);
    // OnChange is expected exactly as often as OnClick, so the row needs one number for both.
    EXPECT_EQ(changes, r.clicks);
    // Grayed does not count as checked.
    EXPECT_EQ(box->Checked(), r.to == cbChecked);
  }
}

TEST_F(ControlEventsTest, UserClickTogglesCheckBoxWithMouseDownFirst) {
  struct Row {
    const char* name;
    bool allowGrayed;
    TCheckBoxState from;
    TCheckBoxState to;
  };
  // Without AllowGrayed a click turns unchecked and grayed alike into checked. With it, unchecked
  // goes to grayed first.
  const Row rows[] = {{"unchecked", false, cbUnchecked, cbChecked},
                      {"checked", false, cbChecked, cbUnchecked},
                      {"grayed (set in code)", false, cbGrayed, cbChecked},
                      {"unchecked with AllowGrayed", true, cbUnchecked, cbGrayed}};
  // UserClick throws for a control on a form that is not shown.
  form->Show();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* box = Add<TCheckBox>();
    box->SetAllowGrayed(r.allowGrayed);
    box->SetState(r.from);
    std::vector<std::string> order;
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { order.push_back("down"); };
    box->OnClick = [&](TObject*) { order.push_back("click"); };
    box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { order.push_back("up"); };
    vcl_standin::UserClick(box);
    EXPECT_EQ(box->State(), r.to);
    // The click comes between press and release, so an OnMouseUp handler already sees the new
    // state.
    EXPECT_EQ(order, (std::vector<std::string>{"down", "click", "up"}));
  }
}

TEST_F(ControlEventsTest, UserCannotReachHiddenOrDisabledControls) {
  auto* group = Add<TGroupBox>();
  auto* box = new TCheckBox(form);
  // Sits on the group box, so disabling the group must block the box although its own Enabled
  // stays true.
  box->SetParent(group);
  EXPECT_THROW(vcl_standin::UserClick(box), std::logic_error) << "form not shown";
  form->Show();
  group->SetEnabled(false);
  EXPECT_THROW(vcl_standin::UserClick(box), std::logic_error) << "parent disabled";
  group->SetEnabled(true);
  box->SetVisible(false);
  EXPECT_THROW(vcl_standin::UserClick(box), std::logic_error) << "hidden";
  // None of the refused clicks may have changed the state on the way to the exception.
  EXPECT_FALSE(box->Checked());
}

TEST_F(ControlEventsTest, EditTextFiresOnChangeEvenForSameText) {
  auto* edit = Add<TEdit>();
  int changes = 0;
  edit->OnChange = Count(changes);
  edit->SetText(u"12");
  // Unlike a check box state, an equal text still counts as a change.
  edit->SetText(u"12");
  EXPECT_EQ(changes, 2);
  edit->SetMaxLength(3);
  // The limit applies to text set from code too: 12345 is cut to 123.
  edit->SetText(u"12345");
  EXPECT_EQ(edit->Text(), UnicodeString(u"123"));
}

TEST_F(ControlEventsTest, EditTextLivesInItsWindow) {
  auto* edit = Add<TEdit>();
  edit->SetText(u"before");
  // The text was set before the handle is asked for, and the window must have it all the same.
  const HWND h = edit->Handle();
  char16_t buf[32];
  GetWindowTextW(h, buf, 32);
  EXPECT_EQ(UnicodeString(buf), UnicodeString(u"before"));
  int changes = 0;
  edit->OnChange = Count(changes);
  // Goes around SetText and straight to the window, yet must reach Text and fire OnChange once.
  SendMessageW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"sent"));
  EXPECT_EQ(edit->Text(), UnicodeString(u"sent"));
  EXPECT_EQ(changes, 1);
}

TEST_F(ControlEventsTest, MemoLinesAndTextAreOneContent) {
  auto* memo = Add<TMemo>();
  int changes = 0;
  memo->OnChange = Count(changes);
  memo->Lines()->Add(u"one");
  memo->Lines()->Add(u"two");
  // Each added line is ended by CR LF, the last one too.
  EXPECT_EQ(memo->Text(), UnicodeString(u"one\r\ntwo\r\n"));
  // A bare LF and a CR LF both separate lines, so this makes three: a, b and c.
  memo->SetText(u"a\nb\r\nc");
  ASSERT_EQ(memo->Lines()->Count(), 3);
  EXPECT_EQ(memo->Lines()->Strings(2), UnicodeString(u"c"));
  // Two Add calls and one SetText; the Clear below comes after the count is checked.
  EXPECT_EQ(changes, 3);
  memo->Lines()->Clear();
  EXPECT_TRUE(memo->Text().IsEmpty());
}

TEST_F(ControlEventsTest, ComboBoxProgrammaticSelectionFiresNothing) {
  auto* combo = Add<TComboBox>();
  combo->Items()->Add(u"Tempo");
  combo->Items()->Add(u"Patch");
  int changes = 0, clicks = 0;
  combo->OnChange = Count(changes);
  combo->OnClick = Count(clicks);
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), UnicodeString(u"Patch"));
  // Text equal to an item selects that item, index 0 here, while text that matches none leaves the
  // index at -1.
  combo->SetText(u"Tempo");
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->SetText(u"new name");
  EXPECT_EQ(combo->ItemIndex(), -1);
  // The index is already -1, but setting it again still clears the free text.
  combo->SetItemIndex(-1);
  EXPECT_TRUE(combo->Text().IsEmpty());
  EXPECT_EQ(changes + clicks, 0);
  combo->SetItemIndex(1);
  // Deleting the selected row drops the selection.
  combo->Items()->Delete(1);
  EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(ControlEventsTest, ComboBoxUserActionsFireClickAndChange) {
  form->Show();
  auto* combo = Add<TComboBox>();
  combo->Items()->Add(u"Tempo");
  combo->Items()->Add(u"Patch");
  std::vector<std::string> order;
  combo->OnClick = [&](TObject*) { order.push_back("click " + combo->Text().Utf8()); };
  combo->OnChange = [&](TObject*) { order.push_back("change " + std::to_string(combo->ItemIndex())); };
  // Opened first so that the check below can prove that a user's choice closes the list.
  combo->SetDroppedDown(true);
  vcl_standin::UserSelect(combo, 1);
  EXPECT_FALSE(combo->DroppedDown());
  vcl_standin::UserType(combo, u"Rule 7");
  // A selection fires OnClick and then OnChange, with text and index already updated in them.
  // Typing fires OnChange alone, and as "Rule 7" matches no item its index is -1.
  EXPECT_EQ(order, (std::vector<std::string>{"click Patch", "change 1", "change -1"}));
}

TEST_F(ControlEventsTest, RadioButtonsExcludeSiblingsAndRadioGroupFiresOnItemIndex) {
  auto* a = Add<TRadioButton>();
  auto* b = Add<TLMDRadioButton>();
  int bClicks = 0;
  b->OnClick = Count(bClicks);
  a->SetChecked(true);
  // Checking b unchecks a, because both have the same parent, even though their classes differ.
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(bClicks, 1);
  // Unchecking from code fires no click, so the count stays at 1.
  b->SetChecked(false);
  EXPECT_EQ(bClicks, 1);

  auto* group = Add<TRadioGroup>();
  group->Items()->Add(u"&Staff");
  group->Items()->Add(u"&Score");
  int clicks = 0;
  group->OnClick = Count(clicks);
  group->SetItemIndex(1);
  // The same index again is no change and fires nothing, hence one click for two calls.
  group->SetItemIndex(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  form->Show();
  vcl_standin::UserSelectRadio(group, 0);
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_FALSE(group->Buttons(1)->Checked());
  // The user's choice adds one click to the one from code; the button that gets unchecked adds
  // none.
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlEventsTest, ListBoxSelectionFollowsMultiSelect) {
  auto* list = Add<TListBox>();
  for (const char16_t* s : {u"a", u"b", u"c"}) list->Items()->Add(s);
  list->SetItemIndex(1);
  EXPECT_TRUE(list->Selected(1));
  list->SetItemIndex(2);
  EXPECT_FALSE(list->Selected(1));
  // In single selection the count is not available and -1 is returned, even with a row selected.
  EXPECT_EQ(list->SelCount(), -1);
  list->SetMultiSelect(true);
  list->SetSelected(0, true);
  // Row 2 stayed selected when multiple selection was turned on, and row 0 joined it.
  EXPECT_EQ(list->SelCount(), 2);
  // Rows 0 and 2 were selected. With row 0 gone, c moves up from 2 to 1 and takes its selection
  // along, and b, now row 0, stays unselected.
  list->Items()->Delete(0);  // the selection stays with its rows
  EXPECT_TRUE(list->Selected(1));
  EXPECT_FALSE(list->Selected(0));
  EXPECT_THROW(list->Selected(5), EListError);
}

TEST_F(ControlEventsTest, CheckListBoxUserToggleFiresOnClickCheck) {
  form->Show();
  auto* list = Add<TCheckListBox>();
  list->Items()->Add(u"Flute");
  list->Items()->Add(u"Oboe");
  int checks = 0;
  list->OnClickCheck = Count(checks);
  // Checking from code is silent; the user's toggle below is what fires OnClickCheck.
  list->SetChecked(0, true);
  EXPECT_EQ(checks, 0);
  vcl_standin::UserToggleCheck(list, 1);
  EXPECT_TRUE(list->Checked(1));
  EXPECT_EQ(checks, 1);
  list->SetItemEnabled(0, false);
  EXPECT_THROW(vcl_standin::UserToggleCheck(list, 0), std::logic_error);
}

TEST_F(ControlEventsTest, PageControlTabsAndImages) {
  auto* pages = Add<TPageControl>();
  pages->SetBounds(0, 0, 300, 200);
  std::vector<TTabSheet*> sheets;
  for (int i = 0; i < 3; ++i) {
    auto* sheet = new TTabSheet(form);
    // Attaches the sheet to the control as a page; the first one attached becomes the active page.
    sheet->SetPageControl(pages);
    sheet->SetImageIndex(1);
    sheets.push_back(sheet);
  }
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  // The sheet is 8 pixels narrower than the 300 of the page control and starts 24 below its top.
  EXPECT_EQ(sheets[1]->Width(), 292);
  EXPECT_EQ(sheets[1]->Top(), 24);
  int changes = 0;
  pages->OnChange = Count(changes);
  // Changing the page from code fires no OnChange, though it does switch which sheet is visible.
  pages->SetActivePageIndex(2);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(sheets[2]->Visible());
  EXPECT_FALSE(sheets[0]->Visible());
  form->Show();
  // The handler captures this by reference, so the same handler first refuses and later allows the
  // change.
  bool allow = false;
  pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
  vcl_standin::UserSelectPage(pages, 1);
  EXPECT_EQ(pages->ActivePageIndex(), 2) << "OnChanging refused";
  allow = true;
  vcl_standin::UserSelectPage(pages, 1);
  EXPECT_EQ(pages->ActivePageIndex(), 1);
  // The refused attempt fired OnChanging but not OnChange, so just the second one counts.
  EXPECT_EQ(changes, 1);
  // Frees the active page; another must take over, but which of the two is left open.
  sheets[1]->Free();
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_NE(pages->ActivePage(), nullptr);
}

TEST_F(ControlEventsTest, UpDownShowsPositionInAssociateAndReadsItBack) {
  form->Show();
  auto* edit = Add<TEdit>();
  auto* upDown = Add<TUpDown>();
  upDown->SetMin(1);
  upDown->SetMax(30000);
  int editChanges = 0;
  edit->OnChange = Count(editChanges);
  upDown->SetAssociate(edit);
  upDown->SetPosition(12000);
  // The position is written with a thousands separator.
  EXPECT_EQ(edit->Text(), UnicodeString(u"12,000"));
  // Above the maximum, so it is held at 30000.
  upDown->SetPosition(50000);
  EXPECT_EQ(upDown->Position(), 30000);
  edit->SetText(u"17");
  EXPECT_EQ(upDown->Position(), 17);
  // Text that is no number leaves the last position, 17, in place.
  edit->SetText(u"x");
  EXPECT_EQ(upDown->Position(), 17);
  std::vector<int> clicked;
  upDown->OnClick = [&](TObject*, TUDBtnType b) { clicked.push_back(b == btNext ? 1 : -1); };
  vcl_standin::UserClickUpDown(upDown, btNext);
  EXPECT_EQ(upDown->Position(), 18);
  upDown->SetPosition(30000);
  // Already at the maximum: the position cannot move, yet OnClick still fires, which gives the
  // second entry in the list of clicks.
  vcl_standin::UserClickUpDown(upDown, btNext);
  EXPECT_EQ(upDown->Position(), 30000);
  EXPECT_EQ(clicked, (std::vector<int>{1, 1}));
  // Positions written by the up-down count as edit changes along with the two SetText calls. The
  // check is a lower bound, so the exact number is left open.
  EXPECT_GT(editChanges, 4);
}

TEST_F(ControlEventsTest, AnchorsFollowFormResize) {
  form->SetBorderStyle(bsSizeable);
  form->SetClientWidth(400);
  form->SetClientHeight(300);
  struct Row {
    const char* name;
    TAnchors anchors;
    TRect after;  // left, top, right, bottom after growing the client by 50 x 20
  };
  // The controls start at left 10, top 10, right 110, bottom 40. Anchored right but not left, a
  // control moves by 50 to 60 and 160; anchored to both sides, it keeps its left edge and
  // stretches to 160. Top and bottom work the same way with 20.
  const Row rows[] = {{"left top", {akLeft, akTop}, TRect(10, 10, 110, 40)},
                      {"right only", {akTop, akRight}, TRect(60, 10, 160, 40)},
                      {"left and right", {akLeft, akTop, akRight}, TRect(10, 10, 160, 40)},
                      {"all sides", {akLeft, akTop, akRight, akBottom}, TRect(10, 10, 160, 60)},
                      {"bottom only", {akLeft, akBottom}, TRect(10, 30, 110, 60)}};
  std::vector<TControl*> controls;
  for (const Row& r : rows) {
    auto* memo = Add<TMemo>();
    memo->SetBounds(10, 10, 100, 30);
    memo->SetAnchors(r.anchors);
    controls.push_back(memo);
  }
  // The frame keeps its size, so widening the form by 50 widens the client area by 50.
  form->SetWidth(form->Width() + 50);
  form->SetHeight(form->Height() + 20);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(controls[i]->BoundsRect(), rows[i].after);
  }
}

TEST_F(ControlEventsTest, OnCanResizeCanRefuseAndAdjust) {
  // Width, height and the verdict come in by reference, so the handler can change the size as well
  // as refuse it.
  form->OnCanResize = [](TObject*, int& w, int& h, bool& resize) {
    if (w < 100) resize = false;
    h = std::max(h, 200);
  };
  // The width of 300 passes and the height of 100 is raised to 200.
  form->SetBounds(0, 0, 300, 100);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 200);
  // Below 100 the resize is refused and the width stays at 300 instead of being cut to the limit.
  form->SetWidth(50);
  EXPECT_EQ(form->Width(), 300);
}

}  // namespace
