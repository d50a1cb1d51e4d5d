// TUpDown: Position within Min..Max, shown in the Associate's text
// (with thousands separators when Thousands). Reading Position reads the
// associate's text back when it holds a number in range. SetPosition fires
// nothing but updates the associate (whose OnChange fires). The user's
// arrow clicks (vcl_standin::UserClickUpDown) fire OnChanging (may refuse),
// move by Increment (Wrap wraps), then OnClick, OnMouseUp.
#pragma once

#include "vcl/control.h"

typedef std::function<void(TObject* Sender, TUDBtnType Button)> TUDClickEvent;
typedef std::function<void(TObject* Sender, bool& AllowChange)> TUDChangingEvent;

class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TUpDown"; }
  int Min() const { return min_; }
  void SetMin(int m) { min_ = m; }
  int Max() const { return max_; }
  void SetMax(int m) { max_ = m; }
  int Position() const;
  void SetPosition(int p);  // clamped to Min..Max
  int Increment() const { return increment_; }
  void SetIncrement(int i) { increment_ = i; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool w) { wrap_ = w; }
  bool Thousands() const { return thousands_; }
  void SetThousands(bool t);
  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* a);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation o) { orientation_ = o; }

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend struct VclUser;
  void UpdateAssociate();
  int min_ = 0;
  int max_ = 100;
  mutable int position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  bool thousands_ = true;
  TWinControl* associate_ = nullptr;
  TUDOrientation orientation_ = udVertical;
};
