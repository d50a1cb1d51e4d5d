// Field dependencies of the options dialog: a field is enabled only while
// the check boxes or row radio groups its dependency code names are in the
// required state; pages with activating ("*") fields show whether any of
// them is on in their tab image.
#include <cstdlib>

#include "forms/dact_opt.h"
#include "forms/dialog_rules.h"
#include "forms/dialog_table.h"
#include "forms/field_deps.h"
#include "forms/my_edit.h"

namespace {

// Utilities where a master counts as on only while at least two of the
// masters named by positive codes are checked (DialogRules::mastersRankInOrder).
bool PriorityRule(int utility) { return DialogRulesOf(utility).mastersRankInOrder; }

constexpr int kPageImageOff = 1;
constexpr int kPageImageOn = 2;

}  // namespace

bool TDActOpt::CBchecked(int field) {
  if (field < 0 || field >= kDialogFields || FieldControls[field] == nullptr) return false;
  TControl* control = FieldControls[field];
  if (control->ClassName() == u"TLMDCheckBox") return static_cast<TCheckBox*>(control)->Checked();
  if (control->ClassName() == u"TRadioGroup") return static_cast<TRadioGroup*>(control)->ItemIndex() > 0;
  return false;
}

bool TDActOpt::CBenabled(int field) {
  if (field < 0 || field >= kDialogFields || FieldControls[field] == nullptr) return false;
  const TControl* control = FieldControls[field];
  return (control->ClassName() == u"TLMDCheckBox" || control->ClassName() == u"TRadioGroup") && control->Enabled();
}

bool TDActOpt::CBvisual(int field) {
  const bool on = CBchecked(field) && CBenabled(field);
  if (!on || !PriorityRule(UtilityNumber)) return on;
  int count = 0;
  for (int j = 0; j < FieldCount; ++j) {
    const int k = FieldDeps(UtilityNumber, j);
    if (k > 0 && CBchecked(k - 1)) ++count;
  }
  return count > 1;
}

void TDActOpt::CheckVisibilities(int field) {
  if (Building || field < 0 || field >= kDialogFields || FieldControls[field] == nullptr) return;
  const DialogRow& row = Fields;

  if (field < static_cast<int>(PageActivators.size()) && PageActivators[field] != nullptr) {
    TTabSheet* page = PageActivators[field];
    bool pageOn = false;
    for (int p = 0; p < FieldCount && p < static_cast<int>(PageActivators.size()) && !pageOn; ++p) {
      if (PageActivators[p] != page || FieldControls[p] == nullptr) continue;
      if (row[p].IsCheckBox != 0)
        pageOn = CBchecked(p);
      else
        pageOn = StrToIntDef(FieldControls[p]->Text(), 0) != 0;
    }
    page->SetImageIndex(pageOn ? kPageImageOn : kPageImageOff);
  }

  if (row[field].IsCheckBox == 0 && row[field].MinOrKind != KindRadioRow) return;
  for (int p = 0; p < FieldCount; ++p) {
    const int k = FieldDeps(UtilityNumber, p);
    const int a = fdep1(k), b = fdep2(k);
    if (std::abs(a) != field + 1 && std::abs(b) != field + 1) continue;
    bool enabled = true;
    for (const int reference : {a, b}) {
      if (reference > 0) enabled = enabled && CBvisual(reference - 1);
      if (reference < 0) enabled = enabled && !CBvisual(-reference - 1);
    }
    if (FieldControls[p] != nullptr) FieldControls[p]->SetEnabled(enabled);
    if (FieldLabels[p] != nullptr) FieldLabels[p]->SetEnabled(enabled);
    if (row[p].LayoutCode == LayoutDistance && IsMyEdit(FieldControls[p])) {
      if (TStaticText* unit = static_cast<TMyEdit*>(FieldControls[p])->UnitLabel()) unit->SetEnabled(enabled);
    }
  }
}

void TDActOpt::ControlChanged(TObject* /*sender*/) {
  for (int i = 0; i < FieldCount; ++i) CheckVisibilities(i);
}
