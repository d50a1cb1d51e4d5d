/*
 * Shows alerts and questions by two routes. Numbered messages are looked up, filled with their
 * values and shown in a TMsgDlg that lives for one call; if that box cannot be created, the same
 * text goes to Finale's alert. The 8-bit free texts borrow one slot of the message table and then
 * take the numbered route, while the UTF-16 overloads go directly to Finale and touch neither the
 * table nor the message memory. Both scope classes save shared state and put it back on return, so
 * a message raised inside another one leaves the outer state intact.
 */
#include "forms/messages.h"

#include <finale_plugin.h>

#include <exception>

#include "forms/message_table.h"
#include "forms/message_text.h"
#include "forms/msg_dlg.h"
#include "forms/plugin_state.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"

namespace {

// The message box of one call: created through the application object into
// MsgDlg and destroyed when the call returns, when MsgDlg refers again to the
// box it held before. Null when it cannot be created (for example while
// another box of the same name is up).
class MessageBoxScope {
 public:
  // The previous pointer is saved before anything can fail, so the destructor can restore it on
  // either path.
  MessageBoxScope() : previous_(Plugin.MsgDlg) {
    try {
      Application->CreateForm(box_);
      Plugin.MsgDlg = box_;
    } catch (const std::exception&) {
      // CreateForm may have written to box_ before it threw; null makes the destructor delete
      // nothing and tells callers to use Finale's alert.
      box_ = nullptr;
    }
  }
  ~MessageBoxScope() {
    delete box_;
    Plugin.MsgDlg = previous_;
  }
  // A copy would delete the same box a second time, so copying is ruled out.
  MessageBoxScope(const MessageBoxScope&) = delete;
  MessageBoxScope& operator=(const MessageBoxScope&) = delete;
  TMsgDlg* box() const { return box_; }

 private:
  TMsgDlg* previous_;
  TMsgDlg* box_ = nullptr;
};

// The free texts occupy the free-text slot for the duration of one call.
class FreeTextScope {
 public:
  // The texts are copied into members first and the table then points at those copies, so the slot
  // does not depend on the caller's strings. Message 2 lies in row 1 of the table. The old
  // pointers are saved rather than assumed, which lets free-text calls nest: the inner scope
  // restores the outer one's texts.
  FreeTextScope(const AnsiString& english, const AnsiString& german)
      : english_(english.str()),
        german_(german.str()),
        previousEnglish_(CMessages[kFreeTextMessage - 1][0]),
        previousGerman_(CMessages[kFreeTextMessage - 1][1]) {
    CMessages[kFreeTextMessage - 1][0] = english_.c_str();
    CMessages[kFreeTextMessage - 1][1] = german_.c_str();
  }
  ~FreeTextScope() {
    CMessages[kFreeTextMessage - 1][0] = previousEnglish_;
    CMessages[kFreeTextMessage - 1][1] = previousGerman_;
  }
  // Copying is ruled out because a copy's strings would live elsewhere than the ones the table
  // points at.
  FreeTextScope(const FreeTextScope&) = delete;
  FreeTextScope& operator=(const FreeTextScope&) = delete;

 private:
  std::string english_;
  std::string german_;
  const char* previousEnglish_;
  const char* previousGerman_;
};

// Finale's alert gets a valid pointer even if the text of the chosen language is null; there is no
// switch to the other language.
const WCHAR* InLanguage(const WCHAR* english, const WCHAR* german) {
  const WCHAR* text = Host.language == 1 ? german : english;
  return text != nullptr ? text : u"";
}

}  // namespace

void AlertMessage(int, int id, int title, int value, bool skipBox) {
  MessageBoxScope scope;
  // The style is set before the text and title, and only if there is a box to arrange.
  if (scope.box() != nullptr) scope.box()->SetStyle(skipBox ? kMsgAlertWithSkip : kMsgAlertNoSkip);
  // Id 0 is replaced before the lookup and before Go, so the message memory files such an alert
  // under 5, not 0.
  if (id == 0) id = kDefaultMessage;
  // No English fallback here, unlike in AQuestion: an empty German entry gives an empty alert.
  const std::string text = ReplaceFirst(MessageText(id, false), "%1", value);
  if (scope.box() == nullptr) {
    // Finale's alert has no skip box and the memory is not consulted, so on this path the alert
    // appears even if the user chose to skip it.
    FX_AlertMessage(Host.hMainWindow, kAlertExclamationOk, 0, text.c_str(), kVersionCurrent);
    return;
  }
  scope.box()->SetText(text);
  scope.box()->SetTitle(MessageTitle(title));
  scope.box()->Go(id);
}

bool AQuestion(HWND, int id, int title, int value1, bool skipBox, bool withCancel, int* answer,
               int value2) {
  if (id == 0) id = kDefaultMessage;
  MessageBoxScope scope;
  // "%1" is filled before "%2"; the inserted numbers contain no percent sign, so the second pass
  // cannot mistake the first value for a placeholder.
  std::string text = ReplaceEvery(MessageText(id, true), "%1", value1);
  text = ReplaceEvery(text, "%2", value2);
  if (scope.box() == nullptr) {
    const int16_t reply =
        FX_AlertMessage(Host.hMainWindow, withCancel ? kAlertQuestionYesNoCancel : kAlertQuestionYesNo,
                        0, text.c_str(), kVersionCurrent);
    // OK counts as Yes. Below, a reply that is neither Yes, OK nor Cancel is reported as No, so
    // the caller sees the same three values as from the program's own box.
    const bool yes = reply == kAlertAnswerYes || reply == kAlertAnswerOk;
    if (answer != nullptr) {
      *answer = yes ? kAlertAnswerYes : reply == kAlertAnswerCancel ? kAlertAnswerCancel : kAlertAnswerNo;
    }
    return yes;
  }
  // The bits are distinct, so adding them equals combining them: a question with Cancel and
  // without skip box is 1 + 8 + 2 = 11, a plain one with skip box is 1.
  int style = kMsgQuestion;
  if (!skipBox) style += kMsgNoSkip;
  if (withCancel) style += kMsgCancel;
  scope.box()->SetStyle(style);
  scope.box()->SetText(text);
  scope.box()->SetTitle(MessageTitle(title));
  const int result = scope.box()->Go(id);
  // Cancel and No both return false; a caller that offers Cancel must look at `answer` to tell
  // them apart.
  if (answer != nullptr) *answer = result;
  return result == kAlertAnswerYes;
}

void _AlertMessage(int reserved, AnsiString english, AnsiString german, int title, int value) {
  // The slot must outlive the call below, because AlertMessage reads the texts from the table by
  // id.
  const FreeTextScope slot(english, german);
  AlertMessage(reserved, kFreeTextMessage, title, value, false);
}

bool _Question(int, AnsiString english, AnsiString german, int title, int value) {
  const FreeTextScope slot(english, german);
  // The style becomes 1 + 8 = 9: without a skip box the memory cannot suppress the question, which
  // matters because all free texts share id 2.
  return AQuestion(nullptr, kFreeTextMessage, title, value, false, false, nullptr, 0);
}

void _AlertMessage(HWND owner, const WCHAR* english, const WCHAR* german, int, int) {
  // Unlike the numbered route, this one uses the caller's window as the owner of the alert.
  FX_AlertMessage_UTF16(owner, kAlertExclamationOk, 0, InLanguage(english, german), kVersionCurrent);
}

bool _Question(HWND owner, const WCHAR* english, const WCHAR* german, int, int) {
  const int16_t reply = FX_AlertMessage_UTF16(owner, kAlertQuestionYesNo, 0,
                                              InLanguage(english, german), kVersionCurrent);
  return reply == kAlertAnswerYes || reply == kAlertAnswerOk;
}

void InternalError(AnsiString text) {
  // Both languages carry the same detail text. Title 0 selects the default title, and the value 0
  // would replace a "%1" that happens to occur in `text`.
  _AlertMessage(0, AnsiString("Internal error: ") + text, AnsiString("Interner Fehler: ") + text, 0,
                0);
}

bool CheckAssert(bool condition, const char* text) {
  // Execution continues after the report, so the caller must act on the returned condition itself.
  if (!condition) InternalError(AnsiString(text));
  return condition;
}

// The keyboard hook could not be installed (the error code of the last
// failed Windows call goes into the text).
void HookErrorMsg() {
  // The narrow literals convert to AnsiString but not to const WCHAR*, which selects the overload
  // that uses the message box and fills in "%1". In the German text \xfc is the letter ü in
  // Windows-1252; the escape ends there because the following r is no hexadecimal digit.
  _AlertMessage(0,
                "Quodeck is unable to install its keyboard hook (error code %1). Several plug-ins will "
                "not work, including New Spacing, Smart Explosion/Distribution, and any keyboard "
                "shortcuts.\n\nPlease restart your computer, as this will most likely solve the problem.",
                "Quodeck kann den Tastatur-Hook nicht installieren. Dies ist erforderlich f\xfcr die Neue "
                "Notenaufteilung, Intelligente Stimmenverteilung und Tastaturk\xfcrzel.\n\nDieses "
                "Problem kann in der Regel durch einen Neustart Ihres Computers behoben werden.",
                0, static_cast<int>(GetLastError()));
}
