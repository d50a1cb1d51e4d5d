// The options dialog's list field (fonts, tool results, files), the per-staff
// grid's name column, the file-name fields and the two custom texts the
// dialog's settings carry (its fixed-font fields).
#include <string>

#include <finale_plugin.h>

#include "forms/dact_opt.h"
#include "forms/dact_opt_kernel.h"
#include "forms/dialog_table.h"
#include "forms/my_edit.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/window_state.h"

// The staff at the top of the system that holds the measure; defined with
// the score-data helpers.
int GetTopVisibleInstInMeasure(int measure) __attribute__((weak));

namespace {

constexpr int kFontNumbers = 256;
constexpr int kFontNameUnits = 500;

// The n-th (from 1) field of the utility with the fixed-font kind, or -1.
int FixedFontField(const TDActOpt& dialog, int n) {
  for (int f = 0; f < dialog.FieldCount; ++f) {
    if (Dialog[dialog.UtilityNumber][f].MinOrKind == KindFixedFont && --n == 0) return f;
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
  if (Kernel != nullptr) KernelLoadLists(*Kernel);
  if (ListControl != nullptr) ListControl->Items()->Clear();
  if (ListKind == KindFontList) FillFontList();
  // The expression, group and staff lists are made from the score model's
  // lists, which the kernel loads; they stay empty until the model exists.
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
  // The staff-name column shows each staff's group and name from the score
  // model's lists; without them the column keeps its texts.
}

void TDActOpt::ListBoxDblClick(TObject* /*sender*/) {
  if (ListKind != KindResultList || ListControl == nullptr) return;
  for (int i = 0; i < ListControl->Count(); ++i) {
    if (!ListControl->Selected(i)) continue;
    const int measure = MeasureOfResultLine(ListControl->Items()->Strings(i).u16());
    if (measure == 0) continue;
    int staff = GetTopVisibleInstInMeasure != nullptr ? GetTopVisibleInstInMeasure(measure) : 0;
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
