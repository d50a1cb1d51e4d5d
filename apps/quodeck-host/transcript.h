// The transcript: what a user would see, printed as the script runs.
#pragma once

#include <cstddef>
#include <ostream>
#include <set>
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
  // A dialog as it opens: caption, then its controls one level deeper.
  // `how` follows the caption: "opens", "shows again", "is active" ...
  void Dialog(TForm& form, const std::string& how, int depth);
  // A modal dialog closing with its modal result.
  void DialogCloses(TForm& form, int depth);
  // What Finale did since the last call that a user sees: documents the
  // plug-in opened, pages printed, documents closed, audio files saved.
  void FinaleReactions(int depth);
  // Counts the documents open now as seen (the script opened them).
  void KnowDocuments();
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
  std::set<int> documentsSeen_;
  std::size_t printJobsShown_ = 0;
  std::size_t musicEditsShown_ = 0;
  std::size_t closedShown_ = 0;
  std::size_t audioFilesShown_ = 0;
  std::size_t playbacksShown_ = 0;
};

// "OK", "Cancel", "Yes", "No" ... for a dialog or message answer.
std::string AnswerName(int answer);

}  // namespace quodeck_host
