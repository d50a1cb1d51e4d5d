// TPrintMultipleFiles: the modeless dialog of the batch print. The user picks
// score files in a folder; "&Go!" hands them to the dialog's own kernel
// (utility 50), which opens the first one; the timer then prints, closes and
// opens file after file. The dialog stays open after a batch; closing it
// stops a running batch after the step in progress.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <memory>

#include "forms/qd_form.h"

class TMiscKernel;
class TfmCopies;

class TPrintMultipleFiles : public QDForm {
 public:
  explicit TPrintMultipleFiles(TComponent* owner);
  ~TPrintMultipleFiles() override;
  UnicodeString ClassName() const override { return u"TPrintMultipleFiles"; }

  TPanel* Panel1;         // every control but the three buttons
  TLabel* Label1;         // the info text
  TLabel* Label2;
  TEdit* edCopies;
  TCheckBox* cbIndividual;
  TLabel* Label3;
  TEdit* edPause;
  TLabel* Label5;
  TLabel* Label4;
  TEdit* edPath;
  TDriveComboBox* DriveComboBox1;
  TDirectoryListBox* DLB;
  TLabel* lbDirectory;    // hidden: the folder of DLB as text
  TFileListBox* ListBox;  // multi-select, "*.MUS"
  TLabel* Label6;
  TRadioButton* rbLR;
  TRadioButton* rbL;
  TRadioButton* rbR;
  TCheckBox* cb2Up;
  TCheckBox* cbLeaveDlgOpenOnce;
  TButton* OkButton;
  TBitBtn* BitBtn1;
  TButton* Defaults;

  AnsiString Path;                     // the folder the file list shows, trimmed
  std::unique_ptr<TMiscKernel> Kernel; // the batch's kernel
  TfmCopies* CopiesDialog = nullptr;   // the per-file copies dialog while in use, else null

  // Copies of the file being printed and how many of them the timer has
  // already sent to Finale's print dialog; set by the batch's opening step.
  int CurrentCopies = 1;
  int CopiesPrinted = 0;

  void FormShow(TObject* sender);
  void edPathChange(TObject* sender);
  void DLBChange(TObject* sender);
  void OkButtonClick(TObject* sender);
  void BitBtn1Click(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void DefaultsClick(TObject* sender);
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);

  // The caption the dialog shows while idle.
  static constexpr const char* kCaption = "Quodeck: Print Multiple Files";

 private:
  void BuildControls();
  void StopBatch();
};

// The print dialog created last, null when none exists.
extern TPrintMultipleFiles* PrintMultipleFiles;
