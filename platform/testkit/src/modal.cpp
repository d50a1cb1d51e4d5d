#include "testkit/modal.h"

namespace testkit {

void ExpectModalCaption(const UnicodeString& caption, std::function<void(TForm&)> handler) {
  vcl_standin::ExpectModal([caption, handler = std::move(handler)](TForm& form) {
    if (form.Caption() != caption)
      throw std::logic_error("expected the modal form \"" + caption.Utf8() + "\", met \"" + form.Caption().Utf8() + "\"");
    handler(form);
  });
}

void ExpectModalClick(const UnicodeString& buttonName) {
  vcl_standin::ExpectModal([buttonName](TForm& form) {
    TControl& button = Find<TControl>(form, buttonName);
    vcl_standin::UserClick(&button);
  });
}

void ExpectFileDialogAnswer(const UnicodeString& fileName) {
  vcl_standin::ExpectFileDialog([fileName](TOpenDialog& dialog) {
    dialog.SetFileName(fileName);
    return true;
  });
}

void ExpectFileDialogCancel() {
  vcl_standin::ExpectFileDialog([](TOpenDialog&) { return false; });
}

}  // namespace testkit
