// Printing the transcript.
#include "transcript.h"

#include <finale_standin.h>
#include <win_standin.h>

#include "dialog_controls.h"

namespace quodeck_host {

namespace {

constexpr UINT kUtf8 = 65001;
constexpr UINT kButtonsMask = 0x0F;  // MB_OK ... MB_RETRYCANCEL
constexpr int kMenuTextCapacity = 256;
constexpr UINT kPopupStateMask = 0xFF;

// The low four bits choose the button set; icon and default-button flags are ignored. MB_YESNO
// with a question icon, 0x24, masks to 4 and gives "[Yes] [No]".
std::string Buttons(UINT type) {
  switch (type & kButtonsMask) {
    case 0: return "[OK]";
    case 1: return "[OK] [Cancel]";
    case 2: return "[Abort] [Retry] [Ignore]";
    case 3: return "[Yes] [No] [Cancel]";
    case 4: return "[Yes] [No]";
    case 5: return "[Retry] [Cancel]";
    default: return "[?]";
  }
}

std::string Narrow(const std::u16string& text) { return win_standin::Narrow(text, kUtf8); }

// Multi-line message texts continue indented under their first line.
std::string Flatten(const std::string& text, const std::string& indent) {
  // Drops each "\r" and puts the indentation plus two blanks after each "\n", so the text can
  // follow a prefix on the same line.
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    out += c;
    if (c == '\n') out += indent + "  ";
  }
  return out;
}

}  // namespace

// The numbers are the Windows dialog results, IDOK to IDNO, which serve message boxes and modal
// forms alike. A form's own result, say 12, prints as the number.
std::string AnswerName(int answer) {
  switch (answer) {
    case 0: return "none";
    case 1: return "OK";
    case 2: return "Cancel";
    case 3: return "Abort";
    case 4: return "Retry";
    case 5: return "Ignore";
    case 6: return "Yes";
    case 7: return "No";
    default: return std::to_string(answer);
  }
}

void Transcript::Command(const std::string& text, int depth) { out_ << Indent(depth) << "> " << text << "\n"; }

// Indents each line of the text separately. A trailing "\n" ends the last line without adding
// another, so "a\nb\n" prints two lines.
void Transcript::Line(const std::string& text, int depth) {
  std::string indent = Indent(depth);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    out_ << indent << text.substr(start, end == std::string::npos ? std::string::npos : end - start) << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // The loop never runs for an empty text; it prints one bare line end, without indentation.
  if (text.empty()) out_ << "\n";
}

// Walks the menu by position, since an item that opens a submenu has no command id to look it up
// by. Submenus follow their own item, one level deeper.
void Transcript::Menu(HMENU menu, int depth) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // Without the mask a submenu of 8 items would give 0x0800, which is MF_SEPARATOR, and print as
    // a separator line.
    if (sub != nullptr) state &= kPopupStateMask;  // the high byte counts the submenu's items
    if ((state & MF_SEPARATOR) != 0) {
      out_ << Indent(depth) << "---\n";
      continue;
    }
    WCHAR buffer[kMenuTextCapacity] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), buffer, kMenuTextCapacity, MF_BYPOSITION);
    out_ << Indent(depth) << Narrow(buffer);
    if ((state & MF_GRAYED) != 0) out_ << " (disabled)";
    if ((state & MF_CHECKED) != 0) out_ << " (checked)";
    out_ << "\n";
    if (sub != nullptr) Menu(sub, depth + 1);
  }
}

// `how` completes the heading, as in "opens" or "is active"; the controls follow one level deeper.
void Transcript::Dialog(TForm& form, const std::string& how, int depth) {
  out_ << Indent(depth) << "Dialog \"" << Utf8(form.Caption()) << "\" " << how << ":\n";
  for (const std::string& line : DescribeDialog(form)) out_ << Indent(depth + 1) << line << "\n";
}

// Reads the caption and the modal result from the form, so it has to be called once the result is
// set and while the form still exists.
void Transcript::DialogCloses(TForm& form, int depth) {
  out_ << Indent(depth) << "Dialog \"" << Utf8(form.Caption()) << "\" closes: " << AnswerName(form.ModalResult())
       << "\n";
}

// The counters are members and mark how far each list has been printed, so a repeated call shows
// only what was added since. New alerts come before new message boxes, whatever order they
// appeared in.
void Transcript::NewMessages(int depth) {
  std::string indent = Indent(depth);
  const auto& alerts = finale_standin::Alerts();
  for (; alertsShown_ < alerts.size(); ++alertsShown_) {
    const auto& a = alerts[alertsShown_];
    out_ << indent << "Finale alert: \"" << Flatten(Narrow(a.text), indent) << "\" " << Buttons(a.flags & kButtonsMask)
         << " -> " << AnswerName(a.answer) << "\n";
  }
  const auto& boxes = win_standin::MessageBoxes();
  for (; boxesShown_ < boxes.size(); ++boxesShown_) {
    const auto& b = boxes[boxesShown_];
    out_ << indent << "Message \"" << Narrow(b.caption) << "\": \"" << Flatten(Narrow(b.text), indent) << "\" "
         << Buttons(b.type) << " -> " << AnswerName(b.answer) << "\n";
  }
}

// Prints what is new since the last call, grouped by kind rather than in order of time: opened
// documents, print jobs, edits, playback, closed documents, audio files. Apart from documents,
// each kind has a counter into its list.
void Transcript::FinaleReactions(int depth) {
  const std::string indent = Indent(depth);
  for (finale_standin::DocumentId doc : finale_standin::Documents()) {
    // insert reports whether the id was new; a document already announced, or marked by
    // KnowDocuments, is passed over.
    if (!documentsSeen_.insert(doc).second) continue;
    out_ << indent << "Finale opened \"" << Narrow(finale_standin::DocumentName(doc)) << "\".\n";
  }
  const auto& jobs = finale_standin::PrintJobs();
  for (; printJobsShown_ < jobs.size(); ++printJobsShown_) {
    const auto& job = jobs[printJobsShown_];
    static const char* const kPages[] = {"all pages", "left pages", "right pages"};
    // The range check keeps an unexpected value from indexing past the three names.
    const char* pages = job.pages >= 0 && job.pages <= 2 ? kPages[job.pages] : "pages ?";
    out_ << indent << "Finale printed \"" << Narrow(job.document) << "\": " << pages << ", "
         << (job.twoUp ? "2-up" : "1-up") << ".\n";
  }
  const auto& edits = finale_standin::MusicEdits();
  for (; musicEditsShown_ < edits.size(); ++musicEditsShown_) out_ << indent << edits[musicEditsShown_] << "\n";
  const auto& plays = finale_standin::PlaybackRequests();
  for (; playbacksShown_ < plays.size(); ++playbacksShown_) {
    const auto& play = plays[playbacksShown_];
    out_ << indent << "Finale plays measures " << play.firstMeasure << "-" << play.lastMeasure << ".\n";
  }
  const auto& closed = finale_standin::ClosedDocuments();
  for (; closedShown_ < closed.size(); ++closedShown_) {
    const auto& doc = closed[closedShown_];
    out_ << indent << "Finale closed \"" << Narrow(doc.name) << "\"" << (doc.saved ? " (saved)" : "") << ".\n";
  }
  const auto& audio = finale_standin::AudioFiles();
  for (; audioFilesShown_ < audio.size(); ++audioFilesShown_) {
    const auto& file = audio[audioFilesShown_];
    // The name as typed may hold the folder; the file name is what matters here.
    std::string name = Narrow(file.fileName);
    // Either kind of slash counts: "C:\out\a.wav" is shown as "a.wav", and a name without a slash
    // stays whole.
    const std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    out_ << indent << "Finale saved \"" << Narrow(file.document) << "\" as the audio file \"" << name << "\""
         << (file.replaced ? ", replacing the earlier one" : "") << ".\n";
  }
}

// Marks the documents open now as seen without printing them, so FinaleReactions announces only
// those opened later.
void Transcript::KnowDocuments() {
  for (finale_standin::DocumentId doc : finale_standin::Documents()) documentsSeen_.insert(doc);
}

// Moves both counters to the end of their lists, so NewMessages passes over everything raised so
// far. The counters of FinaleReactions are not touched.
void Transcript::SkipShownMessages() {
  alertsShown_ = finale_standin::Alerts().size();
  boxesShown_ = win_standin::MessageBoxes().size();
}

}  // namespace quodeck_host
