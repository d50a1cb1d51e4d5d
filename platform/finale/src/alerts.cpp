// Finale's alert boxes: FX_AlertMessage and FX_AlertMessage_UTF16 are recorded
// and answered from a queue.
#include "fx_impl.h"
#include "standin_state.h"

#include <win_standin.h>

namespace finale_standin {
namespace {

// The first button: Yes for the Yes/No kinds, OK otherwise.
int16_t DefaultAnswer(uint32_t flags) {
  const uint32_t buttons = flags & 0x0F;
  return buttons == 3 || buttons == 4 ? kAlertAnswerYes : kAlertAnswerOk;
}

int16_t Show(HWND owner, uint32_t flags, std::u16string text, bool utf16) {
  auto& s = detail::S();
  int16_t answer = DefaultAnswer(flags);
  if (!s.alertAnswers.empty()) {
    answer = static_cast<int16_t>(s.alertAnswers.front());
    s.alertAnswers.pop_front();
  }
  s.alerts.push_back({owner, flags, std::move(text), utf16, answer});
  return answer;
}

}  // namespace

namespace fx {

int16_t AlertMessage(HWND owner, uint32_t flags, int32_t, const char* text, EVERSION) {
  return Show(owner, flags, win_standin::Widen(text ? text : ""), false);
}

int16_t AlertMessage_UTF16(HWND owner, uint32_t flags, int32_t, const WCHAR* text, EVERSION) {
  std::u16string t;
  for (; text && *text; ++text) t.push_back(*text);
  return Show(owner, flags, std::move(t), true);
}

}  // namespace fx

void QueueAlertAnswer(int answer) { detail::S().alertAnswers.push_back(answer); }
const std::vector<Alert>& Alerts() { return detail::S().alerts; }

}  // namespace finale_standin
