// Finale's own top-level windows: its dialogs and message boxes. Each is owned
// by the main window, comes to the front with the focus when shown, and gives
// focus and foreground back to the main window when it closes. What a kind of
// window does with the keys it receives is its subclass's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace finale_standin::detail {

class HostWindow {
 public:
  virtual ~HostWindow() = default;
  HostWindow() = default;
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND Handle() const { return handle_; }
  // A key pressed (Shift, Ctrl and Alt themselves never come here); false
  // when the window does not act on it, and the key is logged.
  virtual bool OnKey(uint32_t vk, bool ctrl, bool alt) = 0;
  // A typed character (WM_CHAR).
  virtual void OnCharacter(char16_t) {}

 protected:
  void Close();

 private:
  friend HWND ShowHostWindowObject(const std::u16string&, std::shared_ptr<HostWindow>);
  HWND handle_ = nullptr;
};

// Creates the window, registers the object for it and puts it in front with
// the focus; answers the handle.
HWND ShowHostWindowObject(const std::u16string& title, std::shared_ptr<HostWindow> window);

// A message box of Finale's: Enter or Escape closes it.
class MessageWindow : public HostWindow {
 public:
  bool OnKey(uint32_t vk, bool ctrl, bool alt) override;
};

// The dialogs the main window's keys open (key_reactions.cpp dispatches).
void ShowPrintDialog();
// Ctrl+W: closes the current document, asking first when it has unsaved changes.
void CloseCurrentDocumentAsked();
void ShowImportDialog();
void ShowAudioDialog();

// Hands a path to the document opener, as FX_OpenDocument does; true when a
// document was opened.
bool OpenDocumentThroughOpener(const std::u16string& path);

}  // namespace finale_standin::detail
