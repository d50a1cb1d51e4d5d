// TPageControl and TTabSheet. A sheet joins a page control through
// SetPageControl (it becomes its last page and its child). Setting
// ActivePage / ActivePageIndex fires nothing; the user's tab click
// (vcl_standin::UserSelectPage) fires OnChanging (may refuse) then OnChange.
// Sheets fill the page control less the tabs: left 4, top 24, width - 8,
// height - 28.
#pragma once

#include <vector>

#include "vcl/control.h"

class TPageControl;
class TCustomImageList;

class TTabSheet : public TWinControl {
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  UnicodeString ClassName() const override { return u"TTabSheet"; }
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* pc);
  int PageIndex() const;
  void SetPageIndex(int index);
  // Index among the visible tabs, -1 when the tab is hidden.
  int TabIndex() const;
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int i) { imageIndex_ = i; }
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  int imageIndex_ = -1;
  bool tabVisible_ = true;
};

class TPageControl : public TWinControl {
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  UnicodeString ClassName() const override { return u"TPageControl"; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const;  // EListError out of range
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);  // out of range: no page active
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* images);
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  void SelectNextPage(bool goForward, bool checkTabVisible = true);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Resize() override;

 private:
  friend class TTabSheet;
  friend struct VclUser;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void PlaceSheet(TTabSheet* page);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
  TCustomImageList* images_ = nullptr;
};
