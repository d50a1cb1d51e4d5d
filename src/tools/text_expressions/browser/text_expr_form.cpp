// The browser window: its controls, construction, showing, closing,
// resizing, German captions and the values it keeps besides its controls.
#include "tools/text_expressions/browser/text_expr_form.h"

#include <algorithm>

#include "forms/designed_control.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "host/window_properties.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/grid_draw_cell.h"
#include "tools/text_expressions/browser/text_expr_info.h"

namespace {

// The positions in BuildControls are laid out for this client size; FormShow and FormCanResize
// shift the controls from there by differences.
constexpr int kClientWidth = 689;
constexpr int kClientHeight = 564;
constexpr int kEdge = 4;                 // the boxes and the panel keep this far from the window's edges
// The scale counts tenths, so a restored value lies between half and double size, and the default
// of 10 is a factor of 1.
constexpr int kMinScale = 5;             // a stored scale below this is not restored
constexpr int kMaxScale = 20;
constexpr int kDefaultScale = 10;
constexpr int kCustomValues = 2;
constexpr int kCustomStrings = 1;
constexpr int16_t kShortcutTextExpression = 1;
constexpr const char16_t* kSettingsKey = u"\\Software\\BRELIMOR";
// Present once the help window was shown on the browser's first use.
constexpr const char16_t* kHelpShownValue = u"ExplorerInfoShown";

// Translate replaces the last entry through kEmptySearchItem, its index, so adding or removing an
// entry means changing that constant too.
const char16_t* const kSearchList[] = {u"arco", u"col", u"con", u"pizz", u"senza", u"(", u"(empty expressions)"};
// The order must match kUsageAny, the item constants of the filter code and the German list, since
// the items are told apart by index alone. The gaps in the captions leave room for the number
// boxes that lie over the group.
const char16_t* const kUsageEnglish[] = {u"used", u"unused", u">=                  x", u"1 to                x",
                                         u"any"};
const char16_t* const kUsageGerman[] = {u"verwendet", u"nicht verwendet", u">=           x", u"1 bis", u"egal"};
constexpr int kUsageAny = 4;
constexpr int kEmptySearchItem = 6;

TCheckBox* MakeCheck(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                     int height, const char16_t* caption, bool checked) {
  auto* check = MakeControl<TCheckBox>(owner, parent, name, left, top, width, height);
  check->SetCaption(caption);
  check->SetChecked(checked);
  return check;
}

TButton* MakeButton(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                    int height, const char16_t* caption) {
  auto* button = MakeControl<TButton>(owner, parent, name, left, top, width, height);
  button->SetCaption(caption);
  return button;
}

// The owner is also the parent here, so it must be a window control; the cast does not check that.
TGroupBox* MakeGroup(TComponent* owner, const char16_t* name, int left, int top, int width, int height,
                     const char16_t* caption) {
  auto* group = MakeControl<TGroupBox>(owner, static_cast<TWinControl*>(owner), name, left, top, width, height);
  group->SetCaption(caption);
  return group;
}

}  // namespace

// The handlers are connected after the controls have been filled, so BuildControls runs none of
// them. The load below does reach them, which is why it is guarded.
TTextExprForm::TTextExprForm(TComponent* owner) : QDForm(owner), DrawCell(std::make_unique<TGridDrawCell>(this)) {
  BuildControls();
  TakeDefaultValues();
  ConnectEvents();

  // ShowTextExpressionBrowser creates the sorter beforehand; this covers a form constructed
  // without it, because the following lines need one.
  if (Tools.TextExprSorter == nullptr) Application->CreateForm(Tools.TextExprSorter);
  Tools.TextExprSorter->MakeActive(false);
  Tools.TextExprSorter->LoadStoredSettings();
  Tools.TextExprSorter->DeletingAllowed = false;

  {
    // Restored values set controls whose handlers would lay out a grid
    // that is not shown yet.
    initialising = true;
    // The guard undoes both settings even when load throws; otherwise xUsageClick would go on
    // discarding the user's choices.
    ++layoutDepth;
    const auto restored = ScopeGuard([this] {
      --layoutDepth;
      initialising = false;
    });
    // While initialising is set, xUsageClick resets a restored usage item to -1. The item is
    // applied by the second load, in FormShow.
    load(true, "");
  }
  // This has to follow load, because the stored settings decide whether QuickMode is checked.
  if (QuickMode->Checked())
    TE->LazyLoad();
  else
    TE->Load();
  // Definitions already marked as sorted are not sorted again.
  if (TE->sorted == 0 && xSorted->Checked()) Tools.TextExprSorter->SortThem(false);
  Tools.TextExprSorter->PrepareOptions();
  // The flags are sized from the list just loaded: 30 definitions give 31 flags, and an empty list
  // still gives one.
  ForgetRowHeights(TE->Count() + 1);
}

TTextExprForm::~TTextExprForm() {
  // The test keeps a form that is not the registered one from clearing the pointer to the one that
  // is.
  if (Tools.TextExprForm == this) Tools.TextExprForm = nullptr;
}

void TTextExprForm::BuildControls() {
  SetName(u"TextExprForm");
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  Font()->SetName(u"MS Sans Serif");
  Font()->SetHeight(-11);
  SetCaption(u"QD Browser for Text Expressions");

  Grid = MakeControl<MyDrawGrid>(this, this, u"Grid", 0, 0, 553, 509);
  Grid->SetColCount(3);
  Grid->SetRowCount(3);
  Grid->SetDefaultColWidth(40);
  Grid->SetDefaultRowHeight(24);
  Grid->SetRowHeights(1, 39);
  Grid->SetRowHeights(2, 39);
  Grid->SetParentFont(false);
  Grid->Font()->SetName(u"MS Sans Serif");
  Grid->Font()->SetHeight(-13);
  Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                                goDrawFocusSelected, goTabs});

  ShowBox = MakeGroup(this, u"ShowBox", 556, 0, 129, 285, u"show:");
  xTextual = MakeCheck(this, ShowBox, u"xTextual", 9, 15, 56, 21, u"textual", true);
  xMusical = MakeCheck(this, ShowBox, u"xMusical", 66, 15, 56, 21, u"musical", true);
  // The box starts checked, but xAllClick clears it in FormShow before the stored state is loaded.
  xMeta = MakeCheck(this, ShowBox, u"xMeta", 9, 34, 100, 21, u"metatools only", true);
  xPlayback = MakeCheck(this, ShowBox, u"xPlayback", 9, 56, 101, 18, u"playback efx only", false);
  xSearch = MakeCheck(this, ShowBox, u"xSearch", 9, 75, 71, 21, u"search for:", false);
  xAll = MakeButton(this, ShowBox, u"xAll", 84, 76, 37, 17, u"All");
  xSearchText = MakeControl<TComboBox>(this, ShowBox, u"xSearchText", 9, 98, 109, 21);
  for (const char16_t* item : kSearchList) xSearchText->Items()->Add(item);
  // The two number boxes below share ShowBox as parent and lie inside this group's area: it spans
  // 128 to 245 vertically, and they start at 181 and 200. Moving the group means moving them and
  // their up-down controls as well.
  xUsage = MakeControl<TRadioGroup>(this, ShowBox, u"xUsage", 9, 128, 109, 117);
  xUsage->SetCaption(u"usage in document");
  for (const char16_t* item : kUsageEnglish) xUsage->Items()->Add(item);
  xUsage->SetItemIndex(kUsageAny);
  xAtLeast = MakeControl<TEdit>(this, ShowBox, u"xAtLeast", 57, 181, 25, 21);
  UpDown1 = MakeControl<TUpDown>(this, ShowBox, u"UpDown1", 82, 181, 12, 21);
  // With the edit box associated, setting the position also writes the number into it, so the box
  // starts with 15.
  UpDown1->SetAssociate(xAtLeast);
  UpDown1->SetPosition(15);
  xAtMost = MakeControl<TEdit>(this, ShowBox, u"xAtMost", 57, 200, 25, 21);
  UpDown2 = MakeControl<TUpDown>(this, ShowBox, u"UpDown2", 82, 200, 12, 21);
  UpDown2->SetAssociate(xAtMost);
  UpDown2->SetPosition(4);
  xCalcUsage = MakeButton(this, ShowBox, u"xCalcUsage", 10, 253, 109, 25, u"calculate usage");

  SortBox = MakeGroup(this, u"SortBox", 568, 292, 105, 69, u"instant sorting");
  xSorted = MakeCheck(this, SortBox, u"xSorted", 12, 16, 89, 21, u"display sorted", false);
  xOptions = MakeButton(this, SortBox, u"xOptions", 12, 40, 85, 21, u"Options...");

  DetailBox = MakeGroup(this, u"DetailBox", 568, 368, 105, 133, u"details:");
  dFonts = MakeCheck(this, DetailBox, u"dFonts", 12, 15, 65, 21, u"fonts", true);
  dAllStyles = MakeCheck(this, DetailBox, u"dAllStyles", 31, 31, 65, 17, u"all styles", false);
  dPlayback = MakeCheck(this, DetailBox, u"dPlayback", 12, 50, 89, 21, u"playback efx", false);
  dOthers = MakeCheck(this, DetailBox, u"dOthers", 12, 74, 65, 21, u"others", true);
  dAllBtn = MakeButton(this, DetailBox, u"dAllBtn", 12, 101, 36, 20, u"All");

  xColCount = MakeControl<TComboBox>(this, this, u"xColCount", 584, 382, 77, 21);
  // The list has 13 entries: one column, 2 to 12 columns, and the width adjustment. FormShow
  // recognises the adjustment by its being last, so it must stay at the end.
  xColCount->SetDropDownCount(13);
  xColCount->Items()->Add(u"1 column");
  for (int n = 2; n <= 12; ++n) xColCount->Items()->Add(IntToStr(n) + u" columns");
  xColCount->Items()->Add(u"adjust width");
  xColCount->SetText(u"5 columns");

  Panel1 = MakeControl<TPanel>(this, this, u"Panel1", 0, 512, 685, 49);
  xLarger = MakeButton(this, Panel1, u"xLarger", 4, 8, 69, 33, u"Larger");
  xSmaller = MakeButton(this, Panel1, u"xSmaller", 84, 8, 69, 33, u"Smaller");
  xShrinkToFit = MakeCheck(this, Panel1, u"xShrinkToFit", 167, 3, 77, 21, u"shrink to fit", true);
  xTwoDim = MakeCheck(this, Panel1, u"xTwoDim", 167, 23, 101, 21, u"two dimensional", true);
  NewBtn = MakeButton(this, Panel1, u"NewBtn", 276, 4, 65, 20, u"New");
  DuplicateBtn = MakeButton(this, Panel1, u"DuplicateBtn", 276, 25, 65, 20, u"Duplicate");
  OkBtn = MakeButton(this, Panel1, u"OkBtn", 352, 8, 65, 33, u"Ok");
  CancelBtn = MakeButton(this, Panel1, u"CancelBtn", 423, 8, 77, 33, u"Cancel");
  // This makes the Escape key act as a click on the button.
  CancelBtn->SetCancel(true);
  BitBtn1 = MakeButton(this, Panel1, u"BitBtn1", 508, 8, 65, 33, u"Help");
  QuickMode = MakeCheck(this, Panel1, u"QuickMode", 584, 4, 97, 17, u"load only once", false);
  UpdateBtn = MakeButton(this, Panel1, u"UpdateBtn", 584, 22, 89, 21, u"Reload now");

  // The box stays hidden until OpenFontBox places it over a cell.
  FontBox = MakeControl<TComboBox>(this, this, u"FontBox", 168, 144, 137, 21);
  FontBox->SetVisible(false);
}

void TTextExprForm::ConnectEvents() {
  Grid->OnClick = [this](TObject* s) { GridClick(s); };
  // A double click in the grid accepts and closes the window just as the Ok button does.
  Grid->OnDblClick = [this](TObject* s) { OkBtnClick(s); };
  Grid->OnDrawCell = [this](TObject* s, int c, int r, const TRect& rect, TGridDrawState state) {
    GridDrawCell(s, c, r, rect, state);
  };
  Grid->OnTopLeftChanged = [this](TObject* s) { GridTopLeftChanged(s); };
  Grid->OnGetEditText = [this](TObject* s, int c, int r, UnicodeString& v) { GridGetEditText(s, c, r, v); };
  Grid->OnSetEditText = [this](TObject* s, int c, int r, const UnicodeString& v) { GridSetEditText(s, c, r, v); };
  Grid->OnSelectCell = [this](TObject* s, int c, int r, bool& can) { GridSelectCell(s, c, r, can); };
  Grid->OnKeyDown = [this](TObject* s, Word& key, TShiftState shift) { GridKeyDown(s, key, shift); };
  Grid->OnKeyPress = [this](TObject* s, char16_t& key) { GridKeyPress(s, key); };
  Grid->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
    GridMouseUp(s, b, shift, x, y);
  };
  Grid->OnMouseWheelDown = [this](TObject* s, TShiftState shift, const TPoint& at, bool& handled) {
    GridMouseWheelDown(s, shift, at, handled);
  };
  Grid->OnMouseWheelUp = [this](TObject* s, TShiftState shift, const TPoint& at, bool& handled) {
    GridMouseWheelUp(s, shift, at, handled);
  };

  for (TCheckBox* box : {xPlayback, xSearch, dFonts, dPlayback, dOthers})
    box->OnClick = [this](TObject* s) { DetailsClick(s); };
  xTextual->OnClick = [this](TObject* s) { xTextualClick(s); };
  xMusical->OnClick = [this](TObject* s) { xMusicalClick(s); };
  // Sharing this handler is enough to lay the grid out again. Its other step, ticking xTextual
  // when xMusical is off, changes nothing as long as one of the two is always kept ticked.
  xMeta->OnClick = [this](TObject* s) { xMusicalClick(s); };
  xAll->OnClick = [this](TObject* s) { xAllClick(s); };
  xSearchText->OnChange = [this](TObject* s) { xSearchTextChange(s); };
  xUsage->OnClick = [this](TObject* s) { xUsageClick(s); };
  xAtLeast->OnChange = [this](TObject* s) { xAtLeastChange(s); };
  xAtMost->OnChange = [this](TObject* s) { xAtMostChange(s); };
  xCalcUsage->OnClick = [this](TObject* s) { xCalcUsageClick(s); };
  xSorted->OnClick = [this](TObject* s) { xSortedClick(s); };
  xOptions->OnClick = [this](TObject* s) { xOptionsClick(s); };
  dAllStyles->OnClick = [this](TObject* s) { dAllStylesClick(s); };
  dAllBtn->OnClick = [this](TObject* s) { dAllBtnClick(s); };
  xColCount->OnChange = [this](TObject* s) { xColCountChange(s); };
  xLarger->OnClick = [this](TObject* s) { xLargerClick(s); };
  xSmaller->OnClick = [this](TObject* s) { xSmallerClick(s); };
  xShrinkToFit->OnClick = [this](TObject* s) { xShrinkToFitClick(s); };
  xTwoDim->OnClick = [this](TObject* s) { xTwoDimClick(s); };
  NewBtn->OnClick = [this](TObject* s) { NewBtnClick(s); };
  DuplicateBtn->OnClick = [this](TObject* s) { DuplicateBtnClick(s); };
  OkBtn->OnClick = [this](TObject* s) { OkBtnClick(s); };
  CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
  BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
  UpdateBtn->OnClick = [this](TObject* s) { UpdateBtnClick(s); };

  FontBox->OnChange = [this](TObject* s) { FontBoxChange(s); };
  FontBox->OnClick = [this](TObject* s) { GridClick(s); };
  FontBox->OnExit = [this](TObject* s) { FontBoxExit(s); };
  FontBox->OnKeyDown = [this](TObject* s, Word& key, TShiftState shift) { FontBoxKeyDown(s, key, shift); };

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
  OnCanResize = [this](TObject* s, int& w, int& h, bool& resize) { FormCanResize(s, w, h, resize); };
}

// Trimming lets a number with spaces around it be read; empty text or letters give 0, while a
// negative number is returned as it is.
int TTextExprForm::NumberIn(const TEdit* edit) { return StrToIntDef(Trim(edit->Text()), 0); }

// ---- showing ---------------------------------------------------------------------------

void TTextExprForm::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  DrawCell->Forget();
  if (Host.language == 1) Translate();
  // The version is appended after Translate, which replaces the whole caption and would otherwise
  // drop it.
  SetCaption(Caption() + UnicodeString(AnsiString(Host.QDVersion)));

  // The depth stays raised while the control states are replaced. The guard lowers it again on an
  // exception too, so the layout further down does not start inside another one.
  ++layoutDepth;
  {
    // Whatever the last use left, everything shows at first...
    const auto depthBack = ScopeGuard([this] { --layoutDepth; });
    xAllClick(nullptr);
    dAllBtnClick(nullptr);
    initialising = true;
    xTwoDimClick(nullptr);
    initialising = false;
    // ...and the stored states win; the stored selected cell styles nothing.
    {
      selectingSuppressed = true;
      const auto done = ScopeGuard([this] { selectingSuppressed = false; });
      load(true, "");
    }
    // The count is read from the first two characters: "5 columns" gives 5 and "12 columns" gives
    // 12. The width adjustment has no number there and falls back to 5.
    const UnicodeString columns = xColCount->Text();
    columnCount = StrToIntDef(TrimRight(columns.SubString(1, 2)), 5);
    // The count is tested first because an empty list has no last entry to compare with.
    if (xColCount->Items()->Count() > 0 && columns == xColCount->Items()->Strings(xColCount->Items()->Count() - 1)) {
      adjustWidth = true;
      xShrinkToFit->SetChecked(false);
    }
  }

  // The scroll position is taken before the controls are resized and the grid is laid out, as both
  // can move it; it is put back afterwards.
  const int leftCol = Grid->LeftCol();
  const int topRow = Grid->TopRow();
  // A window reaching below the screen moves to the top: on a screen 768 high, a top of 300 and a
  // height of 600 end at 900, so the top becomes 0. A top outside the screen is left alone.
  if (Top() >= 0 && Top() < Screen->Height() && Top() + Height() > Screen->Height()) SetTop(0);
  if (Left() + Width() > Screen->Width()) SetLeft(0);
  // The differences bring the boxes and the panel back to kEdge from the window's edges. With the
  // built positions the width gives 689 - 685 - 4 = 0 and the height 564 - 561 - 4 = -1, so the
  // panel moves up by one pixel.
  AdjustControls(ClientWidth() - (ShowBox->Left() + ShowBox->Width()) - kEdge,
                 ClientHeight() - (Panel1->Top() + Panel1->Height()) - kEdge);

  lastFilterFlags = -2;
  try {
    CalcDimensions(0);
  } catch (const Exception&) {
    // The layout restores the grid in any case.
  }
  // The filter or the column count may have left a smaller grid that no longer contains the old
  // position; the first shown definition is selected instead.
  if (topRow >= Grid->RowCount() || leftCol >= Grid->ColCount()) {
    try {
      CalcDimensions(1);
    } catch (const Exception&) {
    }
  } else {
    Grid->SetTopRow(topRow);
    Grid->SetLeftCol(leftCol);
  }
  // The column box, at 584, 382, lies within the area of DetailBox, so the details must give way
  // in the two-dimensional view.
  if (twoDimensional) DetailBox->SetVisible(false);

  // The key is created if it does not exist. Without a registry object the whole first-use step is
  // skipped.
  if (Host.QuodeckReg != nullptr && Host.QuodeckReg->OpenKey(kSettingsKey, true)) {
    const auto closeKey = ScopeGuard([] { Host.QuodeckReg->CloseKey(); });
    if (!Host.QuodeckReg->ValueExists(kHelpShownValue)) {
      BitBtn1Click(this);
      QuickMode->SetChecked(false);
      // The marker is written after the modal help window has closed, so if showing the help
      // throws, it appears again next time.
      Host.QuodeckReg->WriteString(kHelpShownValue, u"1");
    }
  }
}

// ---- closing ---------------------------------------------------------------------------

void TTextExprForm::OkBtnClick(TObject*) {
  // The flag is reset because an abandoned edit may have set it, and FormClose would then write
  // nothing. The writing itself happens there, once the modal result closes the window.
  cancelled = false;
  SetModalResult(mrOk);
}

bool TTextExprForm::OkToCancelChanges() {
  // A single change is dropped without a question; from a count of two the user is asked.
  if (changedCount <= 1) return true;
  return _Question(0, "You made changes to more than one text expression. Are you sure to cancel all changes?",
                   "Sie haben mehr als eine Ver\xE4nderung vorgenommen. Wollen Sie wirklich abbrechen?", 0, 0);
}

void TTextExprForm::CancelBtnClick(TObject*) {
  if (!OkToCancelChanges()) {
    // Without a modal result the window stays open and the edits remain.
    SetModalResult(mrNone);
    return;
  }
  save("");
  // The changed copies are not the document's: the next use reads it again.
  if (changedCount > 0) TE->reloadNeeded = 1;
  // FormClose reads this flag to skip writing, so it must be set before the window closes.
  cancelled = true;
  SetModalResult(mrCancel);
}

// Settings are saved whichever way the window closes, but definitions are written and the metatool
// key is moved only if cancelled is false. Closing by some other means than the Cancel button,
// with the flag still false, therefore counts as accepting.
void TTextExprForm::FormClose(TObject*, TCloseAction&) {
  save("");
  // Cleared before anything is written, so ShowTextExpressionBrowser does not report a change left
  // from an earlier session; after a cancel it answers false.
  TE->changedTheDocument = 0;
  if (cancelled) return;
  TE->SaveAFewChangedOnes();
  // The order of the tests matters: the painter's definition and index are looked at only after
  // the selected cell was prepared successfully. Without a definition, or with a metatool of 0, no
  // key is assigned.
  const bool definition = DrawCell->PrepareTypeAndExpression(Grid->Col(), Grid->Row(), false, true) &&
                          DrawCell->Definition != nullptr && DrawCell->ExpressionIndex >= 0 &&
                          DrawCell->ExpressionIndex < TE->Count();
  if (!definition || Plugin.metatool == 0) return;
  const auto key = static_cast<uint8_t>(Plugin.metatool);
  // The key is first taken from any definition holding it, so that afterwards the selected one
  // alone has it. If that one already had it, it is cleared here and set again below.
  for (const std::unique_ptr<TTxtExprRec>& rec : TE->definitions)
    if (rec->metatoolKey == key) rec->metatoolKey = 0;
  TTxtExprRec& selected = *DrawCell->Definition;
  selected.metatoolKey = key;
  // The assignments above change only the definitions in memory; this record passes the key to the
  // host, naming the definition by its number.
  EDTShortcut shortcut{};
  shortcut.item = selected.number;
  shortcut.kind = kShortcutTextExpression;
  fx_saveshortcut(static_cast<short>(key), shortcut, kTagExpressionShortcut);
  save("");
}

void TTextExprForm::UpdateBtnClick(TObject*) {
  if (!OkToCancelChanges()) return;
  // The painter holds a pointer to a definition owned by TE, so it has to let go before Load can
  // replace the list.
  DrawCell->Forget();
  TE->Load();
  // The reload discards the edited copies, so nothing counts as changed. With the index at -1, the
  // next change is counted even if it hits the definition changed last.
  changedCount = 0;
  lastChangedIndex = -1;
  lastFilterFlags = -2;
  Tools.TextExprSorter->DeletingAllowed = false;
  if (xSorted->Checked()) Tools.TextExprSorter->SortThem(false);
  // The counts belong to the list just replaced; they are worked out again only when the chosen
  // usage item filters by them.
  if (xUsage->ItemIndex() != kUsageAny) TE->CalcUsage();
  ForgetRowHeights(TE->Count() + 1);
  CalcDimensions(0);
}

void TTextExprForm::BitBtn1Click(TObject*) {
  // The help window is created for each showing. The guard frees it and clears the pointer even
  // when ShowModal throws.
  Application->CreateForm(Tools.TextExprInfo);
  const auto destroy = ScopeGuard([] {
    if (Tools.TextExprInfo != nullptr) Tools.TextExprInfo->Free();
    Tools.TextExprInfo = nullptr;
  });
  Tools.TextExprInfo->ShowModal();
}

// ---- resizing --------------------------------------------------------------------------

void TTextExprForm::FormCanResize(TObject*, int& newWidth, int& newHeight, bool& resize) {
  resize = true;
  // An unchanged size needs neither moving nor a new layout.
  if (newWidth == Width() && newHeight == Height()) return;
  const int borderWidth = Width() - ClientWidth();
  const int borderHeight = Height() - ClientHeight();
  const int panelRight = Panel1->Left() + Panel1->Width();
  // A window too narrow to hold the boxes beside the panel has them above it, so the panel's
  // height is needed as well. With the built sizes this applies below 685 + 129 + 4 = 818 plus
  // borders, and the minimum height rises from 501 to 501 + 49 + 4 = 554 plus borders.
  const int extra = newWidth < panelRight + ShowBox->Width() + borderWidth + kEdge ? Panel1->Height() + kEdge : 0;
  const int minHeight = DetailBox->Top() + DetailBox->Height() + extra + borderHeight;
  const int minWidth = panelRight + borderWidth;
  // The minimum is enforced only if it fits the screen; otherwise the requested size stands, and
  // the test after these two lines turns on scrolling so the controls can still be reached.
  if (newHeight < minHeight) newHeight = minHeight > Screen->Height() ? newHeight : minHeight;
  if (newWidth < minWidth) newWidth = minWidth > Screen->Width() ? newWidth : minWidth;
  if (newHeight < minHeight || newWidth < minWidth) SetAutoScroll(true);
  // This runs before the window takes its new size, so the differences come from the corrected
  // request. The borders keep their size, so outer differences equal those of the client area.
  AdjustControls(newWidth - Width(), newHeight - Height());
  CalcDimensions(0);
}

// The moves are relative and add up, so each change of size must be passed exactly once. Negative
// values shrink the grid and move the boxes left and the panel up.
void TTextExprForm::AdjustControls(int dx, int dy) {
  Grid->SetBounds(Grid->Left(), Grid->Top(), Grid->Width() + dx, Grid->Height() + dy);
  Panel1->SetTop(Panel1->Top() + dy);
  for (TControl* moved : std::initializer_list<TControl*>{ShowBox, DetailBox, SortBox, xColCount})
    moved->SetLeft(moved->Left() + dx);
}

// ---- German captions -----------------------------------------------------------------------

void TTextExprForm::Translate() {
  SetCaption(u"Explorer f\u00FCr Vortragsbezeichnungen");
  xLarger->SetCaption(u"Gr\u00F6\u00DFer");
  xSmaller->SetCaption(u"Kleiner");
  xShrinkToFit->SetCaption(u"einpassen");
  xTwoDim->SetCaption(u"zweidimensional");
  NewBtn->SetCaption(u"Neu");
  DuplicateBtn->SetCaption(u"Duplizieren");
  CancelBtn->SetCaption(u"Abbruch");
  BitBtn1->SetCaption(u"Hilfe");
  QuickMode->SetCaption(u"nur 1x laden");
  UpdateBtn->SetCaption(u"jetzt neu laden");
  dAllBtn->SetCaption(u"Alle");
  dOthers->SetCaption(u"weitere");
  dPlayback->SetCaption(u"Wiedergabe");
  dAllStyles->SetCaption(u"alle Stile");
  dFonts->SetCaption(u"Schriftart");
  DetailBox->SetCaption(u"Details:");
  // Clearing the items can empty the box, so its text is kept and set again; its leading number is
  // still readable whatever language follows it.
  const UnicodeString columns = xColCount->Text();
  xColCount->Items()->Clear();
  for (int n = 2; n <= 12; ++n) xColCount->Items()->Add(IntToStr(n) + u" Spalten");
  xColCount->Items()->Add(u"anpassen");
  xColCount->SetText(columns);
  xOptions->SetCaption(u"Einstellungen...");
  xSorted->SetCaption(u"sortiert");
  SortBox->SetCaption(u"Sofortsortierung");
  xCalcUsage->SetCaption(u"Verw. berechnen");
  xUsage->SetCaption(u"Verwendung");
  // The selection is lost with the items. The index can be restored because the German items stand
  // in the same order.
  const int usage = xUsage->ItemIndex();
  xUsage->Items()->Clear();
  for (const char16_t* item : kUsageGerman) xUsage->Items()->Add(item);
  xUsage->SetItemIndex(usage);
  xAll->SetCaption(u"Alle");
  xSearch->SetCaption(u"suchen:");
  xPlayback->SetCaption(u"nur Wiederg. efx");
  xMeta->SetCaption(u"nur Tastaturk\u00FCrzel");
  xTextual->SetCaption(u"Text");
  xMusical->SetCaption(u"Musik");
  ShowBox->SetCaption(u"anzeigen:");
  // The text is put back in case replacing the list entry disturbs it. The other entries are
  // musical terms or a bracket and need no translation.
  const UnicodeString search = xSearchText->Text();
  xSearchText->Items()->SetStrings(kEmptySearchItem, u"(leere Bezeichnungen)");
  xSearchText->SetText(search);
}

// ---- values kept besides the controls ----------------------------------------------------

int TTextExprForm::getcustomvalue(int i) {
  // Index 0 answers how many integers are kept and -1 how many strings. A further value needs its
  // count raised and a case both here and in the matching setter.
  switch (i) {
    case 0: return kCustomValues;
    case -1: return kCustomStrings;
    case 1: return scale;
    case 2: return fontSizeForNew;
    default: return 0;
  }
}

void TTextExprForm::setcustomvalue(int i, int value) {
  // A scale outside the range becomes the default, not the nearest limit: 3 and 25 both give 10,
  // while 5 and 20 are kept.
  if (i == 1) scale = value >= kMinScale && value <= kMaxScale ? value : kDefaultScale;
  if (i == 2) fontSizeForNew = value;
}

AnsiString TTextExprForm::getcustomstring(int i) { return i == 1 ? AnsiString(fontNameForNew) : AnsiString(); }

void TTextExprForm::setcustomstring(int i, AnsiString text) {
  if (i == 1) fontNameForNew = text.str();
}

// ---- the command ------------------------------------------------------------------------------

bool ShowTextExpressionBrowser() {
  // The guard is set up before either window exists, so it also cleans up when creating one
  // throws. The browser goes first because its handlers use the sorter.
  const auto destroy = ScopeGuard([] {
    if (Tools.TextExprForm != nullptr) Tools.TextExprForm->Free();
    Tools.TextExprForm = nullptr;
    if (Tools.TextExprSorter != nullptr) Tools.TextExprSorter->Free();
    Tools.TextExprSorter = nullptr;
  });
  // The browser's constructor uses the sorter to load its settings and to sort, so the sorter must
  // exist first.
  Application->CreateForm(Tools.TextExprSorter);
  Tools.TextExprSorter->MakeActive(false);
  Application->CreateForm(Tools.TextExprForm);
  Tools.TextExprForm->ShowModal();
  // FormClose has set this flag by now, and the result is read before the guard destroys the
  // windows.
  return TE->changedTheDocument != 0;
}

DialogSeat TextExpressionBrowserDialogSeat() {
  return {.toolId = kToolBrowser, .openForm = [] { return ShowTextExpressionBrowser() ? 1 : 0; }};
}
