/*
 * Lays out the batch print dialog, turns its fields into option values and starts the print
 * utility on the dialog's own kernel. The seat's open function creates the form and shows it;
 * FormShow then adapts the copies controls to the host's version. Go saves the fields, writes
 * pause and copies into the kernel's option values and enters the form in the kernel's batch
 * state, all before it calls Engine. With the individual copies box ticked, Engine runs only after
 * the modal copies dialog was confirmed.
 */
#include "tools/io/print_multiple_files.h"

#include "engine/misc_kernel.h"
#include "forms/designed_control.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_state.h"
#include "tools/io/copies_form.h"

namespace {

// The test in FormShow is inclusive: 2007 itself hides the copies controls, 2006 still shows them.
constexpr int kCopiesFirstHiddenYear = 2007;

}  // namespace

TPrintMultipleFiles::TPrintMultipleFiles(TComponent* owner) : TBatchFilesForm(owner, RunningBatch(kUtilityPrintFiles)) {
  BuildControls();
  TakeSavedValues(kCaption);
}

TPrintMultipleFiles::~TPrintMultipleFiles() {
  // Tools holds only the newest dialog. An older one that closes later must leave that pointer
  // alone, or the newer dialog would be lost to its users.
  if (Tools.PrintMultipleFiles == this) Tools.PrintMultipleFiles = nullptr;
  delete CopiesDialog;
  CopiesDialog = nullptr;
}

void TPrintMultipleFiles::BuildControls() {
  BuildFrame(u"PrintMultipleFiles",
             u"This plug-in prints all selected files to Finale's currently active printer. If the process stops, "
             u"such as due to a printer error, you can reactivate it by clicking Finale's menu bar.");

  Label2 = MakeControl<TLabel>(this, Panel1, u"Label2", 8, 64, 45, 16);
  Label2->SetCaption(u"&Copies:");
  edCopies = MakeControl<TEdit>(this, Panel1, u"edCopies", 80, 60, 41, 24);
  edCopies->SetText(u"1");
  Label2->SetFocusControl(edCopies);
  cbIndividual = MakeControl<TCheckBox>(this, Panel1, u"cbIndividual", 136, 62, 250, 20);
  cbIndividual->SetCaption(u"Specify individually (extra dialog)");

  Label3 = MakeControl<TLabel>(this, Panel1, u"Label3", 8, 92, 70, 16);
  Label3->SetCaption(u"&Pause after:");
  edPause = MakeControl<TEdit>(this, Panel1, u"edPause", 80, 88, 41, 24);
  edPause->SetText(u"");
  Label3->SetFocusControl(edPause);
  Label5 = MakeControl<TLabel>(this, Panel1, u"Label5", 128, 92, 30, 16);
  Label5->SetCaption(u"files");

  BuildPathField(118);
  BuildFolderLists(170, 218, u"*.MUS");

  Label6 = MakeControl<TLabel>(this, Panel1, u"Label6", 8, 378, 32, 16);
  Label6->SetCaption(u"Print:");
  rbLR = MakeControl<TRadioButton>(this, Panel1, u"rbLR", 48, 376, 110, 20);
  rbLR->SetCaption(u"Left and Right");
  rbLR->SetChecked(true);
  rbL = MakeControl<TRadioButton>(this, Panel1, u"rbL", 164, 376, 60, 20);
  rbL->SetCaption(u"&Left");
  rbR = MakeControl<TRadioButton>(this, Panel1, u"rbR", 230, 376, 110, 20);
  rbR->SetCaption(u"&Right  Pages");
  cb2Up = MakeControl<TCheckBox>(this, Panel1, u"cb2Up", 344, 376, 55, 20);
  cb2Up->SetCaption(u"&2-up");
  cbLeaveDlgOpenOnce = MakeControl<TCheckBox>(this, Panel1, u"cbLeaveDlgOpenOnce", 8, 402, 389, 20);
  cbLeaveDlgOpenOnce->SetCaption(u"&Leave Print Dialog Open Before First File");

  BuildButtons();
}

void TPrintMultipleFiles::FormShow(TObject* sender) {
  TBatchFilesForm::FormShow(sender);
  if (Host.FinaleVersion >= kCopiesFirstHiddenYear) {
    // Finale's own print dialog decides the copies on these hosts.
    edCopies->SetText(u"1");
    // OkButtonClick reads this field even while it is hidden, so the 1 set above is the count the
    // batch gets.
    edCopies->SetEnabled(false);
    edCopies->SetVisible(false);
    Label2->SetVisible(false);
    cbIndividual->SetEnabled(false);
    // Hiding alone would not do: OkButtonClick looks at Checked(), so a tick left over would still
    // open the copies dialog.
    cbIndividual->SetChecked(false);
    cbIndividual->SetVisible(false);
  }
}

void TPrintMultipleFiles::edPathChange(TObject*) {
  // An unchanged path skips the reload only while the list has entries; an empty list is read
  // again each time.
  if (ListBox->Items()->Count() > 0 && AnsiString(edPath->Text()) == Path) return;
  ShowFolder(u"*.MUS");
}

void TPrintMultipleFiles::OkButtonClick(TObject*) {
  // Must come first: a second Go would overwrite the option values and could delete the copies
  // dialog while the batch is under way.
  if (BatchRunning()) return;
  save("");
  if (ListBox->SelCount() <= 0) return;

  // Empty or non-numeric text falls back to 0 for the pause and 1 for the copies; " 3 " is trimmed
  // and gives 3.
  kPrintPauseAfter.Slot(Kernel->OptionValues).Value = StrToIntDef(Trim(edPause->Text()), 0);
  kPrintCopies.Slot(Kernel->OptionValues).Value = StrToIntDef(Trim(edCopies->Text()), 1);
  BatchOf(*Kernel).PrintForm = this;
  BatchOf(*Kernel).LeavePrintDialogOpen = false;

  if (!cbIndividual->Checked()) {
    // Without the copies dialog the batch takes the list's selection.
    delete CopiesDialog;
    CopiesDialog = nullptr;
    Kernel->Engine(kUtilityPrintFiles, 0, 0, false, false);
    return;
  }
  // A copies dialog from an earlier Go is reused. It lives until a Go with the box unticked or
  // until this form is destroyed.
  if (CopiesDialog == nullptr) Application->CreateForm(CopiesDialog);
  CopiesDialog->PrintForm = this;
  // Cancelling starts nothing, but the saved fields and the option values written above stay as
  // they are.
  if (CopiesDialog->ShowModal() == mrOk) Kernel->Engine(kUtilityPrintFiles, 0, 0, false, false);
}

namespace {

int OpenPrintMultipleFiles() {
  Application->CreateForm(Tools.PrintMultipleFiles);
  Tools.PrintMultipleFiles->Show();
  return 0;
}

}  // namespace

DialogSeat PrintMultipleFilesDialogSeat() {
  return {.toolId = kToolPrintMultipleFiles, .openForm = OpenPrintMultipleFiles};
}
