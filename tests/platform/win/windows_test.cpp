// Windows: ownership, activation and focus, subclassing, re-entrant sends and
// queued posts, destruction, child search, geometry.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <string>

#include "desktop_fixture.h"

namespace {

// The tests build small window trees and check relations, message order and geometry through the
// Win32 calls. Windows made by RecordingWindow log their messages to the fixture's received list,
// which some tests clear midway so that later checks see only what follows. Subclass and ClassProc
// are plain window procedures and keep their state in globals, which the tests using them set
// before relying on them. WindowTest is just another name for the shared desktop fixture.
WNDPROC g_previous = nullptr;
int g_subclassSeen = 0;

// Answers one private message itself and passes the rest to the procedure it replaced. g_previous
// must therefore be set before other messages arrive.
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER + 1) {
    ++g_subclassSeen;
    return 7;
  }
  return CallWindowProcW(g_previous, h, m, wp, lp);
}

int g_classProcCreates = 0;
// Returning -1 from WM_CREATE makes CreateWindowExW fail with a null handle. The counter goes up
// before that decision, so refused windows are counted too.
LRESULT CALLBACK ClassProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) {
    ++g_classProcCreates;
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
    return std::u16string(cs->lpszName) == u"refuse" ? -1 : 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

using WindowTest = DesktopTest;

TEST_F(WindowTest, DialogsAreOwnedByTheMainWindow) {
  HWND main = RecordingWindow(u"Finale - [a.mus]");
  HWND dialog = CreateWindowExW(0, u"TForm", u"Options", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, u"TButton", u"OK", WS_CHILD, 5, 6, 50, 20, dialog, reinterpret_cast<HMENU>(1),
                                nullptr, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  // The call returns the previous owner, which is 0 because the dialog was created without one.
  EXPECT_EQ(SetWindowLongPtrW(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(main)), 0);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
  EXPECT_EQ(GetParent(dialog), main) << "a popup's parent is its owner";
  EXPECT_EQ(GetParent(button), dialog);
  EXPECT_EQ(GetDlgItem(dialog, 1), button);
  // The walk goes from the button to its parent, the dialog, and on to the dialog's owner.
  EXPECT_EQ(GetAncestor(button, GA_ROOTOWNER), main);
  // Owning through a child means owning through its top-level window.
  SetWindowLongPtrW(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(button));
  // The button's top-level window is the dialog, so the dialog ends up as its own owner.
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), dialog);
}

TEST_F(WindowTest, ActivationAndFocusSendTheirMessages) {
  HWND main = RecordingWindow(u"Finale");
  HWND form = RecordingWindow(u"Browser", main);
  ShowWindow(main, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);
  // Clears what showing the main window sent, so the counts below belong to the switch to the
  // form.
  received.clear();

  ShowWindow(form, SW_SHOW);
  EXPECT_EQ(GetForegroundWindow(), form);
  const auto deactivated = MessagesOf(main, WM_ACTIVATE);
  ASSERT_EQ(deactivated.size(), 1u);
  // The low word of wParam holds the activation state, and lParam names the window that takes
  // over.
  EXPECT_EQ(LOWORD(deactivated[0].wParam), WA_INACTIVE);
  EXPECT_EQ(deactivated[0].lParam, reinterpret_cast<LPARAM>(form));
  ASSERT_EQ(MessagesOf(form, WM_ACTIVATE).size(), 1u);
  EXPECT_EQ(MessagesOf(main, WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(MessagesOf(form, WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(win_standin::TopLevelWindows().front(), form);

  // SetFocus on the main window activates it again.
  SetFocus(main);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), main);

  // Another program's window coming forward changes only the foreground.
  HWND print = RecordingWindow(u"Print");
  received.clear();
  win_standin::SetForeground(print);
  EXPECT_EQ(GetForegroundWindow(), print);
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_TRUE(received.empty());

  // Destroying the active window hands activation to its owner.
  SetActiveWindow(form);
  DestroyWindow(form);
  EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(WindowTest, SendIsReentrantAndPostWaitsForThePump) {
  HWND main = CreateWindowExW(0, u"FinaleMain", u"Finale", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr);
  std::vector<std::string> trace;
  win_standin::SetWindowHandler(main, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_COMMAND) return DefWindowProcW(h, m, wp, lp);
    trace.push_back("enter " + std::to_string(wp));
    if (wp == 1) {
      SendMessageW(h, WM_COMMAND, 2, 0);  // nested invocation runs before Send returns
      PostMessageW(h, WM_COMMAND, 3, 0);
    }
    trace.push_back("leave " + std::to_string(wp));
    return static_cast<LRESULT>(wp * 10);
  });
  // The result is 1 * 10, from the outer call. The nested message 2 finishes before "leave 1",
  // while the posted 3 leaves no trace until the pump adds its two entries to the four.
  EXPECT_EQ(SendMessageW(main, WM_COMMAND, 1, 0), 10);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter 1", "enter 2", "leave 2", "leave 1"}));
  win_standin::Pump();
  EXPECT_EQ(trace.back(), "leave 3");
  EXPECT_EQ(trace.size(), 6u);
}

TEST_F(WindowTest, SubclassingAHandlerWindowKeepsTheOldProcedureReachable) {
  HWND main = RecordingWindow(u"Form");
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
  ASSERT_NE(g_previous, nullptr);
  g_subclassSeen = 0;
  // The 7 can only come from Subclass, and the last check of this test confirms that the message
  // did not reach the handler behind it.
  EXPECT_EQ(SendMessageW(main, WM_USER + 1, 0, 0), 7);
  SendMessageW(main, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Renamed"));
  EXPECT_EQ(g_subclassSeen, 1);
  EXPECT_EQ(MessagesOf(main, WM_SETTEXT).size(), 1u) << "passed on to the handler";
  char16_t title[20] = {};
  GetWindowTextW(main, title, 20);
  EXPECT_EQ(std::u16string(title), u"Renamed");
  EXPECT_EQ(MessagesOf(main, WM_USER + 1).size(), 0u);
}

TEST_F(WindowTest, RegisteredClassProcedureSeesCreationAndCanRefuseIt) {
  WNDCLASSW cls{};
  cls.lpfnWndProc = ClassProc;
  cls.lpszClassName = u"FinSpeedy";
  ASSERT_NE(RegisterClassW(&cls), 0);
  EXPECT_EQ(RegisterClassW(&cls), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  g_classProcCreates = 0;
  // The class was registered as "FinSpeedy", so its name is found regardless of case.
  EXPECT_NE(CreateWindowExW(0, u"finspeedy", u"ok", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateWindowExW(0, u"FinSpeedy", u"refuse", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(g_classProcCreates, 2);
  // The refused window must not stay behind in the list; just the accepted one is left.
  EXPECT_EQ(win_standin::TopLevelWindows().size(), 1u);
}

TEST_F(WindowTest, DestroyingTakesChildrenOwnedWindowsAndTimersAlong) {
  HWND main = RecordingWindow(u"Finale");
  HWND owned = RecordingWindow(u"Palette", main);
  HWND child = CreateWindowExW(0, u"MDIClient", u"", WS_CHILD, 0, 0, 1, 1, main, nullptr, nullptr, nullptr);
  // This child is not made by RecordingWindow, so it needs a handler of its own to log to the same
  // list.
  win_standin::SetWindowHandler(child, [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
    received.push_back({w, m, wp, lp});
    return DefWindowProcW(w, m, wp, lp);
  });
  SetTimer(main, 1, 100, nullptr);
  ASSERT_TRUE(DestroyWindow(main));
  for (HWND h : {main, owned, child}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(MessagesOf(h, WM_DESTROY).size(), 1u);
  }
  std::vector<HWND> destroyOrder;
  for (const auto& r : received) {
    if (r.message == WM_DESTROY) destroyOrder.push_back(r.hwnd);
  }
  // Owned windows go first, then the window itself, then its children.
  EXPECT_EQ(destroyOrder, (std::vector<HWND>{owned, main, child}));
  EXPECT_FALSE(DestroyWindow(main));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // Sending to a dead handle quietly gives 0, while posting reports the failure.
  EXPECT_EQ(SendMessageW(main, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(main, WM_USER, 0, 0));
}

TEST_F(WindowTest, ChildSearchFollowsClassIdsAndZOrder) {
  // main -> "MDIClient" -> two documents (front first) -> view 59648 -> "FinSpeedy"
  HWND main = RecordingWindow(u"Finale");
  // For a child window the menu parameter carries the numeric id that GetDlgItem looks for.
  auto child = [](HWND parent, const char16_t* cls, int id) {
    return CreateWindowExW(0, cls, u"", WS_CHILD, 0, 0, 1, 1, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  };
  HWND client = child(main, u"MDIClient", 0);
  HWND back = child(client, u"FinDoc", 0);
  // A new child goes in front of its siblings, so the document created second is the first one
  // found.
  HWND front = child(client, u"FinDoc", 0);
  HWND view = child(front, u"FinView", 59648);
  HWND speedy = child(view, u"FinSpeedy", 0);
  // The same class and id exist under the back document as well, so the search for the view must
  // go through the front one to get the right window.
  child(back, u"FinView", 59648);

  EXPECT_EQ(FindWindowExW(main, nullptr, u"mdiclient", nullptr), client);
  EXPECT_EQ(GetWindow(client, GW_CHILD), front);
  EXPECT_EQ(GetWindow(front, GW_HWNDNEXT), back);
  EXPECT_EQ(GetDlgItem(GetWindow(client, GW_CHILD), 59648), view);
  EXPECT_EQ(FindWindowExA(view, nullptr, "FinSpeedy", nullptr), speedy);
  // The search starts behind the given sibling: after front comes back, and after back there is
  // nothing more.
  EXPECT_EQ(FindWindowExW(client, front, u"FinDoc", nullptr), back);
  EXPECT_EQ(FindWindowExW(client, back, u"FinDoc", nullptr), nullptr);
  // Bringing the back document forward reorders the children.
  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(client, GW_CHILD), back);
  EXPECT_TRUE(IsChild(main, speedy));
  EXPECT_EQ(FindWindowW(nullptr, u"Finale"), main);
}

TEST_F(WindowTest, CollapseToCaptionHeightAndRestore) {
  HWND form = RecordingWindow(u"Options");
  RECT r{};
  ASSERT_TRUE(GetWindowRect(form, &r));
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(r.bottom - r.top, 300);
  // Height of a window collapsed to its title: the frame at top and bottom plus the caption.
  const int caption = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYSIZE);
  // SWP_NOMOVE makes the zero coordinates irrelevant, so the window keeps its left edge at 10.
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOOWNERZORDER;
  SetWindowPos(form, nullptr, 0, 0, 400, caption, flags | SWP_NOACTIVATE);
  ASSERT_TRUE(GetWindowRect(form, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom - r.top, caption);
  const auto changed = MessagesOf(form, WM_WINDOWPOSCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  // Only the presence of the pointer is checked. The structure behind it belonged to a call that
  // has already returned, so it must not be read here.
  EXPECT_EQ(reinterpret_cast<const WINDOWPOS*>(changed[0].lParam) == nullptr, false);
  SetWindowLongPtrW(form, GWL_EXSTYLE, WS_EX_LAYERED);
  SetWindowLongPtrW(form, GWL_EXSTYLE, GetWindowLongPtrW(form, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  EXPECT_EQ(GetWindowLongPtrW(form, GWL_EXSTYLE), 0);
  SetWindowPos(form, nullptr, 0, 0, 400, 300, flags);
  ASSERT_TRUE(GetWindowRect(form, &r));
  EXPECT_EQ(r.bottom - r.top, 300);

  // Child rectangles are relative to the parent; GetWindowRect answers the screen.
  HWND child = CreateWindowExW(0, u"TEdit", u"", WS_CHILD, 5, 7, 50, 20, form, nullptr, nullptr, nullptr);
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The form stands at 10, 20 on the screen, so the child's 5, 7 become 15, 27.
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 27);
}

TEST_F(WindowTest, TitlesAreCutAtTheCallersBuffer) {
  HWND main = RecordingWindow(u"Finale - [Größe.mus]");
  struct Case {
    int size;
    const char* expected;
    int length;
  };
  // The size counts the terminator, so 7 leaves room for the 6 letters of "Finale" and 1 for an
  // empty text. The literal is split after \xDF because the e that follows would otherwise be read
  // as another hex digit.
  const Case cases[] = {{256, "Finale - [Gr\xF6\xDF" "e.mus]", 20}, {7, "Finale", 6}, {1, "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    char buf[256];
    // Filled with x so that a missing terminator would show up as extra characters in the
    // comparison.
    std::fill(std::begin(buf), std::end(buf), 'x');
    EXPECT_EQ(GetWindowTextA(main, buf, c.size), c.length);
    EXPECT_STREQ(buf, c.expected);
  }
  char16_t w[4] = {};
  EXPECT_EQ(GetWindowTextW(main, w, 4), 3);
  EXPECT_EQ(std::u16string(w), u"Fin");
  // The full title is 20 characters long, whatever the earlier buffers had room for.
  EXPECT_EQ(GetWindowTextLengthW(main), 20);
}

}  // namespace
