// TfmCopies: the modal dialog "Specify number of copies to print" of the
// batch print. It lists the files selected in the print dialog with a number
// of copies each, and lets the user set those numbers by named sets of rules
// ("Look for" text -> copies), kept in the registry as "Rule#1" .. "Rule#49".
//
// One set is one string value: the set's name, then for each of the 99 rule
// rows (empty rows included) ":" + "Look for" text + "," + copies text. The
// name is the text before the first ":".
#pragma once

#include <windows.h>
#include <vcl.h>

#include <string>

#include "forms/qd_form.h"

class TPrintMultipleFiles;

class TfmCopies : public QDForm {
 public:
  explicit TfmCopies(TComponent* owner);
  ~TfmCopies() override;
  UnicodeString ClassName() const override { return u"TfmCopies"; }

  TPanel* Panel1;
  TLabel* Label1;
  TStringGrid* sgCopies;  // "File", "Copies": one row per selected file
  TLabel* Label2;
  TComboBox* cbRules;     // names of the stored sets; its text names the set to save or delete
  TStringGrid* sgRules;   // "Look for", "Copies": 99 rule rows
  TButton* btApply;
  TButton* btClear;
  TButton* btSave;
  TButton* btDelete;
  TButton* OkBtn;         // "Go!": closes with mrOk
  TButton* btCancel;

  // The print dialog that opened this one; set by it before each showing.
  TPrintMultipleFiles* PrintForm = nullptr;
  // Whether the dialog was closed with "Go!".
  bool GoPressed = false;

  void FormShow(TObject* sender);
  void btApplyClick(TObject* sender);
  void btClearClick(TObject* sender);
  void btSaveClick(TObject* sender);
  void cbRulesChange(TObject* sender);
  void btDeleteClick(TObject* sender);
  void sgCopiesSelectCell(TObject* sender, int col, int row, bool& canSelect);
  void OkBtnClick(TObject* sender);
  void btCancelClick(TObject* sender);
  void FormResize(TObject* sender);
  void FormCanResize(TObject* sender, int& newWidth, int& newHeight, bool& resize);

  static constexpr int kRuleRows = 99;  // rule rows of sgRules below its header
  static constexpr int kRuleSets = 49;  // registry values "Rule#1" .. "Rule#49"

 private:
  void BuildControls();
  void FillFileRows();
  void FillSetList();
  // Editing on exactly while the current cell of sgCopies is in column 1.
  void SetCopiesEditing(bool on);
  // The registry value of the set named `name` from the current rule rows.
  std::u16string RuleSetValue(const std::u16string& name) const;
  // Puts the pairs of a set's value (without its name) into the rule rows.
  void LoadRuleRows(const std::u16string& pairs);
  // Whether the name and the rule rows survive the value format: no ":" in
  // the name or a rule text, no "," in a "Look for" text.
  bool IsStorable(const std::u16string& name) const;
};
