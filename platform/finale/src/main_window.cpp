// Finale's main window: its menu bar, its title, and what it does with the
// commands and keys that reach it.
#include "menu_titles.h"
#include "music_clipboard.h"
#include "plugin_host.h"
#include "regions_measures.h"
#include "standin_state.h"

#include <win_standin.h>

namespace finale_standin {
namespace {

constexpr UINT kDocumentViewId = 59648;

// One instance, reached through M(). The language outlives the window: SetLanguage stores it even
// while there is none, and MainWindow() builds the next menu bar from it.
struct MainWindowState {
  HWND window = nullptr;
  HWND mdiClient = nullptr;
  Language language = Language::English;
};

MainWindowState& M() {
  static MainWindowState state;
  return state;
}

std::u16string Title() {
  detail::Document* doc = detail::CurrentOrNull();
  return doc ? u"Finale - [" + doc->name + u"]" : std::u16string(u"Finale");
}

// Each title gets an empty popup of its own. PluginsMenu() finds its popup by position, so the
// order of the titles matters here.
HMENU BuildMenuBar(Language language) {
  HMENU bar = CreateMenu();
  for (const char16_t* title : detail::MenuBarTitles(language))
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), title);
  return bar;
}

// The high bit of the 16-bit key state is set while the key is down; the mask drops the low toggle
// bit.
bool ControlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      // A plug-in's command runs its item and is not recorded; other ids are only recorded.
      if (auto index = detail::PluginIndexOfCommand(id))
        detail::InvokePluginItem(*index);
      else
        detail::S().mainWindowCommands.push_back(id);
      return 0;
    }
    // Keys pressed with Alt are recorded with 0x20000 set: Alt+M (0x4D) becomes 0x2004D, distinct
    // from plain M.
    case WM_SYSKEYDOWN: {
      const auto vk = static_cast<uint32_t>(wParam);
      if (detail::ReactToMainWindowKey(message, vk)) return 0;
      // A menu key: hosts before 2006 have their tool chosen this way.
      if (vk != VK_CONTROL && vk != VK_SHIFT && vk != VK_MENU) detail::S().mainWindowKeys.push_back(0x20000 | vk);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_KEYDOWN: {
      const auto vk = static_cast<uint32_t>(wParam);
      if (detail::ReactToMainWindowKey(message, vk)) return 0;
      // The result is ignored, so a key that edits music is recorded below as well: Ctrl+C copies
      // and leaves 0x10043 in mainWindowKeys.
      detail::ReactToMusicEditKey(vk, ControlHeld());
      // Ctrl+Z, Ctrl+Y and Ctrl+A act here and are not recorded, even where no document is open to
      // select in.
      if (ControlHeld() && vk == 'Z') {
        Undo();
      } else if (ControlHeld() && vk == 'Y') {
        Redo();
      } else if (ControlHeld() && vk == 'A') {
        if (detail::Document* doc = detail::CurrentOrNull()) doc->selection = detail::DocumentRegionOf(doc->data, doc->shownStaffList);
      } else if (vk != VK_CONTROL && vk != VK_SHIFT && vk != VK_MENU) {
        detail::S().mainWindowKeys.push_back(ControlHeld() ? 0x10000 | vk : vk);
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Every open document has a window in the MDI client, with its view inside.
void EnsureDocumentWindows() {
  for (auto& doc : detail::S().documents) {
    // Live windows are skipped, so this may be called after each change; a document whose window
    // was destroyed gets a new one.
    if (doc->window && IsWindow(doc->window)) continue;
    doc->window = CreateWindowExW(0, u"FinaleDocument", doc->name.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 800, 600,
                                  M().mdiClient, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries its control id, hence the cast.
    CreateWindowExW(0, u"FinaleView", u"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, doc->window,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDocumentViewId)), nullptr, nullptr);
  }
  if (detail::Document* doc = detail::CurrentOrNull()) BringWindowToTop(doc->window);
}

}  // namespace

HWND MainWindow() {
  MainWindowState& m = M();
  // A stored handle may outlive its window, so IsWindow decides whether a new one is made.
  if (m.window && IsWindow(m.window)) return m.window;
  m.window = CreateWindowExW(0, u"Finale", Title().c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1280, 960,
                             nullptr, BuildMenuBar(m.language), nullptr, nullptr);
  win_standin::SetWindowHandler(m.window, HandleMessage);
  // Must be stored before EnsureDocumentWindows(), which makes the document windows children of
  // it.
  m.mdiClient = CreateWindowExW(0, u"MDIClient", u"", WS_CHILD | WS_VISIBLE, 0, 0, 1280, 900, m.window, nullptr,
                                nullptr, nullptr);
  SetFocus(m.window);
  EnsureDocumentWindows();
  return m.window;
}

// Asking for the menu creates the main window if there is none yet.
HMENU PluginsMenu() { return GetSubMenu(GetMenu(MainWindow()), static_cast<int>(detail::kPluginsMenuPosition)); }

void SetLanguage(Language language) {
  MainWindowState& m = M();
  m.language = language;
  if (!m.window || !IsWindow(m.window)) return;
  // Rename the top-level items in place, so the plug-in items stay where they are.
  HMENU bar = GetMenu(m.window);
  const auto& titles = detail::MenuBarTitles(language);
  for (size_t i = 0; i < titles.size(); ++i) {
    HMENU popup = GetSubMenu(bar, static_cast<int>(i));
    // With MF_POPUP the id argument is the submenu's handle; handing back the item's own popup
    // keeps it attached under the new title.
    ModifyMenuW(bar, static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), titles[i]);
  }
  // A changed menu bar is not redrawn by itself.
  DrawMenuBar(m.window);
}

namespace detail {

Language MenuLanguage() { return M().language; }

void UpdateMainWindowTitle() {
  MainWindowState& m = M();
  // Nothing is lost without a window: MainWindow() takes the current title when it creates one.
  if (!m.window || !IsWindow(m.window)) return;
  SetWindowTextW(m.window, Title().c_str());
  EnsureDocumentWindows();
}

// Destroys the window only while it is still ours: after the Windows stand-in
// was reset, the handle may name another window.
void ForgetMainWindow() {
  MainWindowState& m = M();
  // Room for 15 characters and the null, so "FinaleDocument" (14) arrives whole and cannot pass
  // for "Finale".
  WCHAR className[16] = {};
  if (m.window && IsWindow(m.window) && GetClassNameW(m.window, className, 16) > 0 &&
      std::u16string(className) == u"Finale")
    DestroyWindow(m.window);
  // Runs even where nothing was destroyed; the language goes back to English too.
  m = MainWindowState{};
}

}  // namespace detail

const std::vector<UINT>& MainWindowCommands() { return detail::S().mainWindowCommands; }
const std::vector<uint32_t>& MainWindowKeys() { return detail::S().mainWindowKeys; }

}  // namespace finale_standin
