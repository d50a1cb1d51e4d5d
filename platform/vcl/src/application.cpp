/*
 * Application-wide services: message boxes, exception reporting, hints, message pumping and
 * termination. Exceptions and the active hint are not displayed but recorded in the shared state
 * from vcl_detail::State(), where other code can read them.
 */
#include "vcl/application.h"

#include <win_standin.h>

#include "vcl/form.h"
#include "vcl/screen.h"
#include "vcl_state.h"

TApplication* Application = nullptr;

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}
TApplication::~TApplication() = default;

int TApplication::MessageBox(const UnicodeString& text, const UnicodeString& caption, int flags) {
  return MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), static_cast<UINT>(flags));
}

void TApplication::ShowException(const Exception* e) {
  // EAbort is the silent exception, so it leaves no record.
  if (e == nullptr || dynamic_cast<const EAbort*>(e) != nullptr) return;
  vcl_detail::State().shownExceptions.push_back(e->Message);
}

void TApplication::HandleException(TObject* /*Sender*/) {
  try {
    // Rethrows the exception being handled to find its type, so this must be called from within a
    // catch block; with no current exception, throw ends the program. Types other than the two
    // caught below pass on to the caller.
    throw;
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (const std::exception& e) {
    vcl_detail::State().shownExceptions.push_back(UnicodeString::FromUtf8(e.what()));
  }
}

void TApplication::ProcessMessages() { win_standin::Pump(); }

void TApplication::ActivateHint(const TPoint& cursorPos) {
  auto& s = vcl_detail::State();
  for (TControl* c = FindDragTarget(cursorPos, true); c != nullptr; c = c->Parent()) {
    if (!c->Hint().IsEmpty()) {
      // The nearest control with a hint text decides. If hints are off there, the search stops and
      // the hint is cancelled, without trying the parents.
      if (!c->ShowHint() || !showHint_) break;
      s.hint = c->Hint();
      s.hintPos = cursorPos;
      hint_ = c->Hint();
      if (OnHint) OnHint(this);
      return;
    }
  }
  CancelHint();
}

void TApplication::CancelHint() {
  auto& s = vcl_detail::State();
  s.hint = UnicodeString();
  s.hintPos = TPoint();
}

void TApplication::AddTerminateProc(std::function<bool()> proc) { terminateProcs_.push_back(std::move(proc)); }

void TApplication::Terminate() {
  // Procedures run in the order they were added, and the first to return false vetoes termination:
  // later ones are not asked and terminated_ stays unset.
  for (auto& proc : terminateProcs_)
    if (proc && !proc()) return;
  terminated_ = true;
}
