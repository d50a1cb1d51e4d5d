// TDActOpt at run time: values between the controls and the utility's 30
// TData, the run at "Go" and the extra buttons, Cancel, Defaults, the
// sub-dialog, Undo and Redo, and the dialog's end.
#include <algorithm>
#include <memory>
#include <string>

#include <finale_plugin.h>

#include "forms/about_form.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/my_edit.h"
#include "forms/options_kernel.h"
#include "forms/plugin_state.h"
#include "host/finale_undo.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"

namespace {

bool IsListKind(int32_t kind) {
  return kind == KindFontList || kind == KindFileList || kind == KindResultList || kind == KindExpressionList ||
         kind == KindGroupList || kind == KindStaffList;
}

// GetKeyState reports the key as of the message being handled, not as of this instant.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x80) != 0; }

// Ctrl held with neither Alt nor Shift.
bool CtrlAlone() { return KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU) && !KeyHeld(VK_SHIFT); }

}  // namespace

// The host's own conversion gives the base note, and each doubled accidental then moves it by one
// more semitone. A pass drops one sign, so the loops end: "C###4" becomes "C##4" and then "C#4",
// adding 2. The test for a position of at least 1 leaves a leading pair alone, because in "bb4"
// the first b is the note letter.
int QD_StringToMidiNote(const std::string& text) {
  int note = static_cast<int16_t>(FX_StringToMidiNote(text.c_str(), kVersionCurrent));
  std::string rest = text;
  for (auto at = rest.find("##"); at != std::string::npos && at >= 1; at = rest.find("##")) {
    rest.erase(at, 1);
    ++note;
  }
  for (auto at = rest.find("bb"); at != std::string::npos && at >= 1; at = rest.find("bb")) {
    rest.erase(at, 1);
    --note;
  }
  return note;
}

// Callers cast to TMyEdit on the strength of this test. It compares the exact class name, so an
// edit class with another name fails it even when derived from TMyEdit. Null gives false, which
// lets callers pass an empty control slot.
bool IsMyEdit(const TObject* control) {
  if (control == nullptr) return false;
  const UnicodeString name = control->ClassName();
  return name == u"TMyEdit" || name == u"TCourierEdit";
}

void FocusFinale() {
  if (Host.hMainWindow != nullptr) ::SetFocus(Host.hMainWindow);
}

void RunMacro(int /*number*/) {}

void SaveDlgInfo() {}

// ---- Values -----------------------------------------------------------------

void TDActOpt::Read(int /*utility*/, TOptionValues& values, TExtraValues* /*extra*/, std::vector<TData>* grid,
                    int /*variant*/) {
  // Pages count from 0 in the page control, while the kernel's Mode counts from 1.
  if (Kernel != nullptr) {
    Kernel->Mode = PageControl1->ActivePageIndex() + 1;
    Kernel->OptionsDialog = this;
  }
  for (int i = 0; i < FieldCount; ++i) {
    TControl* control = FieldControls[i];
    if (control == nullptr) continue;
    const int32_t kind = Fields[i].MinOrKind;
    if (kind == KindRadioGroup || kind == KindRadioRow) {
      values[i].Value = static_cast<TRadioGroup*>(control)->ItemIndex();
    } else if (IsListKind(kind)) {
      if (Kernel == nullptr) continue;
      auto* list = static_cast<TCustomListBox*>(control);
      // The selection holds one flag per list line, in list order. It is rebuilt for each list
      // field, so with several lists the last one read would remain.
      Kernel->ListSelection.clear();
      for (int item = 0; item < list->Count(); ++item) Kernel->ListSelection.push_back(list->Selected(item) ? 1 : 0);
    } else {
      ReadField(control, i, values[i]);
    }
  }
  if (grid != nullptr && GridRows != 0 && GridColumns != 0) {
    grid->clear();
    // Values are appended row by row, and Write later finds them by cell number, so this order has
    // to agree with REN. A null control still appends a value, which keeps the later positions in
    // step.
    for (int r = 0; r < GridRows; ++r) {
      for (int c = 0; c < GridColumns; ++c) {
        const int cell = REN(r, c);
        if (cell >= static_cast<int>(GridControls.size())) continue;
        TData value;
        ReadField(GridControls[cell], GridFirstField + c, value);
        grid->push_back(value);
      }
    }
  }
  if (!PresetGiven) save(SettingsSuffix);
  // The silent pass builds the sub-dialog unseen and reads it straight back, so its values go
  // through the same field rules as the visible ones.
  ProcessSubMask(0, false);
}

// The description comes from the field, the content from the control. For a grid cell the two
// differ: the field is the column's, shared by all its rows. Text fields whose control is no edit
// leave the value as it was, while other unmatched controls give 0.
void TDActOpt::ReadField(TControl* control, int field, TData& value) {
  const TDialogField& description = Fields[field];
  if (description.IsCheckBox != 0) {
    auto* check = dynamic_cast<TCheckBox*>(control);
    value.Value = check != nullptr && check->Checked() ? 1 : 0;
  } else if (description.IsText != 0) {
    if (!IsMyEdit(control)) return;
    value.Text = AnsiString(static_cast<TMyEdit*>(control)->GetMyText()).str();
    if (description.MinOrKind == KindNoteName) value.Value = QD_StringToMidiNote(value.Text);
  } else if (IsMyEdit(FieldControls[field]) && IsMyEdit(control)) {
    // Defaults has two entries, so VariantNumber must be 1 or 2 here.
    const int fallback = description.Defaults[VariantNumber - 1];
    const int read = StrToIntDef(static_cast<TMyEdit*>(control)->GetMyText(), fallback);
    // The upper limit is raised to the minimum when Max lies below it, since std::clamp needs
    // ordered bounds. With limits 0 to 10 an entry of 12 gives 10; text that is no number gives
    // the variant's default, clamped too.
    value.Value = std::clamp(read, description.MinOrKind, std::max(description.MinOrKind, description.Max));
  } else {
    value.Value = 0;
  }
}

void TDActOpt::Write(int /*utility*/, TOptionValues& values, TExtraValues* /*extra*/, std::vector<TData>* grid,
                     int /*variant*/) {
  for (int i = 0; i < FieldCount; ++i) {
    TControl* control = FieldControls[i];
    if (control == nullptr) continue;
    const int32_t kind = Fields[i].MinOrKind;
    if (kind == KindRadioGroup || kind == KindRadioRow) {
      static_cast<TRadioGroup*>(control)->SetItemIndex(values[i].Value);
    } else if (kind == KindFontList || kind == KindResultList || kind == KindExpressionList ||
               kind == KindGroupList || kind == KindStaffList) {
      // These lists show document data or results, not option values, so their lines and selection
      // stay untouched.
      continue;
    } else {
      WriteField(control, i, values[i]);
    }
  }
  if (grid != nullptr && GridRows != 0 && GridColumns != 0) {
    for (int r = 0; r < GridRows; ++r) {
      for (int c = 0; c < GridColumns; ++c) {
        const int cell = REN(r, c);
        if (cell < static_cast<int>(GridControls.size()) && cell < static_cast<int>(grid->size()))
          WriteField(GridControls[cell], GridFirstField + c, (*grid)[cell]);
      }
    }
    // Has to follow the grid loop, which would otherwise overwrite the staff names with the stored
    // values of that column.
    InitStaffFields();
  }
  save(SettingsSuffix);
}

void TDActOpt::WriteField(TControl* control, int field, TData& value) {
  const TDialogField& description = Fields[field];
  if (description.IsCheckBox != 0) {
    if (auto* check = dynamic_cast<TCheckBox*>(control)) check->SetChecked(value.Value != 0);
  } else if (description.IsText != 0) {
    if (IsMyEdit(control)) static_cast<TMyEdit*>(control)->SetMyText(UnicodeString(AnsiString(value.Text)));
  } else if (IsMyEdit(FieldControls[field]) && IsMyEdit(control)) {
    // The clamped number also goes back into the caller's value, so the stored option and the
    // shown one agree.
    value.Value = std::clamp(value.Value, description.MinOrKind, std::max(description.MinOrKind, description.Max));
    static_cast<TMyEdit*>(control)->SetMyText(IntToStr(static_cast<int>(value.Value)));
  }
}

// ---- The run ----------------------------------------------------------------

void TDActOpt::DoIt(TObject* /*sender*/, int mode) {
  if (ListKind == KindFileList) {
    auto* files = static_cast<TFileListBox*>(ListControl);
    // A path still being typed may not have reached the file list yet, so the list is brought up
    // to date before its selection is counted.
    if (FieldControls[2] != nullptr && static_cast<TWinControl*>(FieldControls[2])->Focused()) EditChanged(nullptr);
    if (files == nullptr || files->SelCount() <= 0) {
      SetModalResult(mrNone);
      return;
    }
  }
  // Sampled before the run, because the keys may have been released by the time the closing
  // decision is made.
  const bool ctrlAlone = CtrlAlone();
  if (Kernel == nullptr || Busy || Kernel->DialogHeldOpen || IsShownModally()) return;
  // While this is set, a second Go and Cancel both return at once, so the kernel cannot be deleted
  // through Cancel in the middle of its run.
  Busy = true;
  Plugin.SelfInvoke = 0;
  // A run that ends in an exception must not leave the dialog refusing Go
  // and Cancel for the rest of its life.
  ScopeGuard notBusy([this] { Busy = false; });

  Read(UtilityNumber, Kernel->OptionValues, &Kernel->ExtraValues, &Kernel->StaffOptions, VariantNumber);
  Kernel->OptionsDialog = this;
  Kernel->Mode = PageControl1->ActivePageIndex() + 1;
  Kernel->Engine(UtilityNumber, VariantNumber, mode, true, true);
  // Shows whatever the engine changed in the options, and clamps the numbers to their limits
  // again.
  Write(UtilityNumber, Kernel->OptionValues, &Kernel->ExtraValues, &Kernel->StaffOptions, VariantNumber);
  if (Kernel->RedrawSelection && Kernel->BeatChartsWritten == 0) FX_RedrawMusic(&Host._SelRegion, kVersionCurrent);
  CancelBtn->SetCaption(Host.language == 1 ? u"&Schlie\u00DFen" : u"&Close");
  // SelfInvoke was cleared before the run, so a nonzero value was set during it. Focus change,
  // macro and follow-up command are then left out.
  if (Plugin.SelfInvoke == 0) {
    if (Plugin.Macro != 0 || cbInactivate->Checked()) FocusFinale();
    if (Plugin.Macro != 0) RunMacro(Plugin.Macro);
    if (const int command = Plugin.MyItemIDs[0]; command != 0 && Host.hMainWindow != nullptr) {
      // Must be set before the send: SendMessageW returns only after the host has handled the
      // command, so any invocation it causes comes first.
      Plugin.ignorenextinvoke = true;
      ::SetFocus(Host.hMainWindow);
      SendMessageW(Host.hMainWindow, WM_COMMAND, static_cast<WPARAM>(command), 0);
    }
  }
  Plugin.Macro = 0;
  CheckUndoRedo();
  // CancelBtnClick refuses while Busy is set, and the scope guard would clear it only after that
  // call.
  Busy = false;

  if (Plugin.NextOkDAO != nullptr || Plugin.SelfInvoke != 0) return;
  if (!ctrlAlone && !cbAutoClose->Checked()) return;
  // Release defers the deletion, so the scope guard can still write to this object when the
  // function returns.
  if (!Kernel->ContinuationPending() && !Kernel->BatchKeepsDialogsOpen()) CancelBtnClick(this);
}

void TDActOpt::OKBtnClick(TObject* sender) {
  DoIt(sender, 1);
  FX_EndAllFinaleEdit();
}

void TDActOpt::btExtra1Click(TObject* sender) {
  DoIt(sender, 2);
  FX_EndAllFinaleEdit();
}

void TDActOpt::btExtra2Click(TObject* sender) {
  DoIt(sender, 3);
  FX_EndAllFinaleEdit();
  // Go becomes available after this button even when DoIt returned without running.
  OKBtn->SetEnabled(true);
  if (OKBtn->CanFocus()) OKBtn->SetFocus();
}

void TDActOpt::CancelBtnClick(TObject* /*sender*/) {
  if (Kernel == nullptr || Busy || Kernel->DialogHeldOpen || IsShownModally()) return;
  // Release frees the form only after its pending event handlers have finished; a direct delete
  // would destroy it inside its own click handler.
  Release();
}

void TDActOpt::FormClose(TObject* sender, TCloseAction& /*action*/) { CancelBtnClick(sender); }

void TDActOpt::FormDestroy(TObject* /*sender*/) {
  if (Plugin.DActOpt == this) SetCurrentOptionsDialog(nullptr);
  // A pending "Go" of this dialog (and the re-entry that would press it)
  // must not outlive it.
  if (Plugin.NextOkDAO == this) {
    Plugin.NextOkDAO = nullptr;
    Plugin.SelfInvoke = 0;
  }
  // A kernel that is not deleted below must not keep a pointer to the destroyed form.
  if (Kernel != nullptr && Kernel->OptionsDialog == this) Kernel->OptionsDialog = nullptr;
  if (Kernel == nullptr || IsShownModally()) return;
  // Only a modeless dialog owns its kernel. The batch is ended first, while the kernel still
  // exists.
  if (IsModeless) {
    if (!Application->Terminated()) std::erase(Plugin.ModelessForms, static_cast<QDForm*>(this));
    Kernel->EndRunningBatch();
    delete Kernel;
    Kernel = nullptr;
  }
  ListControl = nullptr;
  FocusFinale();
}

// ---- Buttons ----------------------------------------------------------------

void TDActOpt::DefaultBtnClick(TObject* /*sender*/) {
  // The three window boxes are the user's working preferences rather than options of the utility,
  // so their states are carried across the revert.
  const TCheckBoxState collapse = cbCollapse->State();
  const TCheckBoxState autoClose = cbAutoClose->State();
  const TCheckBoxState inactivate = cbInactivate->State();
  revert();
  cbCollapse->SetState(collapse);
  cbAutoClose->SetState(autoClose);
  cbInactivate->SetState(inactivate);

  TOptionValues values;
  TExtraValues extra;
  std::vector<TData> grid;
  // Works on local copies: the kernel's stored option values stay as they are until the next Go
  // reads the controls.
  Read(UtilityNumber, values, &extra, &grid, VariantNumber);
  if (Kernel != nullptr)
    Kernel->SpecialDefaults(UtilityNumber, values, &extra, &grid, VariantNumber, GridColumns, GridRows);
  Write(UtilityNumber, values, &extra, &grid, VariantNumber);
  for (int i = 0; i < FieldCount; ++i)
    if (Fields[i].IsCheckBox != 0) CheckVisibilities(i);
}

// Builds the sub-dialog from SubDialogValues and reads it back into them. With modal false it is
// never shown, and result stays mrOk so the read takes place; after Cancel the read is skipped.
void TDActOpt::ProcessSubMask(int /*which*/, bool modal) {
  if (SubDialogValues == nullptr) return;
  const int sub = SubMasks[UtilityNumber];
  if (sub == 0) return;
  const TDialogField& first = Dialog[sub][0];
  if ((Host.language == 1 ? first.CaptionDE : first.CaptionEN) == nullptr) return;
  int variant = SubDialogVariant(UtilityNumber);
  // A sub-dialog without variants of its own is described by variant 1 alone.
  if (variant > 1 && !OwnVariants[sub]) variant = 1;

  std::unique_ptr<TDActOpt> dialog(new TDActOpt(nullptr));
  dialog->Build(sub, *SubDialogValues, nullptr, variant, nullptr, nullptr);
  int result = mrOk;
  if (modal) {
    SetEnabled(false);
    CollapseMode = 0;
    // Runs even when ShowModal throws, so this dialog cannot stay disabled. cbCollapseClick
    // derives CollapseMode from its check box again.
    ScopeGuard enableAgain([this] {
      cbCollapseClick(nullptr);
      SetEnabled(true);
    });
    result = dialog->ShowModal();
  }
  dialog->Building = true;
  if (result != mrCancel) dialog->Read(sub, *SubDialogValues, nullptr, nullptr, variant);
}

// One button with two uses: the utility's sub-dialog where there is one, otherwise the about box.
void TDActOpt::SubMask1Click(TObject* /*sender*/) {
  if (SubMasks[UtilityNumber] != 0) {
    ProcessSubMask(0, true);
    return;
  }
  Application->CreateForm(Plugin.AboutBox);
  ScopeGuard destroy([] {
    delete Plugin.AboutBox;
    Plugin.AboutBox = nullptr;
  });
  Plugin.AboutBox->ShowModal();
}

// Makes a check box's separate caption act like the box itself, including the change handling.
void TDActOpt::DummyLabelClick(TObject* sender) {
  const int field = FieldOfLabel(sender);
  if (field < 0 || FieldControls[field] == nullptr || Fields[field].IsCheckBox == 0) return;
  if (auto* check = dynamic_cast<TCheckBox*>(FieldControls[field])) {
    check->SetChecked(!check->Checked());
    ControlChanged(check);
  }
}

void TDActOpt::UndoBtnClick(TObject* /*sender*/) { Undo(false); }

void TDActOpt::RedoBtnClick(TObject* /*sender*/) { Undo(true); }
