// Scenario scripts (.qds): one action a line. The language is described in
// apps/quodeck-host/README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quodeck_host {

enum class Verb {
  kOpen,         // open PATH
  kStartPlugin,  // start plugin [version WORD] [language NAME]
  kStopPlugin,   // stop plugin
  kMenu,         // menu ["TITLE"]
  kSelect,       // select M[:EDU][-M[:EDU]] [staves S[-S]] | select none | select all
  kChoose,       // choose "MENU ITEM" [with MODIFIERS]
  kSet,          // set "CONTROL" VALUE [VALUE ...]
  kClick,        // click "BUTTON"
  kClickCell,    // click cell "GRID" COL ROW
  kSelectCells,  // select cells "GRID" COL1 ROW1 COL2 ROW2
  kWheel,        // wheel "GRID" up|down
  kTick,         // tick "LIST" "ROW" (a check list's row)
  kUntick,       // untick "LIST" "ROW"
  kPage,         // page "TITLE"
  kShow,         // show (the active window)
  kActivate,     // activate "CAPTION" (an open modeless dialog)
  kClose,        // close (the dialog's close box)
  kAnswer,       // answer [box] yes|no|ok|cancel
  kType,         // type KEY ...
  kWait,         // wait MS
  kDump,         // dump [M[-M]]
  kDumpLyrics,   // dump lyrics [M[-M]]
  kSave,         // save PATH
  kUndoLog,      // undo-log
  kRegistry,     // registry ["NAME"]
  kRecords,      // records "TAG"
  kFile,         // file PATH (a text file's lines)
  kDefinitions,  // definitions
  kView,         // view score | view part N | view staff set N | view all staves
  kQuit,         // quit
};

// One key with the modifiers held while it is typed.
struct KeyStroke {
  uint8_t vk{};
  bool ctrl{};
  bool shift{};
  bool alt{};
};

struct Command {
  Verb verb{};
  int line{};           // 1-based line number in the script
  std::string text;     // the line as written, without surrounding space
  std::string argument; // PATH, menu item, control, button, language name
  std::string value;    // set: the (first) value; tick/untick: the row
  std::vector<std::string> values;  // set: every value (several rows of a multi-select list)
  int first{};          // select/dump: first measure (0 = none given)
  int last{};
  int firstPosition{};  // select: EDU into the first measure where the selection starts
  std::optional<int> lastPosition;  // select: EDU into the last measure where it ends; none = its end
  int firstStaff{};     // select: first staff slot (0 = all)
  int lastStaff{};
  bool none{};          // select none
  bool all{};           // select all
  uint32_t version{};   // start plugin
  int answer{};         // answer: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7
  bool box{};           // answer: for a Windows message box instead of a Finale alert
  std::vector<int> cells;       // click cell, select cells: column, row (and the second column, row)
  bool down{};                  // wheel: towards the user
  std::vector<KeyStroke> keys;  // type: the keys
  KeyStroke held;               // choose: the modifiers held while choosing (vk unused)
  int milliseconds{};
  uint32_t tag{};       // records: the tag
  int part{};           // view: the part shown (0 = the score)
  int staffSet{};       // view: the staff set shown (0 = all staves)
  bool viewsStaves{};   // view: the line names staves (else the score or a part)
};

// A line that is not a command; `Line()` is 1-based.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Splits a line into words; "double quoted" words may hold spaces, \" and \\.
std::vector<std::string> SplitWords(std::string_view line, int lineNumber);

// Every command of a script, blank lines and # comments left out. Throws
// ScriptError at the first malformed line.
std::vector<Command> ParseScript(std::string_view text);

// The virtual key of a key name ("a", "f10", "enter", "numpad+" ...).
bool KeyFromName(std::string_view name, uint8_t& vk);

}  // namespace quodeck_host
