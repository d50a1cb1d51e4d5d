// The options dialog as a window: show-time layout and language of the fixed
// controls, the list refresh when the document changes, the help button, the
// collapse / inactivate / close boxes and the size limits.
#include <algorithm>

#include "forms/dact_opt.h"
#include "forms/dialog_rules.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/window_properties.h"
#include "host/window_state.h"

namespace {

// 30 seconds, in days.
constexpr double kHintShownDays = 0.0003472222222222222;

}  // namespace

void TDActOpt::FormShow(TObject* /*sender*/) {
  if (Plugin.DActOpt == nullptr) SetCurrentOptionsDialog(this);
  SetWindowProperties(true, Handle());
  if (ListControl != nullptr) {
    ListControl->SetTop(ListTop);
    ListControl->SetLeft(ListLeft);
  }
  int height;
  // A btExtra1 more than 20 below Go limits the button height to the gap between them. If
  // ScaleDlgPos returned its argument, tops of 10 and 40 would give 40 - 10 - 4 = 26. Otherwise
  // the height is at most the scaled 25, less when the client area ends sooner.
  if (btExtra1->Visible() && btExtra1->Top() > OKBtn->Top() + 20)
    height = btExtra1->Top() - OKBtn->Top() - ScaleDlgPos(4);
  else
    height = std::min(ClientHeight() - OKBtn->Top() - ScaleDlgPos(4), ScaleDlgPos(25));
  for (TControl* button : std::initializer_list<TControl*>{OKBtn, CancelBtn, DefaultBtn, SubMask1})
    button->SetHeight(height);
  // A dialog without Go keeps its "Close" button.
  if (Host.language == 1) {
    if (GoAllowed) CancelBtn->SetCaption(u"Abbrechen");
    UndoBtn->SetCaption(u"Widerr.");
    RedoBtn->SetCaption(u"Aufr.");
    DefaultBtn->SetCaption(u"Standard");
    cbCollapse->SetCaption(u"inaktiv verbergen");
    Label1->SetCaption(u"nach Start:");
    cbAutoClose->SetCaption(u"schlie\u00DFen");
    cbInactivate->SetCaption(u"inaktiv");
  } else {
    if (GoAllowed) CancelBtn->SetCaption(u"&Cancel");
    DefaultBtn->SetCaption(u"Defaults");
  }
  if (IsShownModally() || (Kernel != nullptr && DialogRulesOf(Kernel->Utility).withoutModelessControls)) {
    for (TControl* control : std::initializer_list<TControl*>{UndoBtn, RedoBtn, Label1, cbCollapse, cbAutoClose,
                                                             cbInactivate})
      control->SetVisible(false);
  } else {
    // The handlers are called directly so that CollapseMode and the visibility of cbInactivate
    // match the boxes before any click.
    cbCollapseClick(nullptr);
    cbAutoCloseClick(nullptr);
  }
  if (!OKBtn->Enabled() && btExtra2->Visible() && btExtra2->CanFocus()) btExtra2->SetFocus();
  // Applies the first page's hint, as no page change has happened yet.
  PageControl1Change(nullptr);
  // Moves the width halfway towards 23, for example from 31 to 27. Height and left edge follow
  // from the new width, so they have to come after it.
  LMDSpeedButton1->SetWidth((LMDSpeedButton1->Width() + 23) / 2);
  LMDSpeedButton1->SetHeight(LMDSpeedButton1->Width());
  LMDSpeedButton1->SetLeft(TabSheet1->ClientWidth() - LMDSpeedButton1->Width());
}

void TDActOpt::FormActivate(TObject* /*sender*/) {
  // File and result lists do not mirror the document's contents, so a document change must not
  // refill them.
  if (ListControl == nullptr || ListKind == KindFileList || ListKind == KindResultList) return;
  // A switched document, then a staff or a group gone from the loaded lists
  // (the model reloads itself when it finds one): each refills the list.
  if (FinaleFileChanged(DocumentTitle)) {
    UpdateListBox();
    return;
  }
  if (Kernel == nullptr) return;
  if (Kernel->Instruments != nullptr && Kernel->Instruments->CheckUpdate(-1)) {
    UpdateListBox();
    return;
  }
  if (Kernel->Groups != nullptr && Kernel->Instruments != nullptr && Kernel->Groups->CheckUpdate(*Kernel->Instruments))
    UpdateListBox();
}

// A dialog that is already active gets no activation event, so a mouse press makes the same check
// for a changed document.
void TDActOpt::MyMouseDown(TObject* sender, TMouseButton, TShiftState, int, int) { FormActivate(sender); }

// Unchecked leaves the window alone; checked passes 1 and the grayed state 0.
void TDActOpt::FormDeactivate(TObject* /*sender*/) {
  if (cbCollapse->State() != cbUnchecked)
    pFTX_ToggleWindowSize(Handle(), 0, &ToggleInfo, cbCollapse->Checked() ? 1 : 0);
}

// Once the dialog is visible only its width can grow. With a minimum of 300 wide and 200 high, a
// request for 400 by 250 becomes 400 by 200, but 400 by 180 falls back to 300 by 200, because too
// small a height resets both.
void TDActOpt::FormCanResize(TObject* /*sender*/, int& newWidth, int& newHeight, bool& resize) {
  if (newHeight < MinHeight) {
    newHeight = MinHeight;
    newWidth = MinWidth;
  }
  if (Visible() && MinHeight != 0) newHeight = MinHeight;
  if (newWidth < MinWidth) newWidth = MinWidth;
  PageControl1->SetWidth(ClientWidth() - 2 * PageControl1->Left());
  resize = true;
}

void TDActOpt::PageControl1Change(TObject* /*sender*/) {
  TTabSheet* page = PageControl1->ActivePage();
  if (page == nullptr) return;
  // The form takes over the page's hint, which LMDSpeedButton1Click then tests; the button is
  // hidden on a page without one.
  SetHint(page->Hint());
  SetShowHint(page->ShowHint());
  LMDSpeedButton1->SetVisible(!page->Hint().IsEmpty());
}

void TDActOpt::LMDSpeedButton1Click(TObject* /*sender*/) {
  // Now counts in days. A second click within 30 seconds hides the hint, and zeroing the time
  // makes the next click show it again at once; after 40 seconds a click shows it anew.
  if (Now() - LastHintTime < kHintShownDays) {
    Application->HideHint();
    LastHintTime = 0;
  } else if (!Hint().IsEmpty()) {
    Application->ActivateHint(Mouse->CursorPos());
    LastHintTime = Now();
  }
}

void TDActOpt::cbCollapseClick(TObject* /*sender*/) {
  const TCheckBoxState state = cbCollapse->State();
  // The grayed third state maps to -1, apart from on (1) and off (0).
  CollapseMode = state == cbGrayed ? -1 : state == cbChecked ? 1 : 0;
}

// Hiding cbInactivate does not clear it: DoIt still reads its checked state.
void TDActOpt::cbAutoCloseClick(TObject* /*sender*/) { cbInactivate->SetVisible(!cbAutoClose->Checked()); }

// DoIt calls this after each run. For file lists it switches both buttons off; other dialogs keep
// their state.
void TDActOpt::CheckUndoRedo() {
  if (ListKind != KindFileList) return;
  UndoBtn->SetEnabled(false);
  RedoBtn->SetEnabled(false);
}
