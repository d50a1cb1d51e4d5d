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

#include "engine/tool_seat.h"
#include "tools/io/batch_files_form.h"
#include "tools/tools_state.h"

class TInstrumentList;

class TFSaveMultipleFiles : public TBatchFilesForm {
 public:
  explicit TFSaveMultipleFiles(TComponent* owner);
  ~TFSaveMultipleFiles() override;
  UnicodeString ClassName() const override { return u"TFSaveMultipleFiles"; }

  TLabel* Label2;
  TRadioButton* rbXML;
  TRadioButton* rbMUS;
  TPanel* Panel2;
  TLabel* Label6;
  TRadioButton* rbLR;     // "WAV"
  TRadioButton* rbL;      // "MP3" (hidden)
  TCheckBox* cbCopyInstruments;

  bool XmlShown = false;                     // the list shows XML files
  std::unique_ptr<TInstrumentList> Instruments;  // this batch's snapshot, or null

  void FormShow(TObject* sender) override;
  void edPathChange(TObject* sender) override;
  void OkButtonClick(TObject* sender) override;

 private:
  void BuildControls();
};

// Tools.FSaveMultipleFiles is the save dialog created last, null when none
// exists.

// The dialog seat of the frame's tool 10: from Finale 2006 on a new modeless
// dialog at every command; before, "This command is available in Finale 2006
// or above." and the command fails.
DialogSeat SaveMultipleAudioDialogSeat();
