// A run of one scenario script against the stand-ins.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <vcl.h>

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
  std::string scriptFolder;  // relative paths resolve against it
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
  void Execute(const Command& cmd, TForm* dialog, int depth);
  void ArmModalDriver();
  void RunDialog(TForm& form);
  void AfterAction(int line, int depth);

  void Open(const Command& cmd);
  void StartPlugin(const Command& cmd);
  void ShowMenu(const Command& cmd, int depth);
  void Select(const Command& cmd, int depth);
  void Choose(const Command& cmd);
  void Type(const Command& cmd);
  void Dump(const Command& cmd, int depth);
  void Save(const Command& cmd, int depth);
  void UndoLog(int depth);
  TForm* TargetForm(const Command& cmd, TForm* dialog);

  std::string Resolve(const std::string& path);
  [[noreturn]] void Fail(const Command& cmd, const std::string& message) const;

  std::vector<Command> commands_;
  SessionOptions options_;
  Transcript transcript_;
  std::size_t next_ = 0;
  int dialogDepth_ = 0;
  bool quit_ = false;
  std::optional<ActionError> dialogError_;  // raised inside a dialog, reported when it has closed
  std::size_t modalFailuresSeen_ = 0;
  std::string tempFolder_;
};

}  // namespace quodeck_host
