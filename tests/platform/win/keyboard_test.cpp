// The keyboard pipeline: keys typed with keybd_event wait for the pump, pass
// the WH_KEYBOARD chain, then reach the focus window; the key-state table and
// the hook's lParam bits.
#include <gtest/gtest.h>
#include <win_standin.h>

#include <vector>

#include "desktop_fixture.h"

namespace {

// Each test types keys through keybd_event or the win_standin helpers, lets Pump deliver them, and
// compares what two observers recorded. One observer is a hook procedure that writes to globals,
// the other is the main window, whose messages the fixture collects. SetUp clears the globals,
// gives the main window the focus and installs RecordingHook, so a test starts with an empty
// record and a known destination for its keys. Nothing reaches either observer before Pump or
// PeekMessageW runs. The two layout tests at the end need no fixture, since they only query the
// character and scan code mappings.
struct HookCall {
  WPARAM vk;
  LPARAM flags;
  SHORT shiftState;
};

// Hook procedures are plain functions; they report through these.
std::vector<HookCall> g_hookCalls;
// Virtual key that RecordingHook holds back, for its press and its release alike. The hook reads
// it at delivery, so a test may set it after typing but must do so before the pump. Zero matches
// none of the keys typed here.
WPARAM g_swallowKey = 0;
HHOOK g_hook = nullptr;

// A negative code must be passed on without being handled, which is the Win32 rule for hook
// procedures. A key is recorded before the swallow check, so swallowed keys still count in
// g_hookCalls.
LRESULT CALLBACK RecordingHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0) return CallNextHookEx(g_hook, code, wParam, lParam);
  // Shift is sampled inside the hook because the state may have moved on by the time the pump
  // returns.
  g_hookCalls.push_back({wParam, lParam, GetKeyState(VK_SHIFT)});
  // A nonzero result without a call to the next hook stops the key here.
  if (wParam == g_swallowKey) return 1;
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

std::vector<int> g_chainOrder;
// Notes its number before passing the key on, so g_chainOrder shows the order of entry into the
// chain.
LRESULT CALLBACK FirstInstalled(int code, WPARAM wParam, LPARAM lParam) {
  g_chainOrder.push_back(1);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
LRESULT CALLBACK SecondInstalled(int code, WPARAM wParam, LPARAM lParam) {
  g_chainOrder.push_back(2);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class KeyboardTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    g_hookCalls.clear();
    g_swallowKey = 0;
    g_chainOrder.clear();
    main = RecordingWindow(u"Finale - [score.mus]");
    // Without a focus window the typed keys would have no destination to check.
    SetFocus(main);
    // The hook is tied to the thread that owns the main window. A null module is right for a
    // procedure that lives in the same process and watches one of its own threads.
    g_hook = SetWindowsHookExW(WH_KEYBOARD, RecordingHook, nullptr, GetWindowThreadProcessId(main, nullptr));
    ASSERT_NE(g_hook, nullptr);
  }

  // Lists the plain key-downs in order of arrival. Keys typed with Alt held come as WM_SYSKEYDOWN
  // and do not appear here.
  std::vector<WPARAM> KeysDownAtMain() const {
    std::vector<WPARAM> keys;
    for (const auto& m : MessagesOf(main, WM_KEYDOWN)) keys.push_back(m.wParam);
    return keys;
  }

  HWND main = nullptr;
};

TEST_F(KeyboardTest, KeyTypedInsideSendMessageReachesHookOnlyAtNextPump) {
  HWND typist = CreateWindowExW(0, u"Typist", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // 99 cannot come from the handler, so if the handler never ran, the comparison with 0 would fail
  // instead of passing by accident.
  size_t hookCallsInsideHandler = 99;
  win_standin::SetWindowHandler(typist, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_COMMAND) return DefWindowProcW(h, m, wp, lp);
    keybd_event(VK_ADD, 0, 0, 0);
    keybd_event(VK_ADD, 0, KEYEVENTF_KEYUP, 0);
    hookCallsInsideHandler = g_hookCalls.size();
    return 0;
  });

  SendMessageW(typist, WM_COMMAND, 1, 0);
  EXPECT_EQ(hookCallsInsideHandler, 0u);
  EXPECT_TRUE(g_hookCalls.empty()) << "keys must wait for the message loop";
  // The press and the release are separate queue entries.
  EXPECT_EQ(win_standin::PendingQueueItems(), 2u);

  win_standin::Pump();
  ASSERT_EQ(g_hookCalls.size(), 2u);
  EXPECT_EQ(g_hookCalls[0].vk, static_cast<WPARAM>(VK_ADD));
  EXPECT_EQ(KeysDownAtMain(), std::vector<WPARAM>{VK_ADD});
  EXPECT_EQ(MessagesOf(main, WM_KEYUP).size(), 1u);
}

TEST_F(KeyboardTest, HookSwallowsKeySoFocusWindowNeverSeesIt) {
  g_swallowKey = VK_ADD;
  keybd_event(VK_ADD, 0, 0, 0);
  keybd_event('Z', 0, 0, 0);
  win_standin::Pump();
  // Both keys went through the hook; swallowing VK_ADD did not disturb the Z behind it.
  EXPECT_EQ(g_hookCalls.size(), 2u);
  EXPECT_EQ(KeysDownAtMain(), std::vector<WPARAM>{'Z'});
}

TEST_F(KeyboardTest, HeldShiftReadsDownInHookAndAfterwards) {
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event(VK_ADD, 0, 0, 0);
  // GetKeyState follows delivered keys, not typed ones, so Shift still reads as up while its press
  // is queued.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not delivered yet";
  win_standin::Pump();
  ASSERT_EQ(g_hookCalls.size(), 2u);
  // The first call is the Shift press itself, so the key-state table must be updated before the
  // hook runs, not after it.
  for (const auto& call : g_hookCalls) {
    SCOPED_TRACE(call.vk);
    EXPECT_NE(call.shiftState & 0x8000, 0);
    // Bit 7 is expected along with bit 15, so code that looks at the low byte alone also sees the
    // key as down.
    EXPECT_NE(call.shiftState & 0x80, 0);
  }
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_NE(GetKeyState(VK_LSHIFT) & 0x8000, 0) << "a generic press counts as the left key";

  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  win_standin::Pump();
  // The mask 0x8080 tests both down bits at once and leaves out bit 0, the toggle bit, which a
  // press can flip.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8080, 0);
  EXPECT_EQ(GetKeyState(VK_LSHIFT) & 0x8080, 0);
}

// The lParam holds the repeat count in bits 0-15, the scan code in bits 16-23, the extended flag
// in bit 24, the previous state in bit 30 and the release flag in bit 31. So 0x01450001 reads as
// count 1, scan code 0x45, extended. keybd_event reports the scan code and flag it was given,
// while PressKey supplies them itself, which is why NumLock has two different expectations.
TEST_F(KeyboardTest, HookLParamCarriesScanExtendedAltAndTransitionBits) {
  struct Case {
    const char* name;
    // Held as a function so that the typing happens inside the loop, after the record and the key
    // state have been reset.
    std::function<void()> type;
    WPARAM vk;
    LPARAM expected;
  };
  const std::vector<Case> cases = {
      {"library keypad plus, scan 0", [] { keybd_event(VK_ADD, 0, 0, 0); }, VK_ADD, 0x00000001},
      {"library release", [] { keybd_event(VK_ADD, 0, KEYEVENTF_KEYUP, 0); }, VK_ADD, static_cast<LPARAM>(0xC0000001)},
      {"vkey passes the key as scan code", [] { keybd_event('A', 'A', 0, 0); }, 'A', 0x00410001},
      {"library NumLock has no extended bit", [] { keybd_event(VK_NUMLOCK, 0, 0, 0); }, VK_NUMLOCK, 0x00000001},
      {"user NumLock is extended", [] { win_standin::PressKey(VK_NUMLOCK); }, VK_NUMLOCK, 0x01450001},
      {"user arrow is extended", [] { win_standin::PressKey(VK_LEFT); }, VK_LEFT, 0x014B0001},
      {"user keypad plus is not", [] { win_standin::PressKey(VK_ADD); }, VK_ADD, 0x004E0001},
      {"keybd_event extended flag", [] { keybd_event(VK_DELETE, 0x53, KEYEVENTF_EXTENDEDKEY, 0); }, VK_DELETE,
       0x01530001},
      {"auto-repeat of a held key", [] { keybd_event('R', 0, 0, 0); keybd_event('R', 0, 0, 0); }, 'R', 0x00000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_hookCalls.clear();
    // NumLock is pressed in two cases and never released, so without this reset the second press
    // would count as a repeat. The release case still expects bit 30 although its key was just
    // marked up: a release carries that bit regardless of the table.
    win_standin::SetKeyDown(static_cast<BYTE>(c.vk), false);  // bit 30 tells a repeat
    c.type();
    win_standin::Pump();
    ASSERT_GE(g_hookCalls.size(), 1u);
    EXPECT_EQ(g_hookCalls[0].vk, c.vk);
    EXPECT_EQ(g_hookCalls[0].flags, c.expected);
    // Just the auto-repeat case yields two calls. The second press finds the key already down and
    // turns 0x00000001 into 0x40000001.
    if (g_hookCalls.size() == 2) {
      EXPECT_EQ(g_hookCalls[1].flags, c.expected | (LPARAM{1} << 30));
    }
  }
}

TEST_F(KeyboardTest, AltKeysArriveAsSystemKeysWithContextBit) {
  keybd_event(VK_MENU, 0, 0, 0);
  keybd_event('L', 0, 0, 0);
  keybd_event('L', 0, KEYEVENTF_KEYUP, 0);
  // Alt has to be up again before Ctrl+Z is typed, otherwise those keys would arrive as system
  // keys too.
  keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_CONTROL, 0, 0, 0);
  keybd_event('Z', 0, 0, 0);
  win_standin::Pump();
  const auto sysDown = MessagesOf(main, WM_SYSKEYDOWN);
  // Entry 0 is the press of Alt itself, entry 1 the L typed while it was held. Bit 29 is the
  // context bit that says Alt was down.
  ASSERT_EQ(sysDown.size(), 2u);
  EXPECT_EQ(sysDown[1].wParam, static_cast<WPARAM>('L'));
  EXPECT_NE(sysDown[1].lParam & (1 << 29), 0);
  EXPECT_EQ(MessagesOf(main, WM_SYSKEYUP).size(), 2u) << "L and Alt itself";
  EXPECT_EQ(KeysDownAtMain(), (std::vector<WPARAM>{VK_CONTROL, 'Z'})) << "Ctrl+Z is an ordinary key";
}

TEST_F(KeyboardTest, KeysGoToTheFocusWindowAtDeliveryTime) {
  HWND palette = RecordingWindow(u"Playback Controls");
  keybd_event(VK_F1, 0, 0, 0);
  // The focus moves after typing but before delivery, so a target chosen at typing time would show
  // up as a message at the main window.
  SetFocus(palette);
  win_standin::Pump();
  EXPECT_TRUE(MessagesOf(main, WM_KEYDOWN).empty());
  EXPECT_EQ(MessagesOf(palette, WM_KEYDOWN).size(), 1u);
}

TEST_F(KeyboardTest, HooksRunNewestFirstAndCallNextContinuesTheChain) {
  // The hook from SetUp goes first, so the chain holds just the two procedures under test and the
  // count at the end can be 1.
  ASSERT_TRUE(UnhookWindowsHookEx(g_hook));
  HHOOK first = SetWindowsHookExW(WH_KEYBOARD, FirstInstalled, nullptr, GetCurrentThreadId());
  HHOOK second = SetWindowsHookExW(WH_KEYBOARD, SecondInstalled, nullptr, GetCurrentThreadId());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  win_standin::TypeKey('Q');
  win_standin::Pump();
  // TypeKey makes a press and a release, and each edge runs the newer hook and then the older one.
  // Both procedures pass a null hook handle on, so the chain must continue without it.
  EXPECT_EQ(g_chainOrder, (std::vector<int>{2, 1, 2, 1}));
  EXPECT_EQ(MessagesOf(main, WM_KEYDOWN).size(), 1u);

  ASSERT_TRUE(UnhookWindowsHookEx(second));
  EXPECT_FALSE(UnhookWindowsHookEx(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
  EXPECT_EQ(win_standin::InstalledHookCount(), 1u);
}

TEST_F(KeyboardTest, HookInstallationFailsWithTheChosenError) {
  win_standin::SetHookFailure(ERROR_ACCESS_DENIED);
  EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, RecordingHook, nullptr, GetCurrentThreadId()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The chosen error stays in force until ERROR_SUCCESS clears it, so installation can work again
  // from here on.
  win_standin::SetHookFailure(ERROR_SUCCESS);
  EXPECT_NE(SetWindowsHookExW(WH_KEYBOARD, RecordingHook, nullptr, GetCurrentThreadId()), nullptr);
  // A thread id other than the current one gives a null handle, whereas the hook type 13 below
  // throws instead of setting an error code.
  EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, RecordingHook, nullptr, GetCurrentThreadId() + 1), nullptr);
  EXPECT_THROW(SetWindowsHookExW(13, RecordingHook, nullptr, GetCurrentThreadId()), std::logic_error);
}

TEST_F(KeyboardTest, PeekMessageDrainsQueuedKeysAndFindsEscape) {
  // The cancel test of a long job: drain keyboard messages, stop at Esc down.
  PostMessageW(main, WM_COMMAND, 7, 0);
  win_standin::TypeKey('X');
  win_standin::TypeKey(VK_ESCAPE);
  win_standin::TypeKey('Y');
  MSG msg{};
  bool cancelled = false;
  // The range covers the keyboard messages and leaves WM_COMMAND in the queue, although it was
  // posted first. Seven items are waiting; the loop takes X down, X up and Esc down, which leaves
  // four.
  while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      cancelled = true;
      // Leaving at once keeps the Esc message in msg for the checks below and the later keys in
      // the queue.
      break;
    }
  }
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(msg.hwnd, main);
  EXPECT_EQ(win_standin::PendingQueueItems(), 4u) << "the command, Esc up, Y down and up stay";
  win_standin::Pump();
  EXPECT_EQ(MessagesOf(main, WM_COMMAND).size(), 1u);
  // X was removed without being dispatched, so the window never received it.
  EXPECT_EQ(KeysDownAtMain(), std::vector<WPARAM>{'Y'});
}

TEST_F(KeyboardTest, PeekMessageSkipsKeysAHookSwallows) {
  g_swallowKey = VK_ESCAPE;
  win_standin::PressKey(VK_ESCAPE);
  MSG msg{};
  // Looking for a message already runs the hook. The swallowed key is neither returned nor put
  // back, hence the empty queue below.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(win_standin::PendingQueueItems(), 0u);
}

TEST_F(KeyboardTest, PumpTranslatesKeyDownsIntoCharacters) {
  // held lists the keys kept down around the typed key. Letter keys have upper-case codes, so 'A'
  // without Shift gives a lower-case a, and Ctrl+Z gives 0x1A, or 26, for the 26th letter.
  struct Case {
    const char* name;
    std::vector<BYTE> held;
    BYTE key;
    UINT message;  // 0: no character
    char16_t ch;
  };
  const std::vector<Case> cases = {
      {"letter", {}, 'A', WM_CHAR, u'a'},
      {"shifted letter", {VK_SHIFT}, 'A', WM_CHAR, u'A'},
      {"shifted slash", {VK_SHIFT}, VK_OEM_2, WM_CHAR, u'?'},
      {"keypad plus", {}, VK_ADD, WM_CHAR, u'+'},
      {"enter", {}, VK_RETURN, WM_CHAR, u'\r'},
      {"ctrl letter", {VK_CONTROL}, 'Z', WM_CHAR, u'\x1A'},
      {"alt letter", {VK_MENU}, 'L', WM_SYSCHAR, u'l'},
      {"function key", {}, VK_F10, 0, 0},
      {"ctrl digit", {VK_CONTROL}, '1', 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    for (BYTE k : c.held) win_standin::PressKey(k);
    win_standin::TypeKey(c.key);
    // Released again so that a modifier does not leak into the next case.
    for (BYTE k : c.held) win_standin::ReleaseKey(k);
    win_standin::Pump();
    std::vector<ReceivedMessage> chars = MessagesOf(main, WM_CHAR);
    // Both kinds go into one list, so a character sent as the wrong kind, or one too many, fails
    // the size check.
    for (const auto& m : MessagesOf(main, WM_SYSCHAR)) chars.push_back(m);
    if (c.message == 0) {
      EXPECT_TRUE(chars.empty());
      continue;
    }
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, c.message);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(c.ch));
  }
  // The character follows its key-down, before the key-up; a swallowed key types nothing.
  received.clear();
  win_standin::TypeKey('Q');
  g_swallowKey = 'W';
  win_standin::TypeKey('W');
  win_standin::Pump();
  std::vector<UINT> order;
  for (const auto& r : received) order.push_back(r.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP})) << "both edges of W are swallowed";
}

// The low byte of the result is the virtual key and the high byte the modifiers, 1 for Shift and 2
// for Ctrl; -1 means no key types the character. '?' is thus 0x100 | 0xBF = 0x1BF. '+' answers
// with Shift and 0xBB, not with the keypad key VK_ADD.
TEST(UsKeyboardLayout, CharactersMapToKeysAndShiftState) {
  struct Case {
    char16_t ch;
    SHORT expected;
  };
  const Case cases[] = {
      {u'a', 'A'},           {u'A', 0x100 | 'A'},     {u'z', 'Z'},         {u'7', '7'},
      {u'?', 0x100 | 0xBF},  {u'/', 0xBF},            {u'+', 0x100 | 0xBB}, {u' ', VK_SPACE},
      {u'\r', VK_RETURN},    {u'\x1A', 0x200 | 'Z'},  {u'ä', -1},          {u'"', 0x100 | 0xDE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(VkKeyScanW(c.ch), c.expected);
  }
}

// Each listed key must survive the way to its scan code and back. A ch of 0 means that the key has
// no character.
TEST(UsKeyboardLayout, VirtualKeysMapToScanCodesAndBack) {
  struct Case {
    UINT vk;
    UINT scan;
    UINT ch;
  };
  const Case cases[] = {
      {'A', 0x1E, 'A'}, {'1', 0x02, '1'},      {VK_ESCAPE, 0x01, 0x1B}, {VK_RETURN, 0x1C, '\r'},
      {VK_ADD, 0x4E, '+'}, {VK_F10, 0x44, 0},  {VK_SHIFT, 0x2A, 0},     {VK_OEM_2, 0x35, '/'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC), c.scan);
    EXPECT_EQ(MapVirtualKeyW(c.scan, MAPVK_VSC_TO_VK), c.vk);
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_CHAR), c.ch);
  }
  // The low word is the scan code and the high word the shift state: '?' is Shift, 1, with scan
  // code 0x35. A character that is not on the layout gives all bits set.
  EXPECT_EQ(OemKeyScan(u'?'), 0x00010035u);
  EXPECT_EQ(OemKeyScan(u'ä'), 0xFFFFFFFFu);
}

}  // namespace
