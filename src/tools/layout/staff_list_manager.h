// The Staff List Manager (tool 3, "QD Staff &List Manager..."): a modal
// dialog that shows, system by system, which staves an optimized staff
// system holds and where they stand, and lets the user change both. It works
// on a TSLMKernel and on Tools.SystemNumber and Tools.SystemLoaded; its
// Scale and Copy buttons run Scale Staff Positions and Copy System
// Optimization with their own options dialogs.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <array>

#include "engine/tool_seat.h"
#include "forms/qd_form.h"
#include "tools/layout/staff_list_kernel.h"

class TStaffListManager : public QDForm {
 public:
  explicit TStaffListManager(TComponent* owner);
  ~TStaffListManager() override;
  UnicodeString ClassName() const override { return u"TStaffListManager"; }

  // The position edits one per visible row: at most this many.
  static constexpr int kMaxDistEdits = 200;
  static constexpr int kMinWidth = 652;
  static constexpr int kMinHeight = 272;
  // The height taken when the stored one is not a number.
  static constexpr int kUnreadableHeight = 672;

  TCheckListBox* StaffListBox;
  TPanel* PosiPanel;
  TLabel* positions;
  TEdit* dist1;
  TCheckBox* relative;
  TLabel* OnPage;
  TEdit* PgNum;
  TUpDown* UpDown2;
  TLabel* SysDesc;
  TEdit* SysNum;
  TUpDown* UpDown1;
  TLabel* MeasTxt;
  TEdit* Measure;
  TUpDown* UpDown3;
  TStaticText* MeasTo;
  TButton* Revert;
  TButton* Reset;
  TButton* SpaceBtn;
  TButton* CopyFrom;
  TButton* CopyTo;
  TButton* RedispBtn;
  TButton* FindErrorBtn;
  TButton* btShowSystemNumbers;
  TButton* StaffListOk;
  TButton* StaffListCancel;
  TTimer* Timer = nullptr;

  bool Shown = false;
  TSLMKernel Kernel;
  std::array<TEdit*, kMaxDistEdits> DistEdits{};
  int32_t DistCount = 0;
  int32_t TopIndex = -1;

  void FormShow(TObject* sender);
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);
  void SysNumChange(TObject* sender);
  void PgNumChange(TObject* sender);
  void MeasureChange(TObject* sender);
  void StaffListBoxClickCheck(TObject* sender);
  void relativeMouseDown(TObject* sender);
  void relativeClick(TObject* sender);
  void RevertClick(TObject* sender);
  void ResetClick(TObject* sender);
  void SpaceBtnClick(TObject* sender);
  void CopyFromClick(TObject* sender);
  void CopyToClick(TObject* sender);
  void RedispBtnClick(TObject* sender);
  void FindErrorBtnClick(TObject* sender);
  void btShowSystemNumbersClick(TObject* sender);
  void StaffListOkClick(TObject* sender);
  void StaffListCancelClick(TObject* sender);
  void Timer1Timer(TObject* sender);

  // Reads the checks and the position edits into Kernel; with `toKernel`
  // also into its staff list (and, unless `noSave`, to the host).
  void StoreSystem(bool noSave, bool toKernel);
  // Binds the position edits to the visible rows and fills them.
  void UpdateDists(bool checkSync);
  // Fills the list from the kernel.
  void ShowSystem(bool reload);
  void AddDists();
  void RemoveDists(bool all);
  void AdjustControls(int dy, int dx);

 private:
  void BuildControls();
  void SetGermanCaptions();
  // Writes the shown system when the list holds it.
  void Commit();
  // The first measure of the shown system; 0 when it has none.
  int ShownFirstMeasure() const;
  void RunUtility(int utility, TOptionValues* presets);
  void Close(TModalResult result);
};

// Opens the dialog modally and destroys it when it closes.
int ShowStaffListManager();
DialogSeat StaffListManagerDialogSeat();
