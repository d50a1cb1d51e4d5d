// TBatchFilesForm: what the batch print and the batch save-as-audio dialogs
// share. Both show an info text, a folder field with drive, folder and file
// lists (files multi-select), and "&Go!", "&Cancel", "&Defaults"; both own the
// kernel that runs their batch. While the batch runs, the engine's running
// batch of the dialog's utility (RunningBatch) is that kernel;
// cancelling, closing or destroying the dialog clears it and gives the user's
// key assignments back.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <memory>

#include "forms/qd_form.h"

class TMiscKernel;

class TBatchFilesForm : public QDForm {
 public:
  ~TBatchFilesForm() override;

  TPanel* Panel1 = nullptr;           // every control but the three buttons
  TLabel* Label1 = nullptr;           // the info text
  TLabel* Label4 = nullptr;           // "P&ath:"
  TEdit* edPath = nullptr;
  TDriveComboBox* DriveComboBox1 = nullptr;
  TDirectoryListBox* DLB = nullptr;
  TLabel* lbDirectory = nullptr;      // hidden: the folder of DLB as text
  TFileListBox* ListBox = nullptr;    // the files of the folder, multi-select
  TButton* OkButton = nullptr;        // "&Go!"
  TBitBtn* BitBtn1 = nullptr;         // "&Cancel"
  TButton* Defaults = nullptr;

  AnsiString Path;                      // the folder the file list shows, trimmed
  std::unique_ptr<TMiscKernel> Kernel;  // the batch's kernel

  virtual void FormShow(TObject* sender);
  virtual void edPathChange(TObject* sender) = 0;
  virtual void OkButtonClick(TObject* sender) = 0;
  void DLBChange(TObject* sender);
  void BitBtn1Click(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void DefaultsClick(TObject* sender);
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);

 protected:
  // `running` names this kind of batch while it runs (RunningBatch).
  TBatchFilesForm(TComponent* owner, TMiscKernel*& running);

  // The designed controls, in creation order: the form and its info panel,
  // then the dialog's own controls, the path field, the folder lists, and
  // last the buttons, which also link the lists and wire the shared handlers.
  void BuildFrame(const char16_t* name, const char16_t* infoText);
  void BuildPathField(int top);
  void BuildFolderLists(int folderHeight, int fileHeight, const char16_t* mask);
  void BuildButtons();
  // After the controls are built: the designed defaults, the caption (the
  // dialog's title with the plug-in's version) and the values the user saved.
  void TakeSavedValues(const char* title);

  // Whether this kind of batch runs: a second Go then would open another
  // document in the middle of the keys typed for the current one.
  bool BatchRunning() const { return *running_ != nullptr; }

  // Shows the folder typed in the path field with the files matching `mask`.
  void ShowFolder(const UnicodeString& mask);
  // Ends this dialog's batch, if it is the one running.
  void StopBatch();

 private:
  TMiscKernel** running_;
};
