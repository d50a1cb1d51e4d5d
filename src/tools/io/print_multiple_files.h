// TPrintMultipleFiles: the modeless dialog of the batch print. The user picks
// score files in a folder; "&Go!" hands them to the dialog's own kernel
// (utility 50), which opens the first one; the timer then prints, closes and
// opens file after file. The dialog stays open after a batch; closing it
// stops a running batch after the step in progress.
#pragma once

#include <windows.h>
#include <vcl.h>

#include "engine/tool_seat.h"
#include "tools/io/batch_files_form.h"
#include "tools/tools_state.h"

class TfmCopies;

class TPrintMultipleFiles : public TBatchFilesForm {
 public:
  explicit TPrintMultipleFiles(TComponent* owner);
  ~TPrintMultipleFiles() override;
  UnicodeString ClassName() const override { return u"TPrintMultipleFiles"; }

  TLabel* Label2;
  TEdit* edCopies;
  TCheckBox* cbIndividual;
  TLabel* Label3;
  TEdit* edPause;
  TLabel* Label5;
  TLabel* Label6;
  TRadioButton* rbLR;
  TRadioButton* rbL;
  TRadioButton* rbR;
  TCheckBox* cb2Up;
  TCheckBox* cbLeaveDlgOpenOnce;

  TfmCopies* CopiesDialog = nullptr;   // the per-file copies dialog while in use, else null

  // Copies of the file being printed and how many of them the timer has
  // already sent to Finale's print dialog; set by the batch's opening step.
  int CurrentCopies = 1;
  int CopiesPrinted = 0;

  void FormShow(TObject* sender) override;
  void edPathChange(TObject* sender) override;
  void OkButtonClick(TObject* sender) override;

  // The caption the dialog shows while idle.
  static constexpr const char* kCaption = "Quodeck: Print Multiple Files";

 private:
  void BuildControls();
};

// Tools.PrintMultipleFiles is the print dialog created last, null when none
// exists.

// The dialog seat of the frame's tool 8: a new modeless dialog at every command.
DialogSeat PrintMultipleFilesDialogSeat();
