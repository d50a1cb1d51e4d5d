// MessageBoxW shows nothing: each box is recorded and answered from the queue
// of answers a test supplied, or with its default button.
#include <win_standin.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "desktop_internal.h"

namespace {

// Answers message boxes without showing them. Each call works out which buttons the box type has,
// takes the oldest queued answer or else the default button, and logs the box with the answer
// given. Answers and log share one state object, so tests queue answers before the code under test
// runs and read the log afterwards, and a reset clears both.
struct MessageBoxState {
  std::deque<int> answers;
  std::vector<win_standin::MessageBoxRecord> log;
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

// The buttons of each box type, left to right.
std::vector<int> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: win_standin::detail::Unsupported("message box type " + std::to_string(type & MB_TYPEMASK));
  }
}

}  // namespace

namespace win_standin {

void QueueMessageBoxAnswer(int answer) { State().answers.push_back(answer); }
size_t PendingMessageBoxAnswers() { return State().answers.size(); }
// The reference stays bound to the live log: later boxes appear in it, and ResetMessageBoxes
// empties it.
const std::vector<MessageBoxRecord>& MessageBoxes() { return State().log; }

}  // namespace win_standin

namespace win_standin::detail {
void ResetMessageBoxes() { State() = MessageBoxState{}; }
}  // namespace win_standin::detail

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  const std::vector<int> buttons = ButtonsOf(uType);
  // The default-button bits become an index: MB_DEFBUTTON2 is 0x100 and gives 1. An index past the
  // last button, such as 2 on a Yes/No box, falls back to the first.
  const size_t defaultIndex = (uType & MB_DEFMASK) >> 8;
  int answer = buttons[defaultIndex < buttons.size() ? defaultIndex : 0];
  auto& s = State();
  if (!s.answers.empty()) {
    answer = s.answers.front();
    // Taken off the queue before it is checked, so an answer that fits no button is used up, and
    // the throw leaves the box out of the log.
    s.answers.pop_front();
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
      throw std::logic_error("stand-in: queued answer " + std::to_string(answer) +
                             " is not a button of the message box \"" + win_standin::Narrow(lpText ? lpText : u"") +
                             "\"");
    }
  }
  s.log.push_back(win_standin::MessageBoxRecord{hWnd, lpText == nullptr ? u"" : lpText,
                                                lpCaption == nullptr ? u"Error" : lpCaption, uType, answer});
  return answer;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // Null is dealt with here because the text must be widened first; the defaults match those of
  // MessageBoxW.
  const std::u16string text = lpText == nullptr ? std::u16string() : win_standin::Widen(lpText);
  const std::u16string caption = lpCaption == nullptr ? std::u16string(u"Error") : win_standin::Widen(lpCaption);
  return MessageBoxW(hWnd, text.c_str(), caption.c_str(), uType);
}
