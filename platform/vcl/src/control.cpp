/*
 * Holds the state shared by visual controls and passes changes on. Most setters compare the new
 * value with the stored one, return if nothing changed, then store it and call a hook such as
 * VisibleChanged or TextChanged, which classes like TForm and TCustomEdit redefine. Questions
 * about showing, enabling and screen position are answered by walking up the parent_ chain. The
 * font handler and the parent-font code share applyingParentFont_, and BringToFront and SendToBack
 * reorder the parent's own list.
 */
#include "vcl/control.h"

#include <stdexcept>

#include "vcl/form.h"
#include "vcl/screen.h"

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), font_(new TFont) {
  // A direct change to the font ends the following of the parent's font. Copies from the parent
  // also fire this handler, so applyingParentFont_ marks them and keeps parentFont_ set.
  font_->OnChange = [this](TObject*) {
    if (!applyingParentFont_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Drops the mouse capture first, so that Mouse is not left pointing at a destroyed control.
  if (Mouse != nullptr && Mouse->Capture() == this) Mouse->SetCapture(nullptr);
  if (parent_ != nullptr) parent_->RemoveControl(this);
  delete canvas_;
  delete font_;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw std::logic_error("stand-in: a control cannot be its own parent");
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (parent != nullptr) {
    parent->InsertControl(this);
    if (parentFont_) {
      applyingParentFont_ = true;
      font_->Assign(parent->Font());
      applyingParentFont_ = false;
    }
    if (parentShowHint_) showHint_ = parent->ShowHint();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width != width_ || height != height_) {
    // CanResize gets references and may rewrite the size, so the test for an unchanged rectangle
    // has to come after it. A refusal drops the new left and top as well; a pure move does not
    // ask.
    if (!CanResize(width, height)) return;
  }
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  // The client size is read before the members change, because it can be derived from them.
  // Widening a form from 320 to 400 with frame sides of 4 gives dw = 392 - 312 = 80.
  const int oldClientWidth = ClientWidth();
  const int oldClientHeight = ClientHeight();
  const bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  BoundsChanged();
  if (resized) {
    const int dw = ClientWidth() - oldClientWidth;
    const int dh = ClientHeight() - oldClientHeight;
    if (dw != 0 || dh != 0) ClientResized(dw, dh);
    Resize();
  }
}

// Stores the bounds without clamping, CanResize or notifications. The constructors of edits, memos
// and forms use it for their default size.
void TControl::SetBoundsQuietly(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

bool TControl::CanResize(int& /*newWidth*/, int& /*newHeight*/) { return true; }

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetAlign(TAlign a) {
  if (a != alNone) throw std::logic_error("stand-in: Align other than alNone not supported");
  align_ = a;
}

TPoint TControl::ClientOrigin() const { return TPoint(0, 0); }

TPoint TControl::ClientToScreen(const TPoint& p) const {
  const TPoint origin = ClientOrigin();
  // Each level adds its own offset and the parent does the rest. With zero client origins, x = 5
  // in a control at left 10 inside a parent at left 100 becomes 15, then 115.
  const TPoint inParent(p.x + origin.x + left_, p.y + origin.y + top_);
  return parent_ != nullptr ? parent_->ClientToScreen(inParent) : inParent;
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  // The mapping to the screen is a pure shift, so subtracting the place where (0, 0) lands
  // reverses it.
  const TPoint zero = ClientToScreen(TPoint(0, 0));
  return TPoint(p.x - zero.x, p.y - zero.y);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
}

bool TControl::IsShowing() const {
  // The walk starts at the control itself, so one hidden link anywhere up the chain makes the
  // answer false.
  for (const TControl* c = this; c != nullptr; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  EnabledChanged();
}

bool TControl::IsEffectivelyEnabled() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

// Goes through SetTextValue, the step that TCustomEdit and TMemo replace, so their length limit
// and line handling apply here too.
void TControl::SetText(const UnicodeString& text) { SetTextValue(text); }

void TControl::SetTextValue(const UnicodeString& text) {
  if (text == text_) return;
  text_ = text;
  TextChanged();
}

void TControl::SetParentFont(bool p) {
  parentFont_ = p;
  if (p && parent_ != nullptr) {
    applyingParentFont_ = true;
    font_->Assign(parent_->Font());
    applyingParentFont_ = false;
  }
}

void TControl::FontChanged() {
  if (canvas_ != nullptr) canvas_->Font()->Assign(font_);
}

TCanvas* TControl::Canvas() const {
  // The canvas is made on first use and takes over the current font; from then on FontChanged
  // keeps the two fonts in step.
  if (canvas_ == nullptr) {
    canvas_ = new TCanvas;
    canvas_->Font()->Assign(font_);
  }
  return canvas_;
}

// Calls WndProc directly and returns its Result, so the message has been handled when this
// returns.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wParam;
  m.LParam = lParam;
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { DefaultHandler(message); }

void TControl::DefaultHandler(TMessage& message) { message.Result = 0; }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::BringToFront() {
  if (parent_ == nullptr) return;
  auto& list = parent_->controls_;
  std::erase(list, this);
  list.push_back(this);
}

void TControl::SendToBack() {
  if (parent_ == nullptr) return;
  auto& list = parent_->controls_;
  std::erase(list, this);
  list.insert(list.begin(), this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
}

// Keeps climbing after a match, so the outermost form wins when forms are nested. A form passed in
// counts itself, and null gives null.
TForm* GetParentForm(const TControl* control) {
  TForm* found = nullptr;
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (auto* f = dynamic_cast<const TForm*>(c)) found = const_cast<TForm*>(f);
  return found;
}
