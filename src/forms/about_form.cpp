/*
 * Builds a dialog in code and leaves the text that depends on the host until it is shown. The
 * constructor creates the button, the panel and the panel's image and labels with fixed positions
 * and English captions, and hooks up FormShow. FormShow then reads Host to put the version in the
 * title and to swap in German captions. Labels come from MakeLabel with one common setup, which
 * the constructor adjusts where a label needs its own font, colour or layout.
 */
#include "forms/about_form.h"

#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/window_properties.h"

namespace {

// TColor holds red in the lowest byte and blue in the third, so 0x000080 is red 128 without green
// or blue.
constexpr TColor kMaroon = 0x000080;
constexpr TColor kAddressBackground = 10092492;  // red 204, green 255, blue 153
const char16_t* const kWebAddress = u"www.quodeck.example.org";

// The owner frees the label and the parent displays it, so callers keep the returned pointer
// without deleting it.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top,
                  int width, int height, const char16_t* caption) {
  auto* label = new TLabel(owner);
  label->SetName(name);
  label->SetParent(parent);
  label->SetBounds(left, top, width, height);
  // Turned off before the caption is set: an auto-sizing label would shrink to its text, and
  // centring would have no spare width to work in.
  label->SetAutoSize(false);
  label->SetAlignment(taCenter);
  label->SetCaption(caption);
  return label;
}

}  // namespace

TAboutBox::TAboutBox(TComponent* owner) : QDForm(owner) {
  SetName(u"AboutBox");
  SetBorderStyle(bsDialog);
  SetClientWidth(315);
  SetClientHeight(252);
  SetCaption(u"About Quodeck");
  // A negative height is the character height in pixels without internal leading: 11 pixels at 96
  // dpi is 11 * 72 / 96, about 8 points.
  Font()->SetHeight(-11);
  Font()->SetName(u"MS Sans Serif");
  SetPosition(poScreenCenter);

  BitBtn1 = new TLMDButton(this);
  BitBtn1->SetName(u"BitBtn1");
  BitBtn1->SetParent(this);
  BitBtn1->SetBounds(56, 224, 81, 24);
  BitBtn1->SetAnchors(TAnchors{akLeft, akBottom});
  BitBtn1->SetCaption(u"&OK");
  // Enter and Escape both press this button, so either key closes the modal box with mrOk.
  BitBtn1->SetDefault(true);
  BitBtn1->SetCancel(true);
  BitBtn1->SetModalResult(mrOk);

  Panel2 = new TPanel(this);
  Panel2->SetName(u"Panel2");
  Panel2->SetParent(this);
  // The panel ends at 8 + 212 = 220, four pixels above the button, which ends at 224 + 24 = 248 of
  // the 252 client height; a taller panel must move both.
  Panel2->SetBounds(8, 8, 301, 212);
  Panel2->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  Panel2->SetBevelInner(bvRaised);
  Panel2->SetBevelOuter(bvLowered);
  Panel2->SetCaption(u"");

  Image1 = new TImage(this);
  Image1->SetName(u"Image1");
  Image1->SetParent(Panel2);
  Image1->SetBounds(13, 19, 69, 69);

  Label6 = MakeLabel(this, Panel2, u"Label6", 95, 16, 193, 49,
                     u"Quodeck - Plug-In Collection for Finale");
  Label6->Font()->SetStyle(TFontStyles{fsBold});
  Label6->Font()->SetHeight(-13);
  Label6->SetWordWrap(true);
  Label6->SetLayout(tlCenter);

  Label7 = MakeLabel(this, Panel2, u"Label7", 95, 61, 193, 13, u"Editing tools for engravers");
  Label7->Font()->SetColor(kMaroon);
  Label7->Font()->SetStyle(TFontStyles{fsBold});

  Label10 = MakeLabel(this, Panel2, u"Label10", 12, 98, 278, 16, u"by the Quodeck team");
  Label10->Font()->SetColor(kMaroon);
  Label10->Font()->SetStyle(TFontStyles{fsBold});
  Label10->Font()->SetHeight(-13);

  Label1 = MakeLabel(this, Panel2, u"Label1", 12, 117, 278, 29,
                     u"Produced and distributed by Quodeck Music Software");
  Label1->SetWordWrap(true);
  Label1->Font()->SetColor(kMaroon);

  Label8 = MakeLabel(this, Panel2, u"Label8", 12, 149, 278, 16,
                     u"For documentation, updates and support please visit");
  Label8->SetAnchors(TAnchors{akLeft, akTop, akRight});
  Label8->SetColor(kAddressBackground);
  Label8->SetLayout(tlBottom);

  Label9 = MakeLabel(this, Panel2, u"Label9", 12, 166, 278, 16, u"");
  Label9->SetAnchors(TAnchors{akLeft, akTop, akRight});
  Label9->SetColor(kAddressBackground);
  Label9->SetLayout(tlBottom);

  CustomLabel = MakeLabel(this, Panel2, u"CustomLabel", 4, 188, 286, 14,
                          u"Finale is a trademark of MakeMusic! Inc.");
  CustomLabel->SetAnchors(TAnchors{akLeft, akRight, akBottom});
  CustomLabel->Font()->SetColor(kMaroon);

  OnShow = [this](TObject* sender) { FormShow(sender); };
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  // The version is joined to the title as it is, so any space between them has to come from
  // Host.QDVersion.
  const UnicodeString version = UnicodeString(AnsiString(Host.QDVersion));
  // Any language value other than 1 keeps the constructor's English captions.
  if (Host.language == 1) {
    Label6->SetCaption(u"Quodeck - Plug-In Collection für Finale");
    Label7->SetCaption(u"Werkzeuge für Notensetzer");
    SetCaption(UnicodeString(u"Über Quodeck") + version);
    Label8->SetCaption(u"Dokumentation, Updates und Support:");
    CustomLabel->SetCaption(u"Finale ist ein Warenzeichen von MakeMusic! Inc.");
  } else {
    SetCaption(Caption() + version);
  }
  Label9->SetCaption(kWebAddress);
}
