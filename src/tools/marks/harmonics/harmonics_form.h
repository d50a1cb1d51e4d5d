// THarmonicsForm: the modeless Harmonics dialog ("QD Harmonics" with the
// version; German "Flageolette"). The user chooses which intervals to take,
// whether existing noteheads are overwritten, playback prepared, the
// sounding pitch added (with its size) and parenthesized, and harp harmonics
// taken; "&Go" runs HarmonicsKernel on the region selected at that moment and
// leaves the dialog open. Its values are kept under "HarmonicsForm".
#pragma once

#include <windows.h>
#include <vcl.h>

#include "engine/tool_seat.h"
#include "forms/qd_form.h"
#include "tools/tools_state.h"

// What a "Go" reads from the dialog.
struct HarmonicsInputs {
  int interval = 0;           // "Interval" as a whole number; 0 when it is none
  int mode = 0;               // the "process" choice
  bool overwrite = false;
  bool playback = false;
  bool addSoundingPitch = false;
  bool parenthesize = false;
  int size = 60;              // "Percentage" as a whole number; 60 when it is none
  bool harp = false;
};

class THarmonicsForm : public QDForm {
 public:
  explicit THarmonicsForm(TComponent* owner);
  ~THarmonicsForm() override;
  UnicodeString ClassName() const override { return u"THarmonicsForm"; }

  TRadioGroup* WorkOn = nullptr;
  TEdit* Interval = nullptr;
  TUpDown* UpDown1 = nullptr;
  TCheckBox* OverWrite = nullptr;
  TCheckBox* playback = nullptr;
  TCheckBox* cbHarpHarmonics = nullptr;
  TLabel* character = nullptr;      // hidden
  TEdit* DiamondChar = nullptr;     // hidden
  TLabel* Label2 = nullptr;         // hidden
  TEdit* BlackDiamond = nullptr;    // hidden
  TCheckBox* AddSound = nullptr;
  TEdit* Percentage = nullptr;
  TUpDown* UpDown2 = nullptr;
  TLabel* Label3 = nullptr;
  TCheckBox* Parenthesize = nullptr;
  TBitBtn* BitBtn1 = nullptr;       // "&Defaults"
  TButton* HarmonicsGo = nullptr;
  TButton* HarmCancel = nullptr;

  // The run's inputs as the controls hold them now.
  HarmonicsInputs Inputs() const;

  void FormShow(TObject* sender);
  void AddSoundClick(TObject* sender);
  void BitBtn1Click(TObject* sender);
  void HarmonicsGoClick(TObject* sender);
  void HarmCancelClick(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);

 private:
  void BuildControls();
  void SetGermanTexts();
  void FitToControls();
};

// Tools.HarmonicsForm is the Harmonics dialog opened last, null when none is
// open.

// The dialog seat of the frame's tool 1: a new modeless dialog at every
// command, kept among the open modeless dialogs.
DialogSeat HarmonicsDialogSeat();
