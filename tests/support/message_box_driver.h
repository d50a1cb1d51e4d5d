// Answers the program's message box through the modal driver and records what
// the user saw on it.
#pragma once

#include <string>
#include <vector>

#include "forms/msg_dlg.h"

struct SeenBox {
  std::u16string text;
  std::u16string caption;
  std::u16string okCaption, yesCaption, noCaption, cancelCaption, skipCaption;
  bool okVisible, yesVisible, noVisible, cancelVisible, skipVisible;
  bool questionPicture, alertPicture;
  int textFontHeight;
};

std::vector<SeenBox>& SeenBoxes();

// Expects the next modal form to be the message box; ticks the skip box when
// asked and clicks the button of that name ("OkBtn", "YesBtn", "NoBtn",
// "CancelBtn").
void AnswerBox(const char16_t* button, bool tickSkip = false);
// Expects the next modal form to be the message box, adds its text to
// `texts` and clicks the button of that name.
void AnswerBox(const char16_t* button, std::vector<std::u16string>& texts);
