// The plug-in's dialogs in a run: modeless dialogs shown as they open, hide
// and close, the lines that act on them indented under them, `show` and
// `activate`.
#include <algorithm>

#include <finale_standin.h>
#include <win_standin.h>

#include "dialog_controls.h"
#include "session.h"

namespace quodeck_host {

namespace {

constexpr UINT kUtf8 = 65001;
constexpr int kTitleCapacity = 256;

std::string WindowTitle(HWND window) {
  WCHAR title[kTitleCapacity] = {};
  GetWindowTextW(window, title, kTitleCapacity);
  return win_standin::Narrow(title, kUtf8);
}

// The form a window belongs to, if it is one of the class library's.
TForm* FormOfWindow(HWND window) {
  TWinControl* control = window != nullptr ? ::FindControl(window) : nullptr;
  return control != nullptr ? GetParentForm(control) : nullptr;
}

// Whether a dialog's caption reads `wanted`: the whole caption, or its start
// followed by a blank (captions end in the program's version).
bool CaptionNames(const std::string& caption, const std::string& wanted) {
  return caption == wanted || (caption.size() > wanted.size() && caption.compare(0, wanted.size(), wanted) == 0 &&
                               caption[wanted.size()] == ' ');
}

}  // namespace

Session::ModelessDialog* Session::FindModeless(const TForm* form) {
  std::erase_if(modeless_, [](const ModelessDialog& d) { return d.form == nullptr || d.alive.expired(); });
  for (ModelessDialog& d : modeless_) {
    if (d.form == form) return &d;
  }
  return nullptr;
}

// Modal dialogs are shown by RunDialog; this follows the modeless ones.
void Session::FormChanged(TForm& form, vcl_standin::FormChange change) {
  if (form.FormState().Contains(fsModal)) return;
  ModelessDialog* known = FindModeless(&form);
  if (change != vcl_standin::FormChange::Shown && (known == nullptr || !known->shown)) {
    if (known != nullptr && change == vcl_standin::FormChange::Destroyed) known->form = nullptr;
    return;
  }
  try {
    ShowPending();
    switch (change) {
      case vcl_standin::FormChange::Shown:
        if (known == nullptr) {
          modeless_.push_back({&form, form.Liveness(), depth_ + 1, true});
          transcript_.Dialog(form, "opens", depth_ + 1);
        } else if (!known->shown) {
          known->shown = true;
          transcript_.Dialog(form, "shows again", known->depth);
        }
        break;
      case vcl_standin::FormChange::Hidden:
        known->shown = false;
        transcript_.Line("Dialog \"" + Utf8(form.Caption()) + "\" hides.", known->depth);
        break;
      case vcl_standin::FormChange::Closed:
      case vcl_standin::FormChange::Destroyed:
        known->shown = false;
        transcript_.Line("Dialog \"" + Utf8(form.Caption()) + "\" closes.", known->depth);
        if (change == vcl_standin::FormChange::Destroyed) known->form = nullptr;
        break;
    }
  } catch (const std::exception& e) {
    // The plug-in is in the middle of showing or closing its dialog: it
    // must not see the host's trouble.
    transcript_.Line("(the dialog \"" + Utf8(form.Caption()) + "\" cannot be shown: " + e.what() + ")", depth_ + 1);
  }
}

int Session::LineDepth(const Command& cmd) {
  TForm* form = nullptr;
  switch (cmd.verb) {
    case Verb::kSet:
    case Verb::kClick:
    case Verb::kClickCell:
    case Verb::kSelectCells:
    case Verb::kWheel:
    case Verb::kTick:
    case Verb::kUntick:
    case Verb::kPage:
    case Verb::kShow:
    case Verb::kClose:
      form = Screen != nullptr ? Screen->ActiveForm() : nullptr;
      break;
    case Verb::kType:
      form = FormOfWindow(GetFocus());
      break;
    case Verb::kActivate:
      for (ModelessDialog& d : modeless_) {
        if (!d.alive.expired() && d.shown && CaptionNames(Utf8(d.form->Caption()), cmd.argument)) form = d.form;
      }
      break;
    default:
      break;
  }
  if (form == nullptr || !form->IsShowing()) return 0;
  const ModelessDialog* known = FindModeless(form);
  return known != nullptr ? known->depth : 1;
}

TForm* Session::TargetForm(const Command& cmd, TForm* dialog) {
  if (dialog != nullptr) return dialog;
  if (Screen != nullptr && Screen->ActiveForm() != nullptr && Screen->ActiveForm()->IsShowing()) {
    return Screen->ActiveForm();
  }
  const std::string open = OpenDialogNames();
  if (open.empty()) Fail(cmd, "no dialog is open");
  Fail(cmd, "no dialog is active (open: " + open + "; `activate` brings one to the front)");
}

std::string Session::OpenDialogNames() {
  std::string names;
  for (const ModelessDialog& d : modeless_) {
    if (d.alive.expired() || !d.shown) continue;
    names += (names.empty() ? "\"" : ", \"") + Utf8(d.form->Caption()) + "\"";
  }
  return names;
}

// The active window as a user sees it: a dialog with its controls, or the
// window of Finale's that is in front.
void Session::ShowActive(TForm* dialog, int depth) {
  TForm* form = dialog;
  if (form == nullptr && Screen != nullptr && Screen->ActiveForm() != nullptr && Screen->ActiveForm()->IsShowing()) {
    form = Screen->ActiveForm();
  }
  if (form != nullptr) {
    transcript_.Dialog(*form, "is active", depth);
    return;
  }
  const HWND active = GetActiveWindow();
  std::string line = active == finale_standin::MainWindow() || active == nullptr
                         ? "No dialog is active: Finale's window \"" + WindowTitle(finale_standin::MainWindow()) +
                               "\" is in front."
                         : "Finale's window \"" + WindowTitle(active) + "\" is active.";
  const std::string open = OpenDialogNames();
  if (!open.empty()) line += " Open behind it: " + open + ".";
  transcript_.Line(line, depth);
}

// A click on an open modeless dialog brings it to the front, active.
void Session::Activate(const Command& cmd) {
  TForm* form = nullptr;
  for (ModelessDialog& d : modeless_) {
    if (!d.alive.expired() && d.shown && CaptionNames(Utf8(d.form->Caption()), cmd.argument)) form = d.form;
  }
  if (form == nullptr) {
    const std::string open = OpenDialogNames();
    Fail(cmd, "no open dialog \"" + cmd.argument + "\"" + (open.empty() ? "" : " (open: " + open + ")"));
  }
  if (!form->Enabled()) Fail(cmd, "the dialog \"" + Utf8(form->Caption()) + "\" does not take clicks now");
  SetActiveWindow(form->Handle());
  win_standin::Pump();
}

}  // namespace quodeck_host
