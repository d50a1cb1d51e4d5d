/*
 * Keeps a number within a range and mirrors it as text in an associated control. SetPosition and
 * SetThousands write the text, while Position reads it back, so what was typed there becomes the
 * position.
 */
#include "vcl/up_down.h"

#include <algorithm>

#include "vcl/sysutils.h"

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(false);
  SetBoundsQuietly(0, 0, 16, 24);
}

namespace {

// Decimal text with ',' between thousands when wanted.
UnicodeString PositionText(int value, bool thousands) {
  UnicodeString digits = IntToStr(value < 0 ? -value : value);
  if (thousands) {
    // Works from the right so that earlier commas do not shift later places: "1234567" becomes
    // "1234,567" at i = 4 and "1,234,567" at i = 1.
    for (int i = digits.Length() - 3; i > 0; i -= 3) digits.Insert(u",", i + 1);
  }
  return value < 0 ? u"-" + digits : digits;
}

bool ParsePosition(const UnicodeString& text, int& value) {
  std::u16string s;
  const UnicodeString trimmed = text.Trim();
  for (char16_t c : trimmed.u16())
    if (c != u',') s += c;
  return TryStrToInt(UnicodeString(s), value);
}

}  // namespace

int TUpDown::Position() const {
  if (associate_ != nullptr) {
    // Text that is no number or is out of range leaves the last good position in force.
    int v = 0;
    if (ParsePosition(associate_->Text(), v) && v >= std::min(min_, max_) && v <= std::max(min_, max_))
      position_ = v;
  }
  return position_;
}

void TUpDown::SetPosition(int p) {
  // Ordering the two limits keeps clamp valid when min_ is above max_.
  position_ = std::clamp(p, std::min(min_, max_), std::max(min_, max_));
  UpdateAssociate();
}

void TUpDown::SetThousands(bool t) {
  thousands_ = t;
  UpdateAssociate();
}

void TUpDown::SetAssociate(TWinControl* a) {
  if (associate_ != nullptr) RemoveFreeNotification(associate_);
  associate_ = a;
  if (a != nullptr) {
    FreeNotification(a);
    UpdateAssociate();
  }
}

void TUpDown::UpdateAssociate() {
  if (associate_ != nullptr) associate_->SetText(PositionText(position_, thousands_));
}

void TUpDown::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The associate is being destroyed, so the pointer must not outlive it.
  if (operation == opRemove && component == associate_) associate_ = nullptr;
}
