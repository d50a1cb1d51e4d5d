#include "frame/startup.h"

#include <vcl.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "engine/frame_links.h"
#include "engine/tool_seats.h"
#include "forms/message_memory.h"
#include "forms/program_option_rows.h"
#include "forms/qd_form.h"
#include "forms/utility_ids.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "frame/keyboard_hook.h"
#include "frame/menu_rebuild.h"
#include "frame/now_timer.h"
#include "frame/program_options.h"
#include "frame/tool_table.h"
#include "host/host_globals.h"
#include "tools/dialog_rules_table.h"
#include "tools/seat_table.h"

namespace {

constexpr uint32_t kYearOffset = 0xE7000000;  // (word + this) >> 24 counts years from 2025
constexpr int kFirstYear = 2025;
constexpr int kMenuTitleBuffer = 100;  // bytes read of the language-deciding menu title
constexpr int kLastItemRow = 80;
constexpr size_t kItemTextUnits = 64;  // units of each text field of the item record
constexpr uint16_t kHostFlagBit = 1;

// Copies at most 63 units and a terminating NUL.
void CopyItemText(WCHAR (&field)[kItemTextUnits], const std::u16string& text) {
  const size_t n = std::min(text.size(), kItemTextUnits - 1);
  std::copy_n(text.begin(), n, field);
  field[n] = 0;
}

// The language Finale's menus are in, from the top-level title that names the
// second menu ("Edit" and its translations).
void DetectHostLanguage(HWND mainWindow) {
  HMENU menu = GetMenu(mainWindow);
  if (menu == nullptr) return;
  const UINT position = Host.FinaleVersion < 2008 ? 2 : 1;
  char buffer[kMenuTitleBuffer] = {};
  GetMenuStringA(menu, position, buffer, kMenuTitleBuffer, MF_BYPOSITION);
  switch (HostLanguageOf(buffer)) {
    case HostLanguage::German:
      Host.language = 1;
      Host.finlanguage = true;
      break;
    case HostLanguage::Italian:
      Host.Italian = true;
      break;
    case HostLanguage::French:
      Host.French = true;
      break;
    case HostLanguage::English:
      break;
  }
}

bool OnScreen(const TForm* form) {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) == form) return true;
  return false;
}

QDForm* FirstDialogOnScreen() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* dialog = dynamic_cast<QDForm*>(Screen->Forms(i))) return dialog;
  return nullptr;
}

// A step of start-up that must not stop it: an exception that left
// FinaleExtensionInit would end Finale, at this start and at every later one.
// The step's error is shown and its settings keep their defaults.
template <typename Step>
void StartUpStep(Step step) {
  try {
    step();
  } catch (Exception& e) {
    Application->ShowException(&e);
  } catch (const std::exception& e) {
    Exception error(UnicodeString(AnsiString(e.what())));
    Application->ShowException(&error);
  } catch (...) {
    Exception error(UnicodeString(u"Unknown exception"));
    Application->ShowException(&error);
  }
}

// The host unloads the library after terminating it: no dialog whose code
// lives here may outlive that. The open modeless dialogs are closed as if the
// user closed them, then every dialog of the library still on screen (those
// closed above, those refusing to close, those awaiting their release) is
// freed.
void CloseLibraryForms() {
  if (Screen == nullptr) return;
  const std::vector<QDForm*> open = Plugin.ModelessForms;
  Plugin.ModelessForms.clear();
  for (QDForm* dialog : open) {
    if (!OnScreen(dialog)) continue;
    try {
      dialog->Close();
    } catch (...) {
      // Closing is a courtesy here; the dialog goes below either way.
    }
  }
  while (QDForm* dialog = FirstDialogOnScreen()) dialog->Free();
  Plugin.ModelessForms.clear();
}

}  // namespace

int FinaleYearOf(uint32_t versionWord) {
  return static_cast<int>((versionWord + kYearOffset) >> 24) + kFirstYear;
}

HostLanguage HostLanguageOf(const std::string& menuTitle) {
  std::string upper = menuTitle;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto has = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
  if (has("BEITEN") || has("SICHT") || has("XTRAS")) return HostLanguage::German;
  if (has("MODIFICA") || has("VISUALIZZAZIONE")) return HostLanguage::Italian;
  if (has("DITION") || has("AFFICHAGE")) return HostLanguage::French;
  return HostLanguage::English;
}

std::u16string ShortMenuText(const std::u16string& menuText) {
  constexpr size_t kPrefixUnits = 3;  // "QD "
  std::u16string text = menuText.size() > kPrefixUnits ? menuText.substr(kPrefixUnits) : u"";
  const size_t amp = text.find(u'&');
  if (amp != std::u16string::npos) text.erase(amp, 1);
  return text;
}

uint32_t ExtensionVersion(uint32_t versionWord) {
  Host.FinVersion = versionWord;
  Host.FinaleVersion = FinaleYearOf(versionWord);
  return versionWord;
}

bool MyCanTerminate() { return Frame.CanTerminate; }

int32_t ExtensionInit(HWND mainWindow, uint32_t* result) {
  if (Host.QDVersion.empty() || Host.QDVersion[0] != ' ') Host.QDVersion.insert(0, " ");
  if (result != nullptr) *result = 1;
  Host.hMainWindow = mainWindow;
  RegisterToolSeats(ToolSeatTable());
  RegisterDialogRules(DialogRulesTable());
  Runs.ReinstallKeyboardHook = &HookFinale;
  StartUpStep(LoadMessageMemory);
  // The class library must never end Finale's message loop.
  Application->AddTerminateProc(MyCanTerminate);
  DetectHostLanguage(mainWindow);
  StartUpStep(ReadOptions);
  StartUpStep([] {
    Services().actionOptions(kUtilityProgramOptions, 1, Plugin.Options, nullptr, nullptr, false, nullptr, false, false,
                           nullptr);
  });
  Frame.TopMenu = program_option_rows::kMenuInMenuBar.Checked(Plugin.Options);
  StartUpStep(HookFinale);
  return 1;
}

int32_t ExtensionEnumerate(int16_t index, FinaleItemRecord* item) {
  if (index < 0 || index >= Frame.extcount) return 0;
  Frame.PIxref[index] = index;
  const std::u16string text = gettoolname(index);
  if (text.empty() || index > kLastItemRow) {
    Frame.extcount = index;
    return 0;
  }
  if (item == nullptr) return 0;
  CopyItemText(item->menuText, text);
  const std::u16string shortText = ShortMenuText(text);
  CopyItemText(item->shortText, shortText);
  CopyItemText(item->promptText, shortText);
  item->hostFlag = Frame.extensions[index].hostFlag & kHostFlagBit;
  item->word770 = 0;
  item->word774 = 0;
  item->word776 = 0;
  return 1;
}

void ExtensionTerminate() {
  CloseLibraryForms();
  DestroyNowEvent();
  GiveMenuBack();
  if (Plugin.HookHandle != nullptr) {
    UnhookWindowsHookEx(Plugin.HookHandle);
    Plugin.HookHandle = nullptr;
  }
  SaveMessageMemory();
  Host.VarnolixPresent = false;
}

int32_t LibraryEntry(HINSTANCE instance, uint32_t reason) {
  if (reason == DLL_PROCESS_ATTACH) Host.hLibInst = instance;
  return 1;
}
