// Helpers over the modal driver for tests and scenario scripts.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include <vcl_standin.h>

namespace testkit {

// Expects the next modal form to be a T (dynamic_cast); another class fails
// with std::logic_error naming both.
template <typename T>
void ExpectModalOf(std::function<void(T&)> handler) {
  vcl_standin::ExpectModal([handler = std::move(handler)](TForm& form) {
    T* typed = dynamic_cast<T*>(&form);
    if (typed == nullptr)
      throw std::logic_error("expected a modal form of another class, met " + form.ClassName().Utf8() +
                             " \"" + form.Caption().Utf8() + "\"");
    handler(*typed);
  });
}

// Expects the next modal form to carry this caption.
void ExpectModalCaption(const UnicodeString& caption, std::function<void(TForm&)> handler);

// Expects a modal form and presses the button of that name on it (a user
// click), e.g. ExpectModalClick(u"OKBtn").
void ExpectModalClick(const UnicodeString& buttonName);

// Expects a file dialog and answers it with this file (OK), or cancels it.
void ExpectFileDialogAnswer(const UnicodeString& fileName);
void ExpectFileDialogCancel();

// The component named name on form (searched through owned components);
// throws std::logic_error when missing or of another class.
template <typename T>
T& Find(TComponent& owner, const UnicodeString& name) {
  TComponent* c = vcl_standin::FindByName(&owner, name);
  if (c == nullptr) throw std::logic_error("no component named " + name.Utf8());
  T* typed = dynamic_cast<T*>(c);
  if (typed == nullptr)
    throw std::logic_error("component " + name.Utf8() + " is a " + c->ClassName().Utf8());
  return *typed;
}

}  // namespace testkit
