// Typed keys as they enter the input stream (observed through a keyboard hook
// that swallows them), region selection, copy/clear/paste through Finale's
// shortcuts, the view switch that forces a redraw, and the Go button's label.
#include <finale_standin.h>
#include <win_standin.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/keystrokes.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "frame/globals.h"

namespace {

// One key event as the hook saw it. The defaulted comparison lets a whole vector of strokes be
// checked with a single EXPECT_EQ.
struct Stroke {
  uint8_t vk;
  uint8_t scan;
  bool up;
  bool operator==(const Stroke&) const = default;
};

// Lets gtest print a readable stroke when a row fails. The int{} conversions matter because a
// uint8_t would be streamed as a character, not as a number.
std::ostream& operator<<(std::ostream& out, const Stroke& s) {
  return out << (s.up ? "up " : "down ") << std::hex << "vk 0x" << int{s.vk} << " scan 0x" << int{s.scan};
}

// The hook callback has no parameter for user data, so it shares this list with the tests through
// a function. The list outlives each test and keeps growing until someone clears it.
std::vector<Stroke>& Strokes() {
  static std::vector<Stroke> strokes;
  return strokes;
}

// In a keyboard hook's lParam the scan code takes bits 16 to 23 and bit 31 is set on release.
// Releasing A may arrive as 0xC01E0001: shifted by 16 it is 0xC01E, the cast to uint8_t leaves
// 0x1E, and bit 31 makes it an up stroke.
constexpr int kScanShift = 16;
constexpr uint64_t kReleaseBit = uint64_t{1} << 31;

LRESULT RecordStroke(int, WPARAM wParam, LPARAM lParam) {
  const auto bits = static_cast<uint64_t>(lParam);
  Strokes().push_back({static_cast<uint8_t>(wParam), static_cast<uint8_t>(bits >> kScanShift), (bits & kReleaseBit) != 0});
  return 1;  // swallowed: no window reacts to the keys
}

Stroke Down(uint8_t vk, uint8_t scan) { return {vk, scan, false}; }
Stroke Up(uint8_t vk, uint8_t scan) { return {vk, scan, true}; }

// US keyboard, set-1 scan codes. A modifier's scan code is that of the letter
// whose control character has the modifier's number (Shift 0x10 = Ctrl+P ...).
constexpr uint8_t kShiftScan = 0x19;    // P
// Ctrl is virtual key 0x11, or 17, and the 17th letter is Q. Alt is 0x12, the 18th letter, which
// gives R below.
constexpr uint8_t kControlScan = 0x10;  // Q
constexpr uint8_t kAltScan = 0x13;      // R

class KeystrokesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Strokes().clear();
  }
  // Delivers what was typed and answers it.
  std::vector<Stroke> Typed() {
    // The hook can be set after the typing because typed keys wait in the queue until Pump
    // delivers them. The module is null since the callback lives in this process and the hook
    // covers only this thread.
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, RecordStroke, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook, nullptr);
    win_standin::Pump();
    UnhookWindowsHookEx(hook);
    // Returns a copy of everything recorded since the last clear, not only the strokes of this
    // call.
    return Strokes();
  }
  // The regions used below reach measure 6 and slot 4, so eight measures and four staves hold them
  // all.
  static void MakeScore() {
    finale_standin::NewDocument(u"Score");
    for (int m = 0; m < 8; ++m) finale_standin::AddMeasure();
    for (int s = 0; s < 4; ++s) finale_standin::AddStaff();
  }
  static EMUSICPOINT Point(int16_t slot, int16_t measure, int32_t position = 0) {
    return EMUSICPOINT{0, slot, measure, position};
  }
};

TEST_F(KeystrokesTest, TypedCharactersAndShortcuts) {
  struct Row {
    const char* name;
    void (*type)();
    std::vector<Stroke> expected;
  };
  // Modifiers are expected to nest: the one pressed last is released first, as in Alt, Shift, L,
  // Shift, Alt for menukey.
  const std::vector<Row> rows = {
      {"key A: the key of a lowercase a, no Shift", [] { key('A'); }, {Down('A', 0x1E), Up('A', 0x1E)}},
      {"key a", [] { key('a'); }, {Down('A', 0x1E), Up('A', 0x1E)}},
      {"key B: Shift around the key",
       [] { key('B'); },
       {Down(kVkShift, kShiftScan), Down('B', 0x30), Up('B', 0x30), Up(kVkShift, kShiftScan)}},
      {"key ?: Shift and the slash key",
       [] { key('?'); },
       {Down(kVkShift, kShiftScan), Down(0xBF, 0x35), Up(0xBF, 0x35), Up(kVkShift, kShiftScan)}},
      {"key of a control character: Ctrl around the letter",
       [] { key('\x05'); },
       {Down(kVkControl, kControlScan), Down('E', 0x12), Up('E', 0x12), Up(kVkControl, kControlScan)}},
      {"key the layout cannot type: the bare key answered, no modifiers",
       [] { key('\xE4'); },
       {Down(0xFF, 0xFF), Up(0xFF, 0xFF)}},
      {"menukey L: Alt, then Shift around L",
       [] { menukey('L'); },
       {Down(kVkAlt, kAltScan), Down(kVkShift, kShiftScan), Down('L', 0x26), Up('L', 0x26), Up(kVkShift, kShiftScan),
        Up(kVkAlt, kAltScan)}},
      {"ctrlkey w",
       [] { ctrlkey('w'); },
       {Down(kVkControl, kControlScan), Down('W', 0x11), Up('W', 0x11), Up(kVkControl, kControlScan)}},
      {"vkey: the key number doubles as scan code",
       [] { vkey(kVkRight); },
       {Down(kVkRight, kVkRight), Up(kVkRight, kVkRight)}},
      {"down and up: scan code from the OEM table",
       [] {
         down(kVkEnter);
         up(kVkEnter);
       },
       {Down(kVkEnter, 0x1C), Up(kVkEnter, 0x1C)}},  // character 13 is typed by Enter itself
      {"keystring: first to last",
       [] { keystring("x:"); },
       {Down('X', 0x2D), Up('X', 0x2D), Down(kVkShift, kShiftScan), Down(0xBA, 0x27), Up(0xBA, 0x27),
        Up(kVkShift, kShiftScan)}},
      {"keystring of nothing", [] { keystring(""); }, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // SetUp clears only once per test, so without this a row would also see the strokes of the
    // rows before it.
    Strokes().clear();
    row.type();
    EXPECT_EQ(Typed(), row.expected);
  }
}

TEST_F(KeystrokesTest, KeysWaitForTheMessageLoopAndReachTheFocusWindow) {
  SetFocus(Host.hMainWindow);
  ctrlkey('e');
  EXPECT_TRUE(finale_standin::MainWindowKeys().empty());  // nothing before Finale's loop runs
  win_standin::Pump();
  // No hook is set here, so the keys get through to the window. The four strokes of Ctrl+E show up
  // as one entry, the letter with 0x10000 added for Ctrl.
  EXPECT_EQ(finale_standin::MainWindowKeys(), (std::vector<uint32_t>{0x10000 | 'E'}));
}

TEST_F(KeystrokesTest, SelectRegionBuildsTheRegionFromThePoint) {
  MakeScore();
  struct Row {
    const char* name;
    EMUSICPOINT point;
    int16_t endMeasure;
    int16_t endSlot;
    EMUSICPOINT start;
    EMUSICPOINT end;
  };
  // The point's position is dropped: a point at 480 in measure 3 still gives a region from
  // position 0, and the end always lies at the end of its measure.
  const Row rows[] = {
      {"end slot 0 keeps the point's slot", Point(2, 3, 480), 5, 0, Point(2, 3, 0), Point(2, 5, kEndOfMeasure)},
      {"end slot given", Point(1, 2, 0), 2, 4, Point(1, 2, 0), Point(4, 2, kEndOfMeasure)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TFMisc kernel;
    // Requests add up over the rows, so each row checks for one more than before instead of a
    // fixed count.
    const size_t redrawsBefore = finale_standin::RedrawRequests().size();
    kernel.FX_SelectRegion(row.point, row.endMeasure, true, row.endSlot);
    const EREGION selected = finale_standin::Selection();
    EXPECT_EQ(std::memcmp(&selected.start, &row.start, sizeof(EMUSICPOINT)), 0);
    EXPECT_EQ(selected.end.slot, row.end.slot);
    EXPECT_EQ(selected.end.measure, row.end.measure);
    EXPECT_EQ(selected.end.position, kEndOfMeasure);
    // Must be an ASSERT: back() on an empty list would be undefined.
    ASSERT_EQ(finale_standin::RedrawRequests().size(), redrawsBefore + 1);
    const auto& redraw = finale_standin::RedrawRequests().back();
    EXPECT_TRUE(redraw.hasRegion);
    EXPECT_EQ(std::memcmp(&redraw.region, &selected, sizeof(EREGION)), 0);
  }
}

TEST_F(KeystrokesTest, UnsetPointSelectsAndRedrawsNothing) {
  MakeScore();
  TFMisc kernel;
  // Zero and a negative slot both count as unset, even though the end measure and end slot passed
  // along are usable. A start measure of 0 shows that nothing is selected.
  for (int16_t slot : {0, -1}) {
    SCOPED_TRACE(slot);
    kernel.FX_SelectRegion(Point(slot, 3), 5, false, 2);
    EXPECT_EQ(finale_standin::Selection().start.measure, 0);
    EXPECT_TRUE(finale_standin::RedrawRequests().empty());
  }
}

TEST_F(KeystrokesTest, SelectRegionSetToOnlyForAPositiveSlot) {
  MakeScore();
  EREGION region{Point(1, 2), Point(3, 4, kEndOfMeasure)};
  // The refused call has to come first, since it expects an empty request list and the second call
  // expects exactly one entry.
  FX_SelectRegionSetTo(0, region);
  EXPECT_EQ(finale_standin::Selection().start.measure, 0);
  EXPECT_TRUE(finale_standin::RedrawRequests().empty());
  FX_SelectRegionSetTo(1, region);
  EXPECT_EQ(finale_standin::Selection().end.measure, 4);
  EXPECT_EQ(finale_standin::RedrawRequests().size(), 1u);
}

// Copy, clear and paste select their region and type Finale's shortcut into
// the main window, even when another window had the focus.
TEST_F(KeystrokesTest, EditCommandsFocusFinaleAndTypeTheirShortcut) {
  MakeScore();
  struct Row {
    const char* name;
    void (TMiscKernel::*command)(const EMUSICPOINT&, int16_t, const EMUSICPOINT&, bool, int, bool, bool);
    EMUSICPOINT source;
    EMUSICPOINT destination;
    int16_t selectedSlot;  // 0 = nothing selected, nothing typed
    uint32_t key;
  };
  const Row rows[] = {
      {"copy selects the source", &TMiscKernel::FX_Copy, Point(1, 2), Point(3, 5), 1, 0x10000 | 'C'},
      {"paste selects the destination", &TMiscKernel::FX_Paste, Point(1, 2), Point(3, 5), 3, 0x10000 | 'V'},
      {"clear selects the destination", &TMiscKernel::FX_Clear, Point(1, 2), Point(3, 5), 3, VK_BACK},
      {"copy without a source", &TMiscKernel::FX_Copy, Point(0, 2), Point(3, 5), 0, 0},
      {"paste without a destination", &TMiscKernel::FX_Paste, Point(1, 2), Point(0, 5), 0, 0},
      {"clear without a destination, even with a source", &TMiscKernel::FX_Clear, Point(1, 2), Point(0, 5), 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The selection of the row before would otherwise remain and break the rows that expect none.
    finale_standin::ClearSelection();
    HWND warning = finale_standin::ShowHostWindow(u"Warning");
    TFMisc kernel;
    (kernel.*row.command)(row.source, 6, row.destination, false, 0, false, false);
    // Counting after the command is still early enough, because its keys stay queued until Pump
    // runs in the branch below.
    const size_t keysBefore = finale_standin::MainWindowKeys().size();
    if (row.selectedSlot == 0) {
      EXPECT_EQ(win_standin::PendingQueueItems(), 0u);
      EXPECT_EQ(finale_standin::Selection().start.measure, 0);
    } else {
      win_standin::Pump();
      EXPECT_EQ(finale_standin::Selection().start.slot, row.selectedSlot);
      EXPECT_EQ(finale_standin::Selection().end.measure, 6);
      ASSERT_EQ(finale_standin::MainWindowKeys().size(), keysBefore + 1);
      EXPECT_EQ(finale_standin::MainWindowKeys().back(), row.key);
      EXPECT_TRUE(finale_standin::HostWindowKeys(warning).empty());
    }
    finale_standin::CloseHostWindow(warning);
  }
}

TEST_F(KeystrokesTest, HardRedrawSwitchesToTheOtherViewAndBack) {
  struct Row {
    int year;
    bool pageView;
    // The last item returns to the starting view, so page view ends with 10601 and scroll view
    // with 10602. Version 2003 runs no menu item and types Ctrl+E twice instead, once for each
    // switch.
    std::vector<int32_t> menuItems;
    std::vector<uint32_t> keys;
  };
  const Row rows[] = {
      {2014, true, {10602, 10601}, {}},
      {2014, false, {10601, 10602}, {}},
      {2004, true, {10602, 10601}, {}},
      {2003, true, {}, {0x10000 | 'E', 0x10000 | 'E'}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.year) + (row.pageView ? " page view" : " scroll view"));
    win_standin::Reset();
    finale_standin::Reset();
    finale_standin::NewDocument(u"Score");
    Host.hMainWindow = finale_standin::MainWindow();
    finale_standin::SetPageView(row.pageView);
    Host.FinaleVersion = row.year;
    HardRedraw();
    // Needed for the 2003 row, whose shortcuts reach the main window only when the queue is
    // pumped.
    win_standin::Pump();
    EXPECT_EQ(finale_standin::ExecutedMenuItems(), row.menuItems);
    EXPECT_EQ(finale_standin::MainWindowKeys(), row.keys);
  }
}

TEST_F(KeystrokesTest, GoButtonLabelOnlyWhileADialogIsAttached) {
  auto dialog = std::make_unique<TDActOpt>(nullptr);
  TFMisc kernel;
  // The kernel gets a bare pointer while the unique_ptr keeps ownership, so the dialog can still
  // be inspected after it is detached.
  kernel.OptionsDialog = dialog.get();
  kernel.SetOKButtonLabel("Schritt 2", false);
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Schritt 2"));
  EXPECT_FALSE(dialog->OKBtn->Enabled());
  // The escape ends at the n, which is no hex digit, so the first byte is 0xC4 and is expected as
  // U+00C4.
  kernel.SetOKButtonLabel("\xC4nderung", true);  // an 8-bit caption
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"\u00C4nderung"));
  EXPECT_TRUE(dialog->OKBtn->Enabled());

  kernel.OptionsDialog = nullptr;  // the dialog was closed
  kernel.SetOKButtonLabel("Wait", false);
  // Both values differ from those just passed, "Wait" and false, so a write to the detached dialog
  // would show.
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"\u00C4nderung"));
  EXPECT_TRUE(dialog->OKBtn->Enabled());
}

}  // namespace
