// TDActOpt::Build: one utility's rows of the description table become the
// dialog's pages, labels, controls, lines, list and buttons; then the saved
// values are loaded, checked against the fields' limits and the field
// dependencies applied. Distances are given at 96 dpi and go through
// ScaleDlgPos (S below).
//
// The build goes in steps, each reading what the steps before it left in a
// BuildLayout: the labels with their pages, rows and boxes of lines; the
// controls beside them; the dialog's width; the buttons; the values, the
// dependencies and the events.
#include <algorithm>
#include <string>

#include <finale_plugin.h>

#include "forms/code_names.h"
#include "forms/courier_edit.h"
#include "forms/dact_opt.h"
#include "forms/dialog_rules.h"
#include "forms/dialog_placements.h"
#include "forms/dialog_table.h"
#include "forms/my_edit.h"
#include "forms/names_unicode.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "forms/program_option_rows.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/window_state.h"

namespace {

int S(int distance) { return ScaleDlgPos(distance); }

bool IsListKind(int32_t kind) {
  return kind == KindFontList || kind == KindFileList || kind == KindResultList || kind == KindExpressionList ||
         kind == KindGroupList || kind == KindStaffList;
}

const WCHAR* CaptionOf(const TDialogField& field) {
  return Host.language == 1 ? field.CaptionDE : field.CaptionEN;
}

// The height of the options dialogs' lists, when the program options give one within 100..1000.
int ListHeight() {
  const int32_t height = program_option_rows::kListHeight.Value(Plugin.Options);
  return height >= 100 && height <= 1000 ? height : 205;
}

// Radio caption syntax: title "[" choices separated by "," "]".
void SplitRadioCaption(const std::u16string& caption, std::u16string& title, std::vector<std::u16string>& items) {
  const auto open = caption.find(u'[');
  title = caption.substr(0, open);
  items.clear();
  if (open == std::u16string::npos) return;
  auto close = caption.find(u']', open);
  const std::u16string choices = caption.substr(open + 1, close == std::u16string::npos ? std::u16string::npos
                                                                                       : close - open - 1);
  size_t start = 0;
  while (true) {
    const auto comma = choices.find(u',', start);
    items.push_back(choices.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
    if (comma == std::u16string::npos) break;
    start = comma + 1;
  }
}

// The title of a utility: its menu text less "QD ", the first "&" and the
// first "...".
std::u16string TitleOf(int utility, int variant) {
  const WCHAR* name = NamesUnicode[Host.language == 1 ? 1 : 0][variant - 1][utility];
  std::u16string title = name != nullptr ? name : u"";
  if (title.rfind(u"QD ", 0) == 0) title.erase(0, 3);
  if (const auto amp = title.find(u'&'); amp != std::u16string::npos) title.erase(amp, 1);
  if (const auto dots = title.find(u"..."); dots != std::u16string::npos) title.erase(dots, 3);
  return title;
}

// A leading "*" marks a field that brings its page to the front; takes it off.
bool TakeActivatorMark(std::u16string& text) {
  if (text.empty() || text[0] != u'*') return false;
  text.erase(0, 1);
  return true;
}

// Lines before a "\n" of a caption are hint lines of the field's page; they
// leave the caption for the label.
void TakeHintLines(std::u16string& text, TTabSheet* page) {
  for (auto nl = text.find(u'\n'); nl != std::u16string::npos; nl = text.find(u'\n')) {
    UnicodeString hint = page->Hint();
    if (!hint.IsEmpty()) hint += u"\n";
    page->SetHint(hint + UnicodeString(text.substr(0, nl)));
    page->SetShowHint(true);
    text.erase(0, nl + 1);
  }
}

// A text field other than a short text or a note name: its edit is as wide
// as a font name.
bool IsWideText(const TDialogField& field) {
  return field.IsText != 0 && field.MinOrKind != KindShortText && field.MinOrKind != KindNoteName &&
         field.LayoutCode != KindShortText && field.LayoutCode != KindNoteName;
}

}  // namespace

// Where the build's steps have placed things so far, in screen pixels; each
// step reads what the steps before it left.
struct TDActOpt::BuildLayout {
  BuildLayout(int utilityNumber, int variantNumber, const DialogRow& fields, TTabSheet* firstPage,
              TCanvas* labelCanvas)
      : utility(utilityNumber),
        variant(variantNumber),
        row(fields),
        placements(*DlgInfo[Host.language == 1 ? 1 : 0]),
        canvas(labelCanvas),
        page(firstPage) {}

  const int utility;
  const int variant;
  const DialogRow& row;                 // the dialog's own fields (TDActOpt::Fields)
  const DlgPlacementTable& placements;  // the fixed positions of the dialog's language
  TCanvas* const canvas;                // measures the captions

  // ---- Labels ----
  TTabSheet* page;                // the page that takes the next label
  int pages = 1;                  // pages made so far
  int top = 5;                    // top of the next label's line
  int labelsLeft = 5;             // left edge of the labels (right of a list in the first slot)
  int left = 5;                   // left of the next label of a row of fields
  int labelColumnRight = 140;     // right edge of the widest label, the edits' column
  int firstPageLabelRight = 0;    // the same on the first page, where the radio groups are placed
  int editHeight = S(19);         // height of an edit and of a grid row: 19/13 of the tallest label
  int labelSharePercent = 100;    // share of a first-page label the column takes after a radio group
  int bottom = 0;                 // lowest edge reached on any page
  int boxCountdown = -1;          // fields left in the running box of lines; -1: none
  int boxLastField = -1;          // last field of the running box
  int rowCountdown = -1;          // fields left in the running row; -1: none
  int pendingRowExtension = -1000;  // at this count of the row, the row widens the running box by it
  int listWidth = 0;              // width of the list field
  bool wideText = false;          // some text field is wider than a number: such edits get the wide width
  TBevel* pendingClosingLine = nullptr;  // a box's lower line, hidden when a page or the end follows it

  // ---- Controls ----
  int rightEdge = 0;                     // right edge of the widest control
  TRadioGroup* lastRadioRow = nullptr;   // the latest radio row and its field
  int lastRadioRowField = -1;

  // ---- Width ----
  int minimumWidth = 0;  // the form's least width: its designed one or the utility's own
  int formWidth = 0;

  int PlacedX(int field) const { return field < kDialogFields ? placements[utility][field].x : 0; }
  int PlacedY(int field) const { return field < kDialogFields ? placements[utility][field].y : 0; }
  bool Filled(int field) const { return field < kDialogFields && CaptionOf(row[field]) != nullptr; }
  // Whether the next field is another column of the per-staff grid.
  bool GridGoesOn(int field) const { return Filled(field + 1) && IsGridLayout(row[field + 1].LayoutCode); }
};

void TDActOpt::Build(int utility, TOptionValues& /*values*/, TExtraValues* extra, int variant,
                     const TOptionValues* presets, std::vector<TData>* staffValues) {
  if (variant < 1) variant = 1;
  Fields = Dialog[utility];
  if (presets != nullptr)
    for (int f = 0; f < kDialogFields; ++f) Fields[f].Defaults[variant - 1] = (*presets)[f].Value;
  PrepareBuild(utility, extra, variant, presets != nullptr, staffValues);
  BuildLayout layout(utility, variant, Fields, TabSheet1, DummyLabel->Canvas());
  PlaceLabels(layout);
  PlaceControls(layout);
  FitWidthAndHeight(layout);
  PlaceButtons(layout);
  LoadValues(layout.row, variant);
  ApplyDependencies();
  ConnectFieldEvents(layout.row);
}

// ---- Preparation -------------------------------------------------------------

void TDActOpt::PrepareBuild(int utility, TExtraValues* extra, int variant, bool presetGiven,
                            std::vector<TData>* staffValues) {
  Button1->SetVisible(false);
  {
    EDTGeneralPrefs prefs{};
    fx_loadglobal(kTagGeneralPrefs, 0, &prefs, sizeof prefs);
    MeasureUnit = prefs.measurementUnit >= 1 && prefs.measurementUnit <= 6 ? prefs.measurementUnit : 1;
  }
  Building = true;
  PresetGiven = presetGiven;
  IsModeless = false;
  SetCaption(UnicodeString(TitleOf(utility, variant)) + UnicodeString(Host.QDVersion.c_str()));
  if (Host.language == 1) TabSheet1->SetCaption(u"Optionen");
  FinaleFileChanged(DocumentTitle);
  SettingsSuffix = AnsiString(std::string("QD2") + CodeNames[utility] +
                              (variant > 1 ? std::to_string(variant) : std::string()));
  UtilityNumber = utility;
  VariantNumber = variant;
  SubDialogValues = extra != nullptr ? &(*extra)[0] : nullptr;
  StaffValues = staffValues;
  ListKind = 0;
  GridFirstField = 0;
  GridRows = 0;
  FolderPath = "/";
  FieldCount = 0;
  PageActivators.clear();
}

// ---- Labels, pages, rows and boxes -------------------------------------------

void TDActOpt::PlaceLabels(BuildLayout& layout) {
  for (int f = 0; f < kDialogFields; ++f)
    if (CaptionOf(layout.row[f]) != nullptr) PlaceFieldLabel(f, layout);
  if (layout.pendingClosingLine != nullptr) layout.pendingClosingLine->SetVisible(false);
  if (layout.boxCountdown > 0 && !LinePairs.empty()) LinePairs.back().second->SetVisible(false);
  LabelColumnWidth = layout.labelColumnRight - layout.labelsLeft;
}

void TDActOpt::PlaceFieldLabel(int f, BuildLayout& layout) {
  const TDialogField& field = layout.row[f];
  LabelOwners[f] = f;
  FieldLabels[f] = nullptr;
  if (field.MinOrKind == KindRadioGroup) {
    ReserveRadioGroupRoom(field, layout);
    LabelOwners[f] = 0;
    PageActivators.push_back(nullptr);
    return;
  }
  std::u16string text = CaptionOf(field);
  if (text.empty()) text = u"*";
  TakePageTitle(f, text, layout);
  const bool activatesPage = TakeActivatorMark(text);
  PageActivators.push_back(activatesPage ? layout.page : nullptr);
  TakeHintLines(text, layout.page);
  const bool headerEmpty = text.empty();

  TLabel* label = new TLabel(this);
  label->SetParent(layout.page);
  if (text.empty() || (text.back() != u':' && text.back() != u'?')) text += u':';
  label->SetCaption(UnicodeString(text));
  FieldLabels[f] = label;
  label->SetAlignment(IsGridLayout(field.LayoutCode) ? taLeftJustify : taRightJustify);
  layout.pendingClosingLine = nullptr;

  StartRowOrBox(f, field, layout);
  CountDownRowAndBox(layout);
  PlaceLabel(f, field, label, headerEmpty, layout);
  WidenLabelColumn(field, label, layout);
  if (IsWideText(field)) layout.wideText = true;
}

// A radio group has no label: it takes room for its rows, and the label
// column after it takes the group's share.
void TDActOpt::ReserveRadioGroupRoom(const TDialogField& field, BuildLayout& layout) {
  const TRadioPlacement& placement = RadioPlacements[std::clamp(field.LayoutCode, 0, kRadioPlacements - 1)];
  layout.top += field.Max * placement.HeightPercent * 20 / 100 + S(10);
  layout.bottom = std::max(layout.bottom, layout.top - 5);
  layout.labelSharePercent = placement.LabelColumnPercent;
  layout.labelColumnRight =
      layout.labelSharePercent * (layout.labelColumnRight - layout.labelsLeft) / 100 + layout.labelsLeft;
  if (layout.page == TabSheet1)
    layout.firstPageLabelRight =
        (layout.firstPageLabelRight - layout.labelsLeft) * layout.labelSharePercent / 100 + layout.labelsLeft;
}

// A caption "/Title/..." names the field's page; on any field but the first
// it opens a new page. Takes the title off the caption.
void TDActOpt::TakePageTitle(int f, std::u16string& text, BuildLayout& layout) {
  if (text[0] != u'/') return;
  const std::u16string inner = text.substr(1, 100);
  auto found = inner.find(u"/*");
  if (found == std::u16string::npos) found = inner.find(u'/');
  if (found == std::u16string::npos) return;
  if (f != 0) {
    layout.page = new TTabSheet(this);
    layout.page->SetPageControl(PageControl1);
    layout.page->SetImageIndex(-1);
    layout.top = 5;
    ++layout.pages;
    const int hiddenPage = DialogRulesOf(layout.utility).pageHiddenBefore2003;
    if (hiddenPage != 0 && Host.FinaleVersion < 2003 && layout.pages == hiddenPage)
      layout.page->SetTabVisible(false);
    if (layout.pendingClosingLine != nullptr) layout.pendingClosingLine->SetVisible(false);
  }
  layout.page->SetCaption(UnicodeString(inner.substr(0, found)));
  text.erase(0, found + 2);
}

// Row and box codes -2..-999: the hundreds start a row of fields side by
// side, the units a box of fields framed by a pair of lines.
void TDActOpt::StartRowOrBox(int f, const TDialogField& field, BuildLayout& layout) {
  const int layoutCode = field.GetLayoutCode();
  if (layoutCode < -999 || layoutCode > -2) return;
  const int boxFields = (-layoutCode) % 100, rowFields = (-layoutCode) / 100;
  if (rowFields > 0) {
    layout.rowCountdown = rowFields;
    layout.left = layout.labelsLeft;
    if (!(layout.boxCountdown == 0 && boxFields == 0)) layout.pendingRowExtension = rowFields - 1;
  }
  if (boxFields > 0) AddBoxLines(f, field, boxFields, layout);
}

// The upper line goes halfway between the label before and the box, the
// lower one halfway between the box's last field and the next.
void TDActOpt::AddBoxLines(int f, const TDialogField& field, int boxFields, BuildLayout& layout) {
  auto* upper = new TBevel(this);
  auto* lower = new TBevel(this);
  for (TBevel* line : {upper, lower}) line->SetBounds(10, 0, layout.page->Width() - 20, 2);
  const int boxTop = layout.PlacedY(f) != 0 ? S(layout.PlacedY(f)) : layout.top + S(10);
  const TLabel* previous = f > 0 ? FieldLabels[f - 1] : nullptr;
  int upperTop = previous != nullptr ? (previous->Top() + previous->Height() + boxTop) / 2 : 0;
  if (!field.IsCheckBoxField() && upperTop > boxTop - 7) upperTop = boxTop - 7;
  layout.boxLastField = f + boxFields - 1;
  int boxBottom = S(layout.PlacedY(layout.boxLastField) + 21);
  if (boxBottom <= S(21)) boxBottom = boxTop + S(boxFields * 25 - 2);
  int nextTop = layout.boxLastField + 1 < kDialogFields ? S(layout.PlacedY(layout.boxLastField + 1)) : 0;
  if (boxBottom + S(10) >= nextTop) nextTop = boxBottom + S(10);
  upper->SetTop(upperTop);
  upper->SetVisible(upperTop != 0);
  lower->SetTop(std::max(upperTop, (nextTop + boxBottom) / 2));
  upper->SetParent(layout.page);
  lower->SetParent(layout.page);
  LinePairs.emplace_back(upper, lower);
  layout.top += S(10);
  layout.boxCountdown = boxFields;
}

// One more field of the running row and box: a row may widen its box, the
// end of a box leaves room below it (or hides its lower line at a page's
// top), and a box's last field may be followed by a new page.
void TDActOpt::CountDownRowAndBox(BuildLayout& layout) {
  if (layout.rowCountdown >= 0) {
    if (layout.rowCountdown == 0) layout.left = layout.labelsLeft;
    if (layout.rowCountdown == layout.pendingRowExtension) {
      const int extension = layout.pendingRowExtension;
      layout.pendingRowExtension = -1000;
      if (layout.boxCountdown >= 0 && layout.boxCountdown + extension >= 0 && !LinePairs.empty()) {
        if (layout.boxLastField > 0) layout.boxLastField += extension;
        layout.boxCountdown += extension;
        if (layout.PlacedY(layout.boxLastField) != 0) {
          auto& [upper, lower] = LinePairs.back();
          lower->SetTop(std::max(upper->Top(), S(layout.PlacedY(layout.boxLastField) + 25)));
        }
      }
    }
    --layout.rowCountdown;
  }
  if (layout.boxCountdown >= 0) {
    const int was = layout.boxCountdown--;
    if (was == 0) {
      if (layout.top > S(20))
        layout.top += S(10);
      else if (!LinePairs.empty())
        LinePairs.back().second->SetVisible(false);
    }
    if (was == 1 && !LinePairs.empty()) layout.pendingClosingLine = LinePairs.back().second;
  }
}

// Places the label and moves the next label's place on: below it, or beside
// it in a row or a grid.
void TDActOpt::PlaceLabel(int f, const TDialogField& field, TLabel* label, bool headerEmpty, BuildLayout& layout) {
  const int captionWidth = layout.canvas->TextExtent(label->Caption()).cx;
  layout.editHeight = std::max(label->Height() * 19 / 13, layout.editHeight);
  if (field.MinOrKind == KindRadioRow) {
    label->SetVisible(false);
    label->SetAutoSize(false);
    label->SetHeight(label->Height() * 28 / 10);
  }
  const bool grid = IsGridLayout(field.LayoutCode);
  if (layout.left < layout.labelsLeft || (!grid && layout.rowCountdown < 0)) layout.left = layout.labelsLeft;
  label->SetLeft(layout.left);
  label->SetTop(layout.top + 2);

  if (IsListKind(field.MinOrKind)) {
    ListKind = field.MinOrKind;
    layout.bottom = layout.top + ListHeight();
    layout.listWidth = captionWidth * 8 / 7;
    if (f == 0) layout.labelsLeft += layout.listWidth + 10;
    layout.top += label->Height();
    label->SetAlignment(taLeftJustify);
    return;
  }
  if (field.MinOrKind == KindStaffName) {
    ListKind = KindStaffName;
    GridFirstField = f;
    UpdateListBox();
    GridRows = Kernel != nullptr && Kernel->Instruments != nullptr ? Kernel->Instruments->Count() : 0;
  }
  if (grid) {
    // A grid column's label is its header, as wide as the column; an empty
    // header widens the one before it.
    label->SetAutoSize(false);
    label->SetWidth(layout.canvas->TextExtent(u"o").cx * (-field.LayoutCode - 1000));
    layout.left += label->Width() + 5;
    if (headerEmpty && f > 0 && FieldLabels[f - 1] != nullptr) {
      FieldLabels[f - 1]->SetWidth(FieldLabels[f - 1]->Width() + label->Width() + 5);
      label->SetVisible(false);
    }
    if (layout.GridGoesOn(f)) return;
  }
  label->SetAutoSize(false);
  label->SetWidth(captionWidth + S(4));
  if (layout.rowCountdown < 1) {
    label->SetVisible(field.MinOrKind != KindRadioRow);
    layout.top += S(25);
  } else {
    layout.left += label->Width() + S(20);
    LabelOwners[f] = f + layout.rowCountdown;
  }
  if (field.MinOrKind == KindRadioRow) layout.top += label->Height() / 2;
  if (layout.PlacedY(f) == 0) layout.bottom = std::max(layout.bottom, label->Top() + label->Height());
}

// A label at the start of a line sets the edits' column at its right edge at
// the latest; on the first page, by the share a radio group left.
void TDActOpt::WidenLabelColumn(const TDialogField& field, const TLabel* label, BuildLayout& layout) {
  if (field.MinOrKind == KindFileList || layout.left != layout.labelsLeft) return;
  const double share = layout.page == TabSheet1 ? layout.labelSharePercent / 100.0 : 1.0;
  const int candidate = static_cast<int>(share * label->Width()) + label->Left();
  layout.labelColumnRight = std::max(layout.labelColumnRight, candidate);
  if (layout.page == TabSheet1) layout.firstPageLabelRight = std::max(layout.firstPageLabelRight, candidate);
}

// ---- Controls ----------------------------------------------------------------

void TDActOpt::PlaceControls(BuildLayout& layout) {
  const int staves = 0;  // staves of the kernel's staff list: no score model yet
  int gridRow = 0;
  for (int f = 0; layout.Filled(f); ++f) {
    const TDialogField& field = layout.row[f];
    const bool grid = IsGridLayout(field.LayoutCode);
    TControl* control = nullptr;
    if (field.MinOrKind == KindRadioGroup || field.MinOrKind == KindRadioRow)
      control = AddRadioGroup(f, field, layout);
    else if (IsListKind(field.MinOrKind))
      control = AddList(field, FieldLabels[f], layout);
    else
      control = AddFieldEdit(f, field, layout);
    if (gridRow == 0) {
      FieldControls[f] = control;
      FieldCount = f + 1;
    }
    if (grid) GridControls.push_back(control);
    layout.rightEdge = std::max(layout.rightEdge, control->Left() + control->Width());
    if (grid && !layout.GridGoesOn(f) && gridRow + 1 < staves) {
      ++gridRow;
      f = GridFirstField - 1;
    }
  }
}

TControl* TDActOpt::AddRadioGroup(int f, const TDialogField& field, BuildLayout& layout) {
  auto* group = new TRadioGroup(this);
  std::u16string title;
  std::vector<std::u16string> items;
  SplitRadioCaption(CaptionOf(field), title, items);
  TLabel* parentLabel = FieldLabels[f == 0 ? 1 : f - 1];
  group->SetParent(parentLabel != nullptr ? parentLabel->Parent() : TabSheet1);
  if (field.MinOrKind == KindRadioRow)
    PlaceRadioRow(f, group, layout);
  else
    PlaceRadioGroup(field, group, layout);
  group->SetCaption(UnicodeString(u" " + title + u" "));
  for (const auto& item : items) group->Items()->Add(UnicodeString(item));
  // A default beyond the last choice selects the last choice.
  const int count = group->Items()->Count();
  group->SetItemIndex(std::min(field.Defaults[layout.variant - 1], count - 1));
  if (field.MinOrKind == KindRadioRow) group->SetColumns(std::max(count, 1));
  layout.bottom = std::max(layout.bottom, group->Top() + group->Height() + 2);
  return group;
}

// A radio row takes its hidden label's place, or goes right below the radio
// row just before it and as wide; a fixed placement wins.
void TDActOpt::PlaceRadioRow(int f, TRadioGroup* group, BuildLayout& layout) {
  TLabel* label = FieldLabels[f];
  const int left = label->Left() + 12;
  int top, width;
  if (layout.lastRadioRow != nullptr) {
    width = layout.lastRadioRow->Width();
    top = layout.lastRadioRowField == f - 1 ? layout.lastRadioRow->Top() + layout.lastRadioRow->Height() + 5
                                            : label->Top() - 5;
  } else {
    width = layout.rightEdge - left;
    top = label->Top() - 5;
  }
  group->SetBounds(left, top, width, label->Height());
  label->SetCaption(u"");
  label->SetVisible(false);
  const TDlgPlacement& placement = layout.placements[layout.utility][f];
  if (placement.y != 0) group->SetTop(S(placement.y));
  if (placement.x != 0) group->SetLeft(S(placement.x));
  if (S(placement.w) > S(30)) group->SetWidth(S(placement.w));
  if (S(placement.h) > S(20)) group->SetHeight(S(placement.h));
  layout.lastRadioRow = group;
  layout.lastRadioRowField = f;
}

// A radio group sits beside the first page's labels, by its placement's
// shares of the label column and below its anchor field's label.
void TDActOpt::PlaceRadioGroup(const TDialogField& field, TRadioGroup* group, const BuildLayout& layout) {
  const TRadioPlacement& placement = RadioPlacements[std::clamp(field.LayoutCode, 0, kRadioPlacements - 1)];
  const int left = layout.labelsLeft + placement.LeftPercent * (layout.firstPageLabelRight - layout.labelsLeft) / 100;
  const int width = placement.WidthPercent * (layout.firstPageLabelRight - left) / 100;
  const TLabel* anchor = placement.AnchorField >= 0 && placement.AnchorField < kDialogFields
                             ? FieldLabels[placement.AnchorField]
                             : nullptr;
  const int top = std::max(anchor != nullptr ? anchor->Top() - 5 : 5, S(3));
  group->SetBounds(left, top, width, S(field.Max * 20 + 10));
}

// The list field below its label down to the dialog's bottom; a file list
// gets the folder list to its left.
TControl* TDActOpt::AddList(const TDialogField& field, TLabel* label, const BuildLayout& layout) {
  TCustomListBox* list = nullptr;
  if (field.MinOrKind == KindFileList) {
    list = new TFileListBox(this);
  } else {
    list = new TListBox(this);
  }
  const int top = label->Top() + label->Height();
  list->SetParent(label->Parent());
  list->SetBounds(label->Left(), top, layout.listWidth, layout.bottom - top + 2);
  list->SetMultiSelect(true);
  list->SetExtendedSelect(true);
  ListControl = list;
  if (field.MinOrKind == KindFileList) {
    FolderList = new TDirectoryListBox(this);
    FolderList->SetParent(label->Parent());
    const int folderTop = label->Top() + label->Height() + 2;
    FolderList->SetBounds(label->Left(), folderTop, layout.listWidth, layout.bottom - folderTop + 5);
    FolderList->SetFileList(static_cast<TFileListBox*>(list));
    FolderList->OnChange = [this](TObject* s) { DLBChanged(s); };
    list->SetLeft(FolderList->Left() + FolderList->Width() + 10);
    list->SetTabOrder(FolderList->TabOrder() + 1);
  } else if (field.MinOrKind == KindResultList) {
    list->OnDblClick = [this](TObject* s) { ListBoxDblClick(s); };
  } else if (field.MinOrKind != KindExpressionList) {
    UpdateListBox();
  }
  ListTop = list->Top();
  ListLeft = list->Left();
  list->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int mx, int my) {
    MyMouseDown(s, b, sh, mx, my);
  };
  return list;
}

// A check box, a number or text edit, or a fixed-font edit beside its label.
TControl* TDActOpt::AddFieldEdit(int f, const TDialogField& field, BuildLayout& layout) {
  TLabel* label = FieldLabels[f];
  const bool grid = IsGridLayout(field.LayoutCode);
  TWinControl* edit = NewFieldEdit(f, field);
  if (!grid) {
    // The labels of a row end at the edits' column, less 20 for each field
    // the row still holds after this one.
    const int owner = LabelOwners[f];
    const TLabel* ownerLabel = FieldLabels[owner] != nullptr ? FieldLabels[owner] : label;
    label->SetLeft(LabelColumnWidth + layout.labelsLeft + label->Left() - (owner - f) * 20 - ownerLabel->Width() -
                   ownerLabel->Left());
  }
  PlaceFieldEdit(f, field, edit, layout);
  ShowFieldDefault(field, edit, layout.variant);
  edit->OnKeyDown = [](TObject*, Word&, TShiftState) {};
  label->SetFocusControl(edit);
  label->OnClick = [this](TObject* s) { DummyLabelClick(s); };
  if (grid) {
    if (!layout.GridGoesOn(f)) {
      GridColumns = f - GridFirstField + 1;
      layout.top += layout.editHeight;
      layout.bottom += layout.editHeight;
    }
  } else if (edit->Visible()) {
    layout.top += S(25);
  }
  return edit;
}

TWinControl* TDActOpt::NewFieldEdit(int f, const TDialogField& field) {
  if (field.IsCheckBoxField()) {
    auto* check = new TLMDCheckBox(this);
    check->SetCaption(u"");
    check->SetFocusStyle(fcControl);
    check->SetGlyphAlignment(agCenter);
    check->SetTextAlignment(agCenter);
    check->SetParent(this);
    // The dialog's fields remember every check box the builder made, so that
    // reading and writing the values treat it as one.
    Fields[f].IsCheckBox = 1;
    return check;
  }
  if (field.MinOrKind == KindFixedFont) return new TCourierEdit(this);
  const int unit = field.LayoutCode == LayoutDistance ? MeasureUnit : 0;
  return new TMyEdit(this, unit, Host.language, &units, &UnitNames);
}

// The edit goes right of its label, at its fixed placement (the label moving
// along), or in its grid column; a check box is a little smaller.
void TDActOpt::PlaceFieldEdit(int f, const TDialogField& field, TWinControl* edit, BuildLayout& layout) {
  TLabel* label = FieldLabels[f];
  const bool grid = IsGridLayout(field.LayoutCode);
  const bool isCheck = dynamic_cast<TLMDCheckBox*>(edit) != nullptr;
  int width = layout.canvas->TextExtent(u"123456").cx;
  if (layout.wideText && field.IsText != 0 && field.MinOrKind != KindShortText &&
      field.LayoutCode != KindShortText && field.MinOrKind != KindNoteName)
    width = layout.canvas->TextExtent(u" 5 Times New Roman ").cx;
  if (field.MinOrKind == KindFixedFont || field.MinOrKind == KindPath) width *= 3;
  label->SetWidth(label->Width() + S(5));
  int left;
  if (grid || layout.PlacedX(f) == 0) {
    left = label->Left() + (grid ? 0 : label->Width() + 5);
  } else {
    left = S(layout.PlacedX(f));
    label->SetLeft(left - label->Width() - S(5));
  }
  if (grid && isCheck) left += (label->Width() - 10) / 2;
  int top, height = layout.editHeight;
  if (grid) {
    top = layout.top;
  } else if (layout.PlacedY(f) != 0) {
    top = S(layout.PlacedY(f));
    label->SetTop(top + S(3));
  } else {
    top = label->Top() - S(3);
  }
  if (isCheck) {
    height -= S(3);
    width -= S(12);
    label->SetTop(label->Top() - S(2));
  }
  edit->SetParent(label->Parent());
  edit->SetBounds(left, top, width, height);
  layout.bottom = std::max(layout.bottom, top + height);
}

// The variant's default: a check box's state, an edit's text or number.
void TDActOpt::ShowFieldDefault(const TDialogField& field, TWinControl* edit, int variant) {
  if (auto* check = dynamic_cast<TLMDCheckBox*>(edit)) {
    check->SetChecked(field.Defaults[variant - 1] != 0);
    return;
  }
  auto* myEdit = static_cast<TMyEdit*>(edit);
  myEdit->SetMyText(field.IsText != 0 ? UnicodeString(field.DefaultText)
                                      : UnicodeString(std::to_string(field.Defaults[variant - 1]).c_str()));
  myEdit->SetReadOnly(field.IsReadOnly != 0);
  if (field.LayoutCode == LayoutDistance) myEdit->MakeUnitLabel(40);
  if (field.LayoutCode == LayoutBrowse) myEdit->OnDblClick = [this](TObject* s) { SelectFileName(s); };
}

// ---- Width and height ----------------------------------------------------------

void TDActOpt::FitWidthAndHeight(BuildLayout& layout) {
  SubMask1->SetVisible(true);
  if (SubMasks[layout.utility] == 0) SubMask1->SetCaption(Host.language == 1 ? u"\u00DCber..." : u"A&bout...");
  layout.minimumWidth = std::max(Width(), S(MinWidths[layout.utility]));
  auto formWidthFor = [&](int edge) {
    return edge + PageControl1->Left() + 2 * TabSheet1->Left() + (Width() - ClientWidth()) + S(10);
  };
  // A form narrower than its least width widens the controls' room.
  const int fittedWidth = formWidthFor(layout.rightEdge);
  if (fittedWidth < layout.minimumWidth) layout.rightEdge += layout.minimumWidth - fittedWidth;
  KeepUnitLabelsInside(layout);
  layout.formWidth = std::max(formWidthFor(layout.rightEdge), layout.minimumWidth);
  SetWidth(layout.formWidth);
  PageControl1->SetWidth(layout.rightEdge + S(16) + 2 * TabSheet1->Left());
  PageControl1->SetHeight(layout.bottom + PageControl1->Top() + 2 * TabSheet1->Top() / 3 + S(2));
  if (ListControl != nullptr) ListControl->SetHeight(layout.bottom - ListControl->Top() - S(2));
  for (auto& [upper, lower] : LinePairs) {
    upper->SetWidth(TabSheet1->Width() - 2 * TabSheet1->Left() - S(22));
    lower->SetWidth(TabSheet1->Width() - 2 * TabSheet1->Left() - S(22));
  }
}

// A distance's unit label that sticks out on the right moves left with its
// edit and label; the first sweep widens the room where a label would leave
// the page on the left, the second moves them.
void TDActOpt::KeepUnitLabelsInside(BuildLayout& layout) {
  for (int sweep = 1; sweep <= 2; ++sweep) {
    for (int f = 0; f < FieldCount; ++f) {
      if (layout.row[f].LayoutCode != LayoutDistance || !IsMyEdit(FieldControls[f])) continue;
      auto* edit = static_cast<TMyEdit*>(FieldControls[f]);
      TStaticText* unitLabel = edit->UnitLabel();
      TLabel* label = FieldLabels[f];
      if (unitLabel == nullptr || label == nullptr) continue;
      if (unitLabel->Left() + unitLabel->Width() + S(5) <= layout.rightEdge) continue;
      const int shift = layout.rightEdge - (unitLabel->Left() + unitLabel->Width()) - S(5);
      const int textLeft = label->Left() + label->Width() - layout.canvas->TextExtent(label->Caption()).cx;
      if (sweep == 1) {
        if (textLeft + shift < S(5)) layout.rightEdge -= shift;
      } else {
        for (TControl* moved : std::initializer_list<TControl*>{label, unitLabel, edit})
          moved->SetLeft(moved->Left() + shift);
      }
    }
  }
}

// ---- Buttons -------------------------------------------------------------------

void TDActOpt::PlaceButtons(const BuildLayout& layout) {
  PlaceButtonRow();
  TControl* lowest = PlaceExtraButtons(layout.utility);
  CentreButtons(layout);
  CheckUndoRedo();
  SetHeight((Height() - ClientHeight()) + lowest->Top() + lowest->Height() + lowest->Height() / 4);
  if (ExtraButton1Text != nullptr && ExtraButton2Text != nullptr) {
    btExtra1->SetLeft(CancelBtn->Left());
    btExtra2->SetLeft(OKBtn->Left());
    btExtra1->SetWidth(SubMask1->Left() + SubMask1->Width() - btExtra1->Left());
  }
  if (!GoAllowed) {
    OKBtn->SetVisible(false);
    OKBtn->SetEnabled(false);
    UndoBtn->SetVisible(false);
    RedoBtn->SetVisible(false);
    DefaultBtn->SetVisible(false);
    CancelBtn->SetLeft((ClientWidth() - CancelBtn->Width()) / 2);
    CancelBtn->SetCaption(Host.language == 1 ? u"&Schlie\u00DFen" : u"&Close");
  }
  MinWidth = Width();
  MinHeight = Height();
}

// The buttons below the pages, Undo and Redo stacked beside them; a dialog
// without a run has neither.
void TDActOpt::PlaceButtonRow() {
  cbCollapse->SetLeft(S(20));
  cbCollapse->SetWidth(S(150));
  const int buttonsTop = PageControl1->Top() + PageControl1->Height() + 2 * OKBtn->Height() / 7;
  for (TControl* button : std::initializer_list<TControl*>{OKBtn, CancelBtn, DefaultBtn, SubMask1})
    button->SetTop(buttonsTop);
  RedoBtn->SetTop(OKBtn->Top() + OKBtn->Height() / 2 + S(2));
  UndoBtn->SetTop(RedoBtn->Top() - UndoBtn->Height() - S(2));
  if (Kernel != nullptr) {
    OKBtn->SetCaption(Host.language == 1 ? u"&Start" : u"Go");
  } else {
    UndoBtn->SetVisible(false);
    RedoBtn->SetVisible(false);
  }
}

// The utility's extra buttons and its own "Go" caption from the button
// tables. Returns the lowest button, which sets the form's height.
TControl* TDActOpt::PlaceExtraButtons(int utility) {
  const int lang = Host.language == 1 ? 1 : 0;
  ExtraButton1Text = ExtraButton1[lang][utility];
  ExtraButton2Text = ExtraButton2[lang][utility];
  GoLabelText = GoLabel[lang][utility];
  TControl* lowest = RedoBtn;
  if (ExtraButton1Text != nullptr && GoLabelText != nullptr) {
    // The extra button goes left of "Go", which waits for it.
    OKBtn->SetCaption(GoLabelText);
    OKBtn->SetEnabled(false);
    btExtra2->SetBounds(0, OKBtn->Top(), btExtra2->Width() - S(6), OKBtn->Height());
    btExtra2->SetCaption(ExtraButton1Text);
    btExtra2->SetLeft(OKBtn->Left() - btExtra2->Width() - S(5));
    btExtra2->SetEnabled(true);
    btExtra2->SetVisible(true);
    btExtra1->SetVisible(false);
  } else if (ExtraButton1Text != nullptr) {
    btExtra1->SetTop(RedoBtn->Top() + RedoBtn->Height() + S(5));
    btExtra2->SetTop(btExtra1->Top());
    lowest = btExtra1;
    btExtra1->SetCaption(ExtraButton1Text);
    if (ExtraButton2Text != nullptr)
      btExtra2->SetCaption(ExtraButton2Text);
    else
      btExtra1->SetLeft(btExtra1->Left() + (SubMask1->Left() + SubMask1->Width() - btExtra1->Width()) / 2);
  } else {
    btExtra1->SetVisible(false);
    if (ExtraButton2Text != nullptr) {
      btExtra2->SetTop(RedoBtn->Top() + RedoBtn->Height() + S(5));
      btExtra2->SetLeft(OKBtn->Left());
      btExtra2->SetCaption(ExtraButton2Text);
      lowest = btExtra2;
    } else {
      btExtra2->SetVisible(false);
    }
  }
  return lowest;
}

// The sub-dialog button takes the sub-dialog's menu name; the buttons move
// to the middle of the widened form, or under the pages beside the extra
// button.
void TDActOpt::CentreButtons(const BuildLayout& layout) {
  int shift = (layout.formWidth - layout.minimumWidth) / 2;
  if (const int subMask = SubMasks[layout.utility]; subMask != 0) {
    const WCHAR* sub = NamesUnicode[Host.language == 1 ? 1 : 0][std::clamp(SubDialogVariant(layout.utility), 0, 1)][subMask];
    std::u16string caption = sub != nullptr ? sub : u"More...";
    if (caption.rfind(u"QD ", 0) == 0) caption.erase(0, 3);
    SubMask1->SetCaption(UnicodeString(caption));
  }
  if (btExtra2->Visible())
    shift = (PageControl1->Width() + btExtra2->Left() - SubMask1->Left() - SubMask1->Width()) / 2 - btExtra2->Left();
  std::vector<TControl*> moving{OKBtn, CancelBtn, DefaultBtn, SubMask1, UndoBtn, RedoBtn};
  if (!btExtra1->Visible()) moving.push_back(btExtra2);
  for (TControl* button : moving) button->SetLeft(button->Left() + shift);
}

// ---- Values, dependencies and events -----------------------------------------------

void TDActOpt::LoadValues(const DialogRow& row, int variant) {
  TakeDefaultValues();
  if (FolderList != nullptr) {
    SetBorderStyle(bsSizeable);
    ListControl->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  }
  if (!PresetGiven) load(false, SettingsSuffix);
  // A saved number outside its field's limits is brought to the nearest
  // limit, as the run that stored it used it; the other fields keep what the
  // user saved.
  for (int f = 0; f < FieldCount; ++f) {
    const TDialogField& field = row[f];
    if (field.IsCheckBox != 0 || field.IsText != 0 || !IsMyEdit(FieldControls[f])) continue;
    auto* edit = static_cast<TMyEdit*>(FieldControls[f]);
    const int value = StrToIntDef(edit->GetMyText(), field.Defaults[variant - 1]);
    const int limited = std::clamp(value, field.MinOrKind, std::max(field.MinOrKind, field.Max));
    if (limited != value) edit->SetMyText(IntToStr(limited));
  }
}

void TDActOpt::ApplyDependencies() {
  Building = false;
  for (int f = 0; f < FieldCount; ++f) CheckVisibilities(f);
  InitStaffFields();
}

void TDActOpt::ConnectFieldEvents(const DialogRow& row) {
  for (int f = 0; f < FieldCount; ++f) {
    TControl* control = FieldControls[f];
    if (control == nullptr) continue;
    const TDialogField& field = row[f];
    if (auto* check = dynamic_cast<TLMDCheckBox*>(control)) {
      check->OnChange = [this](TObject* s) { ControlChanged(s); };
    } else if (field.IsText != 0) {
      static_cast<TWinControl*>(control)->OnExit = [this](TObject* s) { EditChanged(s); };
    } else if (IsMyEdit(control)) {
      static_cast<TMyEdit*>(control)->OnChange = [this](TObject* s) { ControlChanged(s); };
    } else if (field.MinOrKind == KindRadioRow) {
      control->OnClick = [this](TObject* s) { ControlChanged(s); };
    }
  }
  EditChanged(nullptr);
  if (ListKind == KindExpressionList) UpdateListBox();
}
