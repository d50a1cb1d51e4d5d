// Running a scenario script: each command acts on the stand-ins as a user
// would, and the transcript shows what the user sees.
#include "session.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <finale_standin.h>
#include <score_document.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include "dialog_controls.h"
#include "lyrics_dump.h"
#include "stored_data.h"

namespace quodeck_host {

namespace {

constexpr UINT kUtf8 = 65001;
constexpr int kMenuTextCapacity = 256;
// A path starting with this lies in the run's own temporary folder; Resolve puts that folder in
// its place.
constexpr const char* kTempPrefix = "$TMP/";

// Names other than the three tested give English. The parser has already lowered the name and
// refused unknown ones.
finale_standin::Language LanguageNamed(const std::string& name) {
  if (name == "german") return finale_standin::Language::German;
  if (name == "italian") return finale_standin::Language::Italian;
  if (name == "french") return finale_standin::Language::French;
  return finale_standin::Language::English;
}

std::string MenuText(HMENU menu, int pos) {
  // Zero-filled, so an item whose text cannot be fetched reads as an empty string. Texts longer
  // than 255 characters are cut.
  WCHAR buffer[kMenuTextCapacity] = {};
  GetMenuStringW(menu, static_cast<UINT>(pos), buffer, kMenuTextCapacity, MF_BYPOSITION);
  return win_standin::Narrow(buffer, kUtf8);
}

// Drops each '&', doubled ones too, so "A&&B" becomes "AB". That is enough for comparing, where
// both sides are treated alike, but the result is not a text to display.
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
      // A submenu is searched but its own title is not compared, since choosing needs an item with
      // a command id.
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
  // The text takes 11 bytes with its end mark: "0x", eight digits and the zero.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", value);
  return buf;
}

std::string RangeText(int first, int last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// For "5:2048-6" this gives "measures 5-6 (from EDU 2048 of measure 5)". A start position of 0 is
// the beginning of the measure and is not mentioned; an end position is named whenever the script
// gave one.
std::string MeasuresText(const Command& cmd) {
  std::string text = (cmd.first == cmd.last ? "measure " : "measures ") + RangeText(cmd.first, cmd.last);
  std::string within;
  if (cmd.firstPosition > 0) {
    within = "from EDU " + std::to_string(cmd.firstPosition) + " of measure " + std::to_string(cmd.first);
  }
  if (cmd.lastPosition) {
    within += (within.empty() ? "" : " ") + std::string("to EDU ") + std::to_string(*cmd.lastPosition) +
              " of measure " + std::to_string(cmd.last);
  }
  return within.empty() ? text : text + " (" + within + ")";
}

// Presses (or releases) the modifiers of a stroke at the keyboard.
void PressModifiers(const KeyStroke& keys, bool down) {
  // The same three tests serve both directions. VK_MENU is the Windows name for the Alt key.
  auto key = down ? win_standin::PressKey : win_standin::ReleaseKey;
  if (keys.ctrl) key(VK_CONTROL);
  if (keys.shift) key(VK_SHIFT);
  if (keys.alt) key(VK_MENU);
}

}  // namespace

// The hooks set here capture this, so the session has to stay at the same address until the
// destructor takes them out again.
Session::Session(std::vector<Command> commands, SessionOptions options, std::ostream& out)
    : commands_(std::move(commands)), options_(std::move(options)), transcript_(out) {
  // Relative paths, the script's and those the plug-in's file controls and
  // Finale's opener meet, all start from the script's folder.
  std::error_code ec;
  // The current folder belongs to the whole process, so it is kept for the destructor to restore.
  // If it cannot be read, startFolder_ stays empty and nothing is restored.
  startFolder_ = std::filesystem::current_path(ec).string();
  if (!options_.scriptFolder.empty()) std::filesystem::current_path(options_.scriptFolder, ec);
  // Finale opens the Windows paths the plug-in hands it ("data\\print\\two.mus").
  finale_standin::SetDocumentOpener([this](const std::u16string& path) {
    // Exceptions end here, so a document that cannot be opened reaches the caller as a plain
    // false.
    try {
      std::string file = Resolve(win_standin::ToHostPath(path));
      scoredoc::OpenScoreDocumentFile(file, std::filesystem::path(file).stem().string());
      return true;
    } catch (const std::exception&) {
      return false;
    }
  });
  formWatch_ = vcl_standin::WatchForms([this](TForm& form, vcl_standin::FormChange change) {
    FormChanged(form, change);
  });
  // What appears while the message loop runs (a batch stepping on the timer)
  // is shown in the order it happens.
  pumpHook_ = win_standin::OnPump([this] { ShowPending(); });
}

Session::~Session() {
  // The hooks go first because they call into this session. The current folder is restored before
  // the temporary one is removed, and both steps use the error_code overloads because a destructor
  // must not throw.
  win_standin::RemovePumpHook(pumpHook_);
  vcl_standin::StopWatchingForms(formWatch_);
  finale_standin::SetDocumentOpener(nullptr);
  std::error_code ignored;
  if (!startFolder_.empty()) std::filesystem::current_path(startFolder_, ignored);
  if (!tempFolder_.empty()) std::filesystem::remove_all(tempFolder_, ignored);
}

void Session::Fail(const Command& cmd, const std::string& message) const { throw ActionError(cmd.line, message); }

std::string Session::Resolve(const std::string& path) {
  if (path.rfind(kTempPrefix, 0) == 0) {
    // The folder is made at the first path that needs it and then kept, so a file saved under
    // $TMP/ can be opened by a later line. The random number in its name keeps runs apart.
    if (tempFolder_.empty()) {
      std::random_device seed;
      auto folder = std::filesystem::temp_directory_path() / ("quodeck-host-" + std::to_string(seed()));
      std::filesystem::create_directories(folder);
      tempFolder_ = folder.string();
    }
    return tempFolder_ + "/" + path.substr(std::string(kTempPrefix).size());
  }
  return path;  // the script's folder is the current folder
}

void Session::Run() {
  // The cursor also moves inside RunDialog, so lines used up by a dialog are not run a second time
  // here.
  while (next_ < commands_.size() && !quit_) {
    ArmModalDriver();
    const Command& cmd = commands_[next_++];
    RunLine(cmd, nullptr, LineDepth(cmd));
    // An error met inside a dialog surfaces here, once the command that opened the dialog has
    // returned.
    if (dialogError_) throw *dialogError_;
  }
  // A script may end or quit with the plug-in still running. It is stopped at depth 0, so what it
  // says on leaving stands at the outer level of the transcript.
  if (finale_standin::PluginRunning()) {
    depth_ = 0;
    finale_standin::StopPlugin();
    ShowPending();
    transcript_.Line("Plug-in stopped.");
  }
}

void Session::RunLine(const Command& cmd, TForm* dialog, int depth) {
  // Echoed before it runs, so that its effects follow it in the transcript.
  transcript_.Command(cmd.text, depth);
  depth_ = depth;
  try {
    Execute(cmd, dialog, depth);
  } catch (const ActionError&) {
    // An ActionError already names its script line and goes on unchanged; other standard
    // exceptions are given this command's line below.
    throw;
  } catch (const std::exception& e) {
    throw ActionError(cmd.line, e.what());
  }
  depth_ = depth;
  AfterAction(cmd.line, depth);
}

// Takes its depth from depth_ because the pump hook also calls it, in the middle of a command,
// where no depth can be handed in. Code that changes the nesting must set depth_ first.
void Session::ShowPending() {
  transcript_.NewMessages(depth_);
  transcript_.FinaleReactions(depth_);
}

void Session::ArmModalDriver() {
  // Run arms before each line, and a line that opens no dialog leaves the expectation waiting.
  // Without this check they would pile up.
  if (vcl_standin::PendingModalCount() > 0) return;
  vcl_standin::ExpectModal([this](TForm& form) { RunDialog(form); });
}

// The lines after the command that showed the dialog act on it until it
// closes; they are indented one level deeper than the line that opened it.
void Session::RunDialog(TForm& form) {
  ArmModalDriver();  // for a dialog this one opens in turn
  ReleaseHeldKeys();  // the user lets go of Shift before answering
  const int opener = depth_;
  const int depth = opener + 1;
  // depth_ is still the opener's here, so messages raised before the dialog appeared are shown at
  // the level of the line that caused them.
  ShowPending();
  transcript_.Dialog(form, "opens", depth);
  while (!dialogError_ && form.ModalResult() == mrNone) {
    if (next_ >= commands_.size()) {
      // There is no next command to blame, so the error names the line of the last one in the
      // script.
      int last = commands_.empty() ? 0 : commands_.back().line;
      dialogError_.emplace(last, "the script ends while the dialog \"" + Utf8(form.Caption()) + "\" is open");
      break;
    }
    const Command& cmd = commands_[next_++];
    try {
      RunLine(cmd, &form, depth);
    } catch (const ActionError& e) {
      // Kept instead of thrown, so that no exception passes through the modal call this function
      // runs in. In nested dialogs the outer loop sees the same field, stops as well and cancels
      // its own form.
      dialogError_ = e;
    }
  }
  // If the failing line had already given the dialog a result, the normal closing is shown
  // instead.
  if (dialogError_ && form.ModalResult() == mrNone) {
    form.SetModalResult(mrCancel);  // the run stops; the dialog goes away unanswered
  } else {
    transcript_.DialogCloses(form, depth);
  }
  depth_ = opener;
}

void Session::AfterAction(int line, int depth) {
  depth_ = depth;
  ShowPending();
  const auto& failures = vcl_standin::ModalFailures();
  // The list of failures is compared with the number already reported. With 2 seen and 4 in the
  // list, entry 2 is thrown and all 4 count as seen, so a failure is not blamed on a later line.
  if (modalFailuresSeen_ < failures.size()) {
    std::string failure = failures[modalFailuresSeen_];
    modalFailuresSeen_ = failures.size();
    throw ActionError(line, failure);
  }
}

void Session::Execute(const Command& cmd, TForm* dialog, int depth) {
  // Guards the verbs that make no sense under an open modal dialog; dialog is null when Run issues
  // the line.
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
      ShowPending();
      transcript_.Line("Plug-in stopped.", depth);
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
      // A value naming a file of the run's temporary folder reaches the dialog as its path there.
      std::vector<std::string> values = cmd.values;
      for (std::string& value : values)
        if (value.rfind(kTempPrefix, 0) == 0) value = Resolve(value);
      SetControlValues(FindControl(*form, cmd.argument), values);
      break;
    }
    case Verb::kClick: {
      TForm* form = TargetForm(cmd, dialog);
      ClickControl(FindControl(*form, cmd.argument));
      // Messages the click has posted are handled now, so their effects appear under this line.
      win_standin::Pump();
      break;
    }
    case Verb::kClickCell:
    case Verb::kSelectCells:
    case Verb::kWheel:
      GridAction(cmd, *TargetForm(cmd, dialog));
      break;
    case Verb::kTick:
    case Verb::kUntick: {
      TForm* form = TargetForm(cmd, dialog);
      TickRow(FindControl(*form, cmd.argument), cmd.value, cmd.verb == Verb::kTick);
      break;
    }
    case Verb::kPage:
      SelectPage(*TargetForm(cmd, dialog), cmd.argument);
      break;
    case Verb::kShow:
      ShowActive(dialog, depth);
      break;
    case Verb::kActivate:
      if (dialog != nullptr) Fail(cmd, "close the dialog \"" + Utf8(dialog->Caption()) + "\" first");
      Activate(cmd);
      break;
    case Verb::kClose:
      TargetForm(cmd, dialog)->Close();
      win_standin::Pump();
      break;
    case Verb::kAnswer:
      // The answer is queued for an alert or message box still to come, so an answer line stands
      // before the line that raises it.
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
    case Verb::kDumpLyrics:
      DumpLyrics(cmd, depth);
      break;
    case Verb::kSave:
      Save(cmd, depth);
      break;
    case Verb::kUndoLog:
      UndoLog(depth);
      break;
    case Verb::kRegistry:
      Registry(cmd, depth);
      break;
    case Verb::kRecords:
      Records(cmd, depth);
      break;
    case Verb::kFile:
      File(cmd, depth);
      break;
    case Verb::kDefinitions:
      Definitions(cmd, depth);
      break;
    case Verb::kView:
      View(cmd, depth);
      break;
    case Verb::kQuit:
      topLevelOnly();
      // Ends the loop in Run, which then still stops a running plug-in.
      quit_ = true;
      break;
  }
}

void Session::Open(const Command& cmd) {
  std::string file = Resolve(cmd.argument);
  try {
    const scoredoc::OpenedDocument doc =
        scoredoc::OpenScoreDocumentFile(file, std::filesystem::path(file).stem().string());
    transcript_.KnowDocuments();
    transcript_.Line("Opened \"" + doc.title + "\": " + std::to_string(doc.measures) + " measures, " +
                     std::to_string(doc.staves) + " staves. Window: \"" +
                     [] {
                       WCHAR title[kMenuTextCapacity] = {};
                       GetWindowTextW(finale_standin::MainWindow(), title, kMenuTextCapacity);
                       return win_standin::Narrow(title, kUtf8);
                     }() + "\"");
  } catch (const scoredoc::DocumentError& e) {
    // A path under $TMP/ resolves to a folder with a random number in its name, which would make
    // the transcript differ from run to run.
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
    // The search goes on behind the inserted file name. When the path is a bare file name, both
    // texts are equal, and searching from the same place again would never end. An empty path is
    // excluded because it matches everywhere.
    for (auto at = what.find(options_.pluginPath); at != std::string::npos && !options_.pluginPath.empty();
         at = what.find(options_.pluginPath, at + file.size())) {
      what.replace(at, options_.pluginPath.size(), file);
    }
    // A library that does not load is written to the transcript and the script carries on, unlike
    // the failures that go through Fail.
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
  // Without a title the whole menu bar is listed; with one, the first menu whose title matches,
  // with or without its '&' marks.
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
  // Checking last is enough, because the parser has ensured that first is not greater.
  if (cmd.last > measures) Fail(cmd, "the score has " + std::to_string(measures) + " measures");
  // A first staff of 0 means the line had no staves clause, and the selection runs from slot 1 to
  // the last slot.
  int firstSlot = cmd.firstStaff == 0 ? 1 : cmd.firstStaff;
  int lastSlot = cmd.firstStaff == 0 ? slots : cmd.lastStaff;
  // The test for no staves is needed on its own: without a staves clause lastSlot would be 0 too
  // and pass the comparison.
  if (lastSlot > slots || slots == 0) Fail(cmd, "the score has " + std::to_string(slots) + " staves");
  // A position lies within its measure (its end included).
  auto checkPosition = [&](int measure, int position) {
    const finale_standin::MeasureSpec spec = finale_standin::GetMeasure(static_cast<int16_t>(measure));
    // Four beats of 1024 EDU last 4096, so position 4096 is accepted as the measure's end and 4097
    // is refused.
    const int duration = spec.beats * spec.beatDuration;
    if (position > duration) {
      Fail(cmd, "measure " + std::to_string(measure) + " lasts " + std::to_string(duration) + " EDU");
    }
  };
  checkPosition(cmd.first, cmd.firstPosition);
  if (cmd.lastPosition) checkPosition(cmd.last, *cmd.lastPosition);
  EREGION region{};
  // The casts lose nothing: the parser limits measures and staff slots to 0x7FFF, the largest
  // int16_t.
  region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(cmd.first), cmd.firstPosition};
  region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(cmd.last),
                cmd.lastPosition.value_or(kEndOfMeasure)};
  finale_standin::SetSelection(region);
  transcript_.Line("Selected " + MeasuresText(cmd) + (firstSlot == lastSlot ? ", staff " : ", staves ") +
                       RangeText(firstSlot, lastSlot) + ".",
                   depth);
}

void Session::Choose(const Command& cmd) {
  HMENU bar = GetMenu(finale_standin::MainWindow());
  std::optional<UINT> id;
  if (bar != nullptr) {
    // The whole menu is searched for the exact text before '&' marks are ignored, so an exact
    // match wins over an earlier item that differs in its marks.
    id = FindMenuItem(bar, cmd.argument, true);
    if (!id) id = FindMenuItem(bar, cmd.argument, false);
  }
  if (!id) Fail(cmd, "no menu item \"" + cmd.argument + "\" in Finale's menus");
  // Modifiers are pressed before the click and let go after it (or when a
  // dialog asks the user something).
  if (cmd.held.ctrl || cmd.held.shift || cmd.held.alt) {
    // Recorded before the command is sent, because a dialog opened by it runs inside SendMessageW
    // and RunDialog releases the keys from there.
    held_ = cmd.held;
    PressModifiers(held_, true);
    win_standin::Pump();
  }
  SendMessageW(finale_standin::MainWindow(), WM_COMMAND, *id, 0);
  win_standin::Pump();
  // Does nothing if a dialog has already let the keys go.
  ReleaseHeldKeys();
}

void Session::ReleaseHeldKeys() {
  if (!held_.ctrl && !held_.shift && !held_.alt) return;
  const KeyStroke held = held_;
  // Cleared before pumping, so a call that arrives while messages are handled finds nothing left
  // to release.
  held_ = KeyStroke{};
  PressModifiers(held, false);
  win_standin::Pump();
}

void Session::GridAction(const Command& cmd, TForm& form) {
  // The cast gives null when the control found is of another kind, which is then reported by its
  // name.
  auto* grid = dynamic_cast<TCustomGrid*>(FindControl(form, cmd.argument));
  if (grid == nullptr) Fail(cmd, "\"" + cmd.argument + "\" is no grid");
  try {
    if (cmd.verb == Verb::kWheel) {
      vcl_standin::UserWheel(grid, cmd.down);
    } else {
      // A hand on the mouse takes a moment after the last key.
      win_standin::Advance(1);
      // The parser guarantees two numbers for a click and four for a selection, column before row.
      if (cmd.verb == Verb::kClickCell)
        vcl_standin::UserClickCell(grid, cmd.cells[0], cmd.cells[1]);
      else
        vcl_standin::UserSelectCells(grid, cmd.cells[0], cmd.cells[1], cmd.cells[2], cmd.cells[3]);
    }
  } catch (const std::logic_error& e) {
    Fail(cmd, e.what());
  }
  win_standin::Pump();
}

void Session::Type(const Command& cmd) {
  for (const KeyStroke& k : cmd.keys) {
    // Modifiers are pressed and released around each key, in reverse order on the way up, so no
    // stroke inherits them from the one before.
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
  scoredoc::ScoreDocument doc = scoredoc::CaptureShownDocument();
  // The texts of definitions that only raw records hold.
  for (uint32_t tag : {kTagTextExpressionDef, kTagTextBlock, kTagRawTextExpression})
    for (scoredoc::RawRecord& r : scoredoc::CurrentRawRecords(tag)) doc.records.push_back(std::move(r));
  // A plain "dump" has first 0 and covers measure 1 to the last one. A given range is checked
  // against the number of measures below.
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
    scoredoc::SaveCurrentDocumentFile(Resolve(cmd.argument));
  } catch (const scoredoc::DocumentError& e) {
    Fail(cmd, e.what());
  }
  // Names the path as the script wrote it, which keeps the temporary folder out of the transcript.
  transcript_.Line("Saved " + cmd.argument + ".", depth);
}

void Session::UndoLog(int depth) {
  if (!finale_standin::CurrentDocument()) {
    transcript_.Line("Undo steps: none (no document).", depth);
    return;
  }
  std::vector<std::u16string> steps = finale_standin::UndoSteps();
  // The number of steps in effect. With three steps and two done, the third is listed as undone.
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

void Session::File(const Command& cmd, int depth) {
  // Passes the path as written along with the resolved one that leads to the file.
  for (const std::string& line : DescribeTextFile(cmd.argument, Resolve(cmd.argument))) transcript_.Line(line, depth);
}

void Session::Registry(const Command& cmd, int depth) {
  for (const std::string& line : DescribeRegistry(kProgramKey, cmd.argument)) transcript_.Line(line, depth);
}

void Session::Records(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  for (const std::string& line : DescribeRecords(cmd.tag)) transcript_.Line(line, depth);
}

void Session::DumpLyrics(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  const int measures = finale_standin::MeasureCount();
  // As in Dump, a first measure of 0 stands for the whole score.
  const int first = cmd.first == 0 ? 1 : cmd.first;
  const int last = cmd.first == 0 ? measures : cmd.last;
  if (last > measures) Fail(cmd, "the score has " + std::to_string(measures) + " measures");
  for (const std::string& line : DescribeLyrics(first, last)) transcript_.Line(line, depth);
}

void Session::Definitions(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  const std::vector<scoredoc::TextExpression> definitions = scoredoc::CurrentTextExpressions();
  // The count is printed even when it is 0, so a score without definitions still leaves a line.
  transcript_.Line("Text expression definitions: " + std::to_string(definitions.size()), depth);
  for (const scoredoc::TextExpression& d : definitions)
    transcript_.Line("  " + scoredoc::FormatTextExpression(d), depth);
}

// What the document window shows, as the user picks it in Finale's menus: the
// score or a linked part, all staves or a staff set (a staff list).
void Session::View(const Command& cmd, int depth) {
  if (!finale_standin::CurrentDocument()) Fail(cmd, "no document is open");
  // The flag is needed because 0 is a meaningful value in both cases: staff set 0 is all staves
  // and part 0 is the score. Numbers alone could not tell "view all staves" from "view score".
  if (cmd.viewsStaves) {
    finale_standin::SetShownStaffList(static_cast<int16_t>(cmd.staffSet));
    transcript_.Line(cmd.staffSet == 0 ? std::string("Finale shows all staves.")
                                       : "Finale shows staff set " + std::to_string(cmd.staffSet) + ".",
                     depth);
  } else {
    finale_standin::SetCurrentPartID(static_cast<int16_t>(cmd.part));
    transcript_.Line(cmd.part == 0 ? std::string("Finale shows the score.")
                                   : "Finale shows part " + std::to_string(cmd.part) + ".",
                     depth);
  }
}

}  // namespace quodeck_host
