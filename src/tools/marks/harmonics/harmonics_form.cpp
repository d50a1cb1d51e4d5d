/*
 * Builds the Harmonics dialog in code and carries a run from its controls to HarmonicsKernel. The
 * constructor creates the controls with their initial values and fits the window around them;
 * showing the form translates the texts if needed, loads the saved values and brings the dependent
 * controls into step. A click on Go saves the values, reads them through Inputs, runs the kernel,
 * hands the focus back to Finale and redraws the music. Several of these dialogs can be open at
 * once, so the form keeps both Tools.HarmonicsForm and Plugin.ModelessForms correct when it goes
 * away.
 */
#include "tools/marks/harmonics/harmonics_form.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "forms/designed_control.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/window_properties.h"
#include "tools/marks/harmonics/harmonics_kernel.h"

namespace {

constexpr int kClientWidth = 336;
constexpr int kClientHeight = 305;
constexpr int kGrowStep = 5;
constexpr int kMargin = 5;
constexpr int kLargerFont = -12;
constexpr int kDefaultInterval = 4;
constexpr int kDefaultSize = 60;

// The order carries meaning: WorkOn's item index goes to the kernel unchanged as its mode, so the
// German list must keep the same sequence.
const char16_t* const kItemsEnglish[] = {
    u"&all theoretical harmonics",
    u"all &violin harmonics",
    u"&fourths, fifths, and sixths only",
    u"fourths and fifths &only",
    u"the following &interval only  (fourth=4):",
    u"a&ll intervals",
};
const char16_t* const kItemsGerman[] = {
    u"alle &Obert\u00F6ne",
    u"alle &Geigenflageolette",
    u"&nur Quarten, Quinten und Sexten",
    u"nur &Quarten und Quinten",
    u"nur das &folgende Interfall (Quarte=4):",
    u"alle &Intervalle",
};

// The text as a whole decimal number (an optional sign, then digits only).
bool WholeNumber(const UnicodeString& text, int& value) {
  // std::from_chars takes a minus sign but no plus, so a plus is skipped first. Empty text, a lone
  // plus and a number too large for int fail. "12a" fails too, because the parse stops before the
  // end of the text, but by then value holds 12, so a caller must set its own fallback.
  const std::string s = AnsiString(text).str();
  const char* first = s.data();
  const char* last = first + s.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last;
}

}  // namespace

// TakeDefaultValues has to follow BuildControls, which gives the controls their initial values,
// and FitToControls measures controls that must already exist.
THarmonicsForm::THarmonicsForm(TComponent* owner) : QDForm(owner) {
  BuildControls();
  TakeDefaultValues();
  FitToControls();
}

// A newer Harmonics dialog may have been opened since this one, so the pointer is cleared just
// when it still refers to this form.
THarmonicsForm::~THarmonicsForm() {
  if (Tools.HarmonicsForm == this) Tools.HarmonicsForm = nullptr;
}

void THarmonicsForm::BuildControls() {
  SetName(u"HarmonicsForm");
  SetBorderStyle(bsDialog);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  SetCaption(u"QD Harmonics");
  SetShowHint(true);
  SetHint(u"This plug-in turns into diamonds the upper notes of \r\nharmonics which have been written as an "
          u"interval. \r\nUpon playback, you will hear the sounding pitch.");

  WorkOn = MakeControl<TRadioGroup>(this, this, u"WorkOn", 7, 7, 321, 146);
  WorkOn->SetParentFont(false);
  WorkOn->Font()->SetHeight(kLargerFont);
  WorkOn->SetCaption(u" pro&cess: ");
  for (const char16_t* item : kItemsEnglish) WorkOn->Items()->Add(item);
  WorkOn->SetItemIndex(0);

  Interval = MakeControl<TEdit>(this, this, u"Interval", 217, 106, 23, 21);
  Interval->SetParentFont(false);
  Interval->Font()->SetHeight(kLargerFont);
  Interval->SetText(u"4");
  UpDown1 = MakeControl<TUpDown>(this, this, u"UpDown1", 240, 106, 15, 21);
  // The range holds for the arrows; Inputs reads the edit's text, not this position.
  UpDown1->SetMin(1);
  UpDown1->SetMax(30);
  UpDown1->SetAssociate(Interval);
  UpDown1->SetPosition(kDefaultInterval);

  OverWrite = MakeControl<TCheckBox>(this, this, u"OverWrite", 8, 168, 215, 18);
  OverWrite->SetCaption(u"over&write existing notehead alterations");
  playback = MakeControl<TCheckBox>(this, this, u"playback", 8, 192, 217, 18);
  playback->SetCaption(u"&prepare for correct playback");
  playback->SetChecked(true);
  cbHarpHarmonics = MakeControl<TCheckBox>(this, this, u"cbHarpHarmonics", 230, 164, 98, 41);
  cbHarpHarmonics->SetCaption(u"&harp harmonics \r\n(single notes \r\nwith circle)");

  // Inputs reads neither of the two hidden edits: the kernel picks the diamond's character itself
  // from the music font layout.
  character = MakeControl<TLabel>(this, this, u"character", 8, 221, 133, 13);
  character->SetCaption(u"dia&mond character number:");
  character->SetVisible(false);
  DiamondChar = MakeControl<TEdit>(this, this, u"DiamondChar", 145, 218, 33, 21);
  DiamondChar->SetText(u"79");
  DiamondChar->SetVisible(false);
  character->SetFocusControl(DiamondChar);
  Label2 = MakeControl<TLabel>(this, this, u"Label2", 187, 221, 100, 13);
  Label2->SetCaption(u"for &black noteheads:");
  Label2->SetVisible(false);
  BlackDiamond = MakeControl<TEdit>(this, this, u"BlackDiamond", 291, 218, 33, 21);
  BlackDiamond->SetText(u"79");
  BlackDiamond->SetVisible(false);
  Label2->SetFocusControl(BlackDiamond);

  AddSound = MakeControl<TCheckBox>(this, this, u"AddSound", 8, 248, 153, 18);
  AddSound->SetCaption(u"add &sounding pitch  -  size:");
  Percentage = MakeControl<TEdit>(this, this, u"Percentage", 165, 246, 25, 21);
  Percentage->SetText(u"60");
  // The size controls and the parentheses box start disabled to match the unchecked AddSound;
  // AddSoundClick switches them from then on.
  Percentage->SetEnabled(false);
  UpDown2 = MakeControl<TUpDown>(this, this, u"UpDown2", 190, 246, 15, 21);
  UpDown2->SetIncrement(5);
  UpDown2->SetAssociate(Percentage);
  UpDown2->SetPosition(kDefaultSize);
  UpDown2->SetEnabled(false);
  Label3 = MakeControl<TLabel>(this, this, u"Label3", 206, 248, 8, 13);
  Label3->SetCaption(u"%");
  Label3->SetEnabled(false);
  Parenthesize = MakeControl<TCheckBox>(this, this, u"Parenthesize", 232, 248, 89, 18);
  Parenthesize->SetCaption(u"pa&renthesize");
  Parenthesize->SetChecked(true);
  Parenthesize->SetEnabled(false);

  BitBtn1 = MakeControl<TBitBtn>(this, this, u"BitBtn1", 6, 277, 77, 20);
  BitBtn1->SetCaption(u"&Defaults");
  HarmonicsGo = MakeControl<TButton>(this, this, u"HarmonicsGo", 138, 277, 61, 20);
  HarmonicsGo->SetCaption(u"&Go");
  HarmonicsGo->SetDefault(true);
  HarmCancel = MakeControl<TButton>(this, this, u"HarmCancel", 256, 277, 72, 20);
  HarmCancel->SetCaption(u"Close");
  HarmCancel->SetCancel(true);

  AddSound->OnClick = [this](TObject* sender) { AddSoundClick(sender); };
  BitBtn1->OnClick = [this](TObject* sender) { BitBtn1Click(sender); };
  HarmonicsGo->OnClick = [this](TObject* sender) { HarmonicsGoClick(sender); };
  HarmCancel->OnClick = [this](TObject* sender) { HarmCancelClick(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
}

// Grows the form until the choices and the buttons fit, within the screen;
// a form taller than the screen scrolls.
void THarmonicsForm::FitToControls() {
  // With the sizes set in BuildControls neither loop has to grow anything: 336 - 5 = 331 covers 7
  // + 321 = 328, and 305 - 5 = 300 covers 277 + 20 = 297. The screen bound ends the loops when the
  // controls cannot fit.
  while (ClientWidth() - kMargin < WorkOn->Left() + WorkOn->Width() && Width() < Screen->Width())
    SetWidth(Width() + kGrowStep);
  while (ClientHeight() - kMargin < HarmCancel->Top() + HarmCancel->Height() && Height() < Screen->Height())
    SetHeight(Height() + kGrowStep);
  // The last step may overshoot: on a screen 1000 high, a form of 998 grows to 1003 and is cut
  // back here.
  if (Height() > Screen->Height()) {
    SetAutoScroll(true);
    SetHeight(Screen->Height());
  }
}

void THarmonicsForm::SetGermanTexts() {
  SetCaption(u"Flageolette");
  SetHint(u"Dieser Plug-In stellt die oberen Notenk\u00F6pfe von\nals Intervall notierten Flageoletten um. Beim\n"
          u"Abspielen h\u00F6ren Sie die real erklingenden Tonh\u00F6hen.");
  WorkOn->SetCaption(u"Intervallauswahl");
  // Clearing the list drops the selection with the items, so a choice is set again after
  // refilling.
  WorkOn->Items()->Clear();
  for (const char16_t* item : kItemsGerman) WorkOn->Items()->Add(item);
  WorkOn->SetItemIndex(0);
  OverWrite->SetCaption(u"bestehende &Notenkopfver\u00E4nderungen \u00FC" u"berschreiben");
  // The German text gets the full 321 of the choices instead of 215 and would run under the harp
  // box at left 230, so that box moves down to the playback row, whose own box ends at 8 + 217 =
  // 225.
  OverWrite->SetWidth(WorkOn->Width());
  playback->SetCaption(u"die korrekte &Wiedergabe vorbereiten");
  cbHarpHarmonics->SetCaption(u"Harfenflag.");
  cbHarpHarmonics->SetTop(playback->Top());
  cbHarpHarmonics->SetHeight(playback->Height());
  character->SetCaption(u"F&lageolett-Notenkopf:");
  Label2->SetCaption(u"f&\u00FCr ausgef\u00FCllte K\u00F6pfe:");
  AddSound->SetCaption(u"&klingenden Ton hinzuf\u00FCgen");
  Parenthesize->SetCaption(u"einkla&mmern");
  BitBtn1->SetCaption(u"&Standard");
  HarmonicsGo->SetCaption(u"&Los!");
  HarmCancel->SetCaption(u"Abbruch");
}

// The steps depend on one another. SetGermanTexts replaces the caption, so the version is appended
// after it; it also resets the choice to the first item, so the saved values are loaded after it.
// The enabled states follow the loaded check box, so AddSoundClick comes last.
void THarmonicsForm::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  if (Host.language == 1) SetGermanTexts();
  SetCaption(Caption() + UnicodeString(AnsiString(Host.QDVersion)));
  load(false, "");
  AddSoundClick(this);
}

void THarmonicsForm::AddSoundClick(TObject*) {
  const bool on = AddSound->Checked();
  Percentage->SetEnabled(on);
  UpDown2->SetEnabled(on);
  Label3->SetEnabled(on);
  Parenthesize->SetEnabled(on);
}

void THarmonicsForm::BitBtn1Click(TObject*) { revert(); }

HarmonicsInputs THarmonicsForm::Inputs() const {
  HarmonicsInputs in;
  // The fallback 0 matters just for the choice of one interval, as TakesInterval ignores the
  // number in its other modes.
  if (!WholeNumber(Interval->Text(), in.interval)) in.interval = 0;
  in.mode = WorkOn->ItemIndex();
  in.overwrite = OverWrite->Checked();
  in.playback = playback->Checked();
  in.addSoundingPitch = AddSound->Checked();
  in.parenthesize = Parenthesize->Checked();
  if (!WholeNumber(Percentage->Text(), in.size)) in.size = kDefaultSize;
  in.harp = cbHarpHarmonics->Checked();
  return in;
}

void THarmonicsForm::HarmonicsGoClick(TObject*) {
  // Saving comes first, so the choices are stored even when the kernel finds no region.
  save("");
  const HarmonicsInputs in = Inputs();
  HarmonicsKernel(in.interval, in.mode, in.overwrite, in.playback, in.addSoundingPitch, in.parenthesize, in.size,
                  in.harp);
  if (const int command = Plugin.MyItemIDs[0]; command != 0 && Host.hMainWindow != nullptr) {
    // The invocation this command makes returns at once: Finale gets the
    // focus back with the plug-in's menu command.
    Plugin.ignorenextinvoke = true;
    ::SetFocus(Host.hMainWindow);
    // SendMessageW returns after Finale has handled the command, so the ignore flag must be set
    // before it, and the redraw below runs after it.
    SendMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
  FX_RedrawMusic(nullptr, kVersionCurrent);
}

// Release puts off the destruction until pending handlers are done; deleting the form here would
// free the button whose click is still running.
void THarmonicsForm::HarmCancelClick(TObject*) { Release(); }

// A closed VCL form is merely hidden by default; caFree has it destroyed, which leads to
// FormDestroy.
void THarmonicsForm::FormClose(TObject*, TCloseAction& action) { action = caFree; }

// Takes the form out of the list of open dialogs, so no dangling pointer stays there. Once the
// application is terminating, the list is left alone.
void THarmonicsForm::FormDestroy(TObject*) {
  if (Tools.HarmonicsForm == this) Tools.HarmonicsForm = nullptr;
  if (!Application->Terminated()) std::erase(Plugin.ModelessForms, static_cast<QDForm*>(this));
}

namespace {

// A further command overwrites Tools.HarmonicsForm with the new dialog, while the list still holds
// the earlier ones.
int OpenHarmonicsForm() {
  Application->CreateForm(Tools.HarmonicsForm);
  Tools.HarmonicsForm->Show();
  Plugin.ModelessForms.push_back(Tools.HarmonicsForm);
  return 0;
}

}  // namespace

DialogSeat HarmonicsDialogSeat() { return {.toolId = kToolHarmonics, .openForm = OpenHarmonicsForm}; }
