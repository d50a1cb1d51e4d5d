// TOptionsForm: the modeless Options dialog. It edits the Browser hotkey, the
// metatool key and the keyboard remapper (switch and list), opens the
// key-assignment editor for one assignment, resets the message memory and
// runs the program options page. At most one exists; the settings reach the
// registry only through its OK.
#pragma once

#include <vcl.h>

#include "forms/qd_form.h"

class TOptionsForm : public QDForm {
 public:
  explicit TOptionsForm(TComponent* owner);
  ~TOptionsForm() override;
  UnicodeString ClassName() const override { return u"TOptionsForm"; }

  // Refills AssignBox from Assignments, one ticked or unticked row per record.
  void UpdateAssignBox();

  TPanel* Panel1;
  TLabel* Label3;
  TGroupBox* HotKeyBox;
  TLabel* Label1;
  TComboBox* HotKey;
  TCheckBox* _shift;
  TCheckBox* _Ctrl;
  TCheckBox* _Alt;
  TButton* Listen1;
  TPanel* Panel2;
  TLabel* Label2;
  TGroupBox* GroupBox1;
  TEdit* Metatool;
  TGroupBox* GroupBox2;
  TButton* ShowAllMsgs;
  TButton* MoreBtn;
  TPanel* Panel3;
  TCheckBox* AssignButton;
  TCheckListBox* AssignBox;
  TButton* AddBtn;
  TButton* EditBtn;
  TButton* RemoveBtn;
  TMemo* Memo1;
  TButton* Defaults;
  TButton* OkButton;
  TBitBtn* BitBtn1;

  void FormShow(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void Listen1Click(TObject* sender);
  void Listen1KeyDown(TObject* sender, Word& key, TShiftState shiftState);
  void AssignButtonClick(TObject* sender);
  void AddBtnClick(TObject* sender);
  void EditBtnClick(TObject* sender);
  void RemoveBtnClick(TObject* sender);
  void ShowAllMsgsClick(TObject* sender);
  void MoreBtnClick(TObject* sender);
  void DefaultsClick(TObject* sender);
  void OkButtonClick(TObject* sender);
  void BitBtn1Click(TObject* sender);

 private:
  void BuildControls();
  void SetGermanTexts();
  // Runs the editor on record `index`; answers the editor's modal result.
  int RunEditor(int index);
  // Reads the settings back, marks the dialog gone and releases it.
  void Leave();

  bool Listening = false;  // the next key pressed on Listen1 names the hotkey
};

// Frame.OptionsActive: an Options dialog exists; Frame.InAss: the
// key-assignment editor is open; Frame.OptionsForm: the Options dialog
// created last, null once gone.

// The Options command: creates the dialog, shows it modeless and lists it in
// ModelessForms, unless one exists already.
void OpenOptionsDialog();
