// TDActOpt: the designed form (its fixed controls and their events) and the
// dialog's lifetime.
#include "forms/dact_opt.h"

#include "forms/math_parser.h"
#include "host/text_helpers.h"

// Changes the dialog pointer and the measuring canvas together, so the canvas always belongs to
// the registered dialog. Passing null clears both, which keeps the host from holding the canvas of
// a form that is going away.
void SetCurrentOptionsDialog(TDActOpt* dialog) {
  Plugin.DActOpt = dialog;
  Host.MeasuringCanvas = dialog != nullptr ? dialog->Canvas() : nullptr;
}

namespace {

// The designed layout at 96 pixels per inch.
constexpr int kDesignedWidth = 360;
constexpr int kDesignedHeight = 300;
constexpr int kPagesLeft = 8;
constexpr int kPagesTop = 8;
constexpr int kPagesWidth = 336;
constexpr int kPagesHeight = 200;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kSmallButtonWidth = 45;
constexpr int kSmallButtonHeight = 17;
// The pages end at 8 + 200 = 208, which leaves a gap of 8 pixels above this row.
constexpr int kButtonsTop = 216;
// Equals kButtonsTop + 32, the top of the second button row, so moving one means moving the other.
constexpr int kBoxesTop = 248;

// Creates a control owned by the form, while the parent decides where it appears and what its
// coordinates are relative to. A null caption skips SetCaption.
template <typename T>
T* Make(TDActOpt* form, TWinControl* parent, const char16_t* name, const char16_t* caption, int left, int top,
        int width, int height) {
  T* control = new T(form);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  if (caption != nullptr) control->SetCaption(caption);
  return control;
}

}  // namespace

// Scales a distance designed at 96 pixels per inch to the current screen. At 120 ppi, 100 becomes
// 125 and 10 becomes 12, since the division drops the fraction. The product is formed in long long
// so that it cannot overflow int, and without a Screen the distance comes back unchanged.
int ScaleDlgPos(int distance) {
  const int ppi = Screen != nullptr ? Screen->PixelsPerInch() : 96;
  return static_cast<int>(static_cast<long long>(distance) * ppi / 96);
}

// Builds the controls first, then connects the events, and takes the default values last.
// Containers have to exist before the controls placed in them.
TDActOpt::TDActOpt(TComponent* owner) : QDForm(owner) {
  SetName(u"DActOpt");
  SetBorderStyle(bsDialog);
  SetKeyPreview(true);
  SetBounds(0, 0, kDesignedWidth, kDesignedHeight);

  Label1 = Make<TLabel>(this, this, u"Label1", u"After Go:", 16, kBoxesTop, 0, 0);
  DummyLabel = Make<TLabel>(this, this, u"DummyLabel", u"Dummy", 0, 0, 0, 0);
  DummyLabel->SetVisible(false);
  ImageList1 = new TImageList(this);
  ImageList1->SetName(u"ImageList1");
  PageControl1 = Make<TPageControl>(this, this, u"PageControl1", nullptr, kPagesLeft, kPagesTop, kPagesWidth,
                                    kPagesHeight);
  // CheckVisibilities picks image 1 or 2 of this list for a page's tab, so the order of the images
  // matters.
  PageControl1->SetImages(ImageList1);
  TabSheet1 = new TTabSheet(this);
  TabSheet1->SetName(u"TabSheet1");
  TabSheet1->SetPageControl(PageControl1);
  TabSheet1->SetCaption(u"Options");
  PageControl1->SetActivePage(TabSheet1);
  LMDSpeedButton1 = Make<TLMDSpeedButton>(this, TabSheet1, u"LMDSpeedButton1", nullptr, kPagesWidth - 30, 0, 21, 21);
  // Anchored to the right instead of the left, so the button keeps its distance from the page's
  // right edge when the page is resized.
  LMDSpeedButton1->SetAnchors(TAnchors{akTop, akRight});

  const int top = kButtonsTop;
  OKBtn = Make<TLMDButton>(this, this, u"OKBtn", u"&OK", 8, top, kButtonWidth, kButtonHeight);
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  CancelBtn = Make<TLMDButton>(this, this, u"CancelBtn", u"&Cancel", 88, top, kButtonWidth, kButtonHeight);
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);
  DefaultBtn = Make<TLMDButton>(this, this, u"DefaultBtn", u"&Defaults", 168, top, kButtonWidth, kButtonHeight);
  SubMask1 = Make<TLMDButton>(this, this, u"SubMask1", nullptr, 248, top, kButtonWidth, kButtonHeight);
  UndoBtn = Make<TLMDButton>(this, this, u"UndoBtn", u"Undo", 328 - kSmallButtonWidth, top, kSmallButtonWidth,
                             kSmallButtonHeight);
  // Stacked under Undo with a gap of 2 pixels: 216 + 17 + 2 = 235.
  RedoBtn = Make<TLMDButton>(this, this, u"RedoBtn", u"Redo", 328 - kSmallButtonWidth, top + kSmallButtonHeight + 2,
                             kSmallButtonWidth, kSmallButtonHeight);
  btExtra1 = Make<TLMDButton>(this, this, u"btExtra1", nullptr, 8, top + 32, kButtonWidth, kButtonHeight);
  btExtra2 = Make<TLMDButton>(this, this, u"btExtra2", nullptr, 88, top + 32, kButtonWidth, kButtonHeight);
  // Gives the same modal result as OK, so the result alone does not tell a caller which of the two
  // buttons was clicked.
  btExtra2->SetModalResult(mrOk);
  Button1 = Make<TLMDButton>(this, this, u"Button1", u"reset", 248, top + 32, kButtonWidth, kButtonHeight);
  cbCollapse = Make<TLMDCheckBox>(this, this, u"cbCollapse", u"Collapse when inactive", 80, kBoxesTop, 150, 17);
  cbInactivate = Make<TLMDCheckBox>(this, this, u"cbInactivate", u"Inactivate", 240, kBoxesTop, 80, 17);
  cbAutoClose = Make<TLMDCheckBox>(this, this, u"cbAutoClose", u"Close", 240, kBoxesTop + 18, 80, 17);
  dlgOpen = new TOpenDialog(this);
  dlgOpen->SetName(u"dlgOpen");
  dlgOpen->SetTitle(u"Select Input File");
  dlgOpen->SetDefaultExt(u".txt");
  // Descriptions and patterns alternate, separated by bars; each pair is one entry in the file
  // type list.
  dlgOpen->SetFilter(u"Auricle V3 Exported Cue File (*.q0x)|*.q0x|Auricle V2 Cue Text File (*.txt)|*.txt");

  Parser = new TMathParser(this);
  // The parser gets its variables through this callback; value and found are passed by reference
  // so that ParserGetVar's answers reach it.
  Parser->OnGetVar = [this](TObject* s, UnicodeString n, double& v, bool& f) { ParserGetVar(s, n, v, f); };

  OnActivate = [this](TObject* s) { FormActivate(s); };
  // Width, height and the resize flag are references, so changes made by FormCanResize take effect
  // in the caller.
  OnCanResize = [this](TObject* s, int& w, int& h, bool& r) { FormCanResize(s, w, h, r); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { MyMouseDown(s, b, sh, x, y); };
  OnShow = [this](TObject* s) { FormShow(s); };
  DummyLabel->OnClick = [this](TObject* s) { DummyLabelClick(s); };
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
  LMDSpeedButton1->OnClick = [this](TObject* s) { LMDSpeedButton1Click(s); };
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
  DefaultBtn->OnClick = [this](TObject* s) { DefaultBtnClick(s); };
  SubMask1->OnClick = [this](TObject* s) { SubMask1Click(s); };
  UndoBtn->OnClick = [this](TObject* s) { UndoBtnClick(s); };
  RedoBtn->OnClick = [this](TObject* s) { RedoBtnClick(s); };
  btExtra1->OnClick = [this](TObject* s) { btExtra1Click(s); };
  btExtra2->OnClick = [this](TObject* s) { btExtra2Click(s); };
  cbCollapse->OnClick = [this](TObject* s) { cbCollapseClick(s); };
  cbAutoClose->OnClick = [this](TObject* s) { cbAutoCloseClick(s); };

  // Runs last, when the controls, the parser and the handlers above are all in place.
  TakeDefaultValues();
}

TDActOpt::~TDActOpt() {
  // The form's destruction fires OnDestroy, whose handler still needs the
  // members; run it before they go.
  BeforeDestruction();
  // Clears the registration only if it is still this dialog's; another dialog registered in the
  // meantime keeps its pointer and canvas.
  if (Plugin.DActOpt == this) SetCurrentOptionsDialog(nullptr);
}

bool TDActOpt::IsShownModally() const { return FormState().Contains(fsModal); }

// Finds the field by comparing label pointers over all kDialogFields slots and returns -1 if none
// matches. Empty slots are skipped, so a null label also gives -1 instead of the first empty slot.
int TDActOpt::FieldOfLabel(const TObject* label) const {
  for (int i = 0; i < kDialogFields; ++i)
    if (FieldLabels[i] != nullptr && FieldLabels[i] == label) return i;
  return -1;
}

int TDActOpt::getcustomvalue(int n) { return n == -1 ? 2 : 0; }

// Answers the parser's lookup from the dialog's current member values. With ValueY at 2.5, the
// name "y" sets value to 2.5 and found to true. For an unknown name found is false and value stays
// untouched, so callers must check found first.
void TDActOpt::ParserGetVar(TObject* /*sender*/, UnicodeString name, double& value, bool& found) {
  found = false;
  // Holds member addresses rather than copies; a new variable needs only another pair here.
  const std::pair<const char16_t*, double*> variables[] = {
      {u"x", &ValueX}, {u"y", &ValueY}, {u"z", &ValueZ}, {u"a", &ValueA}, {u"b", &ValueB}};
  for (const auto& [variable, member] : variables) {
    if (name == variable) {
      value = *member;
      found = true;
      return;
    }
  }
}
