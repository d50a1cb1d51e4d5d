// TDActOpt: the one options dialog of every utility. It is described, not
// designed: Build turns a utility's rows of the description table `Dialog`
// into labels, controls, pages, lines and buttons; at run time the dialog
// moves values between its controls and the utility's 30 `TData`, runs the
// utility through the engine's kernel at every "Go" (modeless), applies the
// field dependencies and fills its list field.
//
// The class is split by concern over dact_opt_form.cpp (designed controls,
// lifetime), dact_opt_build.cpp, dact_opt_run.cpp, dact_opt_dependencies.cpp,
// dact_opt_lists.cpp and dact_opt_window.cpp.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/dialog_field.h"
#include "forms/plugin_state.h"
#include "forms/qd_form.h"

class TDActOpt;
class TOptionsKernel;
class TMathParser;

// Presses "Go" of a dialog waiting for the next invocation (NextOkDAO):
// TDActOpt::OKBtnClick with no sender; nothing for null.
void PressOptionsDialogGo(TDActOpt* dialog);

// A dialog distance given at 96 pixels per inch, in screen pixels: times the
// screen's pixels per inch, divided by 96, truncated toward zero.
int ScaleDlgPos(int distance);

class TDActOpt : public QDForm {
 public:
  explicit TDActOpt(TComponent* owner);
  ~TDActOpt() override;
  UnicodeString ClassName() const override { return u"TDActOpt"; }

  // ---- Building (dact_opt_build.cpp) ---------------------------------------
  // Builds the dialog once. `values` is not read: values reach the controls
  // through the defaults and the saved settings. `presets` (null: none) stand
  // as the defaults of the variant instead of the table's, and no saved
  // settings are loaded. A variant below 1 counts as 1.
  void Build(int utility, TOptionValues& values, TExtraValues* extra, int variant, const TOptionValues* presets,
             std::vector<TData>* staffValues);
  // Index of a grid cell into GridControls and the staff values.
  int REN(int row, int column) const { return column + row * GridColumns; }
  // Two custom strings (the fixed-font fields), no custom numbers.
  int getcustomvalue(int n) override;
  AnsiString getcustomstring(int n) override;
  void setcustomstring(int n, AnsiString text) override;

  // ---- Values and the run (dact_opt_run.cpp) --------------------------------
  // Between the controls and the values, by the dialog's own fields (`utility`
  // is the one it was built for).
  void Read(int utility, TOptionValues& values, TExtraValues* extra, std::vector<TData>* grid, int variant);
  void Write(int utility, TOptionValues& values, TExtraValues* extra, std::vector<TData>* grid, int variant);
  void ReadField(TControl* control, int field, TData& value);
  void WriteField(TControl* control, int field, TData& value);
  // The run: mode 1 "Go", 2 the first extra button, 3 the second.
  void DoIt(TObject* sender, int mode);
  void OKBtnClick(TObject* sender);
  void btExtra1Click(TObject* sender);
  void btExtra2Click(TObject* sender);
  void CancelBtnClick(TObject* sender);
  void DefaultBtnClick(TObject* sender);
  void ProcessSubMask(int which, bool modal);
  void SubMask1Click(TObject* sender);
  void DummyLabelClick(TObject* sender);
  void UndoBtnClick(TObject* sender);
  void RedoBtnClick(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void ParserGetVar(TObject* sender, UnicodeString name, double& value, bool& found);

  // ---- Field dependencies (dact_opt_dependencies.cpp) ------------------------
  bool CBchecked(int field);
  bool CBenabled(int field);
  bool CBvisual(int field);
  void CheckVisibilities(int field);
  void ControlChanged(TObject* sender);

  // ---- Lists (dact_opt_lists.cpp) -------------------------------------------
  void UpdateListBox();
  // The text-expression list: the model read afresh, one row per definition.
  void FillExpressionList();
  void InitStaffFields();
  void ListBoxDblClick(TObject* sender);
  void SelectFileName(TObject* sender);
  void EditChanged(TObject* sender);
  void DLBChanged(TObject* sender);

  // ---- Window behaviour (dact_opt_window.cpp) -------------------------------
  void FormShow(TObject* sender);
  void FormActivate(TObject* sender);
  void FormDeactivate(TObject* sender);
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);
  void PageControl1Change(TObject* sender);
  void LMDSpeedButton1Click(TObject* sender);
  void cbCollapseClick(TObject* sender);
  void cbAutoCloseClick(TObject* sender);
  void MyMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void CheckUndoRedo();

  // ---- Designed controls ----------------------------------------------------
  TLabel* Label1;
  TLabel* DummyLabel;
  TImageList* ImageList1;
  TPageControl* PageControl1;
  TTabSheet* TabSheet1;
  TLMDSpeedButton* LMDSpeedButton1;
  TLMDButton* OKBtn;
  TLMDButton* CancelBtn;
  TLMDButton* DefaultBtn;
  TLMDButton* SubMask1;
  TLMDButton* UndoBtn;
  TLMDButton* RedoBtn;
  TLMDButton* btExtra1;
  TLMDButton* btExtra2;
  TLMDButton* Button1;
  TLMDCheckBox* cbCollapse;
  TLMDCheckBox* cbInactivate;
  TLMDCheckBox* cbAutoClose;
  TOpenDialog* dlgOpen;

  // ---- State ----------------------------------------------------------------
  double LastHintTime = 0;     // when the help button last showed the page hint
  TMathParser* Parser;         // evaluator of the utility's formulas, owned by the form
  int32_t FieldCount = 0;      // field slots that have controls
  TControl* FieldControls[kDialogFields] = {};
  std::vector<TControl*> GridControls;  // per-staff grid cells, row by row
  TLabel* FieldLabels[kDialogFields] = {};
  int32_t LabelOwners[kDialogFields] = {};  // field whose label closes the field's row
  std::vector<TTabSheet*> PageActivators;   // per field: its page when it activates it
  TCustomListBox* ListControl = nullptr;    // TListBox, or TFileListBox for KindFileList
  int32_t ListTop = 0, ListLeft = 0;
  int32_t ListKind = 0;
  int32_t GridFirstField = 0;
  int32_t GridColumns = 0;
  int32_t GridRows = 0;
  TOptionsKernel* Kernel = nullptr;    // the run's kernel; null for sub-dialogs and silent loads
  AnsiString SettingsSuffix;
  int32_t UtilityNumber = 0, VariantNumber = 1;
  bool Building = true;        // dependency updates wait while set
  bool IsModeless = false;
  bool Busy = false;           // a "Go" is being processed
  bool PresetGiven = false;    // Read does not save the settings
  // The description of this dialog's fields: its utility's row of the table,
  // with the caller's presets as the defaults and `IsCheckBox` set on every
  // check box the builder made.
  DialogRow Fields{};
  bool GoAllowed = true;       // cleared for a dialog that only shows (DialogRules::showsOnly)
  AnsiString FolderPath;
  double ValueX = 0, ValueY = 0, ValueZ = 0, ValueA = 0, ValueB = 0;
  int32_t MinWidth = 0, MinHeight = 0;
  TOptionValues* SubDialogValues = nullptr;
  std::vector<TData>* StaffValues = nullptr;
  std::string DocumentTitle;
  TDirectoryListBox* FolderList = nullptr;
  int16_t MeasureUnit = 1;
  int32_t LabelColumnWidth = 0;
  std::vector<std::pair<TBevel*, TBevel*>> LinePairs;  // upper and lower line of each field box
  const WCHAR* ExtraButton1Text = nullptr;
  const WCHAR* ExtraButton2Text = nullptr;
  const WCHAR* GoLabelText = nullptr;

 private:
  // ---- Build's steps, in the order Build takes them (dact_opt_build.cpp) ----
  struct BuildLayout;  // where the steps have placed things so far
  void PrepareBuild(int utility, TExtraValues* extra, int variant, bool presetGiven,
                    std::vector<TData>* staffValues);
  // Labels, pages, rows and boxes of lines, field by field.
  void PlaceLabels(BuildLayout& layout);
  void PlaceFieldLabel(int field, BuildLayout& layout);
  void ReserveRadioGroupRoom(const TDialogField& field, BuildLayout& layout);
  void TakePageTitle(int field, std::u16string& text, BuildLayout& layout);
  void StartRowOrBox(int field, const TDialogField& description, BuildLayout& layout);
  void AddBoxLines(int field, const TDialogField& description, int boxFields, BuildLayout& layout);
  void CountDownRowAndBox(BuildLayout& layout);
  void PlaceLabel(int field, const TDialogField& description, TLabel* label, bool headerEmpty, BuildLayout& layout);
  void WidenLabelColumn(const TDialogField& description, const TLabel* label, BuildLayout& layout);
  // The controls beside the labels.
  void PlaceControls(BuildLayout& layout);
  TControl* AddRadioGroup(int field, const TDialogField& description, BuildLayout& layout);
  void PlaceRadioRow(int field, TRadioGroup* group, BuildLayout& layout);
  void PlaceRadioGroup(const TDialogField& description, TRadioGroup* group, const BuildLayout& layout);
  TControl* AddList(const TDialogField& description, TLabel* label, const BuildLayout& layout);
  TControl* AddFieldEdit(int field, const TDialogField& description, BuildLayout& layout);
  TWinControl* NewFieldEdit(int field, const TDialogField& description);
  void PlaceFieldEdit(int field, const TDialogField& description, TWinControl* edit, BuildLayout& layout);
  void ShowFieldDefault(const TDialogField& description, TWinControl* edit, int variant);
  // The form's width and the pages' size.
  void FitWidthAndHeight(BuildLayout& layout);
  void KeepUnitLabelsInside(BuildLayout& layout);
  // The buttons.
  void PlaceButtons(const BuildLayout& layout);
  void PlaceButtonRow();
  TControl* PlaceExtraButtons(int utility);
  void CentreButtons(const BuildLayout& layout);
  // The saved values, the dependencies and the events.
  void LoadValues(const DialogRow& row, int variant);
  void ApplyDependencies();
  void ConnectFieldEvents(const DialogRow& row);

  // Whether the dialog is being shown modally.
  bool IsShownModally() const;
  // The field whose label is `label`, or -1.
  int FieldOfLabel(const TObject* label) const;
  // Fills list and clipboard with the host's font names.
  void FillFontList();
};

// Plugin.DActOpt is the first options dialog shown, while it lives.
// Makes `dialog` (or none) the current options dialog, whose canvas the
// character widths of the host layer are measured on.
void SetCurrentOptionsDialog(TDActOpt* dialog);
// Plugin.Macro is the macro a tool asked for after its run, 0 = none.

// A note name as the host reads it, plus one for every extra "##" and minus
// one for every extra "bb" after the first character.
int QD_StringToMidiNote(const std::string& text);
// Whether the control is a number edit of the program ("TMyEdit" or "TCourierEdit").
bool IsMyEdit(const TObject* control);
// Gives the keyboard focus to Finale's main window.
void FocusFinale();
// Running macros is not offered: does nothing.
void RunMacro(int number);
// Placements are not saved: does nothing.
void SaveDlgInfo();
