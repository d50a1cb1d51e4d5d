/*
 * Runs a form's life: showing, hiding, closing, modal use, focus movement and release. Show and
 * Hide work through VisibleChanged, which fires the events, drives the window and tells the
 * watchers. ShowModal does not wait for a user but takes a handler from a queue, runs it and then
 * applies the closing rules. Event handlers may destroy the form, so the longer methods hold a
 * liveness token and test it before touching members again. Keys and focus messages reach
 * SelectNext or the active control through WndProc.
 */
#include "vcl/form.h"

#include <win_standin.h>

#include <stdexcept>

#include "vcl/exception.h"
#include "vcl/screen.h"
#include "vcl/sysutils.h"
#include "vcl_state.h"

namespace {

constexpr int kDefaultFormWidth = 320;
constexpr int kDefaultFormHeight = 240;

// Windowed descendants of container in tab order, containers before their children.
void CollectTabOrder(const TWinControl* container, std::vector<TWinControl*>& out) {
  // Adds a control and then its descendants before its next sibling, so the result is the order in
  // which Tab visits them.
  for (TWinControl* w : container->TabList()) {
    out.push_back(w);
    CollectTabOrder(w, out);
  }
}

bool Selectable(TWinControl* w, bool checkTabStop) {
  if (!w->CanFocus()) return false;
  if (checkTabStop && !w->TabStop()) return false;
  // A control that contains others qualifies only as a tab stop in its own right. This matters for
  // arrow keys, which search with checkTabStop off and would otherwise stop on plain containers.
  return w->ControlCount() == 0 || w->TabStop();
}

// The candidate after (or before) current in list, cycling; null when none.
TWinControl* NextIn(const std::vector<TWinControl*>& list, TWinControl* current, bool forward, bool checkTabStop) {
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<size_t>(i)] == current) start = i;
  for (int step = 1; step <= n; ++step) {
    // The second remainder fixes negative results: with 4 entries, going back from 0 gives -1,
    // then 3. If current is not in the list, the search starts at the first entry going forward or
    // the last going back.
    int i = start < 0 ? (forward ? step - 1 : n - step) : ((start + (forward ? step : -step)) % n + n) % n;
    TWinControl* w = list[static_cast<size_t>(i)];
    if (w != current && Selectable(w, checkTabStop)) return w;
  }
  return nullptr;
}

std::string Quoted(const UnicodeString& caption) { return "\"" + caption.Utf8() + "\""; }

}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
  InitVisible(false);
  SetTabStop(false);
  SetBoundsQuietly(0, 0, kDefaultFormWidth, kDefaultFormHeight);
  if (Screen != nullptr) Screen->AddForm(this);
}

TForm::~TForm() {
  // Watchers are told first, while the form still has its window and its place in Screen. A
  // pending release is cancelled so that it cannot reach a form already destroyed.
  if (Visible()) vcl_detail::NotifyFormWatchers(*this, vcl_standin::FormChange::Destroyed);
  vcl_detail::CancelRelease(this);
  if (Screen != nullptr) Screen->RemoveForm(this);
  DestroyHandle();
}

void TForm::SetName(const UnicodeString& name) {
  UnicodeString unique = name;
  if (Owner() != nullptr && !name.IsEmpty()) {
    // Tries suffixes until the name is free within the owner: a second "Form1" becomes "Form1_1",
    // a third "Form1_2". Finding the form itself counts as free, so setting its present name again
    // keeps it.
    for (int n = 1;; ++n) {
      TComponent* other = Owner()->FindComponent(unique);
      if (other == nullptr || other == this) break;
      unique = name + u"_" + IntToStr(n);
    }
  }
  TWinControl::SetName(unique);
}

void TForm::AfterConstruction() {
  if (createFired_) return;
  // Set before the event, so a repeated or nested call does not fire OnCreate twice.
  createFired_ = true;
  if (OnCreate) OnCreate(this);
}

void TForm::BeforeDestruction() {
  if (destroyFired_) return;
  destroyFired_ = true;
  if (OnDestroy) OnDestroy(this);
}

void TForm::Show() {
  SetVisible(true);
  // SetVisible does nothing on a form that is already visible, so this line is what brings such a
  // form back to the front.
  if (Visible() && HandleAllocated() && GetActiveWindow() != Handle()) SetActiveWindow(Handle());
}

void TForm::VisibleChanged() {
  // OnShow, OnHide and the window calls can run code that deletes or hides the form. Each step
  // below therefore tests the token, then the visibility, before going on.
  const std::weak_ptr<void> alive = Liveness();
  if (Visible()) {
    formState_ << fsVisible;
    if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
        position_ == poOwnerFormCenter) {
      const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
      // Centred before OnShow runs, so the handler sees the final place and may still change it.
      // On a screen 1024 wide, a form of width 320 gets left (1024 - 320) / 2 = 352.
      SetBounds((sw - Width()) / 2, (sh - Height()) / 2, Width(), Height());
    }
    formState_ << fsShowing;
    if (OnShow) OnShow(this);
    if (alive.expired()) return;
    formState_ >> fsShowing;
    if (!Visible()) return;  // OnShow hid it again
    ShowWindow(Handle(), SW_SHOW);
    if (alive.expired() || !Visible()) return;
    vcl_detail::NotifyFormWatchers(*this, vcl_standin::FormChange::Shown);
  } else {
    formState_ >> fsVisible;
    if (OnHide) OnHide(this);
    if (alive.expired()) return;
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    if (alive.expired() || Visible()) return;
    // closing_ is set by Close around its Hide, which is how one path reports two different
    // changes.
    vcl_detail::NotifyFormWatchers(*this, closing_ ? vcl_standin::FormChange::Closed : vcl_standin::FormChange::Hidden);
  }
}

int TForm::ShowModal() {
  if (Visible() || formState_.Contains(fsModal)) throw EInvalidOperation(u"Cannot make a visible window modal");
  auto& s = vcl_detail::State();
  const std::weak_ptr<void> alive = Liveness();
  // Copied now because the failure messages below need the caption even after the form is gone.
  const UnicodeString caption = Caption();
  s.modalCaptions.push_back(caption);
  const HWND previousActive = GetActiveWindow();
  // Reset before the form is shown, so a result set in OnShow still counts after the handler has
  // run.
  modalResult_ = mrNone;
  formState_ << fsModal;

  // Ends the modal state whatever happens below (unless the form is gone).
  auto endModal = [&] {
    if (alive.expired()) return;
    formState_ >> fsModal;
    SetVisible(false);
    if (alive.expired()) return;
    // The window that was active before may have been destroyed or hidden in the meantime, so it
    // is tested before it gets the activation back.
    if (previousActive != nullptr && IsWindow(previousActive) && IsWindowVisible(previousActive))
      SetActiveWindow(previousActive);
  };

  try {
    SetVisible(true);
  } catch (...) {
    endModal();
    throw;
  }
  if (alive.expired()) {
    vcl_detail::AddModalFailure("modal form " + Quoted(caption) + " was destroyed while being shown");
    return mrCancel;
  }
  if (s.modalQueue.empty()) {
    const std::string text = "modal form nobody expected: " + Quoted(caption) + " (" + ClassName().Utf8() + ")";
    vcl_detail::AddModalFailure(text);
    endModal();
    throw std::runtime_error(text);
  }
  std::function<void(TForm&)> handler = std::move(s.modalQueue.front());
  // Removed before it runs, so a modal form opened by the handler takes the next entry.
  s.modalQueue.pop_front();
  try {
    // Lets waiting work finish before the handler looks at the form, grid repaints registered with
    // OnPump among them. That work may destroy the form, hence the test that follows.
    win_standin::Pump();
    if (!alive.expired()) handler(*this);
  } catch (...) {
    endModal();
    throw;
  }
  if (alive.expired()) {
    vcl_detail::AddModalFailure("modal form " + Quoted(caption) + " was destroyed while shown modally");
    return mrCancel;
  }

  // A result is a request to close, which CloseQuery or an OnClose action of caNone can refuse. A
  // refusal puts the result back to mrNone, and the block after this one records that as a failure
  // and returns mrCancel.
  if (modalResult_ != mrNone) {
    if (!CloseQuery()) {
      modalResult_ = mrNone;
    } else {
      TCloseAction action = caHide;
      DoClose(action);
      if (alive.expired()) {
        vcl_detail::AddModalFailure("modal form " + Quoted(caption) + " was destroyed by its OnClose");
        return mrCancel;
      }
      if (action == caNone) modalResult_ = mrNone;
      if (action == caFree) Release();
    }
  }
  if (modalResult_ == mrNone) {
    vcl_detail::AddModalFailure("modal form " + Quoted(caption) + " still open after its handler (ModalResult 0)");
    modalResult_ = mrCancel;
  }
  // Read before endModal, since hiding fires OnHide and that may destroy the form.
  const TModalResult result = modalResult_;
  endModal();
  return result;
}

void TForm::Close() {
  // A modal form just notes the wish to close. ShowModal asks CloseQuery and runs DoClose itself,
  // so doing it here would fire the events twice.
  if (formState_.Contains(fsModal)) {
    modalResult_ = mrCancel;
    return;
  }
  const std::weak_ptr<void> alive = Liveness();
  if (!CloseQuery() || alive.expired()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (alive.expired()) return;
  switch (action) {
    case caHide:
    case caMinimize: {
      // Watchers hear "closed" rather than "hidden" for this hide.
      closing_ = true;
      try {
        Hide();
      } catch (...) {
        // Cleared on failure too, or a later plain hide would be reported as closed.
        if (!alive.expired()) closing_ = false;
        throw;
      }
      if (!alive.expired()) closing_ = false;
      break;
    }
    case caFree:
      Release();
      break;
    case caNone:
      break;
  }
}

void TForm::Release() {
  releasePending_ = true;
  vcl_detail::ScheduleRelease(this);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

bool TForm::Active() const {
  return HandleAllocated() && GetActiveWindow() == const_cast<TForm*>(this)->Handle();
}

void TForm::SetBorderStyle(TFormBorderStyle b) { borderStyle_ = b; }

int TForm::FrameSide() const {
  switch (borderStyle_) {
    case bsNone:
      return 0;
    case bsSizeable:
    case bsSizeToolWin:
      return GetSystemMetrics(SM_CXFRAME);
    default:
      return GetSystemMetrics(SM_CXDLGFRAME);
  }
}

int TForm::CaptionHeight() const { return borderStyle_ == bsNone ? 0 : GetSystemMetrics(SM_CYCAPTION); }

// The client area is the outer size less the frame and caption. With a side of 4 and a caption of
// 19, a form of 320 by 240 has 312 by 213 inside, and the setters add the same amounts back.
int TForm::ClientWidth() const { return Width() - 2 * FrameSide(); }
int TForm::ClientHeight() const { return Height() - 2 * FrameSide() - CaptionHeight(); }
void TForm::SetClientWidth(int v) { SetWidth(v + 2 * FrameSide()); }
void TForm::SetClientHeight(int v) { SetHeight(v + 2 * FrameSide() + CaptionHeight()); }
TPoint TForm::ClientOrigin() const { return TPoint(FrameSide(), FrameSide() + CaptionHeight()); }

DWORD TForm::WindowStyle() const {
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  if (borderStyle_ != bsNone) style |= WS_CAPTION;
  if (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) style |= WS_THICKFRAME;
  if (borderIcons_.Contains(biSystemMenu)) style |= WS_SYSMENU;
  if (borderIcons_.Contains(biMinimize)) style |= WS_MINIMIZEBOX;
  if (borderIcons_.Contains(biMaximize)) style |= WS_MAXIMIZEBOX;
  return style;  // shown by ShowWindow, never created visible
}

void TForm::CreateWnd() { TWinControl::CreateWnd(); }

bool TForm::CanResize(int& newWidth, int& newHeight) {
  bool resize = true;
  // The handler can rewrite the size through the references as well as refuse it, and SetBounds
  // goes on with the rewritten values.
  if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}

void TForm::SetActiveControl(TWinControl* control) {
  // Remembered even while the form is inactive; WM_SETFOCUS then passes the focus on to this
  // control.
  activeControl_ = control;
  if (control != nullptr && Active() && control->CanFocus()) control->SetFocus();
}

void TForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
  std::vector<TWinControl*> list;
  CollectTabOrder(this, list);
  if (TWinControl* next = NextIn(list, current, forward, checkTabStop)) next->SetFocus();
}

// Returns whether the key was used. Alt combinations and Ctrl+Tab are left alone, Shift+Tab goes
// backward, and arrows move among the siblings of the active control whether or not they are tab
// stops. An arrow counts as used even if no sibling can take the focus.
bool TForm::DialogKey(Word key) {
  if (GetKeyState(VK_MENU) < 0) return false;
  switch (key) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0) return false;
      SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      if (activeControl_ == nullptr || activeControl_->Parent() == nullptr) return false;
      const std::vector<TWinControl*> siblings = activeControl_->Parent()->TabList();
      if (TWinControl* next = NextIn(siblings, activeControl_, key == VK_RIGHT || key == VK_DOWN, false))
        next->SetFocus();
      return true;
    }
    default:
      return false;
  }
}

void TForm::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_ACTIVATE:
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        formState_ << fsActivated;
        if (Screen != nullptr) Screen->MoveToFront(this);
        if (OnActivate) OnActivate(this);
      } else {
        if (OnDeactivate) OnDeactivate(this);
      }
      m.Result = 0;
      return;
    case WM_SETFOCUS:
      if (activeControl_ != nullptr && activeControl_->CanFocus())
        activeControl_->SetFocus();
      else
        SelectNext(nullptr, true, true);
      m.Result = 0;
      return;
    case WM_KILLFOCUS:
      m.Result = 0;
      return;
    case WM_CLOSE:
      Close();
      m.Result = 0;
      return;
    case CM_DIALOGKEY:
      if (DialogKey(static_cast<Word>(m.WParam))) {
        m.Result = 1;
        return;
      }
      // A key the form did not use is offered to its child controls.
      Broadcast(m);
      return;
    default:
      TWinControl::WndProc(m);
  }
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // Clears the pointer when the active control is destroyed, so later focus handling does not
  // follow it.
  if (operation == opRemove && component == activeControl_) activeControl_ = nullptr;
}
