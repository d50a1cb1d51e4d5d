// Reading scenario scripts.
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <score_document.h>

namespace quodeck_host {

namespace {

// Turns the text of a scenario script into a list of Command values, or stops at the first
// malformed line with a ScriptError that carries its line number. ParseScript cuts the text into
// lines, leaves out blank and comment lines, and passes the rest through SplitWords to a
// LineParser built for that one line. LineParser picks a branch by the leading words, checks the
// word count and fills the single Command that Parse returns. Syntax and fixed number ranges are
// settled here; whether a measure, staff or control exists is left to the code that runs the
// commands.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
// One hour, 3600 * 1000 = 3600000. The error text of the wait command spells the number out, so
// the two change together.
constexpr int kMaxWaitMs = 3600 * 1000;
constexpr std::string_view kBlanks = " \t\n\v\f\r";  // what std::isspace calls space

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 0x7F.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Succeeds when the whole text is one number: "12" gives 12, while "12x", "" and a number too big
// for int fail. std::from_chars takes a leading '-' but no leading space or '+', so callers check
// the lower bound themselves. On "12x" value already holds 12 although the result is false.
bool ParseInt(std::string_view text, int& value, int base = 10) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// A measure with an optional position in EDU: "5" or "5:2048".
bool ParseMeasurePoint(std::string_view text, int& measure, std::optional<int>& position) {
  const auto colon = text.find(':');
  // Without a colon, position stays untouched, so the caller can tell "5" from "5:0". The bound
  // 0x7FFF is the largest int16_t, the type the session casts measure numbers to.
  if (colon == std::string_view::npos) return ParseInt(text, measure) && measure >= 1 && measure <= 0x7FFF;
  int edu = 0;
  if (!ParseInt(text.substr(0, colon), measure) || !ParseInt(text.substr(colon + 1), edu)) return false;
  if (measure < 1 || measure > 0x7FFF || edu < 0) return false;
  position = edu;
  return true;
}

// "3" or "3-5", both at least 1 and in order.
bool ParseRange(std::string_view text, int& first, int& last) {
  // The first dash splits the text, so "-3" has an empty first half and fails, and "3--5" yields 3
  // and -5 and fails the order check below. The lower bound of 1 matters because a first value of
  // 0 in a Command means that no range was given.
  auto dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!ParseInt(text, first)) return false;
    last = first;
  } else if (!ParseInt(text.substr(0, dash), first) || !ParseInt(text.substr(dash + 1), last)) {
    return false;
  }
  return first >= 1 && last >= first && last <= 0x7FFF;
}

struct NamedKey {
  const char* name;
  uint8_t vk;
};
// Windows virtual key codes for the named keys. The names are lower case because KeyFromName
// compares them exactly. Letters, digits and f1 to f12 are computed there and need no entry.
constexpr NamedKey kKeyNames[] = {
    {"enter", 0x0D},   {"return", 0x0D},   {"escape", 0x1B}, {"esc", 0x1B},    {"tab", 0x09},
    {"space", 0x20},   {"backspace", 0x08}, {"delete", 0x2E}, {"insert", 0x2D}, {"home", 0x24},
    {"end", 0x23},     {"pageup", 0x21},   {"pagedown", 0x22}, {"left", 0x25},  {"up", 0x26},
    {"right", 0x27},   {"down", 0x28},     {"numpad+", 0x6B}, {"numpad-", 0x6D}, {"numpad*", 0x6A},
    {"numpad/", 0x6F}, {"shift", 0x10},    {"ctrl", 0x11},   {"alt", 0x12},
};

// Parses one line and is used once, since cmd_ gathers the result as the branches run. Parse reads
// words_[0] without a check, so at least one word is required; ParseScript ensures this by passing
// on lines that hold a character other than blanks.
class LineParser {
 public:
  LineParser(int line, std::vector<std::string> words, std::string text)
      : line_(line), words_(std::move(words)) {
    cmd_.line = line;
    cmd_.text = std::move(text);
  }

  Command Parse() {
    // The verb is compared as written, so "Open" is an unknown command. Wheel directions,
    // languages, modifiers, answers and key names go through Lower and may be written in either
    // case.
    const std::string verb = words_[0];
    if (verb == "open") {
      Count(2, 2, "open PATH");
      cmd_.verb = Verb::kOpen;
      cmd_.argument = words_[1];
    } else if (verb == "start") {
      StartPlugin();
    } else if (verb == "stop") {
      Count(2, 2, "stop plugin");
      if (words_[1] != "plugin") Fail("expected 'stop plugin'");
      cmd_.verb = Verb::kStopPlugin;
    } else if (verb == "menu") {
      Count(1, 2, "menu [\"TITLE\"]");
      cmd_.verb = Verb::kMenu;
      if (words_.size() == 2) cmd_.argument = words_[1];
    } else if (verb == "select" && words_.size() > 1 && words_[1] == "cells") {
      // Tested before the plain select, which would reject this form by its word count. The seven
      // words are the verb, "cells", the grid and four numbers.
      Count(7, 7, "select cells \"GRID\" COLUMN1 ROW1 COLUMN2 ROW2");
      cmd_.verb = Verb::kSelectCells;
      cmd_.argument = words_[2];
      Cells(3);
    } else if (verb == "select") {
      Select();
    } else if (verb == "choose") {
      Choose();
    } else if (verb == "set") {
      if (words_.size() < 3) Fail("expected: set \"CONTROL\" VALUE [VALUE ...]");
      cmd_.verb = Verb::kSet;
      cmd_.argument = words_[1];
      // Takes the words from the third on; value below repeats the first of them, which exists
      // because fewer than three words were refused.
      cmd_.values.assign(words_.begin() + 2, words_.end());
      cmd_.value = cmd_.values.front();
    } else if (verb == "click" && words_.size() > 1 && words_[1] == "cell") {
      Count(5, 5, "click cell \"GRID\" COLUMN ROW");
      cmd_.verb = Verb::kClickCell;
      cmd_.argument = words_[2];
      Cells(3);
    } else if (verb == "wheel") {
      Count(3, 3, "wheel \"GRID\" up|down");
      cmd_.verb = Verb::kWheel;
      cmd_.argument = words_[1];
      const std::string way = Lower(words_[2]);
      if (way != "up" && way != "down") Fail("the wheel turns up or down, not '" + words_[2] + "'");
      cmd_.down = way == "down";
    } else if (verb == "click") {
      Count(2, 2, "click \"BUTTON\"");
      cmd_.verb = Verb::kClick;
      cmd_.argument = words_[1];
    } else if (verb == "tick" || verb == "untick") {
      Count(3, 3, verb == "tick" ? "tick \"LIST\" \"ROW\"" : "untick \"LIST\" \"ROW\"");
      cmd_.verb = verb == "tick" ? Verb::kTick : Verb::kUntick;
      cmd_.argument = words_[1];
      cmd_.value = words_[2];
    } else if (verb == "page") {
      Count(2, 2, "page \"TITLE\"");
      cmd_.verb = Verb::kPage;
      cmd_.argument = words_[1];
    } else if (verb == "show") {
      Count(1, 1, "show");
      cmd_.verb = Verb::kShow;
    } else if (verb == "activate") {
      Count(2, 2, "activate \"CAPTION\"");
      cmd_.verb = Verb::kActivate;
      cmd_.argument = words_[1];
    } else if (verb == "close") {
      Count(1, 1, "close");
      cmd_.verb = Verb::kClose;
    } else if (verb == "answer") {
      Answer();
    } else if (verb == "type") {
      Type();
    } else if (verb == "wait") {
      Count(2, 2, "wait MILLISECONDS");
      cmd_.verb = Verb::kWait;
      // The range is looked at after a successful parse. Zero is the lower bound because the
      // session casts the number to uint32_t, where a negative one would become a very long wait.
      if (!ParseInt(words_[1], cmd_.milliseconds) || cmd_.milliseconds < 0 || cmd_.milliseconds > kMaxWaitMs) {
        Fail("'" + words_[1] + "' is not a number of milliseconds (0 to 3600000)");
      }
    } else if (verb == "dump" && words_.size() >= 2 && words_[1] == "lyrics") {
      Count(2, 3, "dump lyrics [MEASURES]");
      cmd_.verb = Verb::kDumpLyrics;
      // Without a range, first and last stay 0, which the session reads as the whole score.
      // ParseRange refuses 0, so a script cannot write that value itself.
      if (words_.size() == 3 && !ParseRange(words_[2], cmd_.first, cmd_.last)) {
        Fail("'" + words_[2] + "' is not a measure or a range such as 1-2");
      }
    } else if (verb == "dump") {
      Count(1, 2, "dump [MEASURES]");
      cmd_.verb = Verb::kDump;
      if (words_.size() == 2 && !ParseRange(words_[1], cmd_.first, cmd_.last)) {
        Fail("'" + words_[1] + "' is not a measure or a range such as 1-2");
      }
    } else if (verb == "save") {
      Count(2, 2, "save PATH");
      cmd_.verb = Verb::kSave;
      cmd_.argument = words_[1];
    } else if (verb == "undo-log") {
      Count(1, 1, "undo-log");
      cmd_.verb = Verb::kUndoLog;
    } else if (verb == "registry") {
      Count(1, 2, "registry [\"NAME\"]");
      cmd_.verb = Verb::kRegistry;
      if (words_.size() == 2) cmd_.argument = words_[1];
    } else if (verb == "file") {
      Count(2, 2, "file PATH");
      cmd_.verb = Verb::kFile;
      cmd_.argument = words_[1];
    } else if (verb == "records") {
      Count(2, 2, "records \"TAG\"");
      cmd_.verb = Verb::kRecords;
      cmd_.argument = words_[1];
      // A bad tag comes back as std::invalid_argument, which knows no script line; Fail turns it
      // into a ScriptError that does.
      try {
        cmd_.tag = scoredoc::ParseTag(words_[1]);
      } catch (const std::invalid_argument&) {
        Fail("'" + words_[1] + "' is not a tag such as SOMS or E\\x02cn");
      }
    } else if (verb == "definitions") {
      Count(1, 1, "definitions");
      cmd_.verb = Verb::kDefinitions;
    } else if (verb == "view") {
      View();
    } else if (verb == "quit") {
      Count(1, 1, "quit");
      cmd_.verb = Verb::kQuit;
    } else {
      Fail("unknown command '" + verb + "'");
    }
    return cmd_;
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { throw ScriptError(line_, message); }
  // Both bounds include the verb, so "open PATH" is 2 to 2, and a quoted phrase counts as one
  // word.
  void Count(std::size_t lo, std::size_t hi, const char* usage) const {
    if (words_.size() < lo || words_.size() > hi) Fail(std::string("expected: ") + usage);
  }

  // "view score", "view part N", "view staff set N", "view all staves".
  void View() {
    // The "score" form returns with part 0 and viewsStaves false, which is how the session
    // recognizes the score. Part numbers therefore start at 1.
    cmd_.verb = Verb::kView;
    if (words_.size() == 2 && words_[1] == "score") return;
    if (words_.size() == 3 && words_[1] == "part") {
      if (!ParseInt(words_[2], cmd_.part) || cmd_.part < 1 || cmd_.part > 0x7FFF)
        Fail("'" + words_[2] + "' is not a part");
      return;
    }
    // Set ahead of both staff forms. "view all staves" then returns with staffSet still 0, which
    // stands for all staves; a line matching neither form ends in Fail, so the half-filled command
    // never gets out.
    cmd_.viewsStaves = true;
    if (words_.size() == 3 && words_[1] == "all" && words_[2] == "staves") return;
    if (words_.size() == 4 && words_[1] == "staff" && words_[2] == "set") {
      if (!ParseInt(words_[3], cmd_.staffSet) || cmd_.staffSet < 1 || cmd_.staffSet > 0x7FFF)
        Fail("'" + words_[3] + "' is not a staff set");
      return;
    }
    Fail("expected: view score | view part N | view staff set N | view all staves");
  }

  void StartPlugin() {
    if (words_.size() < 2 || words_[1] != "plugin") Fail("expected 'start plugin'");
    cmd_.verb = Verb::kStartPlugin;
    cmd_.version = 0x19000000;
    cmd_.argument = "english";
    // Options come as name and value pairs in either order after "start plugin": the first pair is
    // words 2 and 3, the next words 4 and 5. An option left out keeps the default set above, and a
    // repeated one takes its last value.
    for (std::size_t i = 2; i < words_.size(); i += 2) {
      if (i + 1 >= words_.size()) Fail("'" + words_[i] + "' needs a value");
      const std::string& value = words_[i + 1];
      if (words_[i] == "version") {
        unsigned v = 0;
        std::string_view digits = value;
        // std::from_chars does not accept a "0x" prefix in base 16, so it is cut off first. A bare
        // "0x" has no digits after it and is read as decimal, where the parse stops at the 'x' and
        // the word is refused.
        bool hex = digits.size() > 2 && (digits.substr(0, 2) == "0x" || digits.substr(0, 2) == "0X");
        if (hex) digits.remove_prefix(2);
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
        if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
          Fail("'" + value + "' is not a version word such as 0x19000000");
        }
        cmd_.version = v;
      } else if (words_[i] == "language") {
        std::string lang = Lower(value);
        if (lang != "english" && lang != "german" && lang != "italian" && lang != "french") {
          Fail("unknown language '" + value + "' (english, german, italian or french)");
        }
        cmd_.argument = lang;
      } else {
        Fail("unknown option '" + words_[i] + "' (version or language)");
      }
    }
  }

  void Choose() {
    if (words_.size() != 2 && words_.size() != 4) Fail("expected: choose \"MENU ITEM\" [with shift|ctrl|alt]");
    cmd_.verb = Verb::kChoose;
    cmd_.argument = words_[1];
    if (words_.size() == 2) return;
    if (words_[2] != "with") Fail("expected 'with' and the keys held, such as 'with shift'");
    std::string_view rest = words_[3];
    while (!rest.empty()) {
      const auto plus = rest.find('+');
      const std::string key = Lower(rest.substr(0, plus));
      if (key == "shift") cmd_.held.shift = true;
      else if (key == "ctrl") cmd_.held.ctrl = true;
      else if (key == "alt") cmd_.held.alt = true;
      else Fail("'" + words_[3] + "' is not shift, ctrl, alt or a sum such as ctrl+shift");
      // For "ctrl+shift" the first pass reads "ctrl" and leaves "shift"; the second finds no plus,
      // takes the whole rest and stops here.
      if (plus == std::string_view::npos) break;
      rest.remove_prefix(plus + 1);
      // "ctrl+" leaves nothing after the plus, which would end the loop as if "ctrl" alone had
      // been written.
      if (rest.empty()) Fail("'" + words_[3] + "' is not shift, ctrl, alt or a sum such as ctrl+shift");
    }
  }

  void Select() {
    Count(2, 4, "select MEASURES [staves SLOTS] | select none | select all");
    cmd_.verb = Verb::kSelect;
    // These two forms take no staves clause, hence the second and stricter count.
    if (words_[1] == "none" || words_[1] == "all") {
      Count(2, 2, "select none | select all");
      (words_[1] == "none" ? cmd_.none : cmd_.all) = true;
      return;
    }
    if (!ParseSelectedRange(words_[1])) {
      Fail("'" + words_[1] + "' is not a measure or a range such as 1-2 or 5:2048-6");
    }
    if (words_.size() > 2) {
      if (words_.size() != 4 || words_[2] != "staves") Fail("expected 'staves' and a range of staff slots");
      if (!ParseRange(words_[3], cmd_.firstStaff, cmd_.lastStaff)) {
        Fail("'" + words_[3] + "' is not a staff slot or a range such as 1-4");
      }
    }
  }

  // "M[:EDU][-M[:EDU]]": the first point's position is where the selection
  // starts (default 0), the last one's where it ends (default the measure's end).
  bool ParseSelectedRange(std::string_view text) {
    // For "5:2048-6" the first point is measure 5 at 2048 and the last is measure 6 without a
    // position. With no dash, substr takes the whole text, and "5:2048" runs from 2048 to the end
    // of measure 5.
    const auto dash = text.find('-');
    std::optional<int> start;
    if (!ParseMeasurePoint(text.substr(0, dash), cmd_.first, start)) return false;
    cmd_.firstPosition = start.value_or(0);
    if (dash == std::string_view::npos) {
      cmd_.last = cmd_.first;
    } else if (!ParseMeasurePoint(text.substr(dash + 1), cmd_.last, cmd_.lastPosition)) {
      return false;
    }
    if (cmd_.last < cmd_.first) return false;
    // Positions are compared when both points lie in the same measure: "5:2048-5:1024" is refused,
    // "5:2048-6:1024" is accepted.
    return cmd_.last > cmd_.first || !cmd_.lastPosition || *cmd_.lastPosition >= cmd_.firstPosition;
  }

  // Columns and rows of grid cells from words_[from] on: numbers from 0.
  void Cells(std::size_t from) {
    // The callers have fixed the word count, so cells ends up with exactly two or four numbers.
    // The session indexes them without checking again.
    for (std::size_t i = from; i < words_.size(); ++i) {
      int n = 0;
      if (!ParseInt(words_[i], n) || n < 0) Fail("'" + words_[i] + "' is no column or row number (from 0)");
      cmd_.cells.push_back(n);
    }
  }

  void Answer() {
    Count(2, 3, "answer [box] yes|no|ok|cancel");
    cmd_.verb = Verb::kAnswer;
    std::size_t at = 1;
    if (words_[1] == "box") {
      cmd_.box = true;
      at = 2;
    }
    // "answer box" passes the first count with two words but leaves at equal to 2, past the last
    // word, so this check has to come before words_[at] is read.
    if (at >= words_.size()) Fail("expected: answer [box] yes|no|ok|cancel");
    Count(at + 1, at + 1, "answer [box] yes|no|ok|cancel");
    std::string a = Lower(words_[at]);
    if (a == "yes") cmd_.answer = kIdYes;
    else if (a == "no") cmd_.answer = kIdNo;
    else if (a == "ok") cmd_.answer = kIdOk;
    else if (a == "cancel") cmd_.answer = kIdCancel;
    else Fail("unknown answer '" + words_[at] + "' (yes, no, ok or cancel)");
  }

  void Type() {
    if (words_.size() < 2) Fail("expected: type KEY ...");
    cmd_.verb = Verb::kType;
    for (std::size_t i = 1; i < words_.size(); ++i) {
      // A fresh stroke for each word, so modifiers do not carry over to the next key.
      KeyStroke k;
      std::string word = Lower(words_[i]);
      std::string_view rest = word;
      while (true) {
        auto plus = rest.find('+');
        // A plus at the very end belongs to the key name. "ctrl+numpad+" loses "ctrl+" in the
        // first pass and stops here in the second with "numpad+".
        if (plus == std::string_view::npos || plus + 1 >= rest.size()) break;
        std::string_view mod = rest.substr(0, plus);
        if (mod == "ctrl") k.ctrl = true;
        else if (mod == "shift") k.shift = true;
        else if (mod == "alt") k.alt = true;
        else break;  // "numpad+" and friends keep their '+'
        rest.remove_prefix(plus + 1);
      }
      if (!KeyFromName(rest, k.vk)) Fail("unknown key '" + words_[i] + "'");
      cmd_.keys.push_back(k);
    }
  }

  int line_;
  std::vector<std::string> words_;
  Command cmd_;
};

}  // namespace

std::vector<std::string> SplitWords(std::string_view line, int lineNumber) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      // Remembers where the quote opened for the error text; the + 1 there makes columns count
      // from 1.
      std::size_t start = i++;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash escapes just a quote or another backslash. Before other characters it stays,
        // so a quoted "data\two.mus" keeps its backslash. The index already stands on the next
        // character, hence the bounds check.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) throw ScriptError(lineNumber, "unclosed quote starting at column " + std::to_string(start + 1));
      if (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        throw ScriptError(lineNumber, "expected a space after the quoted text at column " + std::to_string(i + 1));
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
        if (line[i] == '"') {
          throw ScriptError(lineNumber, "a quote inside a word at column " + std::to_string(i + 1));
        }
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool KeyFromName(std::string_view name, uint8_t& vk) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') {
      // Virtual key codes of letters are their upper-case ASCII codes, so 'a' becomes 0x41. An
      // upper-case name is not matched; Type lowers its words before calling.
      vk = static_cast<uint8_t>(c - 'a' + 'A');
      return true;
    }
    if (c >= '0' && c <= '9') {
      vk = static_cast<uint8_t>(c);
      return true;
    }
  }
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    // "f10" gives 0x70 + 10 - 1 = 0x79. Names such as "foo" fail the number test and go on to the
    // table.
    if (ParseInt(name.substr(1), n) && n >= 1 && n <= 12) {
      vk = static_cast<uint8_t>(0x70 + n - 1);
      return true;
    }
  }
  for (const NamedKey& k : kKeyNames) {
    if (name == k.name) {
      vk = k.vk;
      return true;
    }
  }
  return false;
}

std::vector<Command> ParseScript(std::string_view text) {
  std::vector<Command> commands;
  int number = 0;
  std::size_t start = 0;
  // Reaching start == size is allowed: a text ending in a newline gets one more, empty line, which
  // is skipped as blank.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // script.
    ++number;
    // With CRLF line ends the '\r' is still on the line after the cut at '\n'.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank is what separates words: a line of form feeds or vertical tabs
    // holds no word.
    std::size_t first = line.find_first_not_of(kBlanks);
    // A '#' starts a comment when it is the first character that is not blank; further on it
    // belongs to the words.
    if (first != std::string_view::npos && line[first] != '#') {
      std::size_t last = line.find_last_not_of(kBlanks);
      std::string trimmed(line.substr(first, last - first + 1));
      commands.push_back(LineParser(number, SplitWords(trimmed, number), trimmed).Parse());
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return commands;
}

}  // namespace quodeck_host
