// TControl (every control), TGraphicControl (windowless: labels, bevels,
// images, speed buttons) and TWinControl (controls with a window handle).
//
// Properties are getter/setter pairs: Caption() / SetCaption(...). A setter
// whose real counterpart has effects has them here (documented per class).
// Events are public std::function members named as in the library.
#pragma once

#include <windows.h>

#include <vector>

#include "vcl/component.h"
#include "vcl/events.h"
#include "vcl/graphics.h"
#include "vcl/messages.h"

class TWinControl;
class TForm;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  UnicodeString ClassName() const override { return u"TControl"; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  // Size changes ask CanResize (OnCanResize of forms) first, then move the
  // anchored children (Anchors), then fire OnResize.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  virtual void SetClientWidth(int v) { SetWidth(v); }
  virtual void SetClientHeight(int v) { SetHeight(v); }
  TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }
  // Client coordinates of this control <-> screen coordinates.
  TPoint ClientToScreen(const TPoint& p) const;
  TPoint ScreenToClient(const TPoint& p) const;
  // Offset of the client area inside the control's bounds (forms: frame).
  virtual TPoint ClientOrigin() const;

  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors a) { anchors_ = a; }
  // Only alNone: aligned layout is not simulated (others throw std::logic_error).
  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible.
  bool IsShowing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  // Enabled and every parent enabled (what a user can reach).
  bool IsEffectivelyEnabled() const;

  // Caption and Text are one text, as in the library.
  UnicodeString Caption() const { return GetText(); }
  void SetCaption(const UnicodeString& text) { SetText(text); }
  UnicodeString Text() const { return GetText(); }
  void SetText(const UnicodeString& text);

  const UnicodeString& Hint() const { return hint_; }
  void SetHint(const UnicodeString& hint) { hint_ = hint; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool s) { showHint_ = s; parentShowHint_ = false; }
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool p) { parentShowHint_ = p; }

  // The control's font; with ParentFont (the default) it follows the parent's.
  TFont* Font() const { return font_; }
  void SetFont(const TFont* font) { font_->Assign(font); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool p);
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  // A canvas whose font starts as (and follows) the control's font.
  TCanvas* Canvas() const;

  // Sends the message to the control's window procedure; returns its Result.
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
  // The control's window procedure (TWinControls also get the messages sent
  // to their Handle). Unhandled messages go to DefaultHandler.
  virtual void WndProc(TMessage& message);
  virtual void DefaultHandler(TMessage& message);

  // Fires OnClick (and does what a click of this kind of control does:
  // buttons set their form's ModalResult first).
  virtual void Click();
  void Invalidate() {}
  void Repaint() {}
  void Refresh() {}
  void Update() {}
  void BringToFront();
  void SendToBack();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  virtual UnicodeString GetText() const { return text_; }
  // Stores the text, then TextChanged() when it differs (edits: always).
  virtual void SetTextValue(const UnicodeString& text);
  virtual void TextChanged() {}
  virtual void FontChanged();
  virtual bool CanResize(int& newWidth, int& newHeight);
  virtual void Resize();
  // The client area grew by dw, dh: anchored children follow.
  virtual void ClientResized(int /*dw*/, int /*dh*/) {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  // After Left/Top/Width/Height changed (windowed controls move their window).
  virtual void BoundsChanged() {}
  void Notification(TComponent* component, TOperation operation) override;
  void SetBoundsQuietly(int left, int top, int width, int height);
  void InitVisible(bool visible) { visible_ = visible; }

  UnicodeString text_;

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAnchors anchors_{akLeft, akTop};
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  UnicodeString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TFont* font_;
  bool parentFont_ = true;
  bool applyingParentFont_ = false;
  TColor color_ = clBtnFace;
  mutable TCanvas* canvas_ = nullptr;
};

class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  UnicodeString ClassName() const override { return u"TGraphicControl"; }
};

// A windowed control. Its window (a stand-in window, created on first use of
// Handle()) routes every message sent to it to WndProc.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  // Destroys the child controls (as the library does), then the window.
  ~TWinControl() override;
  UnicodeString ClassName() const override { return u"TWinControl"; }

  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded() { Handle(); }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;

  // Focus: the form's ActiveControl, Screen->ActiveControl and Win32 focus.
  // SetFocus throws EInvalidOperation "Cannot focus a disabled or invisible
  // window" when the control or a parent is hidden or disabled.
  virtual void SetFocus();
  bool Focused() const;
  bool CanFocus() const;
  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool t) { tabStop_ = t; }
  // Children in tab order.
  std::vector<TWinControl*> TabList() const;

  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;

 protected:
  // Window class name and styles of the stand-in window.
  virtual UnicodeString WindowClassName() const { return ClassName(); }
  virtual DWORD WindowStyle() const;
  virtual DWORD WindowExStyle() const { return 0; }
  virtual void CreateWnd();
  void DestroyHandle();
  // Keys: which ones the control keeps instead of leaving them to the form's
  // dialog-key handling (Tab, Enter, Escape, arrows).
  virtual bool WantsKey(Word key) const;
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void KeyPress(char16_t& key);
  virtual void DoEnter();
  virtual void DoExit();
  UnicodeString GetText() const override;
  void SetTextValue(const UnicodeString& text) override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void FontChanged() override;
  void ClientResized(int dw, int dh) override;
  void BoundsChanged() override;

 private:
  friend class TControl;
  friend class TForm;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

 protected:
  // Offers a CM_DIALOGKEY / CM_DIALOGCHAR message to the child controls in
  // creation order until one handles it (non-zero Result).
  void Broadcast(TMessage& message);

 private:
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabOrder_;
  HWND handle_ = nullptr;
  bool tabStop_ = true;
  bool movingWindow_ = false;
};

// The control whose window is hWnd, or null.
TWinControl* FindControl(HWND hWnd);
// The form a control sits on (walking Parent), or null.
TForm* GetParentForm(const TControl* control);
