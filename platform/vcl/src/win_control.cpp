/*
 * Ties a control to a window and keeps the two in step. Handle creates the window on first use,
 * and its messages come back through a handler into WndProc, which updates the fields and calls
 * the event methods. Property changes go the other way, from the fields to the window, if there is
 * one. Text and bounds outlive the window, so it can be destroyed and made again. Each control
 * also keeps its child list and a separate tab list of the windowed children.
 */
#include <win_standin.h>

#include <algorithm>
#include <stdexcept>

#include "vcl/control.h"
#include "vcl/exception.h"
#include "vcl/form.h"
#include "vcl/sysutils.h"
#include "vcl_state.h"

namespace {

// The keys that move around or close a dialog; WndProc offers them to the form unless the control
// claims them through WantsKey.
bool IsDialogKey(Word key) {
  switch (key) {
    case VK_TAB: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RETURN:
    case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    child->Free();  // leaves controls_ through its own destructor
  }
  // Leave the parent while still a windowed control: by the time ~TControl runs the
  // parent can no longer tell, and the tab list and the form's focus would keep us.
  if (TWinControl* parent = Parent()) parent->RemoveControl(this);
  // For a control with a parent RemoveControl has already done this and the call returns at once;
  // it matters for a control without one.
  DestroyHandle();
}

HWND TWinControl::Handle() {
  if (handle_ == nullptr) CreateWnd();
  return handle_;
}

DWORD TWinControl::WindowStyle() const {
  DWORD style = Parent() != nullptr ? WS_CHILD | WS_CLIPSIBLINGS : WS_POPUP;
  if (Visible()) style |= WS_VISIBLE;
  if (!Enabled()) style |= WS_DISABLED;
  if (tabStop_) style |= WS_TABSTOP;
  return style;
}

void TWinControl::CreateWnd() {
  HWND parentHandle = Parent() != nullptr ? Parent()->Handle() : nullptr;
  const UnicodeString cls = WindowClassName();
  HWND h = CreateWindowExW(WindowExStyle(), cls.c_str(), text_.c_str(), WindowStyle(), Left(), Top(), Width(),
                           Height(), parentHandle, nullptr, nullptr, nullptr);
  if (h == nullptr) throw std::logic_error("stand-in: CreateWindowExW failed for " + Name().Utf8());
  handle_ = h;
  vcl_detail::RegisterWindow(h, this);
  // The message is a local copy, so its Result can still be returned when WndProc has destroyed
  // this control.
  win_standin::SetWindowHandler(h, [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    WndProc(m);
    return m.Result;
  });
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->HandleNeeded();
}

void TWinControl::DestroyHandle() {
  if (handle_ == nullptr) return;
  const HWND h = handle_;
  // GetText reads the window while there is one, so the text must be saved before handle_ is
  // cleared; CreateWnd hands it to the next window.
  text_ = GetText();
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  // The control forgets the window and takes its handler off before DestroyWindow, so the messages
  // of the destruction no longer reach WndProc.
  handle_ = nullptr;
  vcl_detail::UnregisterWindow(h);
  // The window may be gone already, for instance together with its parent window.
  if (IsWindow(h)) {
    win_standin::SetWindowHandler(h, nullptr);
    DestroyWindow(h);
  }
}

UnicodeString TWinControl::GetText() const {
  if (handle_ == nullptr) return text_;
  const int n = GetWindowTextLengthW(handle_);
  // One unit more for the terminating NUL, which the returned count leaves out: "OK" needs a
  // buffer of 3 and is cut back to 2.
  std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(handle_, buf.data(), n + 1);
  buf.resize(static_cast<size_t>(got));
  return UnicodeString(std::move(buf));
}

void TWinControl::SetTextValue(const UnicodeString& text) {
  // Setting the same text again ends here, so TextChanged is not called without a change.
  if (text == GetText()) return;
  text_ = text;
  if (handle_ != nullptr) SetWindowTextW(handle_, text.c_str());
  TextChanged();
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return controls_[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
  control->parent_ = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    // A new windowed child goes to the end of the tab order. If this control already has its
    // window, the child gets one at once.
    tabOrder_.push_back(w);
    if (handle_ != nullptr) w->HandleNeeded();
  }
}

void TWinControl::RemoveControl(TControl* control) {
  std::erase(controls_, control);
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    std::erase(tabOrder_, w);
    w->DestroyHandle();
    // Starts at the form's active control and climbs through its parents, so removing a panel also
    // clears the focus held by an edit inside it.
    if (TForm* form = GetParentForm(this)) {
      // The focused control (or its container) leaves the form.
      for (TControl* c = form->activeControl_; c != nullptr; c = c->Parent())
        if (c == w) {
          form->activeControl_ = nullptr;
          break;
        }
    }
  }
  control->parent_ = nullptr;
}

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

bool TWinControl::Focused() const { return handle_ != nullptr && GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
  const TForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  return IsShowing() && IsEffectivelyEnabled();
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->tabOrder_;
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tabOrder_;
  // Taken out first, so order counts among the other controls. In A, B, C, moving A to 2 gives B,
  // C, A; an order of 9 is cut to 2.
  std::erase(list, this);
  if (order < 0) order = 0;
  if (order > static_cast<int>(list.size())) order = static_cast<int>(list.size());
  list.insert(list.begin() + order, this);
}

std::vector<TWinControl*> TWinControl::TabList() const { return tabOrder_; }

// Without a window there is nothing to do, because WindowStyle reads the flag when the window is
// created. The same holds for EnabledChanged.
void TWinControl::VisibleChanged() {
  if (handle_ != nullptr) ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::EnabledChanged() {
  if (handle_ != nullptr) EnableWindow(handle_, Enabled() ? TRUE : FALSE);
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : controls_)
    if (c->ParentFont()) {
      // Raised just for the copy, so code run by Assign can tell a font handed down by the parent
      // from one set on the child.
      c->applyingParentFont_ = true;
      c->Font()->Assign(Font());
      c->applyingParentFont_ = false;
    }
}

// Applies a change in client size to the children by their anchors. With dw = 20, a child anchored
// left and right grows by 20, one anchored right alone moves by 20, one anchored left alone stays,
// and one with neither moves by 10. Height works the same way with top and bottom.
void TWinControl::ClientResized(int dw, int dh) {
  const std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    const TAnchors a = c->Anchors();
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        w += dw;
      else
        l += dw;
    } else if (!a.Contains(akLeft)) {
      l += dw / 2;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        h += dh;
      else
        t += dh;
    } else if (!a.Contains(akTop)) {
      t += dh / 2;
    }
    c->SetBounds(l, t, w, h);
  }
}

void TWinControl::BoundsChanged() {
  if (handle_ == nullptr || movingWindow_) return;
  // SetWindowPos sends WM_WINDOWPOSCHANGED back to this control; the flag makes WndProc ignore it,
  // as the bounds are already stored.
  movingWindow_ = true;
  SetWindowPos(handle_, nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  movingWindow_ = false;
}

// By default a control claims no dialog key; one that uses the arrows itself, say, has to answer
// true.
bool TWinControl::WantsKey(Word /*key*/) const { return false; }

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::WndProc(TMessage& m) {
  // Handlers called below may free the control or its form, so both are watched and checked again
  // before further use.
  const std::weak_ptr<void> alive = Liveness();
  TForm* form = GetParentForm(this);
  // A form does not preview its own keys, or its handler would be called twice for one key.
  const bool preview = form != nullptr && form != this && form->KeyPreview();
  std::weak_ptr<void> formAlive = form != nullptr ? form->Liveness() : std::weak_ptr<void>();
  switch (m.Msg) {
    case WM_SETFOCUS:
      // Recorded before DoEnter, so an OnEnter handler already finds this control active.
      if (form != nullptr && form != this) form->activeControl_ = this;
      DoEnter();
      m.Result = 0;
      return;
    case WM_KILLFOCUS:
      DoExit();
      m.Result = 0;
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      Word key = static_cast<Word>(m.WParam);
      const TShiftState shift = vcl_detail::CurrentShiftState();
      // The form's handler comes first and gets the key by reference: setting it to 0 swallows the
      // key, and neither the control nor the dialog handling sees it.
      if (preview && form->OnKeyDown) form->OnKeyDown(form, key, shift);
      if (alive.expired()) return;
      if (key != 0) KeyDown(key, shift);
      if (alive.expired()) return;
      // A dialog key goes on to the form only if both handlers left it, the control does not want
      // it and the form still exists.
      if (key != 0 && IsDialogKey(key) && !WantsKey(key) && form != nullptr && !formAlive.expired())
        form->Perform(CM_DIALOGKEY, key, m.LParam);
      m.Result = 0;
      return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      Word key = static_cast<Word>(m.WParam);
      const TShiftState shift = vcl_detail::CurrentShiftState();
      if (preview && form->OnKeyUp) form->OnKeyUp(form, key, shift);
      if (alive.expired()) return;
      if (key != 0) KeyUp(key, shift);
      m.Result = 0;
      return;
    }
    case WM_CHAR: {
      char16_t ch = static_cast<char16_t>(m.WParam);
      if (preview && form->OnKeyPress) form->OnKeyPress(form, ch);
      if (alive.expired()) return;
      if (ch != 0) KeyPress(ch);
      m.Result = 0;
      return;
    }
    case WM_SYSCHAR:
      // Alt+letter on a window without menu bar: the system menu asks the
      // form with WM_MENUCHAR (high word MF_SYSMENU), as Windows does.
      if (form != nullptr && !formAlive.expired())
        m.Result = SendMessageW(form->Handle(), WM_MENUCHAR,
                                MAKEWPARAM(static_cast<WORD>(m.WParam), static_cast<WORD>(MF_SYSMENU)), 0);
      return;
    case WM_SETTEXT:
      SetTextValue(m.LParam == 0 ? UnicodeString() : UnicodeString(reinterpret_cast<const char16_t*>(m.LParam)));
      m.Result = TRUE;
      return;
    case WM_WINDOWPOSCHANGED:
      // Handles moves that come from the window side; those started by BoundsChanged are skipped.
      if (!movingWindow_ && m.LParam != 0) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
        // The old client size is read before the new bounds are stored, as the anchors work on the
        // difference.
        const int oldW = ClientWidth(), oldH = ClientHeight();
        const bool resized = pos->cx != Width() || pos->cy != Height();
        // The quiet variant is used because the window already has these bounds.
        SetBoundsQuietly(pos->x, pos->y, pos->cx, pos->cy);
        if (resized) {
          const int dw = ClientWidth() - oldW, dh = ClientHeight() - oldH;
          if (dw != 0 || dh != 0) ClientResized(dw, dh);
          Resize();
        }
      }
      m.Result = 0;
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      Broadcast(m);
      return;
    case WM_NCDESTROY:
      // Destroyed from outside (e.g. DestroyWindow by someone else).
      if (handle_ != nullptr) {
        // Saves the text while the window can still be asked, so a later Handle call recreates the
        // control with it.
        text_ = GetText();
        vcl_detail::UnregisterWindow(handle_);
        handle_ = nullptr;
      }
      m.Result = 0;
      return;
    default:
      TControl::WndProc(m);
  }
}

void TWinControl::DefaultHandler(TMessage& m) {
  m.Result = handle_ != nullptr ? DefWindowProcW(handle_, m.Msg, m.WParam, m.LParam) : 0;
}

void TWinControl::Broadcast(TMessage& m) {
  m.Result = 0;
  // A child's handler may add or remove siblings, so the walk uses a copy, and the check below
  // skips a child that has left meanwhile.
  const std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
    // Calls WndProc directly, which also reaches children without a window; a windowed child
    // passes a dialog message on to its own children in turn. The first nonzero Result ends the
    // walk.
    c->WndProc(m);
    if (m.Result != 0) return;
  }
}
