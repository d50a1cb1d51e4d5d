// TMsgDlg: the program's own modal message box. It shows one text as an alert
// (OK) or a question (Yes/No, optionally Cancel), may offer "Skip this message
// in the future", and keeps the message memory up to date.
#pragma once

#include <vcl.h>

#include <string>

#include "forms/plugin_state.h"

// Bits of the style word.
constexpr int kMsgQuestion = 1;  // Yes/No buttons and the question picture
constexpr int kMsgCancel = 2;    // the Cancel button
constexpr int kMsgNoSkip = 8;    // no skip box
// Alerts are styled 4 (with skip box) or 12 (without); 4 means nothing by itself.
constexpr int kMsgAlertWithSkip = 4;
constexpr int kMsgAlertNoSkip = 12;
// Labels longer than this get the smaller font.
constexpr int kMsgLongText = 300;

class TMsgDlg : public TForm {
 public:
  explicit TMsgDlg(TComponent* owner);
  ~TMsgDlg() override;
  UnicodeString ClassName() const override { return u"TMsgDlg"; }

  TLabel* Message;
  TBevel* Bevel1;
  TLMDCheckBox* Skip;
  TLMDButton* OkBtn;
  TLMDButton* YesBtn;
  TLMDButton* NoBtn;
  TLMDButton* CancelBtn;
  TImage* imQuestion;
  TImage* imAlert;

  // Arranges buttons, picture and captions for the style word.
  void SetStyle(int style);
  // Shows the 8-bit text (Mac Roman umlauts taken to Windows-1252).
  void SetText(const std::string& text);
  // Sets the window caption, converted in the same way.
  void SetTitle(const std::string& title);
  // Shows the box unless the memory skips message `id` (never for a box
  // without skip box) and records the outcome; returns the modal result or
  // the remembered answer. Id 0 always shows and leaves the memory alone.
  int Go(int id);

  void FormShow(TObject* sender);

 private:
  int style_ = 0;
};

// Plugin.MsgDlg is the message box while one is up.
