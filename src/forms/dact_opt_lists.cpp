// The options dialog's list field (fonts, tool results, files, the document's
// text expressions), the per-staff
// grid's name column, the file-name fields and the two custom texts the
// dialog's settings carry (its fixed-font fields).
#include <string>

#include <finale_plugin.h>

#include "forms/dact_opt.h"
#include "forms/dialog_rules.h"
#include "forms/dialog_table.h"
#include "forms/my_edit.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/score_data_ops.h"
#include "host/window_state.h"
#include "model/text_expression_layouts.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kFontNumbers = 256;
constexpr int kFontNameUnits = 500;

// The n-th (from 1) field of the utility with the fixed-font kind, or -1.
int FixedFontField(const TDActOpt& dialog, int n) {
  for (int f = 0; f < dialog.FieldCount; ++f) {
    if (dialog.Fields[f].MinOrKind == KindFixedFont && --n == 0) return f;
  }
  return -1;
}

// The measure a result line names: everything up to its first blank and
// from its first "-" on is dropped; 0 when the rest is no number.
int MeasureOfResultLine(std::u16string line) {
  if (const auto blank = line.find(u' '); blank != std::u16string::npos) line.erase(0, blank + 1);
  if (const auto dash = line.find(u'-'); dash != std::u16string::npos) line.erase(dash, 100);
  return StrToIntDef(UnicodeString(line), 0);
}

// The staff list's line of the 1-based slot: the staff's name, followed by
// its smallest group's name in brackets when that name (with its trailing
// blank) is longer than 2 characters.
std::u16string StaffLine(const TOptionsKernel& kernel, int slot) {
  const TInstruments& staves = *kernel.Instruments;
  std::u16string line = staves.Items[slot - 1].Name.ToU16();
  if (kernel.Groups == nullptr) return line;
  const std::u16string group = kernel.Groups->SmallestGroupNameFor(staves.SlotToInst(slot), staves).ToU16();
  if (group.size() > 2) line += u" [" + group + u"]";
  return line;
}

// A definition's row of the text-expression list: its text, two blanks and
// its metatool key in parentheses when it has one, and " *" when it has an
// enclosure and the utility's list marks enclosures.
std::u16string ExpressionLine(const TTxtExprRec& rec, int utility) {
  std::string line = rec.Text();
  if (rec.metatoolKey > 0) line += "  (" + std::string(1, static_cast<char>(rec.metatoolKey)) + ")";
  if (DialogRulesOf(utility).marksEnclosures && (rec.Flags() & sodt::kHasEnclosure) != 0) line += " *";
  return UnicodeString(AnsiString(line)).u16();
}

}  // namespace

AnsiString TDActOpt::getcustomstring(int n) {
  const int field = FixedFontField(*this, n);
  if (field < 0 || FieldControls[field] == nullptr) return AnsiString();
  return AnsiString(FieldControls[field]->Text());
}

void TDActOpt::setcustomstring(int n, AnsiString text) {
  const int field = FixedFontField(*this, n);
  if (field >= 0 && FieldControls[field] != nullptr) FieldControls[field]->SetText(UnicodeString(text));
}

void TDActOpt::UpdateListBox() {
  if (ListKind == KindResultList) return;
  if (ListKind == KindFileList) {
    EditChanged(nullptr);
    return;
  }
  if (ListKind == KindExpressionList) {
    FillExpressionList();
    return;
  }
  if (Kernel != nullptr) Kernel->LoadLists();
  if (ListControl != nullptr) ListControl->Items()->Clear();
  if (ListKind == KindFontList) FillFontList();
  if (ListControl == nullptr || Kernel == nullptr) return;
  if (ListKind == KindGroupList && Kernel->Groups != nullptr) {
    // The list offers the groups of more than one staff only, as its caption says.
    for (const TGroupRec& group : Kernel->Groups->Items)
      if (group.Record.firstStaff != group.Record.lastStaff) ListControl->Items()->Add(UnicodeString(group.Name.ToU16()));
  }
  if (ListKind == KindStaffList && Kernel->Instruments != nullptr) {
    for (int slot = 1; slot <= Kernel->Instruments->Count(); ++slot) ListControl->Items()->Add(UnicodeString(StaffLine(*Kernel, slot)));
  }
}

void TDActOpt::FillExpressionList() {
  TE->Load();
  if (!TE->sortTables.loaded) TE->sortTables.Load("");
  if (TE->sortKeysPrepared == 0) TE->PrepareSortRecs();
  if (ListControl == nullptr) return;
  ListControl->Items()->Clear();
  for (int position = 0; position < TE->Count(); ++position)
    ListControl->Items()->Add(UnicodeString(ExpressionLine(*TE->Get(position), UtilityNumber)));
}


void TDActOpt::FillFontList() {
  std::u16string clipboard;
  for (int font = 0; font < kFontNumbers; ++font) {
    std::u16string name(kFontNameUnits, u'\0');
    if (!FX_FontNumToName_UTF16(static_cast<int16_t>(font), name.data(), kFontNameUnits, kVersionCurrent)) continue;
    name.resize(name.find(u'\0'));
    if (ListControl != nullptr) ListControl->Items()->Add(UnicodeString(name));
    clipboard += name + u"\n";
  }
  Clipboard()->SetAsText(UnicodeString(clipboard));
}

void TDActOpt::InitStaffFields() {
  if (GridFirstField < 0 || GridFirstField >= FieldCount) return;
  if (Fields[GridFirstField].MinOrKind != KindStaffName) return;
  if (Kernel == nullptr || Kernel->Instruments == nullptr) return;
  const TInstruments& staves = *Kernel->Instruments;
  for (int row = 0; row < GridRows && row < staves.Count(); ++row) {
    const int cell = REN(row, 0);
    if (cell >= static_cast<int>(GridControls.size()) || GridControls[cell] == nullptr) continue;
    std::u16string text;
    if (Kernel->Groups != nullptr) text = Kernel->Groups->SmallestGroupNameFor(staves.SlotToInst(row + 1), staves).ToU16();
    text += staves.Items[row].Name.ToU16();
    GridControls[cell]->SetText(UnicodeString(text));
  }
}

void TDActOpt::ListBoxDblClick(TObject* /*sender*/) {
  if (ListKind != KindResultList || ListControl == nullptr) return;
  for (int i = 0; i < ListControl->Count(); ++i) {
    if (!ListControl->Selected(i)) continue;
    const int measure = MeasureOfResultLine(ListControl->Items()->Strings(i).u16());
    if (measure == 0) continue;
    int staff = GetTopVisibleInstInMeasure(measure);
    if (staff == 0) staff = FX_SlotToInst(1, 0, kVersionCurrent);
    FX_ScrollTo(static_cast<int16_t>(measure), static_cast<int16_t>(staff), kVersionCurrent);
  }
}

void TDActOpt::SelectFileName(TObject* sender) {
  auto* edit = dynamic_cast<TControl*>(sender);
  if (edit == nullptr) return;
  if (PageControl1->ActivePageIndex() == 1) dlgOpen->SetFilter(u"Standard Midi File (*.mid;*.midi)|*.mid;*.midi");
  dlgOpen->SetFileName(edit->Text());
  if (dlgOpen->Execute()) edit->SetText(dlgOpen->FileName());
}

void TDActOpt::EditChanged(TObject* /*sender*/) {
  if (ListKind != KindFileList || FieldControls[2] == nullptr || FolderList == nullptr) return;
  auto* files = static_cast<TFileListBox*>(ListControl);
  const std::string path = AnsiString(FieldControls[2]->Text()).str();
  if (files != nullptr && files->Count() != 0 && path == FolderPath.str()) return;
  std::string folder = AnsiString(UnicodeString(AnsiString(path)).Trim()).str();
  if (folder.size() > 1 && folder[1] == '\\') {
    folder.insert(1, ":");
    FieldControls[2]->SetText(UnicodeString(AnsiString(folder)));
  }
  if (folder.empty()) folder = "C:\\";
  FolderPath = AnsiString(folder);
  try {
    files->SetMask(u"*.MUS");
    FolderList->SetDirectory(UnicodeString(FolderPath));
    files->SetDirectory(UnicodeString(FolderPath));
    files->Update();
  } catch (const Exception& e) {
    Application->ShowException(&e);
    ShowFinale(Handle());
  }
}

void TDActOpt::DLBChanged(TObject* /*sender*/) {
  if (FolderList != nullptr && FieldControls[2] != nullptr) FieldControls[2]->SetText(FolderList->Directory());
}
