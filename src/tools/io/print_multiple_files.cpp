#include "tools/io/print_multiple_files.h"

#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/program_options.h"
#include "host/window_properties.h"
#include "tools/io/batch_dialog_layout.h"
#include "tools/io/copies_form.h"

TPrintMultipleFiles* PrintMultipleFiles = nullptr;

namespace {

constexpr int kUtilityPrintFiles = 50;
constexpr int kOptionCopies = 0;
constexpr int kOptionPause = 1;
constexpr int kCopiesFirstHiddenYear = 2007;

}  // namespace

TPrintMultipleFiles::TPrintMultipleFiles(TComponent* owner) : QDForm(owner) {
  BuildControls();
  TakeDefaultValues();
  Kernel = std::make_unique<TMiscKernel>();
  SetCaption(UnicodeString(AnsiString(kCaption)) + UnicodeString(AnsiString(QDVersion.c_str())));
  load(false, "");
}

TPrintMultipleFiles::~TPrintMultipleFiles() {
  StopBatch();
  if (PrintMultipleFiles == this) PrintMultipleFiles = nullptr;
  delete CopiesDialog;
  CopiesDialog = nullptr;
}

void TPrintMultipleFiles::BuildControls() {
  SetName(u"PrintMultipleFiles");
  SetBorderStyle(bsSizeable);
  SetPosition(poScreenCenter);
  SetClientWidth(kBatchClientWidth);
  SetClientHeight(kBatchClientHeight);

  Panel1 = MakeControl<TPanel>(this, this, u"Panel1", 8, 8, 405, 432);

  Label1 = MakeControl<TLabel>(this, Panel1, u"Label1", 8, 8, 389, 44);
  Label1->SetWordWrap(true);
  Label1->SetTransparent(false);
  Label1->SetColor(clInfoBk);
  Label1->SetCaption(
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

  Label4 = MakeControl<TLabel>(this, Panel1, u"Label4", 8, 122, 35, 16);
  Label4->SetCaption(u"P&ath:");
  edPath = MakeControl<TEdit>(this, Panel1, u"edPath", 48, 118, 349, 24);
  Label4->SetFocusControl(edPath);

  DriveComboBox1 = MakeControl<TDriveComboBox>(this, Panel1, u"DriveComboBox1", 8, 150, 160, 22);
  DLB = MakeControl<TDirectoryListBox>(this, Panel1, u"DLB", 8, 178, 160, 170);
  lbDirectory = MakeControl<TLabel>(this, Panel1, u"lbDirectory", 8, 352, 160, 16);
  lbDirectory->SetVisible(false);
  ListBox = MakeControl<TFileListBox>(this, Panel1, u"ListBox", 176, 150, 221, 218);
  ListBox->SetMultiSelect(true);
  ListBox->SetMask(u"*.MUS");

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

  OkButton = MakeControl<TButton>(this, this, u"OkButton", 8, 448, 75, 25);
  OkButton->SetCaption(u"&Go!");
  OkButton->SetDefault(true);
  BitBtn1 = MakeControl<TBitBtn>(this, this, u"BitBtn1", 92, 448, 75, 25);
  BitBtn1->SetCaption(u"&Cancel");
  BitBtn1->SetCancel(true);
  Defaults = MakeControl<TButton>(this, this, u"Defaults", 176, 448, 75, 25);
  Defaults->SetCaption(u"&Defaults");

  // The folder controls are linked as designed: drive -> folders -> files
  // and the hidden folder label.
  DriveComboBox1->SetDirList(DLB);
  DLB->SetFileList(ListBox);
  DLB->SetDirLabel(lbDirectory);

  AnchorBatchControls(Panel1, Label1, edPath, DLB, ListBox, {OkButton, BitBtn1, Defaults});

  edPath->OnChange = [this](TObject* sender) { edPathChange(sender); };
  DLB->OnChange = [this](TObject* sender) { DLBChange(sender); };
  OkButton->OnClick = [this](TObject* sender) { OkButtonClick(sender); };
  BitBtn1->OnClick = [this](TObject* sender) { BitBtn1Click(sender); };
  Defaults->OnClick = [this](TObject* sender) { DefaultsClick(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  OnCanResize = [this](TObject* sender, int& w, int& h, bool& resize) { FormCanResize(sender, w, h, resize); };
}

void TPrintMultipleFiles::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  CollapseMode = 0;
  load(false, "");
  LayOutBatchDialog(*this, Panel1, Label1, OkButton, BitBtn1, Defaults);
  if (FinaleVersion >= kCopiesFirstHiddenYear) {
    // Finale's own print dialog decides the copies on these hosts.
    edCopies->SetText(u"1");
    edCopies->SetEnabled(false);
    edCopies->SetVisible(false);
    Label2->SetVisible(false);
    cbIndividual->SetEnabled(false);
    cbIndividual->SetChecked(false);
    cbIndividual->SetVisible(false);
  }
}

void TPrintMultipleFiles::edPathChange(TObject*) {
  if (ListBox->Items()->Count() > 0 && AnsiString(edPath->Text()) == Path) return;
  ShowBatchFolder(edPath, DLB, ListBox, Path, u"*.MUS");
}

void TPrintMultipleFiles::DLBChange(TObject*) { edPath->SetText(lbDirectory->Caption()); }

void TPrintMultipleFiles::OkButtonClick(TObject*) {
  // A second Go while a batch runs would open another document in the middle
  // of the keys typed for the current one.
  if (PrintingFiles != nullptr) return;
  save("");
  if (ListBox->SelCount() <= 0) return;

  Kernel->OptionValues[kOptionPause].Value = StrToIntDef(Trim(edPause->Text()), 0);
  Kernel->OptionValues[kOptionCopies].Value = StrToIntDef(Trim(edCopies->Text()), 1);
  Kernel->PrintForm = this;
  Kernel->LeavePrintDialogOpen = false;

  if (!cbIndividual->Checked()) {
    // Without the copies dialog the batch takes the list's selection.
    delete CopiesDialog;
    CopiesDialog = nullptr;
    Kernel->Engine(kUtilityPrintFiles, 0, 0, false, false);
    return;
  }
  if (CopiesDialog == nullptr) Application->CreateForm(CopiesDialog);
  CopiesDialog->PrintForm = this;
  if (CopiesDialog->ShowModal() == mrOk) Kernel->Engine(kUtilityPrintFiles, 0, 0, false, false);
}

void TPrintMultipleFiles::StopBatch() {
  if (Kernel && PrintingFiles == Kernel.get()) {
    enableassignments = Kernel->SavedAssignments;
    PrintingFiles = nullptr;
  }
}

void TPrintMultipleFiles::BitBtn1Click(TObject*) {
  StopBatch();
  Release();
}

void TPrintMultipleFiles::FormClose(TObject*, TCloseAction& action) {
  StopBatch();
  action = caFree;
}

void TPrintMultipleFiles::FormDestroy(TObject*) { StopBatch(); }

void TPrintMultipleFiles::DefaultsClick(TObject*) { revert(); }

void TPrintMultipleFiles::FormCanResize(TObject*, int& newWidth, int& newHeight, bool&) {
  KeepBatchMinimumSize(*this, Defaults, newWidth, newHeight);
}
