// The transcript: what a user would see, printed as the script runs.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include <vcl.h>
#include <windows.h>

namespace quodeck_host {

class Transcript {
 public:
  explicit Transcript(std::ostream& out) : out_(out) {}

  // The script line being run, as "> line" (indented inside a dialog).
  void Command(const std::string& text, int depth);
  void Line(const std::string& text, int depth = 0);
  // A menu and its submenus, one item a line ("---" for separators).
  void Menu(HMENU menu, int depth);
  // A dialog as it opens: caption, then its controls.
  void DialogOpens(TForm& form, int depth);
  void DialogCloses(TForm& form, int depth);
  // Finale alerts and Windows message boxes shown since the last call, with
  // their buttons and the answer they got.
  void NewMessages(int depth);
  // Forgets what was shown so far (after the stand-ins were reset).
  void SkipShownMessages();

 private:
  std::string Indent(int depth) const { return std::string(static_cast<std::size_t>(depth) * 2, ' '); }
  std::ostream& out_;
  std::size_t alertsShown_ = 0;
  std::size_t boxesShown_ = 0;
};

// "OK", "Cancel", "Yes", "No" ... for a dialog or message answer.
std::string AnswerName(int answer);

}  // namespace quodeck_host
