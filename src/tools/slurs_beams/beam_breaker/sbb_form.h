// TSBBForm: the modal dialog "Beam Breaker" of "QD &Beam Breaker..." (the
// frame's tool 2). It owns one TSBBKernel, lets the user set every setting of
// it on three pages (primary beams, secondary beams with the two tuplet
// partition rules, rests), and on "&OK" copies the controls into the kernel
// and runs it as one undo step. Its values are kept under "SBBForm".
#pragma once

#include <windows.h>
#include <vcl.h>

#include <array>
#include <memory>

#include "engine/tool_seat.h"
#include "forms/qd_form.h"
#include "tools/slurs_beams/beam_breaker/sbb_kernel.h"
#include "tools/tools_state.h"

class TSBBForm : public QDForm {
 public:
  explicit TSBBForm(TComponent* owner);
  ~TSBBForm() override;
  UnicodeString ClassName() const override { return u"TSBBForm"; }

  static constexpr int kRuleFields = TSBBKernel::kRuleParts;

  TImageList* ImageList1;
  TPageControl* PageControl1;
  TTabSheet* tsPrimary;
  TTabSheet* tsSecondary;
  TTabSheet* tsMore;
  // Primary beams.
  TCheckBox* BreakPrimary;
  TLabel* lbOnBeatsOf;
  TEdit* PrimaryBeat;
  TLabel* Label3;  // "EDUs"
  TCheckBox* BPonlywhen;
  TEdit* BPonlywhenEDUs;
  TLabel* Label4;  // "EDUs"
  TCheckBox* OrStrangeRests;
  TCheckBox* BreakWhole;
  // Secondary beams.
  TCheckBox* Secondary;
  TGroupBox* BreakGroups;
  TCheckBox* break_4;
  TEdit* in_4;
  TUpDown* UpDown4;
  TLabel* Label7;  // "parts"
  TCheckBox* break_8;
  TEdit* in_8;
  TUpDown* UpDown8;
  TLabel* Label13;
  TCheckBox* CheckBox1;  // 16th notes
  TEdit* in_16;
  TUpDown* UpDown16;
  TLabel* Label14;
  TCheckBox* CheckBox2;  // 32nd notes
  TEdit* in_32;
  TUpDown* UpDown32;
  TLabel* Label15;
  TGroupBox* BreakOptions;
  TCheckBox* break4;
  TCheckBox* BreakAll;
  TCheckBox* PrimaryIfWrongDirection;
  TCheckBox* checkGO2;
  TEdit* breakGO2;
  TUpDown* UpDownGO2;
  TLabel* Label8;  // "into"
  std::array<TEdit*, kRuleFields> into2{};
  TCheckBox* checkGO1;
  TEdit* breakGO1;
  TUpDown* UpDownGO1;
  TLabel* Label2;  // "into"
  std::array<TEdit*, kRuleFields> into1{};
  TCheckBox* OverWrite;
  // Rests.
  TCheckBox* SimpleBreakAllRests;
  TCheckBox* ForBeamedRests;
  TCheckBox* Simplify;
  TCheckBox* BreakMore;
  TCheckBox* BreakAllRests;
  TCheckBox* BeamRestsToEighths;
  // Buttons.
  TButton* SBBGoBtn;     // "&OK": closes with OK
  TBitBtn* BitBtn1;      // "&Cancel"
  TButton* DefaultsBtn;  // "&Defaults"

  std::unique_ptr<TSBBKernel> Kernel;

  void FormShow(TObject* sender);
  // Regions, settings saved, controls into the kernel, one run in the undo
  // step "QD Beam Breaker".
  void SBBGoBtnClick(TObject* sender);
  // The values the controls had when the dialog was built.
  void DefaultsBtnClick(TObject* sender);
  // Copies the controls into the kernel.
  void ReadControls();

  // The enabling rules of the three pages.
  void PrimaryRule();
  void SecondaryRule();
  void RestsRule();

 private:
  void BuildControls();
  void BuildPrimaryPage();
  void BuildSecondaryPage();
  void BuildMorePage();
  void SetGermanCaptions();
};

// Tools.SBBForm is the dialog while the frame shows it, else null.

// The dialog seat of the frame's tool 2: the dialog created, shown modally and
// destroyed; its modal result (1 = OK) is the command's.
DialogSeat BeamBreakerDialogSeat();
