// Containers: group boxes, radio groups, panels, bevels.
#pragma once

#include <vector>

#include "vcl/button.h"
#include "vcl/control.h"
#include "vcl/strings.h"

// Declares controls that group or frame other controls. The radio group carries the most state: a
// string list, the buttons that stand for its entries and the index of the chosen one, which have
// to stay in step. The panel and bevel setters only store a look for later reading; they neither
// repaint nor lay anything out.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TGroupBox"; }
};

// Items become radio buttons (Buttons(i)). SetItemIndex fires OnClick when it
// changes the selection (as the library); -1 selects none.
class TRadioGroup : public TWinControl {
 public:
  explicit TRadioGroup(TComponent* AOwner);
  ~TRadioGroup() override;
  UnicodeString ClassName() const override { return u"TRadioGroup"; }
  TStrings* Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  int Columns() const { return columns_; }
  void SetColumns(int c);  // lays the buttons out again
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  TRadioButton* Buttons(int index) const;

 private:
  friend struct VclUser;
  void RebuildButtons();
  // Has no default initializer, so the constructor must set it before Items() is used. Callers get
  // this same pointer and can edit the list directly, without passing through a method of the
  // group.
  TStrings* items_;
  // Plain pointers: clearing or shrinking the vector does not destroy the buttons.
  std::vector<TRadioButton*> buttons_;
  // Starts at -1, the value for no selection, so index 0 always means the first item.
  int itemIndex_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TPanel"; }
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut b) { bevelInner_ = b; }
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b) { bevelOuter_ = b; }
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int w) { bevelWidth_ = w; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b) { borderStyle_ = b; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }

 private:
  TBevelCut bevelInner_ = bvNone;
  // With the other defaults, a new panel has a raised outer bevel one pixel wide, no inner bevel
  // and no border.
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  TBorderStyle borderStyle_ = bsNone;
  TAlignment alignment_ = taCenter;
};

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* AOwner);
  UnicodeString ClassName() const override { return u"TBevel"; }
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape s) { shape_ = s; }
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle s) { style_ = s; }

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};
