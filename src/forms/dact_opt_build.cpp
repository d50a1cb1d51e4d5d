// TDActOpt::Build: one utility's rows of the description table become the
// dialog's pages, labels, controls, lines, list and buttons; then the saved
// values are loaded, checked against the fields' limits and the field
// dependencies applied. Distances are given at 96 dpi and go through
// ScaleDlgPos (S below).
#include <algorithm>
#include <string>

#include <finale_plugin.h>

#include "forms/code_names.h"
#include "forms/courier_edit.h"
#include "forms/dact_opt.h"
#include "forms/dialog_placements.h"
#include "forms/dialog_table.h"
#include "forms/my_edit.h"
#include "forms/names_unicode.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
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
  return language == 1 ? field.CaptionDE : field.CaptionEN;
}

// The program's list height: program option 7 when it lies in 100..1000.
int ListHeight() {
  const int32_t height = Options[7].Value;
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
  const WCHAR* name = NamesUnicode[language == 1 ? 1 : 0][variant - 1][utility];
  std::u16string title = name != nullptr ? name : u"";
  if (title.rfind(u"QD ", 0) == 0) title.erase(0, 3);
  if (const auto amp = title.find(u'&'); amp != std::u16string::npos) title.erase(amp, 1);
  if (const auto dots = title.find(u"..."); dots != std::u16string::npos) title.erase(dots, 3);
  return title;
}

}  // namespace

void TDActOpt::Build(int utility, TOptionValues& /*values*/, TExtraValues* extra, int variant,
                     const TOptionValues* presets, std::vector<TData>* staffValues) {
  if (variant < 1) variant = 1;
  Fields = Dialog[utility];
  if (presets != nullptr)
    for (int f = 0; f < kDialogFields; ++f) Fields[f].Defaults[variant - 1] = (*presets)[f].Value;
  const DialogRow& row = Fields;
  const DlgPlacementTable& placements = *DlgInfo[language == 1 ? 1 : 0];
  auto placedX = [&](int f) { return f < kDialogFields ? placements[utility][f].x : 0; };
  auto placedY = [&](int f) { return f < kDialogFields ? placements[utility][f].y : 0; };
  auto filled = [&](int f) { return f < kDialogFields && CaptionOf(row[f]) != nullptr; };

  // ---- 1. Preparation ----
  Button1->SetVisible(false);
  {
    EDTGeneralPrefs prefs{};
    fx_loadglobal(kTagGeneralPrefs, 0, &prefs, sizeof prefs);
    MeasureUnit = prefs.measurementUnit >= 1 && prefs.measurementUnit <= 6 ? prefs.measurementUnit : 1;
  }
  Building = true;
  PresetGiven = presets != nullptr;
  IsModeless = false;
  SetCaption(UnicodeString(TitleOf(utility, variant)) + UnicodeString(QDVersion.c_str()));
  if (language == 1) TabSheet1->SetCaption(u"Optionen");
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
  TTabSheet* page = TabSheet1;

  // ---- 2. Labels and layout ----
  int y = 5, x0 = 5, x = 5, c = 140, c1 = 0, h = S(19), factor = 100, bottom = 0, pages = 1;
  int boxCountdown = -1, rowCountdown = -1, pendingRowExtension = -1000, listWidth = 0;
  int boxLast = -1;  // last field of the running box
  bool wideText = false;
  TBevel* pendingClosingLine = nullptr;
  TCanvas* canvas = DummyLabel->Canvas();

  for (int f = 0; f < kDialogFields; ++f) {
    const TDialogField& field = row[f];
    if (CaptionOf(field) == nullptr) continue;
    LabelOwners[f] = f;
    FieldLabels[f] = nullptr;
    if (field.MinOrKind == KindRadioGroup) {
      const TRadioPlacement& e = RadioPlacements[std::clamp(field.LayoutCode, 0, kRadioPlacements - 1)];
      y += field.Max * e.HeightPercent * 20 / 100 + S(10);
      bottom = std::max(bottom, y - 5);
      LabelOwners[f] = 0;
      factor = e.LabelColumnPercent;
      c = factor * (c - x0) / 100 + x0;
      if (page == TabSheet1) c1 = (c1 - x0) * factor / 100 + x0;
      PageActivators.push_back(nullptr);
      continue;
    }
    std::u16string text = CaptionOf(field);
    if (text.empty()) text = u"*";

    if (text[0] == u'/') {
      const std::u16string inner = text.substr(1, 100);
      auto found = inner.find(u"/*");
      if (found == std::u16string::npos) found = inner.find(u'/');
      if (found != std::u16string::npos) {
        if (f != 0) {
          page = new TTabSheet(this);
          page->SetPageControl(PageControl1);
          page->SetImageIndex(-1);
          y = 5;
          ++pages;
          if (utility == kUtilityTransfer && FinaleVersion < 2003 && pages == 3) page->SetTabVisible(false);
          if (pendingClosingLine != nullptr) pendingClosingLine->SetVisible(false);
        }
        page->SetCaption(UnicodeString(inner.substr(0, found)));
        text.erase(0, found + 2);
      }
    }
    if (!text.empty() && text[0] == u'*') {
      PageActivators.push_back(page);
      text.erase(0, 1);
    } else {
      PageActivators.push_back(nullptr);
    }
    for (auto nl = text.find(u'\n'); nl != std::u16string::npos; nl = text.find(u'\n')) {
      UnicodeString hint = page->Hint();
      if (!hint.IsEmpty()) hint += u"\n";
      page->SetHint(hint + UnicodeString(text.substr(0, nl)));
      page->SetShowHint(true);
      text.erase(0, nl + 1);
    }
    const bool headerEmpty = text.empty();

    TLabel* label = new TLabel(this);
    label->SetParent(page);
    if (text.empty() || (text.back() != u':' && text.back() != u'?')) text += u':';
    label->SetCaption(UnicodeString(text));
    FieldLabels[f] = label;
    const bool grid = IsGridLayout(field.LayoutCode);
    label->SetAlignment(grid ? taLeftJustify : taRightJustify);
    pendingClosingLine = nullptr;

    const int L = field.GetLayoutCode();
    if (L >= -999 && L <= -2) {
      const int units = (-L) % 100, rowFields = (-L) / 100;
      if (rowFields > 0) {
        rowCountdown = rowFields;
        x = x0;
        if (!(boxCountdown == 0 && units == 0)) pendingRowExtension = rowFields - 1;
      }
      if (units > 0) {
        auto* upper = new TBevel(this);
        auto* lower = new TBevel(this);
        for (TBevel* line : {upper, lower}) line->SetBounds(10, 0, page->Width() - 20, 2);
        const int t = placedY(f) != 0 ? S(placedY(f)) : y + S(10);
        const TLabel* previous = f > 0 ? FieldLabels[f - 1] : nullptr;
        int upperTop = previous != nullptr ? (previous->Top() + previous->Height() + t) / 2 : 0;
        if (!field.IsCheckBoxField() && upperTop > t - 7) upperTop = t - 7;
        boxLast = f + units - 1;
        int b = S(placedY(boxLast) + 21);
        if (b <= S(21)) b = t + S(units * 25 - 2);
        int m = boxLast < 29 ? S(placedY(boxLast + 1)) : 0;
        if (b + S(10) >= m) m = b + S(10);
        upper->SetTop(upperTop);
        upper->SetVisible(upperTop != 0);
        lower->SetTop(std::max(upperTop, (m + b) / 2));
        upper->SetParent(page);
        lower->SetParent(page);
        LinePairs.emplace_back(upper, lower);
        y += S(10);
        boxCountdown = units;
      }
    }
    if (rowCountdown >= 0) {
      if (rowCountdown == 0) x = x0;
      if (rowCountdown == pendingRowExtension) {
        const int extension = pendingRowExtension;
        pendingRowExtension = -1000;
        if (boxCountdown >= 0 && boxCountdown + extension >= 0 && !LinePairs.empty()) {
          if (boxLast > 0) boxLast += extension;
          boxCountdown += extension;
          if (placedY(boxLast) != 0) {
            auto& [upper, lower] = LinePairs.back();
            lower->SetTop(std::max(upper->Top(), S(placedY(boxLast) + 25)));
          }
        }
      }
      --rowCountdown;
    }
    if (boxCountdown >= 0) {
      const int was = boxCountdown--;
      if (was == 0) {
        if (y > S(20))
          y += S(10);
        else if (!LinePairs.empty())
          LinePairs.back().second->SetVisible(false);
      }
      if (was == 1 && !LinePairs.empty()) pendingClosingLine = LinePairs.back().second;
    }

    const int w = canvas->TextExtent(label->Caption()).cx;
    h = std::max(label->Height() * 19 / 13, h);
    if (field.MinOrKind == KindRadioRow) {
      label->SetVisible(false);
      label->SetAutoSize(false);
      label->SetHeight(label->Height() * 28 / 10);
    }
    if (x < x0 || (!grid && rowCountdown < 0)) x = x0;
    label->SetLeft(x);
    label->SetTop(y + 2);

    if (IsListKind(field.MinOrKind)) {
      ListKind = field.MinOrKind;
      bottom = y + ListHeight();
      listWidth = w * 8 / 7;
      if (f == 0) x0 += listWidth + 10;
      y += label->Height();
      label->SetAlignment(taLeftJustify);
    } else {
      if (field.MinOrKind == KindStaffName) {
        ListKind = KindStaffName;
        GridFirstField = f;
        UpdateListBox();
        GridRows = Kernel != nullptr && Kernel->Instruments != nullptr ? Kernel->Instruments->Count() : 0;
      }
      bool headerRow = false;
      if (grid) {
        label->SetAutoSize(false);
        label->SetWidth(canvas->TextExtent(u"o").cx * (-field.LayoutCode - 1000));
        x += label->Width() + 5;
        if (headerEmpty && f > 0 && FieldLabels[f - 1] != nullptr) {
          FieldLabels[f - 1]->SetWidth(FieldLabels[f - 1]->Width() + label->Width() + 5);
          label->SetVisible(false);
        }
        headerRow = filled(f + 1) && IsGridLayout(row[f + 1].LayoutCode);
      }
      if (!headerRow) {
        label->SetAutoSize(false);
        label->SetWidth(w + S(4));
        if (rowCountdown < 1) {
          label->SetVisible(field.MinOrKind != KindRadioRow);
          y += S(25);
        } else {
          x += label->Width() + S(20);
          LabelOwners[f] = f + rowCountdown;
        }
        if (field.MinOrKind == KindRadioRow) y += label->Height() / 2;
        if (placedY(f) == 0) bottom = std::max(bottom, label->Top() + label->Height());
      }
    }
    if (field.MinOrKind != KindFileList && x == x0) {
      const double m = page == TabSheet1 ? factor / 100.0 : 1.0;
      const int candidate = static_cast<int>(m * label->Width()) + label->Left();
      c = std::max(c, candidate);
      if (page == TabSheet1) c1 = std::max(c1, candidate);
    }
    if (field.IsText != 0 && field.MinOrKind != KindShortText && field.MinOrKind != KindNoteName &&
        field.LayoutCode != KindShortText && field.LayoutCode != KindNoteName)
      wideText = true;
  }
  if (pendingClosingLine != nullptr) pendingClosingLine->SetVisible(false);
  if (boxCountdown > 0 && !LinePairs.empty()) LinePairs.back().second->SetVisible(false);
  LabelColumnWidth = c - x0;

  // ---- 3. Controls ----
  int rightEdge = 0;
  TRadioGroup* lastRadioRow = nullptr;
  int lastRadioRowField = -1;
  const int staves = 0;  // staves of the kernel's staff list: no score model yet
  int r = 0;
  for (int f = 0; filled(f); ++f) {
    TDialogField& field = Fields[f];
    TLabel* label = FieldLabels[f];
    TControl* control = nullptr;
    const bool grid = IsGridLayout(field.LayoutCode);
    if (field.MinOrKind == KindRadioGroup || field.MinOrKind == KindRadioRow) {
      auto* group = new TRadioGroup(this);
      std::u16string title;
      std::vector<std::u16string> items;
      SplitRadioCaption(CaptionOf(field), title, items);
      TLabel* parentLabel = FieldLabels[f == 0 ? 1 : f - 1];
      group->SetParent(parentLabel != nullptr ? parentLabel->Parent() : TabSheet1);
      if (field.MinOrKind == KindRadioRow) {
        const int left = label->Left() + 12;
        int top, width;
        if (lastRadioRow != nullptr) {
          width = lastRadioRow->Width();
          top = lastRadioRowField == f - 1 ? lastRadioRow->Top() + lastRadioRow->Height() + 5 : label->Top() - 5;
        } else {
          width = rightEdge - left;
          top = label->Top() - 5;
        }
        group->SetBounds(left, top, width, label->Height());
        label->SetCaption(u"");
        label->SetVisible(false);
        const TDlgPlacement& p = placements[utility][f];
        if (p.y != 0) group->SetTop(S(p.y));
        if (p.x != 0) group->SetLeft(S(p.x));
        if (S(p.w) > S(30)) group->SetWidth(S(p.w));
        if (S(p.h) > S(20)) group->SetHeight(S(p.h));
        lastRadioRow = group;
        lastRadioRowField = f;
      } else {
        const TRadioPlacement& e = RadioPlacements[std::clamp(field.LayoutCode, 0, kRadioPlacements - 1)];
        const int left = x0 + e.LeftPercent * (c1 - x0) / 100;
        const int width = e.WidthPercent * (c1 - left) / 100;
        const TLabel* anchor = e.AnchorField >= 0 && e.AnchorField < kDialogFields ? FieldLabels[e.AnchorField] : nullptr;
        const int top = std::max(anchor != nullptr ? anchor->Top() - 5 : 5, S(3));
        group->SetBounds(left, top, width, S(field.Max * 20 + 10));
      }
      group->SetCaption(UnicodeString(u" " + title + u" "));
      for (const auto& item : items) group->Items()->Add(UnicodeString(item));
      // A default beyond the last choice selects the last choice.
      const int count = group->Items()->Count();
      group->SetItemIndex(std::min(field.Defaults[variant - 1], count - 1));
      if (field.MinOrKind == KindRadioRow) group->SetColumns(std::max(count, 1));
      bottom = std::max(bottom, group->Top() + group->Height() + 2);
      control = group;
    } else if (IsListKind(field.MinOrKind)) {
      TCustomListBox* list = nullptr;
      if (field.MinOrKind == KindFileList) {
        list = new TFileListBox(this);
      } else {
        list = new TListBox(this);
      }
      const int top = label->Top() + label->Height();
      list->SetParent(label->Parent());
      list->SetBounds(label->Left(), top, listWidth, bottom - top + 2);
      list->SetMultiSelect(true);
      list->SetExtendedSelect(true);
      ListControl = list;
      if (field.MinOrKind == KindFileList) {
        FolderList = new TDirectoryListBox(this);
        FolderList->SetParent(label->Parent());
        const int folderTop = label->Top() + label->Height() + 2;
        FolderList->SetBounds(label->Left(), folderTop, listWidth, bottom - folderTop + 5);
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
      control = list;
    } else {
      TWinControl* edit = nullptr;
      TLMDCheckBox* check = nullptr;
      if (field.IsCheckBoxField()) {
        check = new TLMDCheckBox(this);
        check->SetCaption(u"");
        check->SetFocusStyle(fcControl);
        check->SetGlyphAlignment(agCenter);
        check->SetTextAlignment(agCenter);
        check->SetParent(this);
        field.IsCheckBox = 1;
        edit = check;
      } else if (field.MinOrKind == KindFixedFont) {
        edit = new TCourierEdit(this);
      } else {
        const int unit = field.LayoutCode == LayoutDistance ? MeasureUnit : 0;
        edit = new TMyEdit(this, unit, language, &units, &UnitNames);
      }
      if (!grid) {
        const int owner = LabelOwners[f];
        const TLabel* ownerLabel = FieldLabels[owner] != nullptr ? FieldLabels[owner] : label;
        label->SetLeft(LabelColumnWidth + x0 + label->Left() - (owner - f) * 20 - ownerLabel->Width() -
                       ownerLabel->Left());
      }
      int width = canvas->TextExtent(u"123456").cx;
      if (wideText && field.IsText != 0 && field.MinOrKind != KindShortText && field.LayoutCode != KindShortText &&
          field.MinOrKind != KindNoteName)
        width = canvas->TextExtent(u" 5 Times New Roman ").cx;
      if (field.MinOrKind == KindFixedFont || field.MinOrKind == KindPath) width *= 3;
      label->SetWidth(label->Width() + S(5));
      int left;
      if (grid || placedX(f) == 0) {
        left = label->Left() + (grid ? 0 : label->Width() + 5);
      } else {
        left = S(placedX(f));
        label->SetLeft(left - label->Width() - S(5));
      }
      if (grid && check != nullptr) left += (label->Width() - 10) / 2;
      int top, height = h;
      if (grid) {
        top = y;
      } else if (placedY(f) != 0) {
        top = S(placedY(f));
        label->SetTop(top + S(3));
      } else {
        top = label->Top() - S(3);
      }
      if (check != nullptr) {
        height -= S(3);
        width -= S(12);
        label->SetTop(label->Top() - S(2));
      }
      edit->SetParent(label->Parent());
      edit->SetBounds(left, top, width, height);
      bottom = std::max(bottom, top + height);
      if (check != nullptr) {
        check->SetChecked(field.Defaults[variant - 1] != 0);
      } else {
        auto* myEdit = static_cast<TMyEdit*>(edit);
        myEdit->SetMyText(field.IsText != 0 ? UnicodeString(field.DefaultText)
                                            : UnicodeString(std::to_string(field.Defaults[variant - 1]).c_str()));
        myEdit->SetReadOnly(field.IsReadOnly != 0);
        if (field.LayoutCode == LayoutDistance) myEdit->MakeUnitLabel(40);
        if (field.LayoutCode == LayoutBrowse) myEdit->OnDblClick = [this](TObject* s) { SelectFileName(s); };
      }
      edit->OnKeyDown = [](TObject*, Word&, TShiftState) {};
      label->SetFocusControl(edit);
      label->OnClick = [this](TObject* s) { DummyLabelClick(s); };
      control = edit;
      if (grid) {
        if (!(filled(f + 1) && IsGridLayout(row[f + 1].LayoutCode))) {
          GridColumns = f - GridFirstField + 1;
          y += h;
          bottom += h;
        }
      } else if (edit->Visible()) {
        y += S(25);
      }
    }
    if (r == 0) {
      FieldControls[f] = control;
      FieldCount = f + 1;
    }
    if (grid) GridControls.push_back(control);
    rightEdge = std::max(rightEdge, control->Left() + control->Width());
    if (grid && !(filled(f + 1) && IsGridLayout(row[f + 1].LayoutCode)) && r + 1 < staves) {
      ++r;
      f = GridFirstField - 1;
    }
  }

  // ---- 4. Width and height ----
  SubMask1->SetVisible(true);
  if (SubMasks[utility] == 0) SubMask1->SetCaption(language == 1 ? u"\u00DCber..." : u"A&bout...");
  const int minimumWidth = std::max(Width(), S(MinWidths[utility]));
  auto formWidthFor = [&](int edge) {
    return edge + PageControl1->Left() + 2 * TabSheet1->Left() + (Width() - ClientWidth()) + S(10);
  };
  int formWidth = formWidthFor(rightEdge);
  if (formWidth < minimumWidth) {
    rightEdge += minimumWidth - formWidth;
    formWidth = minimumWidth;
  }
  for (int sweep = 1; sweep <= 2; ++sweep) {
    for (int f = 0; f < FieldCount; ++f) {
      if (row[f].LayoutCode != LayoutDistance || !IsMyEdit(FieldControls[f])) continue;
      auto* edit = static_cast<TMyEdit*>(FieldControls[f]);
      TStaticText* unitLabel = edit->UnitLabel();
      TLabel* label = FieldLabels[f];
      if (unitLabel == nullptr || label == nullptr) continue;
      if (unitLabel->Left() + unitLabel->Width() + S(5) <= rightEdge) continue;
      const int shift = rightEdge - (unitLabel->Left() + unitLabel->Width()) - S(5);
      const int textLeft = label->Left() + label->Width() - canvas->TextExtent(label->Caption()).cx;
      if (sweep == 1) {
        if (textLeft + shift < S(5)) rightEdge -= shift;
      } else {
        for (TControl* moved : std::initializer_list<TControl*>{label, unitLabel, edit})
          moved->SetLeft(moved->Left() + shift);
      }
    }
  }
  formWidth = std::max(formWidthFor(rightEdge), minimumWidth);
  SetWidth(formWidth);
  PageControl1->SetWidth(rightEdge + S(16) + 2 * TabSheet1->Left());
  PageControl1->SetHeight(bottom + PageControl1->Top() + 2 * TabSheet1->Top() / 3 + S(2));
  if (ListControl != nullptr) ListControl->SetHeight(bottom - ListControl->Top() - S(2));
  for (auto& [upper, lower] : LinePairs) {
    upper->SetWidth(TabSheet1->Width() - 2 * TabSheet1->Left() - S(22));
    lower->SetWidth(TabSheet1->Width() - 2 * TabSheet1->Left() - S(22));
  }

  // ---- 5. Buttons ----
  cbCollapse->SetLeft(S(20));
  cbCollapse->SetWidth(S(150));
  const int buttonsTop = PageControl1->Top() + PageControl1->Height() + 2 * OKBtn->Height() / 7;
  for (TControl* button : std::initializer_list<TControl*>{OKBtn, CancelBtn, DefaultBtn, SubMask1})
    button->SetTop(buttonsTop);
  RedoBtn->SetTop(OKBtn->Top() + OKBtn->Height() / 2 + S(2));
  UndoBtn->SetTop(RedoBtn->Top() - UndoBtn->Height() - S(2));
  if (Kernel != nullptr) {
    OKBtn->SetCaption(language == 1 ? u"&Start" : u"Go");
  } else {
    UndoBtn->SetVisible(false);
    RedoBtn->SetVisible(false);
  }
  const int lang = language == 1 ? 1 : 0;
  ExtraButton1Text = ExtraButton1[lang][utility];
  ExtraButton2Text = ExtraButton2[lang][utility];
  GoLabelText = GoLabel[lang][utility];
  TControl* lowest = RedoBtn;
  if (ExtraButton1Text != nullptr && GoLabelText != nullptr) {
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
  int shift = (formWidth - minimumWidth) / 2;
  if (SubMasks[utility] != 0) {
    const WCHAR* sub = NamesUnicode[lang][std::clamp(SubDialogVariant(utility), 0, 1)][SubMasks[utility]];
    std::u16string caption = sub != nullptr ? sub : u"More...";
    if (caption.rfind(u"QD ", 0) == 0) caption.erase(0, 3);
    SubMask1->SetCaption(UnicodeString(caption));
  }
  if (btExtra2->Visible())
    shift = (PageControl1->Width() + btExtra2->Left() - SubMask1->Left() - SubMask1->Width()) / 2 - btExtra2->Left();
  std::vector<TControl*> moving{OKBtn, CancelBtn, DefaultBtn, SubMask1, UndoBtn, RedoBtn};
  if (!btExtra1->Visible()) moving.push_back(btExtra2);
  for (TControl* button : moving) button->SetLeft(button->Left() + shift);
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
    CancelBtn->SetCaption(language == 1 ? u"&Schlie\u00DFen" : u"&Close");
  }
  MinWidth = Width();
  MinHeight = Height();

  // ---- 6. Values and events ----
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
  Building = false;
  for (int f = 0; f < FieldCount; ++f) CheckVisibilities(f);
  InitStaffFields();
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
