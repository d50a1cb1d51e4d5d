// TFSaveMultipleFiles: the modeless dialog of the batch save as audio. The
// user picks MusicXML or MUS files in a folder; "&Go!" optionally takes a
// snapshot of the open document's instruments and hands the files to the
// dialog's own kernel (utility 89); the timer then has Finale save each file
// as audio. The dialog stays open after a batch; closing it stops a running
// batch after the step in progress.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <memory>

#include "forms/qd_form.h"

class TMiscKernel;
class TInstrumentList;

class TFSaveMultipleFiles : public QDForm {
 public:
  explicit TFSaveMultipleFiles(TComponent* owner);
  ~TFSaveMultipleFiles() override;
  UnicodeString ClassName() const override { return u"TFSaveMultipleFiles"; }

  TPanel* Panel1;         // every control but the three buttons
  TLabel* Label1;         // the info text
  TLabel* Label2;
  TRadioButton* rbXML;
  TRadioButton* rbMUS;
  TPanel* Panel2;
  TLabel* Label6;
  TRadioButton* rbLR;     // "WAV"
  TRadioButton* rbL;      // "MP3" (hidden)
  TLabel* Label4;
  TEdit* edPath;
  TCheckBox* cbCopyInstruments;
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* DLB;
  TLabel* lbDirectory;    // hidden: the folder of DLB as text
  TFileListBox* ListBox;  // multi-select, "*.xml" or "*.mus"
  TButton* OkButton;
  TBitBtn* BitBtn1;
  TButton* Defaults;

  AnsiString Path;                           // the folder of the file list
  bool XmlShown = false;                     // the list shows XML files
  std::unique_ptr<TMiscKernel> Kernel;       // the batch's kernel
  std::unique_ptr<TInstrumentList> Instruments;  // this batch's snapshot, or null

  void FormShow(TObject* sender);
  void edPathChange(TObject* sender);
  void DLBChange(TObject* sender);
  void OkButtonClick(TObject* sender);
  void BitBtn1Click(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void DefaultsClick(TObject* sender);
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);

 private:
  void BuildControls();
  void StopBatch();
};

// The save dialog created last, null when none exists.
extern TFSaveMultipleFiles* FSaveMultipleFiles;
