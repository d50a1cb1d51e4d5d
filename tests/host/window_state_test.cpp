// What Finale shows: document identity by the main window's title, display
// settings, page view, selection, the mass-editing tool's menu, and window
// ownership and order.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "frame/globals.h"
#include "host/window_properties.h"
#include "host/window_state.h"

namespace {

class WindowStateTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    savedMainWindow = Host.hMainWindow;
    finale_standin::NewDocument(u"First");
    finale_standin::AddMeasure();
    finale_standin::AddMeasure();
    finale_standin::AddStaff();
    Host.hMainWindow = finale_standin::MainWindow();
  }
  void TearDown() override {
    Host.hMainWindow = savedMainWindow;
    QdTest::TearDown();
  }
  HWND savedMainWindow = nullptr;
};

// The caller's string is both the title to compare with and the place where the new one is stored.
// Nothing is shared between callers, so one caller's look at the second document does not use up
// the change for the other.
TEST_F(WindowStateTest, ATitleChangeIsReportedOncePerCaller) {
  std::string invokeTitle;
  std::string dialogTitle;
  EXPECT_TRUE(FinaleFileChanged(invokeTitle)) << "the first look sees a title";
  EXPECT_EQ(invokeTitle, "Finale - [First]");
  EXPECT_FALSE(FinaleFileChanged(invokeTitle));

  EXPECT_TRUE(FinaleFileChanged(dialogTitle)) << "each caller has its own remembered title";
  EXPECT_FALSE(FinaleFileChanged(dialogTitle));

  finale_standin::NewDocument(u"Second");
  EXPECT_TRUE(FinaleFileChanged(invokeTitle));
  EXPECT_FALSE(FinaleFileChanged(invokeTitle));
  EXPECT_TRUE(FinaleFileChanged(dialogTitle));
  EXPECT_FALSE(FinaleFileChanged(dialogTitle));
  EXPECT_EQ(dialogTitle, "Finale - [Second]");
}

TEST_F(WindowStateTest, OnlyTheFirst255CharactersOfTheTitleCount) {
  const std::u16string longTitle(300, u'x');
  SetWindowTextW(Host.hMainWindow, longTitle.c_str());
  std::string remembered;
  EXPECT_TRUE(FinaleFileChanged(remembered));
  EXPECT_EQ(remembered, std::string(255, 'x'));

  // Same first 255 characters as the remembered title, but a different length and ending, which
  // the cut removes.
  SetWindowTextW(Host.hMainWindow, (std::u16string(255, u'x') + u"yz").c_str());
  EXPECT_FALSE(FinaleFileChanged(remembered)) << "a difference beyond 255 characters is not seen";
}

TEST_F(WindowStateTest, ShowTransposedReadsTheSetting) {
  EXPECT_FALSE(FX_GetShowTransposed()) << "no setting stored";
  const EDataID key = finale_standin::OtherKey(0xFFFE, 0);
  struct Row {
    std::vector<uint8_t> bytes;
    bool transposed;
  };
  // The setting is on when either of the first two bytes is set. The third row fills the other ten
  // to show that they have no influence.
  const Row rows[] = {{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
                      {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
                      {{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << int{row.bytes[0]} << " " << int{row.bytes[1]});
    finale_standin::PutRecord(kTagShowTransposed, key, row.bytes);
    EXPECT_EQ(FX_GetShowTransposed(), row.transposed);
  }
  finale_standin::WithdrawFunction("FX_LoadEData");
  EXPECT_FALSE(FX_GetShowTransposed());
}

TEST_F(WindowStateTest, ShownLayers) {
  // Layers count from 0 here, so hiding layer 2 affects the third one.
  finale_standin::SetShowLayer(2, false);
  const bool expected[4] = {true, true, false, true};
  for (int layer = 0; layer < 4; ++layer) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(QD_GetShowLayer(layer), expected[layer]);
  }
}

TEST_F(WindowStateTest, PageViewAndCurrentPage) {
  struct Row {
    const char* what;
    bool pageView;
    int16_t page;
    bool withdrawn;
    int16_t isPageView;
    int16_t currentPage;
    bool hasWindow;
  };
  // In scroll view the page is reported as 0 even though the window still has 7 stored. When the
  // window information cannot be had, all three functions fall back to 0 or null.
  const Row rows[] = {{"page view on page 7", true, 7, false, 1, 7, true},
                      {"scroll view", false, 7, false, 0, 0, true},
                      {"Finale cannot describe the window", true, 7, true, 0, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    finale_standin::SetPageView(row.pageView, row.page);
    if (row.withdrawn) finale_standin::WithdrawFunction("FX_GetCurrentWindowInfo");
    // Compared as true or false, since the function returns a number rather than a bool.
    EXPECT_EQ(_FX_IsPageView(nullptr) != 0, row.isPageView != 0);
    EXPECT_EQ(_FX_GetCurrentPage(nullptr), row.currentPage);
    EXPECT_EQ(_FX_GetDocumentWindow(nullptr) != nullptr, row.hasWindow);
    // Undone within the loop, so a row added later does not run with the function still missing.
    finale_standin::RestoreFunctions();
  }
}

TEST_F(WindowStateTest, SelectionExistsWhenItStartsInAMeasure) {
  EXPECT_FALSE(DetectIfSelectionExists());
  // Starts from the region of the whole document, so the remaining fields hold usable values, and
  // then narrows it to measure 1.
  EREGION selection = finale_standin::DocumentRegion();
  selection.start.measure = 1;
  selection.end.measure = 1;
  finale_standin::SetSelection(selection);
  EXPECT_TRUE(DetectIfSelectionExists());
  // The selection is still set at this point, so the false answer comes from the missing function
  // alone.
  finale_standin::WithdrawFunction("FX_GetCurERegions");
  EXPECT_FALSE(DetectIfSelectionExists()) << "no answer from Finale: no selection";
}

// A window of its own with a menu bar of the given titles stands in for
// Finale's main window.
HWND WindowWithMenus(const std::vector<std::u16string>& titles) {
  // The caller must destroy the window; its menu bar goes with it, since DestroyWindow also frees
  // an assigned menu.
  HWND window = CreateWindowExW(0, u"STATIC", u"Menus", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HMENU bar = CreateMenu();
  // Each title gets an empty submenu, because the search looks at the titles in the bar and not at
  // what is below them.
  for (const std::u16string& title : titles) AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreateMenu()),
                                                         title.c_str());
  SetMenu(window, bar);
  return window;
}

TEST_F(WindowStateTest, MassMoverMenuFoundByItsTitles) {
  const std::u16string japanese = win_standin::Widen("\x83\x75\x83\x8D\x83\x62\x83\x4E");
  struct Row {
    const char* what;
    std::vector<std::u16string> titles;
    bool found;
  };
  // Titles are compared as stored, ampersand included and with exact case. So "Mass &Edit" matches
  // because its first word is whole, and "M&ass Edit" does not. The search begins at the second
  // title, which is why a matching first one is ignored.
  const Row rows[] = {
      {"plain menu bar", {u"&File", u"&Edit", u"&View"}, false},
      {"English", {u"&File", u"&Edit", u"Mass &Edit"}, true},
      {"older English", {u"&File", u"&Mover"}, true},
      {"German", {u"&Datei", u"Be&wegen"}, true},
      {"French", {u"&Fichier", u"&Filtres"}, true},
      {"Italian", {u"&File", u"Ma&ssa"}, true},
      {"Japanese", {u"File", japanese}, true},
      {"case matters", {u"&File", u"mass edit"}, false},
      {"the first title does not count", {u"Mass Edit", u"&Edit"}, false},
      {"an accelerator splitting the word hides it", {u"&File", u"M&ass Edit"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Host.hMainWindow = WindowWithMenus(row.titles);
    EXPECT_EQ(DetectIfMassMoverToolSelected(), row.found);
    // Every row creates its own window, so each is destroyed before the next replaces the handle.
    // TearDown then restores the real one.
    DestroyWindow(Host.hMainWindow);
  }
  Host.hMainWindow = CreateWindowExW(0, u"STATIC", u"No menu", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(DetectIfMassMoverToolSelected()) << "a window without a menu bar";
}

TEST_F(WindowStateTest, DialogsAreOwnedByFinalesMainWindow) {
  HWND dialog = CreateWindowExW(0, u"STATIC", u"Dialog", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // Without an owner at the start, the check below can only succeed through the call.
  ASSERT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  SetWindowProperties(true, dialog);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), Host.hMainWindow);
}

TEST_F(WindowStateTest, ShowFinaleAsksToPlaceTheMainWindowBehindTheDialog) {
  HWND dialog = CreateWindowExW(0, u"STATIC", u"Dialog", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                nullptr);
  std::vector<WINDOWPOS> moves;
  win_standin::SetWindowHandler(Host.hMainWindow, [&](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // The position record is valid just while the message is handled, so it is copied. The message
    // still goes on to the default procedure, which keeps the window's normal behaviour.
    if (message == WM_WINDOWPOSCHANGED) moves.push_back(*reinterpret_cast<const WINDOWPOS*>(lParam));
    return DefWindowProcW(h, message, wParam, lParam);
  });
  RECT before{};
  GetWindowRect(Host.hMainWindow, &before);

  ShowFinale(dialog);

  // Exactly one change of position is expected; a second call that moved or resized the window
  // would show up here.
  ASSERT_EQ(moves.size(), 1u);
  // Inserting after the dialog puts the main window directly behind it, so Finale comes forward
  // without covering the dialog.
  EXPECT_EQ(moves[0].hwndInsertAfter, dialog);
  EXPECT_EQ(moves[0].flags, static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE)) << "placed in the z-order only";
  RECT after{};
  // Confirms the flags by their effect: the rectangle is the same as before, edge by edge.
  GetWindowRect(Host.hMainWindow, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
}

}  // namespace
