/*
 * Lays out the dialog for saving a batch of scores as audio, keeps its file list in step with
 * folder and file type, and starts the audio utility on the dialog's own kernel. The type buttons
 * and the path field both lead to edPathChange, which reloads the list when folder or type differs
 * from what is shown. Go saves the fields, takes or drops the instrument snapshot, enters the form
 * in the kernel's batch state and then calls Engine. The seat refuses to open the dialog on hosts
 * that are too old.
 */
#include "tools/io/save_multiple_files.h"

#include "engine/misc_kernel.h"
#include "forms/designed_control.h"
#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "tools/io/batch_state.h"
#include "tools/io/instrument_list.h"

namespace {

constexpr const char* kCaption = "Quodeck: Save Multiple Files As Audio";

}  // namespace

TFSaveMultipleFiles::TFSaveMultipleFiles(TComponent* owner) : TBatchFilesForm(owner, RunningBatch(kUtilitySaveAudioFiles)) {
  BuildControls();
  TakeSavedValues(kCaption);
}

TFSaveMultipleFiles::~TFSaveMultipleFiles() {
  // An older dialog that closes after a newer one was opened must not clear the newer one's
  // pointer.
  if (Tools.FSaveMultipleFiles == this) Tools.FSaveMultipleFiles = nullptr;
}

void TFSaveMultipleFiles::BuildControls() {
  BuildFrame(u"FSaveMultipleFiles",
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
  // WAV starts checked and this button is hidden, so the user has no way to click over to MP3.
  rbL->SetVisible(false);

  BuildPathField(94);
  cbCopyInstruments = MakeControl<TCheckBox>(this, Panel1, u"cbCopyInstruments", 8, 124, 389, 20);
  cbCopyInstruments->SetCaption(u"Use Instrument List From Current Open File");
  BuildFolderLists(220, 270, u"*.xml");

  BuildButtons();
  // Attached last because setting Checked can fire OnClick: a handler in place earlier would reach
  // edPathChange before the path field and the list exist.
  rbXML->OnClick = [this](TObject* sender) { edPathChange(sender); };
  rbMUS->OnClick = [this](TObject* sender) { edPathChange(sender); };
}

void TFSaveMultipleFiles::FormShow(TObject* sender) {
  TBatchFilesForm::FormShow(sender);
  edPathChange(sender);
}

void TFSaveMultipleFiles::edPathChange(TObject*) {
  // The type counts as well as the path, since switching between XML and MUS leaves the path
  // unchanged. XmlShown starts false, so with XML checked the first call reads the folder even if
  // the list already has entries.
  if (ListBox->Items()->Count() > 0 && AnsiString(edPath->Text()) == Path && rbXML->Checked() == XmlShown) return;
  XmlShown = rbXML->Checked();
  ShowFolder(XmlShown ? u"*.xml" : u"*.mus");
}

void TFSaveMultipleFiles::OkButtonClick(TObject*) {
  // (A second Go would also snapshot a batch file's instruments.)
  if (BatchRunning()) return;
  save("");
  // Taken before Engine starts, while the user's own document is still open. Unticked, the box
  // drops the snapshot of an earlier batch, so that it cannot carry over into this one.
  if (cbCopyInstruments->Checked()) {
    Instruments = std::make_unique<TInstrumentList>();
    Instruments->Load();
  } else {
    Instruments.reset();
  }
  if (ListBox->SelCount() <= 0) return;
  // Engine receives no form argument, so the form has to be entered here before the call.
  BatchOf(*Kernel).SaveForm = this;
  Kernel->Engine(kUtilitySaveAudioFiles, 0, 0, false, false);
}

namespace {

// Finale saves audio files from its 2006 version on.
constexpr int kSaveAudioFirstYear = 2006;

int OpenSaveMultipleFiles() {
  // Host version 2005 gets the message and 2006 passes. The refusal comes before CreateForm, so
  // the Tools pointer keeps its value.
  if (Host.FinaleVersion < kSaveAudioFirstYear) {
    _AlertMessage(0, "This command is available in Finale 2006 or above.",
                  "Dieser Befehl erfordert mindestens Finale 2006.", 0, 0);
    return 1;
  }
  Application->CreateForm(Tools.FSaveMultipleFiles);
  Tools.FSaveMultipleFiles->Show();
  return 0;
}

}  // namespace

DialogSeat SaveMultipleAudioDialogSeat() {
  return {.toolId = kToolSaveMultipleAudio, .openForm = OpenSaveMultipleFiles};
}
