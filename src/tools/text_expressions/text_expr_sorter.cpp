// The Text Expression Sorter dialog and utility 9.
#include "tools/text_expressions/text_expr_sorter.h"

#include <algorithm>
#include <string>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "host/window_properties.h"

namespace {

constexpr int kFitStep = 5;        // the dialog grows and shrinks in steps of 5 pixels
// The gap between 5 and 14 is wider than one step of 5, which keeps the growing and the shrinking
// loops of FitToContents from undoing each other.
constexpr int kMinimumMargin = 5;  // Label5 and the Go button stay this far inside
constexpr int kMaximumMargin = 14; // and no farther
constexpr int kHighestPriority = 3;
// One past kHighestPriority, so an edit without a number can't be mistaken for one that holds 1, 2
// or 3.
constexpr int kNotANumber = 4;     // the priority of an edit that holds no number
// Both results are nonzero, because a modal VCL form stays open while its result is mrNone, which
// is 0.
constexpr int kGoResult = 1;
constexpr int kCancelResult = 2;

// The owner frees the label and the parent displays it, so the two may differ: Label4 is owned by
// the form but sits in GroupBox1, and its left and top count from the parent's corner.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top,
                  const char16_t* caption) {
  auto* label = new TLabel(owner);
  label->SetName(name);
  label->SetParent(parent);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetCaption(caption);
  return label;
}

// A centred, word-wrapped label in the info colour.
TLabel* MakeInfoLabel(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                      int height, const char16_t* caption) {
  TLabel* label = MakeLabel(owner, parent, name, left, top, caption);
  // Automatic sizing goes off before SetBounds; left on, it would fit the label to its caption
  // again and the fixed width and height would be lost.
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetAlignment(taCenter);
  // The label has to be opaque, since a transparent one would not paint the info colour.
  label->SetTransparent(false);
  label->SetColor(clInfoBk);
  label->SetBounds(left, top, width, height);
  return label;
}

TCheckBox* MakeCheck(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                     int height, const char16_t* caption, bool checked) {
  auto* check = new TCheckBox(owner);
  check->SetName(name);
  check->SetParent(parent);
  check->SetBounds(left, top, width, height);
  check->SetCaption(caption);
  check->SetChecked(checked);
  return check;
}

// The height is fixed at 21, and the text is set after the name because the VCL can copy a new
// name into the text. That is how AddFonts, made with an empty text, starts out empty.
TEdit* MakeEdit(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                const char16_t* text) {
  auto* edit = new TEdit(owner);
  edit->SetName(name);
  edit->SetParent(parent);
  edit->SetBounds(left, top, width, 21);
  edit->SetText(text);
  return edit;
}

// The associated edit displays the up-down's position, so callers pass the same number the edit
// was made with, such as 1 for FamPriority and its text "1".
TUpDown* MakeUpDown(TComponent* owner, TWinControl* parent, const char16_t* name, TEdit* edit, int position) {
  auto* upDown = new TUpDown(owner);
  upDown->SetName(name);
  upDown->SetParent(parent);
  upDown->SetAssociate(edit);
  upDown->SetPosition(position);
  return upDown;
}

// A button whose result is mrNone leaves the dialog open when pressed, as Defaults does; any other
// result closes it unless a click handler resets the form's result.
TButton* MakeButton(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                    int height, const char16_t* caption, TModalResult result) {
  auto* button = new TButton(owner);
  button->SetName(name);
  button->SetParent(parent);
  button->SetBounds(left, top, width, height);
  button->SetCaption(caption);
  button->SetModalResult(result);
  return button;
}

// The number an edit holds; `otherwise` when it holds none.
int NumberIn(const TEdit* edit, int otherwise) { return StrToIntDef(Trim(edit->Text()), otherwise); }

void SetGerman(TControl* control, const char16_t* german) { control->SetCaption(german); }

}  // namespace

// Builds the form in a fixed order: controls with their initial values, then handlers, then the
// fit to the contents, and the default values last, when each control holds its starting state.
TTextExprSorter::TTextExprSorter(TComponent* owner) : QDForm(owner) {
  SetName(u"TextExprSorter");
  SetBorderStyle(bsDialog);
  SetClientWidth(625);
  SetClientHeight(290);
  SetCaption(u"Text Expression Sorter");
  Font()->SetHeight(-11);
  Font()->SetName(u"MS Sans Serif");

  Info = MakeInfoLabel(this, this, u"Info", 12, 8, 293, 69, u"This plug-in will sort your text expressions.");
  Label5 = MakeInfoLabel(this, this, u"Label5", 320, 8, 293, 69,
                         u"Expressions using the following music fonts will automatically be sorted into separate "
                         u"sections: Petrucci, Tamburo,  Engraver Fonts, Anastasia, Opus, Susato, Sonata.");

  GroupBox1 = new TGroupBox(this);
  GroupBox1->SetName(u"GroupBox1");
  GroupBox1->SetParent(this);
  GroupBox1->SetBounds(20, 92, 277, 81);
  GroupBox1->SetCaption(u"sort into separate sections for different font types");
  Label4 = MakeLabel(this, GroupBox1, u"Label4", 20, 25, u"criteria:");
  SepFamilies = MakeCheck(this, GroupBox1, u"SepFamilies", 72, 20, 65, 25, u"families", false);
  SepSizes = MakeCheck(this, GroupBox1, u"SepSizes", 143, 20, 58, 25, u"sizes", false);
  SepStyles = MakeCheck(this, GroupBox1, u"SepStyles", 210, 20, 59, 25, u"styles", false);
  Label3 = MakeLabel(this, GroupBox1, u"Label3", 20, 48, u"priorities:");
  // The three edits start as 1, 2 and 3, a complete set without duplicates, which is the state the
  // priority handlers work to restore after each change.
  FamPriority = MakeEdit(this, GroupBox1, u"FamPriority", 72, 44, 21, u"1");
  UpDown1 = MakeUpDown(this, GroupBox1, u"UpDown1", FamPriority, 1);
  SizePriority = MakeEdit(this, GroupBox1, u"SizePriority", 143, 44, 21, u"2");
  UpDown2 = MakeUpDown(this, GroupBox1, u"UpDown2", SizePriority, 2);
  StylePriority = MakeEdit(this, GroupBox1, u"StylePriority", 210, 44, 21, u"3");
  UpDown3 = MakeUpDown(this, GroupBox1, u"UpDown3", StylePriority, 3);

  Label1 = MakeLabel(this, this, u"Label1", 28, 196, u"additional music fonts (separate with comma):");
  AddFonts = MakeEdit(this, this, u"AddFonts", 20, 212, 277, u"");
  Label1->SetFocusControl(AddFonts);

  GroupBox2 = new TGroupBox(this);
  GroupBox2->SetName(u"GroupBox2");
  GroupBox2->SetParent(this);
  GroupBox2->SetBounds(320, 83, 293, 154);
  MusicFontsFirst =
      MakeCheck(this, GroupBox2, u"MusicFontsFirst", 16, 12, 270, 17, u"expressions with music fonts first", true);
  DoSortMusical =
      MakeCheck(this, GroupBox2, u"DoSortMusical", 16, 34, 270, 17, u"sort expressions with music fonts", true);
  EmptyStick = MakeCheck(this, GroupBox2, u"EmptyStick", 16, 56, 270, 17,
                         u"empty expressions stick to their preceding neighbor", true);
  cbMindDescription = MakeCheck(this, GroupBox2, u"cbMindDescription", 16, 79, 270, 17,
                                u"categorize according to user description", false);
  CaseSens = MakeCheck(this, GroupBox2, u"CaseSens", 16, 101, 270, 17, u"case-sensitive sorting", false);
  DeleteUnused = MakeCheck(this, GroupBox2, u"DeleteUnused", 16, 124, 120, 17, u"delete unused ones", false);
  NoSorting = MakeCheck(this, GroupBox2, u"NoSorting", 140, 124, 150, 17, u"delete only, do not sort", false);

  DefaultsBtn = MakeButton(this, this, u"DefaultsBtn", 136, 252, 93, 29, u"&Defaults", mrNone);
  TxtSortGoBtn = MakeButton(this, this, u"TxtSortGoBtn", 256, 252, 101, 29, u"Go!", kGoResult);
  TxtSortGoBtn->SetDefault(true);
  CancelBtn = MakeButton(this, this, u"CancelBtn", 384, 252, 89, 29, u"&Cancel", kCancelResult);
  CancelBtn->SetCancel(true);

  // Handlers are attached only after all controls exist and are filled. Setting a text or a tick
  // can fire its event, and a handler such as PriorityChange reads all three edits, whose pointers
  // hold nothing usable until they are assigned above.
  for (TCheckBox* box : {SepFamilies, SepSizes, SepStyles})
    box->OnClick = [this](TObject* sender) { visibilities(sender); };
  FamPriority->OnChange = [this](TObject* sender) { FamPriorityChange(sender); };
  SizePriority->OnChange = [this](TObject* sender) { SizePriorityChange(sender); };
  StylePriority->OnChange = [this](TObject* sender) { StylePriorityChange(sender); };
  DeleteUnused->OnClick = [this](TObject* sender) { DeleteUnusedClick(sender); };
  DefaultsBtn->OnClick = [this](TObject* sender) { DefaultsBtnClick(sender); };
  TxtSortGoBtn->OnClick = [this](TObject* sender) { TxtSortGoBtnClick(sender); };
  OnCreate = [this](TObject*) { SetCaption(Caption() + UnicodeString(AnsiString(Host.QDVersion))); };
  OnShow = [this](TObject* sender) { FormShow(sender); };

  FitToContents();
  TakeDefaultValues();
}

// Each control was created with the form as its owner, so the VCL frees them with the form and
// nothing is deleted by hand.
TTextExprSorter::~TTextExprSorter() = default;

// Label5 and the Go button stand for the whole layout: no control the constructor places reaches
// farther right than 320 + 293 = 613 or lower than 252 + 29 = 281. A control added beyond those
// edges would not be taken into account.
void TTextExprSorter::FitToContents() {
  const auto labelRight = [this] { return Label5->Left() + Label5->Width(); };
  const auto goBottom = [this] { return TxtSortGoBtn->Top() + TxtSortGoBtn->Height(); };
  // Growing stops at a margin of 5 to 9, for example from 3 to 8, and shrinking at 10 to 14, for
  // example from 17 to 12. The screen size also ends the growth, since a larger form could not be
  // shown whole.
  while (labelRight() > ClientWidth() - kMinimumMargin && Width() < Screen->Width())
    SetClientWidth(ClientWidth() + kFitStep);
  while (goBottom() > ClientHeight() - kMinimumMargin && Height() < Screen->Height())
    SetClientHeight(ClientHeight() + kFitStep);
  while (labelRight() < ClientWidth() - kMaximumMargin) SetClientWidth(ClientWidth() - kFitStep);
  while (goBottom() < ClientHeight() - kMaximumMargin) SetClientHeight(ClientHeight() - kFitStep);
  // A form still taller than the screen is cut to the screen's height and scrolls, so that the
  // buttons at its bottom can be reached.
  if (Height() > Screen->Height()) {
    SetAutoScroll(true);
    SetHeight(Screen->Height());
  }
}

void TTextExprSorter::MakeActive(bool active) { Active = active; }

// Loading and saving must both use this suffix; it keeps the options of the instant sorting apart
// from those of the document sorter.
AnsiString TTextExprSorter::Suffix() const { return Active ? AnsiString("") : AnsiString("EX"); }

// The order matters: stored settings come in first, then the delete boxes are overruled, and only
// then is the visibility worked out from the final ticks. Active must be set by now, because the
// suffix and the captions depend on it.
void TTextExprSorter::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  LoadStoredSettings();
  DetectScoreOrPart();
  // Deleting is only ever switched off here; a value that was already false stays false in a score
  // view too.
  if (Runs.inpart) DeletingAllowed = false;
  // Both delete boxes start unticked; "delete only" shows while "delete
  // unused" is ticked.
  DeleteUnused->SetChecked(false);
  NoSorting->SetChecked(false);
  DeleteUnused->SetVisible(DeletingAllowed);
  // Called directly because a box that was already unticked fires no click when it is unticked
  // again, and a change of visibility fires none either.
  DeleteUnusedClick(DeleteUnused);
  visibilities(nullptr);

  // Language 1 gets the German texts. In the other branch only Info and the Go button are set, as
  // they depend on the mode; the constructor already gave the remaining controls their English
  // captions.
  if (Host.language == 1) {
    SetCaption(u"Vortragsbezeichnungen sortieren");
    SetGerman(Label5, u"Bezeichnungen mit den folgenden Notensatzschriftarten werden automatisch in einen eigenen "
                      u"Abschnitt sortiert: Petrucci, Tamburo, Engraver, Anastasia, Opus, Susato, Sonata.");
    SetGerman(GroupBox1, u"eigene Abschnitte f\u00FCr verschiedene Schriftarten:");
    SetGerman(Label4, u"Kriterien:");
    SetGerman(SepFamilies, u"Familie");
    SetGerman(SepSizes, u"Gr\u00F6\u00DFe");
    SetGerman(SepStyles, u"Stile");
    SetGerman(Label3, u"Priorit\u00E4t");
    SetGerman(Label1, u"weitere Notensatzschriften (mit Komma trennen)");
    SetGerman(MusicFontsFirst, u"Notensatzschrift-Abschnitte zuerst");
    SetGerman(DoSortMusical, u"Ausdr\u00FCcke mit Notensatzschriften sortieren");
    SetGerman(EmptyStick, u"leere Bezeichnungen bleiben bei ihrem Vorg\u00E4nger");
    SetGerman(cbMindDescription, u"Nach Beschreibung in Kategorien einteilen");
    SetGerman(CaseSens, u"Gro\u00DF-/Kleinschreibung beachten");
    SetGerman(DeleteUnused, u"unbenutzte l\u00F6schen");
    SetGerman(NoSorting, u"nur l\u00F6schen, nicht sortieren");
    SetGerman(DefaultsBtn, u"Standard");
    SetGerman(CancelBtn, u"Abbruch");
    Info->SetCaption(Active ? u"Dieser Plug-In sortiert Ihre Vortragsbezeichnungen."
                            : u"Bitte w\u00E4hlen Sie die Einstellungen f\u00FCr die Sofortsortierung im Explorer "
                              u"f\u00FCr Vortragsbezeichnungen.");
    TxtSortGoBtn->SetCaption(Active ? u"Start" : u"OK");
  } else {
    Info->SetCaption(Active ? u"This plug-in will sort your text expressions."
                            : u"Please select the options for instantly sorted display in the Explorer for Text "
                              u"Expressions.");
    TxtSortGoBtn->SetCaption(Active ? u"Go!" : u"save options");
  }
}

void TTextExprSorter::LoadStoredSettings() {
  // The stored priorities come in as they were saved.
  fillingPriorities_ = true;
  // The guard lowers the flag on every way out of the load. Without the flag, a stored 3 written
  // into FamPriority over the initial 1, 2, 3 would clear StylePriority and refill it with 1 in
  // the middle of loading.
  const auto done = ScopeGuard([this] { fillingPriorities_ = false; });
  load(false, Suffix());
}

// Priorities only matter between at least two criteria. With families and styles ticked, their two
// edits appear and the size edit stays hidden; with one box ticked, all three are hidden. The
// sender is not used, so FormShow may pass null.
void TTextExprSorter::visibilities(TObject*) {
  const int ticked =
      (SepFamilies->Checked() ? 1 : 0) + (SepSizes->Checked() ? 1 : 0) + (SepStyles->Checked() ? 1 : 0);
  const bool several = ticked >= 2;
  const struct {
    TCheckBox* box;
    TEdit* edit;
    TUpDown* upDown;
  } rows[] = {{SepFamilies, FamPriority, UpDown1},
              {SepSizes, SizePriority, UpDown2},
              {SepStyles, StylePriority, UpDown3}};
  for (const auto& row : rows) {
    // Hiding an edit leaves its number in place, and PrepareOptions reads all three edits whether
    // they are shown or not.
    const bool shown = several && row.box->Checked();
    row.edit->SetVisible(shown);
    row.upDown->SetVisible(shown);
  }
  Label3->SetVisible(several);
}

void TTextExprSorter::FamPriorityChange(TObject*) { PriorityChange(FamPriority); }
void TTextExprSorter::SizePriorityChange(TObject*) { PriorityChange(SizePriority); }
void TTextExprSorter::StylePriorityChange(TObject*) { PriorityChange(StylePriority); }

// Gives the changed edit precedence over the other two. Starting from 1, 2, 3, typing 1 into
// SizePriority clears FamPriority, and fillpriorities then gives that the missing 2, which leaves
// 2, 1, 3.
void TTextExprSorter::PriorityChange(TEdit* changed) {
  // Each SetText below fires OnChange again; this return stops those nested calls from clearing
  // further edits or recursing.
  if (fillingPriorities_) return;
  {
    fillingPriorities_ = true;
    // The inner block ends the guard before fillpriorities is called, so that function finds the
    // flag down and raises and lowers it itself.
    const auto done = ScopeGuard([this] { fillingPriorities_ = false; });
    // A number above 3 means 3: it is cut before the others are compared
    // with it, so that the edit holding 3 gives it up.
    if (NumberIn(changed, 0) > kHighestPriority) changed->SetText(IntToStr(kHighestPriority));
    // An emptied edit passes through here as well: clearing the 1 in 1, 2, 3 matches no other
    // edit, and fillpriorities puts the 1 straight back.
    for (TEdit* other : {FamPriority, SizePriority, StylePriority})
      if (other != changed && other->Text() == changed->Text()) other->SetText(u"");
  }
  fillpriorities();
}

// Keeps the numbers already entered and hands the missing ones to the edits that have none.
void TTextExprSorter::fillpriorities() {
  // Only the call that raised the flag lowers it, so a caller that already holds it keeps its
  // protection after this returns.
  const bool outer = !fillingPriorities_;
  fillingPriorities_ = true;
  const auto done = ScopeGuard([this, outer] {
    if (outer) fillingPriorities_ = false;
  });
  TEdit* const edits[] = {FamPriority, SizePriority, StylePriority};
  int priorities[std::size(edits)] = {};
  for (int i = 0; i < 3; ++i) {
    // Zero marks an edit as free to be filled; blank text, text that is no number and a typed 0
    // all end up as zero.
    priorities[i] = NumberIn(edits[i], 0);
    if (priorities[i] > kHighestPriority) {
      priorities[i] = kHighestPriority;
      edits[i]->SetText(u"3");
    }
  }
  // Missing numbers are given out in ascending order, each to the first free edit from the left:
  // blank, 2, blank becomes 1, 2, 3. A number some edit already holds is skipped, so a complete
  // set is left untouched.
  for (int priority = 1; priority <= kHighestPriority; ++priority) {
    if (std::find(std::begin(priorities), std::end(priorities), priority) != std::end(priorities)) continue;
    for (int i = 0; i < 3; ++i) {
      if (priorities[i] != 0) continue;
      priorities[i] = priority;
      edits[i]->SetText(IntToStr(priority));
      break;
    }
  }
}

// "Delete only" has a meaning only together with "delete unused", so it loses its tick whenever it
// is hidden. Visible is tested too, because a hidden "delete unused" box must not bring it up.
void TTextExprSorter::DeleteUnusedClick(TObject*) {
  const bool shown = DeleteUnused->Visible() && DeleteUnused->Checked();
  NoSorting->SetVisible(shown);
  if (!shown) NoSorting->SetChecked(false);
}

void TTextExprSorter::DefaultsBtnClick(TObject*) {
  // Holds back the priority handlers while revert writes the edits, as in LoadStoredSettings; the
  // click handlers of the check boxes are not affected by the flag.
  fillingPriorities_ = true;
  const auto done = ScopeGuard([this] { fillingPriorities_ = false; });
  revert();
}

void TTextExprSorter::TxtSortGoBtnClick(TObject*) {
  // Saving comes before the sort, so the settings are kept even when the sort answers 0 and the
  // dialog stays open.
  save(Suffix());
  // The VCL copies the button's own result into the form before this handler runs, so a sort that
  // answers 0 has to set mrNone to keep the dialog from closing.
  if (SortThem(false) == 0)
    SetModalResult(mrNone);
  else
    SetModalResult(kGoResult);
}

// Copies every option the sort uses, because TE->sortOptions is shared with utility 9 and would
// otherwise still carry values from its last run.
void TTextExprSorter::PrepareOptions() {
  TSortOptions& options = TE->sortOptions;
  options.additionalMusicFonts = AnsiString(AddFonts->Text()).str();
  options.emptySticksToPredecessor = EmptyStick->Checked();
  options.caseSensitive = CaseSens->Checked();
  options.musicFontsFirst = MusicFontsFirst->Checked();
  options.sortMusicFontExpressions = DoSortMusical->Checked();
  options.separateFamilies = SepFamilies->Checked();
  options.separateSizes = SepSizes->Checked();
  options.separateStyles = SepStyles->Checked();
  // Stored settings are loaded without correction, so an edit can be blank here; it then counts as
  // 4, behind the three real priorities.
  options.familyPriority = NumberIn(FamPriority, kNotANumber);
  options.sizePriority = NumberIn(SizePriority, kNotANumber);
  options.stylePriority = NumberIn(StylePriority, kNotANumber);
  options.categorizeByDescription = cbMindDescription->Checked();
  options.keepOrder = false;
  // Tables that are already loaded are kept when the font field is empty; any text in the field
  // rebuilds them on each call.
  if (!TE->sortTables.loaded || !options.additionalMusicFonts.empty())
    TE->sortTables.Load(options.additionalMusicFonts);
}

int TTextExprSorter::SortThem(bool keepOrder) {
  // Checked again here and not only in FormShow, since this method is public and can be called on
  // a form that was never shown.
  if (!DeletingAllowed) {
    DeleteUnused->SetChecked(false);
    DeleteUnused->SetVisible(false);
  }
  PrepareOptions();
  // Has to follow PrepareOptions, which sets keepOrder to false.
  TE->sortOptions.keepOrder = keepOrder;
  // Only the document sorter loads the expressions anew; the inactive one works on what TE already
  // holds.
  if (Active) TE->Load();
  return TE->Engine(Active, DeleteUnused->Checked(), NoSorting->Checked(), SorterCalls());
}

// Used by both the dialog and utility 9. None of the callbacks captures anything, so they do not
// depend on a form being alive.
SortRunCalls SorterCalls() {
  SortRunCalls calls;
  calls.alert = [](const std::string& english, const std::string& german) {
    _AlertMessage(0, AnsiString(english), AnsiString(german), 0, 0);
  };
  calls.ask = [](const std::string& english, const std::string& german) {
    // The two strings are named locals so that the buffers behind c_str() last for the whole of
    // the question.
    const UnicodeString en{AnsiString(english)};
    const UnicodeString de{AnsiString(german)};
    return _Question(Host.hMainWindow, en.c_str(), de.c_str(), 0, 0);
  };
  calls.showsPart = [] {
    // The view is determined anew on each call, so the engine's answer does not rest on what
    // FormShow found earlier.
    DetectScoreOrPart();
    return Runs.inpart;
  };
  return calls;
}

int ShowTextExpressionSorter() {
  TTextExprSorter* sorter = nullptr;
  Application->CreateForm(sorter);
  // The guard copies the pointer, so it must be created after CreateForm has filled it in. It
  // frees the form once ShowModal has returned its result.
  const auto release = ScopeGuard([sorter] { sorter->Free(); });
  // Must come before ShowModal, whose FormShow picks the stored settings and the captions by the
  // mode.
  sorter->MakeActive(true);
  return sorter->ShowModal();
}

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kSeparateFamilies{"separateFamilies", 0, u"Sort each font FAMILY into separate group"};
// Priority rows are read as numbers, unlike the tick rows around them, and each follows the tick
// row of its own criterion.
constexpr NumberRow kFamilyPriority{"familyPriority", 1, u"Priority for font family sort criterion"};
constexpr CheckRow kSeparateSizes{"separateSizes", 2, u"Sort each font SIZE into separate group"};
constexpr NumberRow kSizePriority{"sizePriority", 3, u"Priority for font size sort criterion"};
constexpr CheckRow kSeparateStyles{"separateStyles", 4, u"Sort each font STYLE into separate group"};
constexpr NumberRow kStylePriority{"stylePriority", 5, u"Priority for font style sort criterion"};
constexpr CheckRow kDeleteUnused{"deleteUnused", 6, u"Delete unused text expressions"};
constexpr CheckRow kDeleteOnly{"deleteOnly", 7, u"Delete only, do not sort"};
constexpr CheckRow kMusicFontsFirst{"musicFontsFirst", 8, u"Expressions with music fonts first?"};
constexpr CheckRow kSortMusical{"sortMusical", 9, u"Sort expressions with music fonts?"};
constexpr CheckRow kEmptySticks{"emptySticks", 10, u"Empty expressions stick to their preceding neighbor?"};
constexpr CheckRow kCaseSensitive{"caseSensitive", 11, u"Case-sensitive sorting?"};
constexpr TextRow kAdditionalFonts{"additionalFonts", 12, u"Additional music fonts (separate with comma)"};
constexpr CheckRow kByDescription{"byDescription", 13, u"Categorize according to user description?"};
// The rows stand in the order of their numbers, 0 to 13. A new row needs an entry here, a field
// filled in SorterOptions::Read and a line in RunTextExpressionSorter that passes it on.
constexpr OptionRow kOptionRows[] = {kSeparateFamilies, kFamilyPriority, kSeparateSizes, kSizePriority,
                                     kSeparateStyles, kStylePriority, kDeleteUnused, kDeleteOnly, kMusicFontsFirst,
                                     kSortMusical, kEmptySticks, kCaseSensitive, kAdditionalFonts, kByDescription};

// Utility 9's options, read by field.
struct SorterOptions {
  bool separateFamilies = false;
  int familyPriority = 0;
  bool separateSizes = false;
  int sizePriority = 0;
  bool separateStyles = false;
  int stylePriority = 0;
  bool deleteUnused = false;
  bool deleteOnly = false;
  bool musicFontsFirst = false;
  bool sortMusical = false;
  bool emptySticks = false;
  bool caseSensitive = false;
  std::string additionalFonts;
  bool byDescription = false;

  // Reads all rows in one go, so the run works from a single copy of the options and does not go
  // back to the option values.
  static SorterOptions Read(const TOptionValues& values) {
    SorterOptions o;
    o.separateFamilies = kSeparateFamilies.Checked(values);
    o.familyPriority = kFamilyPriority.Value(values);
    o.separateSizes = kSeparateSizes.Checked(values);
    o.sizePriority = kSizePriority.Value(values);
    o.separateStyles = kSeparateStyles.Checked(values);
    o.stylePriority = kStylePriority.Value(values);
    o.deleteUnused = kDeleteUnused.Checked(values);
    o.deleteOnly = kDeleteOnly.Checked(values);
    o.musicFontsFirst = kMusicFontsFirst.Checked(values);
    o.sortMusical = kSortMusical.Checked(values);
    o.emptySticks = kEmptySticks.Checked(values);
    o.caseSensitive = kCaseSensitive.Checked(values);
    o.additionalFonts = kAdditionalFonts.Text(values);
    o.byDescription = kByDescription.Checked(values);
    return o;
  }
};

// The sort with the run's options, on the document, in the run's undo step;
// false when it was refused or the user declined.
bool RunTextExpressionSorter(TMiscKernel& run, int) {
  const SorterOptions o = SorterOptions::Read(run.OptionValues);
  // Sets the same fields as PrepareOptions, in the same shared object; an option added to one of
  // the two has to be added to the other, or a dialog's setting would carry over into a run.
  TSortOptions& options = TE->sortOptions;
  options.keepOrder = false;
  options.additionalMusicFonts = o.additionalFonts;
  options.emptySticksToPredecessor = o.emptySticks;
  options.caseSensitive = o.caseSensitive;
  options.musicFontsFirst = o.musicFontsFirst;
  options.sortMusicFontExpressions = o.sortMusical;
  options.separateFamilies = o.separateFamilies;
  options.familyPriority = o.familyPriority;
  options.separateSizes = o.separateSizes;
  options.sizePriority = o.sizePriority;
  options.separateStyles = o.separateStyles;
  options.stylePriority = o.stylePriority;
  options.categorizeByDescription = o.byDescription;
  if (!TE->sortTables.loaded || !o.additionalFonts.empty()) TE->sortTables.Load(o.additionalFonts);
  // The whole document as Finale showed it when this run fetched its regions.
  Host._DocRegion = Host.Immediate_DocRegion;
  TE->Load();
  // The first argument is what SortThem passes as Active, so this run sorts the document like the
  // dialog of tool 4. An answer of 0 becomes false.
  return TE->Engine(true, o.deleteUnused, o.deleteOnly, SorterCalls()) != 0;
}

}  // namespace

// Members not named in the initialiser keep their defaults, here and in the dialog seat below.
ToolSeat TextExpressionSorterSeat() {
  return {.utility = kUtilityTextExpressionSorter, .kind = RunKind::EngineRun, .run = RunTextExpressionSorter};
}

// Leads to the same engine call as utility 9, but takes the options from the form's controls and
// not from an options page.
DialogSeat TextExpressionSorterDialogSeat() {
  return {.toolId = kToolTextExprSorter, .openForm = ShowTextExpressionSorter};
}

// kOptionRows has static storage, so the answer may go on referring to it after the call.
ToolOptionRows TextExpressionSorterOptionRows() { return {kUtilityTextExpressionSorter, kOptionRows}; }
