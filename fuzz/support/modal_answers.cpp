#include "modal_answers.h"

#include <vcl.h>
#include <vcl_standin.h>

#include <iterator>

namespace fuzz {

bool Clickable(const TControl* control) {
  return control != nullptr && control->IsShowing() && control->IsEffectivelyEnabled();
}

void AnswerTheNextModal(uint8_t choice) {
  vcl_standin::ExpectModal([choice](TForm& form) {
    static const char16_t* const kButtons[] = {u"YesBtn", u"OkBtn", u"NoBtn", u"CancelBtn", u"OKBtn", u"OKButton",
                                               u"CancelButton"};
    constexpr size_t kCount = std::size(kButtons);
    for (size_t k = 0; k < kCount; ++k) {
      // The search wraps round from choice % 7: choice 9 tries NoBtn first and OkBtn last. A null
      // cast result fails Clickable.
      auto* button = dynamic_cast<TControl*>(vcl_standin::FindByName(&form, kButtons[(choice + k) % kCount]));
      if (Clickable(button)) {
        vcl_standin::UserClick(button);
        return;
      }
    }
    form.Close();
  });
}

}  // namespace fuzz
