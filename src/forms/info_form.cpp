/*
 * Builds a sizeable window with a bold heading, a read-only memo and a close button, and attaches
 * its handlers at the end of the constructor. Showing the form loads its stored state, then fits
 * the client area to the controls. The button saves that state and releases the form, and
 * destruction clears the shared pointer Plugin.FInfoForm.
 */
#include "forms/info_form.h"

#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/window_properties.h"

namespace {

constexpr TColor kInfoBackground = clInfoBk;
constexpr int kMargin = 4;  // between the controls and the client edge

}  // namespace

TFInfoForm::TFInfoForm(TComponent* owner) : QDForm(owner) {
  SetName(u"FInfoForm");
  SetBorderStyle(bsSizeable);
  SetBorderIcons(TBorderIcons{biMinimize, biMaximize});
  SetClientWidth(537);
  SetClientHeight(248);
  SetCaption(u"Info");
  Font()->SetHeight(-11);
  Font()->SetName(u"MS Sans Serif");

  Memo1 = new TMemo(this);
  Memo1->SetName(u"Memo1");
  Memo1->SetParent(this);
  Memo1->SetBounds(8, 29, 521, 188);
  Memo1->SetReadOnly(true);
  Memo1->SetScrollBars(ssBoth);
  Memo1->SetColor(kInfoBackground);
  Memo1->Lines()->Add(u"Memo1");

  lbTitle = new TLabel(this);
  lbTitle->SetName(u"lbTitle");
  lbTitle->SetParent(this);
  lbTitle->SetBounds(10, 8, 45, 16);
  lbTitle->SetParentFont(false);
  lbTitle->Font()->SetName(u"MS Sans Serif");
  lbTitle->Font()->SetHeight(-13);
  lbTitle->Font()->SetStyle(TFontStyles{fsBold});
  lbTitle->SetCaption(u"lbTitle");

  btOK = new TLMDButton(this);
  btOK->SetName(u"btOK");
  btOK->SetParent(this);
  btOK->SetBounds(10, 224, 103, 20);
  btOK->SetCaption(u"Close");
  btOK->SetDefault(true);
  btOK->SetCancel(true);
  btOK->SetModalResult(mrOk);
  btOK->OnClick = [this](TObject* sender) { btOKClick(sender); };

  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
}

TFInfoForm::~TFInfoForm() = default;

void TFInfoForm::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  load(true, "");
  CollapseMode = 0;
  if (Host.language == 1) btOK->SetCaption(u"Schließen");
  // The client area fits around the controls; this replaces a restored size.
  SetClientHeight(btOK->Top() + btOK->Height() + kMargin);
  // With the constructor's bounds the fit gives 8 + 521 + 4 = 533 by 224 + 20 + 4 = 248.
  SetClientWidth(Memo1->Left() + Memo1->Width() + kMargin);
  SetClientHeight(btOK->Top() + btOK->Height() + kMargin);
  // Anchors come last: set before the fit, they would stretch the memo and move the button while
  // the client size changes.
  Memo1->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  btOK->SetAnchors(TAnchors{akLeft, akBottom});
}

void TFInfoForm::btOKClick(TObject*) {
  save("");
  // Release defers freeing the form until this handler, which the form's own button called, has
  // returned.
  Release();
}

void TFInfoForm::FormDestroy(TObject*) {
  // A pointer to a different form must survive this one's destruction.
  if (Plugin.FInfoForm == this) Plugin.FInfoForm = nullptr;
}
