/*
 * Hooks the keyboard of the thread that owns Finale's main window and decides for each key event
 * whether it passes, is swallowed or is replaced by typed keys. KeyboardProc tests in a fixed
 * order: the hook's own keys, NumLock, a running command, the window in front, the Browser hotkey,
 * the presets and last the remapping list. A preset only fills Frame.HotData and Frame.HotKeyStart
 * and posts a menu command; the invocation that follows runs it. Keys left alone go through Pass,
 * which offers them to the library's active modeless dialog first.
 */
#include "frame/keyboard_hook.h"

#include <finale_plugin.h>
#include <vcl.h>

#include <array>
#include <string>

#include "engine/sel_region.h"
#include "forms/messages.h"
#include "forms/program_option_rows.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/invoke.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "host/fx_calls.h"
#include "host/window_state.h"
#include "tools/keypad_presets.h"

namespace {

constexpr int kTitleChars = 99;
// The mark of the keys the hook types itself (keybd_event's extra
// information): they pass untouched, so that no remapping types a key that
// is remapped again (Delete to Backspace and Backspace to Delete).
constexpr ULONG_PTR kOwnKeyMark = 0x5144'4B59;  // "QDKY"
// Windows sets bit 31 on a release, bit 29 while Alt is down and bit 24 for an extended key.
constexpr LPARAM kReleaseBit = static_cast<LPARAM>(1u << 31);
constexpr LPARAM kAltBit = 1 << 29;
constexpr LPARAM kExtendedBit = 1 << 24;
constexpr LPARAM kInjectedBits = 7 << 25;  // bits 25 to 27

constexpr int kKeypadTimes = 106;
constexpr int kKeypadPlus = 107;
constexpr int kKeypadMinus = 109;
constexpr int kCtrlC = 3;  // key 3 (Ctrl+Break) closes a dialog like Escape
constexpr int kDialogKey43 = 43;

constexpr int kSpeedyViewIdOld = 50;
constexpr int kSpeedyViewId = 59648;

const std::array<const char*, 6> kPaletteTitles = {"Main Tool Palette",   "Smart Shape Palette",
                                                   "Special Tools Palette", "Simple Entry Palette",
                                                   "Playback Controls",  "Instrument List"};

bool Held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void TypeKey(BYTE vk, bool release) {
  keybd_event(vk, static_cast<BYTE>(MapVirtualKeyW(vk, 0)), release ? KEYEVENTF_KEYUP : 0, kOwnKeyMark);
}

// The key a remapping types: the low byte of its new key.
BYTE TypedKey(const TAssignment& assignment) { return static_cast<BYTE>(assignment.newkey); }

// Loader handed to FillKeypadPreset: fetches a utility's option values without showing its dialog.
// It writes straight into Frame.HotData, so the preset must be filled in that same object.
void LoadSilently(int utility, TExtraValues* extra) {
  Services().actionOptions(utility, 1, Frame.HotData, extra, nullptr, false, nullptr, false, false, nullptr);
}

// The library's active modeless dialog takes Tab, Enter, arrows on buttons,
// and Escape; true when it swallowed the key.
bool RouteToDialog(int code, int vk, LPARAM flags) {
  if (code != HC_ACTION || !Frame.Initialized || Screen == nullptr) return false;
  TForm* form = Screen->ActiveForm();
  // A modal form runs its own message loop, which handles these keys.
  if (form == nullptr || form->FormState().Contains(fsModal)) return false;
  if ((flags & kReleaseBit) != 0 || (flags & kAltBit) != 0) return false;
  if (form->Handle() != GetActiveWindow()) return false;

  const auto* combo = dynamic_cast<const TComboBox*>(form->ActiveControl());
  // While the list is dropped down, Enter and Escape belong to the list and must not press a
  // button or close the form. Tab is not held back.
  const bool listKeepsKey = combo != nullptr && combo->DroppedDown() &&
                            (vk == kCtrlC || vk == VK_RETURN || vk == VK_ESCAPE || vk == kDialogKey43);
  if (vk >= VK_LEFT && vk <= VK_DOWN) {
    // Arrows move between controls only from a button; elsewhere, as in an edit field, the control
    // needs them itself.
    if (dynamic_cast<TButtonControl*>(Screen->ActiveControl()) == nullptr) return false;
    return form->Perform(CM_DIALOGKEY, vk, 0) != 0;
  }
  if (vk == VK_TAB || vk == VK_RETURN || vk == kDialogKey43) {
    if (listKeepsKey) return false;
    return form->Perform(CM_DIALOGKEY, vk, 0) != 0;
  }
  if (vk == kCtrlC || vk == VK_ESCAPE) {
    if (listKeepsKey) return false;
    form->Close();
    return true;
  }
  return false;
}

LRESULT Pass(int code, WPARAM vk, LPARAM flags) {
  if (RouteToDialog(code, static_cast<int>(vk), flags)) return 1;
  return CallNextHookEx(Plugin.HookHandle, code, vk, flags);
}

// Posted, not sent, so the command starts after the hook has returned. Which row is chosen matters
// little: RunCommand runs the pending HotKeyStart in place of the row's own tool.
void PostPreset() {
  PostMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(Frame.MiscMenuIDs[0])), 0);
}

// The hotkey presets; true when a row matched and the key is swallowed.
bool HotkeyPreset(int vk, bool s, bool c, bool a) {
  if (!DetectIfSelectionExists()) return false;
  const int spacingStep = program_option_rows::kSpacingHotkeyStep.Value(Plugin.Options);
  const int alignStep = program_option_rows::kAlignHotkeyStep.Value(Plugin.Options);
  if (s && (vk == kKeypadPlus || vk == kKeypadMinus)) {
    // Shift alone or with Ctrl gives place 2, Shift+Alt gives 1, and Shift+Ctrl+Alt gives 0.
    const int place = 2 - (a ? 1 : 0) - (a && c ? 1 : 0);
    SetSpacingPreset(vk == kKeypadPlus ? spacingStep : -spacingStep, c || a, place);
  } else if (a && !c && !s && (vk == VK_DOWN || vk == VK_UP)) {
    SetKeypadPreset({.action = KeypadAction::MoveToOtherStaff, .amount = vk == VK_DOWN ? 1 : -1});
  } else if (a && !c && !s && (vk == kKeypadPlus || vk == kKeypadMinus || vk == kKeypadTimes)) {
    SetKeypadPreset({.action = KeypadAction::AlignVertically,
                     .amount = vk == kKeypadPlus ? alignStep : vk == kKeypadMinus ? -alignStep : 0});
  } else {
    return false;
  }
  PostPreset();
  return true;
}

// Types `target` with its own modifiers in place of the key pressed.
void TypeReplacement(const TAssignment& assignment, bool s, bool c, bool a) {
  if (assignment.oldkey == VK_NUMLOCK) Frame.NumLockRemapped = true;
  const std::array<std::pair<BYTE, std::pair<bool, bool>>, 3> modifiers = {{
      {VK_SHIFT, {s, IsSet(assignment.newshift)}},
      {VK_CONTROL, {c, IsSet(assignment.newctrl)}},
      {VK_MENU, {a, IsSet(assignment.newalt)}},
  }};
  // Only modifiers that differ are touched. With Ctrl+Shift held and a replacement of Ctrl+X,
  // Shift is released, X typed, and Shift pressed again by the loop below, which undoes the
  // changes in reverse order.
  for (const auto& [vk, state] : modifiers) {
    if (state.first != state.second) TypeKey(vk, !state.second);
  }
  const BYTE target = TypedKey(assignment);
  TypeKey(target, false);
  TypeKey(target, true);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    if (it->second.first != it->second.second) TypeKey(it->first, it->second.second);
  }
}

bool Confirmed(const TAssignment& assignment) {
  // A key can arrive before the first command has prepared the application object that shows the
  // box.
  if (!Frame.Initialized) PrepareApplication();
  const std::string text = "Please confirm the following key: " + getkeyname(assignment.oldkey, false) +
                           ". To disable this confirmation request, see the Options dialog of Quodeck.";
  return Application->MessageBox(UnicodeString(AnsiString(text.c_str())), u"Quodeck Confirmation Request",
                                 MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

}  // namespace

void HookFinale() {
  // The old hook goes first: this function may run after every command, and a second hook would
  // handle each key twice.
  if (Plugin.HookHandle != nullptr) {
    UnhookWindowsHookEx(Plugin.HookHandle);
    Plugin.HookHandle = nullptr;
  }
  // A thread hook needs no access to Finale's process.
  Frame.threadid = GetWindowThreadProcessId(Host.hMainWindow, nullptr);
  Plugin.HookHandle = SetWindowsHookExW(WH_KEYBOARD, &KeyboardProc, nullptr, Frame.threadid);
  if (Plugin.HookHandle == nullptr) HookErrorMsg();
  CreateNowEvent();
}

// Called once for the press and once for the release. Returning 1 swallows the event, so most
// branches that swallow a press swallow its release too.
LRESULT KeyboardProc(int code, WPARAM wParam, LPARAM flags) {
  const int vk = static_cast<int>(wParam);
  const bool press = (flags & kReleaseBit) == 0;
  if (code < 0) return Pass(code, wParam, flags);
  if (static_cast<ULONG_PTR>(GetMessageExtraInfo()) == kOwnKeyMark) return Pass(code, wParam, flags);
  if (vk == VK_NUMLOCK) {
    if ((flags & (kExtendedBit | kInjectedBits)) == 0) return Pass(code, wParam, flags);
    // The real release of a remapped NumLock types one more NumLock stroke, which flips the lock
    // again. That stroke carries the hook's mark and passes above.
    if (Frame.NumLockRemapped && !press) {
      Frame.NumLockRemapped = false;
      TypeKey(VK_NUMLOCK, false);
      TypeKey(VK_NUMLOCK, true);
      return Pass(code, wParam, flags);
    }
  }
  if (Frame.InPlugIn > 0) return Pass(code, wParam, flags);
  if (!Frame.MenuCreated) LookIntoMenu();
  if (Plugin.MyItemIDs[0] == 0) return Pass(code, wParam, flags);

  const HWND front = GetForegroundWindow();
  bool playbackInFront = false;
  // With another window in front, keys go on only if its title equals a palette's; Finale's
  // dialogs thus keep their keys.
  if (front != Host.hMainWindow) {
    char buffer[kTitleChars + 1] = {};
    GetWindowTextA(front, buffer, kTitleChars + 1);
    const std::string title = buffer;
    bool palette = false;
    for (const char* name : kPaletteTitles) palette = palette || title == name;
    if (!palette) return Pass(code, wParam, flags);
    playbackInFront = title == "Playback Controls";
  }

  // In this state gray plus only restarts the timer, and its release is swallowed as well; other
  // keys pass.
  if (Plugin.SelfInvoke != 0) {
    if (vk != kKeypadPlus) return Pass(code, wParam, flags);
    if (press && Frame.NowEvent != nullptr) Frame.NowEvent->Restart(kReentryMs);
    return 1;
  }
  // The function key is typed anew for the main window; the original event still runs through the
  // tests below.
  if (playbackInFront && vk >= VK_F1 && vk <= VK_F12 && press) {
    SetFocus(Host.hMainWindow);
    TypeKey(static_cast<BYTE>(vk), false);
  }

  const bool s = Held(VK_SHIFT);
  const bool c = Held(VK_CONTROL);
  const bool a = Held(VK_MENU);
  if (vk == Frame.hotkey && s == Frame.shift && a == Frame.alt && c == Frame.ctrl) {
    if (press) SendMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(Plugin.MyItemIDs[0])), 0);
    return 1;
  }
  // The Browser hotkey above works even with this switch off; presets and remappings do not.
  if (!Plugin.enableassignments) return Pass(code, wParam, flags);
  if (press && HotkeyPreset(vk, s, c, a)) return 1;

  // A confirmation box may change the list; walk a copy.
  const std::vector<TAssignment> list = Frame.Assignments;
  // The first matching row decides, and a Speedy-only row outside Speedy Entry passes the key
  // without trying later rows. Only a key mapped onto itself lets the search go on.
  for (const TAssignment& assignment : list) {
    if (assignment.oldkey != vk || IsSet(assignment.oldshift) != s || IsSet(assignment.oldctrl) != c ||
        IsSet(assignment.oldalt) != a || !IsSet(assignment.enabled)) {
      continue;
    }
    if ((assignment.flags & kAssignSpeedyOnly) != 0 && FindSpeedyWindow(Host.hMainWindow) == nullptr) {
      return Pass(code, wParam, flags);
    }
    if ((assignment.flags & kAssignAsk) != 0) {
      if (press) {
        // The release finds the answer here: after a refusal the value is 0, differs from the key,
        // and the release is swallowed too.
        Frame.ConfirmedPress = Confirmed(assignment) ? vk : 0;
        if (Frame.ConfirmedPress == 0) return 1;
      } else if (Frame.ConfirmedPress != vk) {
        return 1;
      }
    }
    if (IsSet(assignment.ismenu)) {
      if (press) {
        PostMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(static_cast<UINT>(assignment.newkey)), 0);
      }
      return 1;
    }
    // A key mapped onto itself only asks; what is typed decides, not the
    // stored upper bytes.
    if (TypedKey(assignment) == assignment.oldkey) continue;
    if (press) TypeReplacement(assignment, s, c, a);
    return 1;
  }
  return Pass(code, wParam, flags);
}

// Walks from the MDI client to its topmost child, the document in front, then to its view and the
// Speedy window inside; null as soon as one step finds nothing.
HWND FindSpeedyWindow(HWND mainWindow) {
  const HWND client = FindWindowExW(mainWindow, nullptr, u"MDIClient", nullptr);
  if (client == nullptr) return nullptr;
  const HWND document = GetWindow(client, GW_CHILD);
  if (document == nullptr) return nullptr;
  const HWND view = GetDlgItem(document, Host.FinaleVersion < 2000 ? kSpeedyViewIdOld : kSpeedyViewId);
  if (view == nullptr) return nullptr;
  return FindWindowExW(view, nullptr, u"FinSpeedy", nullptr);
}

// The result becomes the pending tool id, where 0 means that no preset waits.
void SetKeypadPreset(const KeypadRequest& request) {
  Frame.HotKeyStart = FillKeypadPreset(request, Frame.HotData, Frame.HotSubData, LoadSilently);
}

void SetSpacingPreset(int step, bool modifier, int place) {
  EREGION selection{};
  EREGION document{};
  FX_GetCurERegions(&selection, &document, kVersionCurrent);
  if (!IsSelection(selection)) return;
  bool addRemove = true;
  // Place 2 occurs only without Alt, so the modifier here is Ctrl, and holding it reverses the
  // option: option on with Ctrl gives false, option off with Ctrl gives true. Places 0 and 1 keep
  // true.
  if (place == 2) addRemove = program_option_rows::kHotkeysAddRemoveSpace.Checked(Plugin.Options) != modifier;
  SetKeypadPreset({.action = KeypadAction::ChangeSpacing, .amount = step, .inMeasure = addRemove, .place = place});
}

