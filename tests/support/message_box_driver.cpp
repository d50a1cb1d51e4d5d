/*
 * Registers handlers that run when the message box opens, so AnswerBox must be called before the
 * step that shows it. The handler records the box first and then clicks.
 */
#include "message_box_driver.h"

#include <testkit/modal.h>
#include <vcl_standin.h>

std::vector<SeenBox>& SeenBoxes() {
  // One list for the whole program; entries add up across calls until a caller clears them.
  static std::vector<SeenBox> boxes;
  return boxes;
}

void AnswerBox(const char16_t* button, bool tickSkip) {
  // Copied into the handler, which runs later, when the caller's pointer may be gone.
  const std::u16string name = button;
  testkit::ExpectModalOf<TMsgDlg>([name, tickSkip](TMsgDlg& box) {
    SeenBoxes().push_back({box.Message->Caption().c_str(), box.Caption().c_str(),
                           box.OkBtn->Caption().c_str(), box.YesBtn->Caption().c_str(),
                           box.NoBtn->Caption().c_str(), box.CancelBtn->Caption().c_str(),
                           box.Skip->Caption().c_str(), box.OkBtn->Visible(), box.YesBtn->Visible(),
                           box.NoBtn->Visible(), box.CancelBtn->Visible(), box.Skip->Visible(),
                           box.imQuestion->Visible(), box.imAlert->Visible(),
                           box.Message->Font()->Height()});
    if (tickSkip) vcl_standin::UserClick(box.Skip);
    vcl_standin::UserClick(&testkit::Find<TLMDButton>(box, name.c_str()));
  });
}

void AnswerBox(const char16_t* button, std::vector<std::u16string>& texts) {
  const std::u16string name = button;
  // `texts` is held by reference and must outlive the handler.
  testkit::ExpectModalOf<TMsgDlg>([name, &texts](TMsgDlg& box) {
    texts.push_back(box.Message->Caption().u16());
    vcl_standin::UserClick(&testkit::Find<TLMDButton>(box, name.c_str()));
  });
}
