// A run of one scenario script against the stand-ins.
//
// session.cpp runs the lines and the commands on Finale (documents, plug-in,
// menus, selection, keys, time, music); session_dialogs.cpp follows the
// plug-in's dialogs, modal and modeless, and the lines that act on them.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vcl.h>
#include <vcl_standin.h>

#include "script.h"
#include "transcript.h"

namespace quodeck_host {

// An action that failed; `Line()` is the script line.
class ActionError : public std::runtime_error {
 public:
  ActionError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

struct SessionOptions {
  // Relative paths of the script, and Windows paths the plug-in hands
  // Finale, resolve against it: the run makes it the current folder.
  std::string scriptFolder;
  std::string pluginPath;    // the plug-in library `start plugin` loads
};

class Session {
 public:
  Session(std::vector<Command> commands, SessionOptions options, std::ostream& out);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs every command; throws ActionError at the first that fails.
  void Run();

 private:
  // A modeless dialog the transcript has shown: the lines that act on it are
  // indented to `depth`.
  struct ModelessDialog {
    TForm* form = nullptr;
    std::weak_ptr<void> alive;
    int depth = 1;
    bool shown = false;
  };

  // Echoes the line at `depth`, runs it and shows what appeared.
  void RunLine(const Command& cmd, TForm* dialog, int depth);
  void Execute(const Command& cmd, TForm* dialog, int depth);
  void ArmModalDriver();
  void RunDialog(TForm& form);
  void AfterAction(int line, int depth);
  // Messages and Finale's reactions so far, before something new is shown.
  void ShowPending();

  void Open(const Command& cmd);
  void StartPlugin(const Command& cmd);
  void ShowMenu(const Command& cmd, int depth);
  void Select(const Command& cmd, int depth);
  void Choose(const Command& cmd);
  void ReleaseHeldKeys();
  void Type(const Command& cmd);
  void Dump(const Command& cmd, int depth);
  void Save(const Command& cmd, int depth);
  void UndoLog(int depth);
  void Registry(const Command& cmd, int depth);
  void File(const Command& cmd, int depth);
  void Records(const Command& cmd, int depth);
  void DumpLyrics(const Command& cmd, int depth);
  void Definitions(const Command& cmd, int depth);
  // click cell, select cells, wheel: the mouse on a grid of the dialog.
  void GridAction(const Command& cmd, TForm& form);
  void View(const Command& cmd, int depth);

  // Dialogs (session_dialogs.cpp).
  void FormChanged(TForm& form, vcl_standin::FormChange change);
  ModelessDialog* FindModeless(const TForm* form);
  // The indentation of a top-level line: that of the modeless dialog it acts on, else 0.
  int LineDepth(const Command& cmd);
  TForm* TargetForm(const Command& cmd, TForm* dialog);
  void ShowActive(TForm* dialog, int depth);
  void Activate(const Command& cmd);
  std::string OpenDialogNames();

  std::string Resolve(const std::string& path);
  [[noreturn]] void Fail(const Command& cmd, const std::string& message) const;

  std::vector<Command> commands_;
  SessionOptions options_;
  Transcript transcript_;
  std::size_t next_ = 0;
  int depth_ = 0;  // of the line running now
  bool quit_ = false;
  std::optional<ActionError> dialogError_;  // raised inside a dialog, reported when it has closed
  std::size_t modalFailuresSeen_ = 0;
  std::string tempFolder_;
  std::string startFolder_;
  std::vector<ModelessDialog> modeless_;
  KeyStroke held_;  // modifiers `choose ... with` holds down
  int formWatch_ = 0;
  int pumpHook_ = -1;
};

}  // namespace quodeck_host
