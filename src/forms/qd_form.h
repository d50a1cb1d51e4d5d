// QDForm: base of the program's dialogs. It keeps a dialog's custom values,
// position, size and control values as one 8-bit settings string in the
// registry (save / load / revert), collapses a modeless dialog to its caption
// while inactive, lets Alt+letter reach the accelerators of a dialog without
// menu, and tells controls when the mouse enters and leaves them.
//
// Settings string: "C<int>." per custom value, "T<text>." per custom string,
// "P<left>,<top>S<width>,<height>", then ":<k>:<value>" per owned component
// of a known class (k = index in the form's component list). Inside a value
// ":" travels as character 15; inside a custom string "." does.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <memory>

// The support library's window collapse (pFTX_ToggleWindowSize) lives with
// its key and window functions.
#include "host/support_keys_windows.h"

class QDForm : public TForm {
 public:
  explicit QDForm(TComponent* owner);
  ~QDForm() override;
  UnicodeString ClassName() const override { return u"QDForm"; }

  // The settings string of the form's current state.
  AnsiString getvalues();
  // Applies a settings string: custom values and strings, then (position)
  // the position, (size) the size, then the control values. A bad control
  // entry stops; with revertOnFailure the form then reverts to its defaults.
  void newvalues(AnsiString s, bool position, bool size, bool revertOnFailure);
  // The form's value under HKEY_CURRENT_USER "Software\BRELIMOR" ("" when
  // none is stored or it holds no text).
  AnsiString StoredSettings(AnsiString suffix) const;
  // Applies StoredSettings(suffix) with the position (and the size when
  // asked), reverting on a bad entry.
  void load(bool size, AnsiString suffix);
  // Writes getvalues() to the form's value.
  void save(AnsiString suffix);
  // Applies DefaultValues without position and size.
  void revert();
  // The registry value name: Name + suffix, with the first "_" and the
  // digits (and other characters up to "9" or from code 128) behind it
  // removed, so DActOpt_2 uses the value of DActOpt.
  UnicodeString ValueName(const AnsiString& suffix) const;

  // Custom values and strings of subclasses: getcustomvalue(0) is the count
  // of values, getcustomvalue(-1) the count of strings, both numbered from 1.
  virtual int getcustomvalue(int i);
  virtual void setcustomvalue(int i, int value);
  virtual AnsiString getcustomstring(int i);
  virtual void setcustomstring(int i, AnsiString text);

  void WndProc(TMessage& message) override;
  // What a modeless form does with a message: Alt+letter through the system
  // menu reaches the accelerators; WM_SETCURSOR updates the hover record.
  void MenuCharWndProc(TMessage& message);
  // Sends CM_MOUSELEAVE / CM_MOUSEENTER when the control under the mouse
  // changed; returns true when it sent one.
  bool CheckMousePosition();
  // Whether p is the recorded hover control and that control still lives.
  bool IsValidPtr(const void* p) const;
  // Has no effect (kept for the dialogs that call it).
  void VerifyScreenPosition(int width, int height);

  FTX_TOGGLEINFOSTORAGE ToggleInfo{};  // kept while collapsed
  // -1: collapse as the support library decides; 0 never; 1 always.
  int CollapseMode = -1;
  // The settings string taken at construction: what revert() restores.
  AnsiString DefaultValues;

 protected:
  // Takes DefaultValues from the current state. The base constructor takes
  // them before any subclass code runs; a subclass that builds its designed
  // controls in its constructor calls this once they exist and before it
  // sets its own fields, so that the defaults hold the designed state.
  void TakeDefaultValues();

 private:
  enum class EntryResult { Continue, Skipped, Stop };
  EntryResult ApplyEntry(TComponent* component, const AnsiString& value, bool position);
  void ApplyPosition(int left, int top, int width, int height, bool position, bool size);
  bool HoverAlive() const;
  void NotifyMouse(TControl* control, UINT message, bool& result);

  TControl* hoverControl_ = nullptr;  // HoverControl: the control under the mouse
  std::weak_ptr<void> hoverAlive_;    // expires when that control is destroyed
};

// Character that stands for ":" inside a control value and for "." inside
// a custom string of a settings string.
constexpr char kSettingsEscape = 15;
