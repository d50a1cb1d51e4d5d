/*
 * Keeps the ordered pages of a page control and shows one of them at a time. Sheets join and leave
 * through InsertPage and RemovePage, which keep the page list, the sheet's back pointer and its
 * parent in step. Changes of the active page go through SetActivePage, which shows the new sheet
 * and hides the old. FindNextPage picks the successor when the active page is hidden or removed
 * and when the user steps through the pages.
 */
#include "vcl/page_control.h"

#include <algorithm>

#include "vcl/exception.h"
#include "vcl/image_list.h"
#include "vcl/sysutils.h"

namespace {
constexpr int kSheetLeft = 4;
constexpr int kSheetTop = 24;
constexpr int kSheetRightMargin = 4;
constexpr int kSheetBottomMargin = 4;
}  // namespace

// ---- TTabSheet ----------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(false);
  // A sheet starts hidden; SetActivePage shows it when its turn comes.
  InitVisible(false);
}

TTabSheet::~TTabSheet() {
  // Leaves the page list, so the control does not keep a pointer to a destroyed sheet.
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc) {
  if (pc == pageControl_) return;
  // RemovePage clears pageControl_, so the sheet belongs to no control before it joins the new
  // one.
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  if (pc != nullptr) pc->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (pageControl_ == nullptr) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// The index counts the pages without this one. Moving A to 1 in A, B, C first leaves B, C and then
// gives B, A, C. Values out of range go to the nearest end.
void TTabSheet::SetPageIndex(int index) {
  if (pageControl_ == nullptr) return;
  auto& pages = pageControl_->pages_;
  std::erase(pages, this);
  index = std::clamp(index, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + index, this);
}

// Counts only visible tabs: if the second of three is hidden, the third has page index 2 but tab
// index 1.
int TTabSheet::TabIndex() const {
  if (pageControl_ == nullptr || !tabVisible_) return -1;
  int n = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return n;
    if (p->tabVisible_) ++n;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool v) {
  // Set before the search below, so the page being hidden cannot be picked as its own successor.
  // If no tab is visible, no page is active.
  tabVisible_ = v;
  if (!v && pageControl_ != nullptr && pageControl_->activePage_ == this)
    pageControl_->SetActivePage(pageControl_->FindNextPage(this, true, true));
}

// ---- TPageControl -------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) { SetBoundsQuietly(0, 0, 289, 193); }

TPageControl::~TPageControl() {
  // Sheets are children: the base destructor destroys them; they must not
  // come back to this half-destroyed control.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
  return pages_[static_cast<size_t>(index)];
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  // Must come before SetActivePage, which ignores sheets of other controls.
  page->pageControl_ = this;
  page->SetParent(this);
  PlaceSheet(page);
  if (activePage_ == nullptr && page->TabVisible()) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  // The successor is looked for while the page is still in the list, since the search starts from
  // its place.
  TTabSheet* next = activePage_ == page ? FindNextPage(page, true, true) : activePage_;
  // The search goes full circle and returns the page itself when no other tab is visible.
  if (next == page) next = nullptr;
  std::erase(pages_, page);
  page->pageControl_ = nullptr;
  if (page->Parent() == this) page->SetParent(nullptr);
  if (activePage_ == page) {
    // Cleared first so that SetActivePage does not touch the sheet that has just left.
    activePage_ = nullptr;
    SetActivePage(next);
  }
}

void TPageControl::PlaceSheet(TTabSheet* page) {
  // Fills the control inside its margins; a control smaller than those gives a size of 0, not a
  // negative one.
  page->SetBounds(kSheetLeft, kSheetTop, std::max(0, Width() - kSheetLeft - kSheetRightMargin),
                  std::max(0, Height() - kSheetTop - kSheetBottomMargin));
}

void TPageControl::Resize() {
  for (TTabSheet* p : pages_) PlaceSheet(p);
  TWinControl::Resize();
}

// Ignores a sheet of another control. Null leaves no page active. Neither OnChanging nor OnChange
// is called here.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page != nullptr && page->pageControl_ != this) return;
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  activePage_ = page;
  if (page != nullptr) page->SetVisible(true);
  if (old != nullptr) old->SetVisible(false);
}

int TPageControl::ActivePageIndex() const { return activePage_ != nullptr ? activePage_->PageIndex() : -1; }

// An index out of range leaves no page active, where Pages would throw.
void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetImages(TCustomImageList* images) {
  if (images_ != nullptr) RemoveFreeNotification(images_);
  images_ = images;
  if (images != nullptr) FreeNotification(images);
}

// Searches in a circle from the current page, which is itself tried last. Returns null if there
// are no pages or no tab qualifies.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  const int n = PageCount();
  if (n == 0) return nullptr;
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (pages_[static_cast<size_t>(i)] == current) start = i;
  // With no current page, going forward begins at the first page and going back at the last.
  if (start < 0) start = goForward ? n - 1 : 0;
  for (int step = 1; step <= n; ++step) {
    // The added n keeps the index from being negative: with 3 pages, one step back from 0 gives -1
    // and then 2.
    const int i = ((start + (goForward ? step : -step)) % n + n) % n;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
    if (!checkTabVisible || p->TabVisible()) return p;
  }
  return nullptr;
}

// Unlike SetActivePage, this asks OnChanging first, and a refusal leaves the page as it is.
// OnChange follows once the new page is active.
void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
  TTabSheet* next = FindNextPage(activePage_, goForward, checkTabVisible);
  if (next == nullptr || next == activePage_) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(next);
  if (OnChange) OnChange(this);
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The image list is not owned, so the pointer is cleared when the list is destroyed elsewhere.
  if (operation == opRemove && component == images_) images_ = nullptr;
}
