/*
 * Builds the message box in code, without a form resource, and runs it against the message memory.
 * The constructor creates every button and picture for all kinds of message; SetStyle then hides
 * what the current one does not need and swaps in German captions. Callers set style, text and
 * title before Go, which decides whether to show the box and files the result. Go reads the style
 * word that SetStyle stored, so without that call the box counts as one that may be skipped.
 */
#include "forms/msg_dlg.h"

#include <vector>

#include "forms/message_memory.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/option_text.h"
#include "host/window_properties.h"

namespace {

// Negative heights give the character height without internal leading; this one is smaller than
// the normal -13 set in the constructor.
constexpr int kLongTextFontHeight = -11;

// The form becomes both owner and parent: as owner it frees the control, as parent it displays it.
// Callers therefore keep plain pointers and must not delete them.
template <typename T>
T* MakeControl(TMsgDlg* form, const char16_t* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->SetName(name);
  control->SetParent(form);
  control->SetBounds(left, top, width, height);
  return control;
}

// The modal result is what closes the box: a click ends ShowModal, which returns this value to Go.
// All buttons share one row at top 147.
TLMDButton* MakeButton(TMsgDlg* form, const char16_t* name, const char16_t* caption, int left,
                       int width, bool isDefault, bool isCancel, TModalResult result) {
  auto* button = MakeControl<TLMDButton>(form, name, left, 147, width, 25);
  button->SetCaption(caption);
  button->SetDefault(isDefault);
  button->SetCancel(isCancel);
  button->SetModalResult(result);
  return button;
}

// toWin works in place on a zero-terminated buffer, so the text is copied into a writable one
// first. The result is read back up to the first zero, so a text with an embedded zero ends there.
std::string ToWindows(std::string text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  toWin(buffer.data());
  return std::string(buffer.data());
}

}  // namespace

TMsgDlg::TMsgDlg(TComponent* owner) : TForm(owner) {
  SetName(u"MsgDlg");
  SetBorderStyle(bsDialog);
  SetClientWidth(489);
  SetClientHeight(178);
  SetCaption(u"Message Box");
  SetPosition(poScreenCenter);

  Message = MakeControl<TLabel>(this, u"Message", 96, 24, 371, 97);
  // With automatic sizing off, the label keeps its 371 by 97 area, in which the text wraps and is
  // centred both ways.
  Message->SetAutoSize(false);
  Message->SetAlignment(taCenter);
  Message->SetLayout(tlCenter);
  Message->SetWordWrap(true);
  // Detached from the form's font, so that name and height set here, and the smaller height from
  // SetText, apply to this label alone.
  Message->SetParentFont(false);
  Message->Font()->SetName(u"MS Sans Serif");
  Message->Font()->SetHeight(-13);

  Bevel1 = MakeControl<TBevel>(this, u"Bevel1", 8, 8, 473, 129);

  Skip = MakeControl<TLMDCheckBox>(this, u"Skip", 8, 151, 169, 17);
  Skip->SetCaption(u"Skip this message in the future");
  Skip->SetChecked(false);

  // OK and Yes are both default buttons, and No and Cancel both cancel buttons; SetStyle decides
  // which of them are visible.
  OkBtn = MakeButton(this, u"OkBtn", u"OK", 248, 89, true, false, mrOk);
  YesBtn = MakeButton(this, u"YesBtn", u"&Yes", 192, 81, true, false, mrYes);
  NoBtn = MakeButton(this, u"NoBtn", u"&No", 296, 81, false, true, mrNo);
  CancelBtn = MakeButton(this, u"CancelBtn", u"&Cancel", 400, 81, false, true, mrCancel);

  imQuestion = MakeControl<TImage>(this, u"imQuestion", 24, 40, 65, 65);
  imQuestion->SetVisible(false);
  imAlert = MakeControl<TImage>(this, u"imAlert", 24, 40, 62, 65);
  imAlert->SetVisible(false);

  OnShow = [this](TObject* sender) { FormShow(sender); };
}

TMsgDlg::~TMsgDlg() = default;

// Controls of the other kind are hidden but not shown again, so OK, Yes and No are right only for
// the first kind of style a box receives. This works because each call makes a new box. Styles 4
// and 12 have the question bit clear and both give an alert; bit 8 in 12 removes the skip box.
void TMsgDlg::SetStyle(int style) {
  style_ = style;
  const bool german = Host.language == 1;
  if (german) {
    Skip->SetCaption(u"Nicht mehr anzeigen");
    YesBtn->SetCaption(u"&Ja");
    NoBtn->SetCaption(u"&Nein");
    CancelBtn->SetCaption(u"&Abbrechen");
  }
  if (style & kMsgQuestion) {
    OkBtn->SetVisible(false);
    // Replaces the skip caption for alerts, in both languages, so this must come after the German
    // captions above.
    Skip->SetCaption(german ? u"In Zukunft überspringen" : u"Skip this question in the future");
    imAlert->SetVisible(false);
    imQuestion->SetVisible(true);
  } else {
    YesBtn->SetVisible(false);
    NoBtn->SetVisible(false);
    imAlert->SetVisible(true);
    imQuestion->SetVisible(false);
  }
  CancelBtn->SetVisible((style & kMsgCancel) != 0);
  Skip->SetVisible((style & kMsgNoSkip) == 0);
}

void TMsgDlg::SetText(const std::string& text) {
  Message->SetCaption(UnicodeString(AnsiString(ToWindows(text))));
  // The length is taken from the converted caption: 300 characters keep the normal font, 301 get
  // the smaller one. The larger height is not restored for a later short text.
  if (Message->Caption().Length() > kMsgLongText) Message->Font()->SetHeight(kLongTextFontHeight);
}

void TMsgDlg::SetTitle(const std::string& title) {
  SetCaption(UnicodeString(AnsiString(ToWindows(title))));
}

int TMsgDlg::Go(int id) {
  // A box without skip box is shown whatever the memory says. With a skip box, a message the user
  // has dismissed for good goes straight to the remembered answer.
  bool show = MemoryShows(id) || (style_ & kMsgNoSkip) != 0;
  int answer = MemoryAnswer(id);
  if (show) {
    answer = ShowModal();
    // From here on `show` means whether to show the message next time. A hidden skip box stays
    // unchecked, so such a box records true.
    show = !Skip->Checked();
  }
  if (id <= 0) return answer;
  // A skipped message is recorded too, with show still false and the answer just read, so its
  // entry keeps the same content.
  MemoryRecord(id, show, answer);
  return answer;
}

void TMsgDlg::FormShow(TObject*) { SetWindowProperties(true, Handle()); }
