#include "tools/io/save_multiple_files.h"

#include "engine/misc_kernel.h"
#include "frame/globals.h"
#include "frame/program_options.h"
#include "host/window_properties.h"
#include "tools/io/batch_dialog_layout.h"
#include "tools/io/instrument_list.h"

TFSaveMultipleFiles* FSaveMultipleFiles = nullptr;

namespace {

constexpr int kUtilitySaveAudio = 89;
constexpr const char* kCaption = "Quodeck: Save Multiple Files As Audio";

}  // namespace

TFSaveMultipleFiles::TFSaveMultipleFiles(TComponent* owner) : QDForm(owner) {
  BuildControls();
  TakeDefaultValues();
  Kernel = std::make_unique<TMiscKernel>();
  SetCaption(UnicodeString(AnsiString(kCaption)) + UnicodeString(AnsiString(QDVersion.c_str())));
  load(false, "");
}

TFSaveMultipleFiles::~TFSaveMultipleFiles() {
  StopBatch();
  if (FSaveMultipleFiles == this) FSaveMultipleFiles = nullptr;
}

void TFSaveMultipleFiles::BuildControls() {
  SetName(u"FSaveMultipleFiles");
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
      u"This plug-in saves all selected MUS or XML files as WAV or MP3. If the \r\nprocess stops, you can "
      u"reactivate it by clicking Finale's menu bar.");

  Label2 = MakeControl<TLabel>(this, Panel1, u"Label2", 8, 64, 60, 16);
  Label2->SetCaption(u"File Types:");
  rbXML = MakeControl<TRadioButton>(this, Panel1, u"rbXML", 80, 62, 60, 20);
  rbXML->SetCaption(u"XML");
  rbXML->SetChecked(true);
  rbMUS = MakeControl<TRadioButton>(this, Panel1, u"rbMUS", 148, 62, 60, 20);
  rbMUS->SetCaption(u"MUS");

  Panel2 = MakeControl<TPanel>(this, Panel1, u"Panel2", 216, 58, 181, 28);
  Label6 = MakeControl<TLabel>(this, Panel2, u"Label6", 4, 6, 45, 16);
  Label6->SetCaption(u"Quality:");
  rbLR = MakeControl<TRadioButton>(this, Panel2, u"rbLR", 56, 4, 55, 20);
  rbLR->SetCaption(u"WAV");
  rbLR->SetChecked(true);
  rbL = MakeControl<TRadioButton>(this, Panel2, u"rbL", 116, 4, 55, 20);
  rbL->SetCaption(u"MP3");
  rbL->SetVisible(false);

  Label4 = MakeControl<TLabel>(this, Panel1, u"Label4", 8, 98, 35, 16);
  Label4->SetCaption(u"P&ath:");
  edPath = MakeControl<TEdit>(this, Panel1, u"edPath", 48, 94, 349, 24);
  Label4->SetFocusControl(edPath);

  cbCopyInstruments = MakeControl<TCheckBox>(this, Panel1, u"cbCopyInstruments", 8, 124, 389, 20);
  cbCopyInstruments->SetCaption(u"Use Instrument List From Current Open File");

  DriveComboBox1 = MakeControl<TDriveComboBox>(this, Panel1, u"DriveComboBox1", 8, 150, 160, 22);
  DLB = MakeControl<TDirectoryListBox>(this, Panel1, u"DLB", 8, 178, 160, 220);
  lbDirectory = MakeControl<TLabel>(this, Panel1, u"lbDirectory", 8, 404, 160, 16);
  lbDirectory->SetVisible(false);
  ListBox = MakeControl<TFileListBox>(this, Panel1, u"ListBox", 176, 150, 221, 270);
  ListBox->SetMultiSelect(true);
  ListBox->SetMask(u"*.xml");

  OkButton = MakeControl<TButton>(this, this, u"OkButton", 8, 448, 75, 25);
  OkButton->SetCaption(u"&Go!");
  OkButton->SetDefault(true);
  BitBtn1 = MakeControl<TBitBtn>(this, this, u"BitBtn1", 92, 448, 75, 25);
  BitBtn1->SetCaption(u"&Cancel");
  BitBtn1->SetCancel(true);
  Defaults = MakeControl<TButton>(this, this, u"Defaults", 176, 448, 75, 25);
  Defaults->SetCaption(u"&Defaults");

  DriveComboBox1->SetDirList(DLB);
  DLB->SetFileList(ListBox);
  DLB->SetDirLabel(lbDirectory);

  AnchorBatchControls(Panel1, Label1, edPath, DLB, ListBox, {OkButton, BitBtn1, Defaults});

  edPath->OnChange = [this](TObject* sender) { edPathChange(sender); };
  rbXML->OnClick = [this](TObject* sender) { edPathChange(sender); };
  rbMUS->OnClick = [this](TObject* sender) { edPathChange(sender); };
  DLB->OnChange = [this](TObject* sender) { DLBChange(sender); };
  OkButton->OnClick = [this](TObject* sender) { OkButtonClick(sender); };
  BitBtn1->OnClick = [this](TObject* sender) { BitBtn1Click(sender); };
  Defaults->OnClick = [this](TObject* sender) { DefaultsClick(sender); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
  OnCanResize = [this](TObject* sender, int& w, int& h, bool& resize) { FormCanResize(sender, w, h, resize); };
}

void TFSaveMultipleFiles::FormShow(TObject* sender) {
  SetWindowProperties(true, Handle());
  CollapseMode = 0;
  load(false, "");
  LayOutBatchDialog(*this, Panel1, Label1, OkButton, BitBtn1, Defaults);
  edPathChange(sender);
}

void TFSaveMultipleFiles::edPathChange(TObject*) {
  if (ListBox->Items()->Count() > 0 && AnsiString(edPath->Text()) == Path && rbXML->Checked() == XmlShown) return;
  XmlShown = rbXML->Checked();
  ShowBatchFolder(edPath, DLB, ListBox, Path, XmlShown ? u"*.xml" : u"*.mus");
}

void TFSaveMultipleFiles::DLBChange(TObject*) { edPath->SetText(lbDirectory->Caption()); }

void TFSaveMultipleFiles::OkButtonClick(TObject*) {
  // A second Go while a batch runs would snapshot a batch file's instruments
  // and open another document in the middle of the keys typed for this one.
  if (SavingFiles != nullptr) return;
  save("");
  if (cbCopyInstruments->Checked()) {
    Instruments = std::make_unique<TInstrumentList>();
    Instruments->Load();
  } else {
    Instruments.reset();
  }
  if (ListBox->SelCount() <= 0) return;
  Kernel->SaveForm = this;
  Kernel->Engine(kUtilitySaveAudio, 0, 0, false, false);
}

void TFSaveMultipleFiles::StopBatch() {
  if (Kernel && SavingFiles == Kernel.get()) {
    enableassignments = Kernel->SavedAssignments;
    SavingFiles = nullptr;
  }
}

void TFSaveMultipleFiles::BitBtn1Click(TObject*) {
  StopBatch();
  Release();
}

void TFSaveMultipleFiles::FormClose(TObject*, TCloseAction& action) {
  StopBatch();
  action = caFree;
}

void TFSaveMultipleFiles::FormDestroy(TObject*) { StopBatch(); }

void TFSaveMultipleFiles::DefaultsClick(TObject*) { revert(); }

void TFSaveMultipleFiles::FormCanResize(TObject*, int& newWidth, int& newHeight, bool&) {
  KeepBatchMinimumSize(*this, Defaults, newWidth, newHeight);
}
