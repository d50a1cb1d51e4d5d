// Running a scenario script: each command acts on the stand-ins as a user
// would, and the transcript shows what the user sees.
#include "session.h"

#include <cstdio>
#include <filesystem>
#include <random>

#include <finale_standin.h>
#include <score_document.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include "dialog_controls.h"

namespace quodeck_host {

namespace {

constexpr UINT kUtf8 = 65001;
constexpr int kMenuTextCapacity = 256;
constexpr const char* kTempPrefix = "$TMP/";

finale_standin::Language LanguageNamed(const std::string& name) {
  if (name == "german") return finale_standin::Language::German;
  if (name == "italian") return finale_standin::Language::Italian;
  if (name == "french") return finale_standin::Language::French;
  return finale_standin::Language::English;
}

std::string MenuText(HMENU menu, int pos) {
  WCHAR buffer[kMenuTextCapacity] = {};
  GetMenuStringW(menu, static_cast<UINT>(pos), buffer, kMenuTextCapacity, MF_BYPOSITION);
  return win_standin::Narrow(buffer, kUtf8);
}

std::string WithoutAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '&') out += c;
  }
  return out;
}

// The command id of the first item whose text is `text` (exactly, or with the
// '&' marks left out on both sides), searched depth first.
std::optional<UINT> FindMenuItem(HMENU menu, const std::string& text, bool exact) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (auto id = FindMenuItem(sub, text, exact)) return id;
      continue;
    }
    std::string item = MenuText(menu, i);
    if (exact ? item == text : WithoutAmpersands(item) == WithoutAmpersands(text)) {
      return GetMenuItemID(menu, i);
    }
  }
  return std::nullopt;
}

std::string Hex(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", value);
  return buf;
}

std::string RangeText(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

Session::Session(std::vector<Command> commands, SessionOptions options, std::ostream& out)
    : commands_(std::move(commands)), options_(std::move(options)), transcript_(out) {
  finale_standin::SetDocumentOpener([this](const std::u16string& path) {
    try {
      std::string file = Resolve(win_standin::Narrow(path, kUtf8));
      scoredoc::ScoreDocument doc = scoredoc::LoadScoreDocumentFile(file);
      scoredoc::InstallScoreDocument(doc, std::filesystem::path(file).stem().string());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  });
}

Session::~Session() {
  if (!tempFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempFolder_, ignored);
  }
}

void Session::Fail(const Command& cmd, const std::string& message) const { throw ActionError(cmd.line, message); }

std::string Session::Resolve(const std::string& path) {
  if (path.rfind(kTempPrefix, 0) == 0) {
    if (tempFolder_.empty()) {
      std::random_device seed;
      auto folder = std::filesystem::temp_directory_path() / ("quodeck-host-" + std::to_string(seed()));
      std::filesystem::create_directories(folder);
      tempFolder_ = folder.string();
    }
    return tempFolder_ + "/" + path.substr(std::string(kTempPrefix).size());
  }
  std::filesystem::path p(path);
  if (p.is_absolute() || options_.scriptFolder.empty()) return path;
  return (std::filesystem::path(options_.scriptFolder) / p).string();
}

void Session::Run() {
  while (next_ < commands_.size() && !quit_) {
    ArmModalDriver();
    const Command& cmd = commands_[next_++];
    transcript_.Command(cmd.text, 0);
    try {
      Execute(cmd, nullptr, 0);
    } catch (const ActionError&) {
      throw;
    } catch (const std::exception& e) {
      throw ActionError(cmd.line, e.what());
    }
    if (dialogError_) throw *dialogError_;
    AfterAction(cmd.line, 0);
  }
  if (finale_standin::PluginRunning()) {
    finale_standin::StopPlugin();
    transcript_.Line("Plug-in stopped.");
  }
}

void Session::ArmModalDriver() {
  if (vcl_standin::PendingModalCount() > 0) return;
  vcl_standin::ExpectModal([this](TForm& form) { RunDialog(form); });
}

// The lines after the command that showed the dialog act on it until it closes.
void Session::RunDialog(TForm& form) {
  ArmModalDriver();  // for a dialog this one opens in turn
  int depth = ++dialogDepth_;
  transcript_.DialogOpens(form, depth);
  while (!dialogError_ && form.ModalResult() == mrNone) {
    if (next_ >= commands_.size()) {
      int last = commands_.empty() ? 0 : commands_.back().line;
      dialogError_.emplace(last, "the script ends while the dialog \"" + Utf8(form.Caption()) + "\" is open");
      break;
    }
    const Command& cmd = commands_[next_++];
    transcript_.Command(cmd.text, depth);
    try {
      Execute(cmd, &form, depth);
      AfterAction(cmd.line, depth);
    } catch (const ActionError& e) {
      dialogError_ = e;
    } catch (const std::exception& e) {
      dialogError_.emplace(cmd.line, e.what());
    }
  }
  if (dialogError_ && form.ModalResult() == mrNone) {
    form.SetModalResult(mrCancel);  // the run stops; the dialog goes away unanswered
  } else {
    transcript_.DialogCloses(form, depth);
  }
  --dialogDepth_;
}

void Session::AfterAction(int line, int depth) {
  transcript_.NewMessages(depth);
  const auto& failures = vcl_standin::ModalFailures();
  if (modalFailuresSeen_ < failures.size()) {
    std::string failure = failures[modalFailuresSeen_];
    modalFailuresSeen_ = failures.size();
    throw ActionError(line, failure);
  }
}

TForm* Session::TargetForm(const Command& cmd, TForm* dialog) {
  if (dialog != nullptr) return dialog;
  if (Screen != nullptr && Screen->ActiveForm() != nullptr && Screen->ActiveForm()->IsShowing()) {
    return Screen->ActiveForm();
  }
  Fail(cmd, "no dialog is open");
}

void Session::Execute(const Command& cmd, TForm* dialog, int depth) {
  auto topLevelOnly = [&]() {
    if (dialog != nullptr) Fail(cmd, "close the dialog \"" + Utf8(dialog->Caption()) + "\" first");
  };
  switch (cmd.verb) {
    case Verb::kOpen:
      topLevelOnly();
      Open(cmd);
      break;
    case Verb::kStartPlugin:
      topLevelOnly();
      StartPlugin(cmd);
      break;
    case Verb::kStopPlugin:
      topLevelOnly();
      if (!finale_standin::PluginRunning()) Fail(cmd, "no plug-in is running");
      finale_standin::StopPlugin();
      transcript_.Line("Plug-in stopped.");
      break;
    case Verb::kMenu:
      ShowMenu(cmd, depth);
      break;
    case Verb::kSelect:
      Select(cmd, depth);
      break;
    case Verb::kChoose:
      topLevelOnly();
      Choose(cmd);
      break;
    case Verb::kSet: {
      TForm* form = TargetForm(cmd, dialog);
      SetControlValue(FindControl(*form, cmd.argument), cmd.value);
      break;
    }
    case Verb::kClick: {
      TForm* form = TargetForm(cmd, dialog);
      ClickControl(FindControl(*form, cmd.argument));
      win_standin::Pump();
      break;
    }
    case Verb::kClose:
      TargetForm(cmd, dialog)->Close();
      win_standin::Pump();
      break;
    case Verb::kAnswer:
      if (cmd.box) {
        win_standin::QueueMessageBoxAnswer(cmd.answer);
      } else {
        finale_standin::QueueAlertAnswer(cmd.answer);
      }
      break;
    case Verb::kType:
      Type(cmd);
      break;
    case Verb::kWait:
      win_standin::Advance(static_cast<uint32_t>(cmd.milliseconds));
      break;
    case Verb::kDump:
      Dump(cmd, depth);
      break;
    case Verb::kSave:
      Save(cmd, depth);
      break;
    case Verb::kUndoLog:
      UndoLog(depth);
      break;
    case Verb::kQuit:
      topLevelOnly();
      quit_ = true;
      break;
  }
}

void Session::Open(const Command& cmd) {
  std::string file = Resolve(cmd.argument);
  try {
    scoredoc::ScoreDocument doc = scoredoc::LoadScoreDocumentFile(file);
    scoredoc::InstallScoreDocument(doc, std::filesystem::path(file).stem().string());
    transcript_.Line("Opened \"" + doc.title + "\": " + std::to_string(doc.measures.size()) + " measures, " +
                     std::to_string(doc.staves.size()) + " staves. Window: \"" +
                     [] {
                       WCHAR title[kMenuTextCapacity] = {};
                       GetWindowTextW(finale_standin::MainWindow(), title, kMenuTextCapacity);
                       return win_standin::Narrow(title, kUtf8);
                     }() + "\"");
  } catch (const scoredoc::DocumentError& e) {
    std::string what = e.what();
    // Name the file as the script wrote it.
    if (what.rfind(file, 0) == 0) what = cmd.argument + what.substr(file.size());
    Fail(cmd, what);
  }
}

void Session::StartPlugin(const Command& cmd) {
  if (finale_standin::PluginRunning()) Fail(cmd, "the plug-in is already running");
  finale_standin::SetLanguage(LanguageNamed(cmd.argument));
  try {
    finale_standin::LoadPluginLibrary(options_.pluginPath);
  } catch (const std::exception& e) {
    // The transcript names the library by its file name, wherever it was built.
    std::string what = e.what();
    std::string file = std::filesystem::path(options_.pluginPath).filename().string();
    for (auto at = what.find(options_.pluginPath); at != std::string::npos && !options_.pluginPath.empty();
         at = what.find(options_.pluginPath, at + file.size())) {
      what.replace(at, options_.pluginPath.size(), file);
    }
    transcript_.Line("Plug-in not started: " + what);
    return;
  }
  finale_standin::StartPlugin(cmd.version);
  transcript_.Line("Plug-in started (host version " + Hex(cmd.version) + ", " + cmd.argument + "): " +
                   std::to_string(finale_standin::PluginItems().size()) + " menu items.");
}

void Session::ShowMenu(const Command& cmd, int depth) {
  HMENU bar = GetMenu(finale_standin::MainWindow());
  if (bar == nullptr) Fail(cmd, "Finale's main window has no menu bar");
  if (cmd.argument.empty()) {
    transcript_.Line("Menus:", depth);
    transcript_.Menu(bar, depth + 1);
    return;
  }
  int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    std::string title = MenuText(bar, i);
    if (title == cmd.argument || WithoutAmpersands(title) == WithoutAmpersands(cmd.argument)) {
      transcript_.Line("Menu " + title + ":", depth);
      if (HMENU sub = GetSubMenu(bar, i)) transcript_.Menu(sub, depth + 1);
      return;
    }
  }
  Fail(cmd, "no menu \"" + cmd.argument + "\" in the menu bar");
}

void Session::Select(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  if (cmd.none) {
    finale_standin::ClearSelection();
    transcript_.Line("Nothing selected.", depth);
    return;
  }
  if (cmd.all) {
    finale_standin::SetSelection(finale_standin::DocumentRegion());
    transcript_.Line("Selected everything.", depth);
    return;
  }
  int measures = finale_standin::MeasureCount();
  int slots = static_cast<int>(finale_standin::GetStaffList(0).size());
  if (cmd.last > measures) Fail(cmd, "the score has " + std::to_string(measures) + " measures");
  int firstSlot = cmd.firstStaff == 0 ? 1 : cmd.firstStaff;
  int lastSlot = cmd.firstStaff == 0 ? slots : cmd.lastStaff;
  if (lastSlot > slots || slots == 0) Fail(cmd, "the score has " + std::to_string(slots) + " staves");
  EREGION region{};
  region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(cmd.first), 0};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(cmd.last), kEndOfMeasure};
  finale_standin::SetSelection(region);
  transcript_.Line("Selected measures " + RangeText(cmd.first, cmd.last) + ", staves " +
                       RangeText(firstSlot, lastSlot) + ".",
                   depth);
}

void Session::Choose(const Command& cmd) {
  HMENU bar = GetMenu(finale_standin::MainWindow());
  std::optional<UINT> id;
  if (bar != nullptr) {
    id = FindMenuItem(bar, cmd.argument, true);
    if (!id) id = FindMenuItem(bar, cmd.argument, false);
  }
  if (!id) Fail(cmd, "no menu item \"" + cmd.argument + "\" in Finale's menus");
  SendMessageW(finale_standin::MainWindow(), WM_COMMAND, *id, 0);
  win_standin::Pump();
}

void Session::Type(const Command& cmd) {
  for (const KeyStroke& k : cmd.keys) {
    if (k.ctrl) win_standin::PressKey(VK_CONTROL);
    if (k.shift) win_standin::PressKey(VK_SHIFT);
    if (k.alt) win_standin::PressKey(VK_MENU);
    win_standin::TypeKey(k.vk);
    if (k.alt) win_standin::ReleaseKey(VK_MENU);
    if (k.shift) win_standin::ReleaseKey(VK_SHIFT);
    if (k.ctrl) win_standin::ReleaseKey(VK_CONTROL);
  }
  win_standin::Pump();
}

void Session::Dump(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  scoredoc::ScoreDocument doc = scoredoc::CaptureCurrentDocument(false);
  int first = cmd.first == 0 ? 1 : cmd.first;
  int last = cmd.first == 0 ? static_cast<int>(doc.measures.size()) : cmd.last;
  if (last > static_cast<int>(doc.measures.size())) {
    Fail(cmd, "the score has " + std::to_string(doc.measures.size()) + " measures");
  }
  transcript_.Line(scoredoc::DumpMusic(doc, first, last), depth);
}

void Session::Save(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  try {
    scoredoc::SaveScoreDocumentFile(scoredoc::CaptureCurrentDocument(true), Resolve(cmd.argument));
  } catch (const scoredoc::DocumentError& e) {
    Fail(cmd, e.what());
  }
  transcript_.Line("Saved " + cmd.argument + ".", depth);
}

void Session::UndoLog(int depth) {
  if (!finale_standin::CurrentDocument()) {
    transcript_.Line("Undo steps: none (no document).", depth);
    return;
  }
  std::vector<std::u16string> steps = finale_standin::UndoSteps();
  std::size_t done = finale_standin::DoneUndoSteps();
  if (steps.empty()) {
    transcript_.Line("Undo steps: none.", depth);
    return;
  }
  transcript_.Line("Undo steps:", depth);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    transcript_.Line("  " + std::to_string(i + 1) + ". " + win_standin::Narrow(steps[i], kUtf8) +
                         (i < done ? "" : " (undone)"),
                     depth);
  }
}

}  // namespace quodeck_host
