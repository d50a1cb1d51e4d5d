// TAddKeyAssForm: the modal editor of one key assignment of the remapper: the
// key to remap with its modifiers, and either a replacement key with its
// modifiers or one of Finale's menu commands, chosen through four cascaded
// combo boxes (one per menu level) filled from the menu-string cache.
#pragma once

#include <windows.h>
#include <vcl.h>

#include <array>
#include <vector>

#include "frame/program_options.h"

constexpr int kMenuLevels = 4;
// Row text of a menu position that holds no text (a separator or a gap).
extern const char16_t kNoMenuItem[];

class TAddKeyAssForm : public TForm {
 public:
  explicit TAddKeyAssForm(TComponent* owner);
  ~TAddKeyAssForm() override;
  UnicodeString ClassName() const override { return u"TAddKeyAssForm"; }

  TGroupBox* HotKeyBox;
  TLabel* Label1;
  TComboBox* HotKey;
  TCheckBox* _Shift;
  TCheckBox* _Ctrl;
  TCheckBox* _Alt;
  TButton* Listen1;
  TRadioGroup* Action;
  TGroupBox* NewKeyBox;
  TLabel* Label2;
  TComboBox* NewKey;
  TCheckBox* nshift;
  TCheckBox* nctrl;
  TCheckBox* nalt;
  TButton* Listen2;
  TLabel* MenuLabel;
  TComboBox* Menu1;
  TComboBox* Menu2;
  TComboBox* Menu3;
  TComboBox* Menu4;
  TCheckBox* xAsk;
  TCheckBox* xSpeedyOnly;
  TButton* OkBtn;
  TButton* CancelBtn;

  // Index in Assignments of the record to edit; set before the dialog runs.
  int EditIndex = 0;

  // Drops the trailing separator rows of the four menu lists.
  void CleanItems();

  void FormShow(TObject* sender);
  void FormKeyDown(TObject* sender, Word& key, TShiftState shiftState);
  void ActionClick(TObject* sender);
  void Menu1Click(TObject* sender);
  void Menu2Change(TObject* sender);
  void Menu3Change(TObject* sender);
  void Listen1Click(TObject* sender);
  void Listen2Click(TObject* sender);
  void OkBtnClick(TObject* sender);
  void CancelBtnClick(TObject* sender);

 private:
  void BuildControls();
  void SetGermanTexts();
  TComboBox* MenuBox(int level) const;
  void ClearLevel(int level);
  void AddRow(int level, const UnicodeString& text, int id);
  // Lists the positions of `menu` from `first` into `level`.
  void ListLevel(HMENU menu, int level, int first, bool refresh);
  // The depth-first search for the command `target`; lists as ListLevel does.
  void SearchLevel(HMENU menu, int level, int first, bool refresh, int target, bool& found);
  void ShowFoundLevel(int level);
  void ShowCommand(int target);
  // The key named by a box's text, with the modifiers the layout needs.
  struct KeyChoice {
    int key = 0;
    bool shift = false, ctrl = false, alt = false;
  };
  static KeyChoice ReadKey(const TComboBox* box, bool shiftBox, bool ctrlBox, bool altBox);

  TAssignment* EditAssignment = nullptr;
  HMENU hMainMenu = nullptr;
  HMENU hSubMenu1 = nullptr;  // the submenu listed in Menu2
  HMENU hSubMenu2 = nullptr;  // the submenu listed in Menu3
  HMENU hSubMenu3 = nullptr;  // the submenu listed in Menu4
  // Per menu level, the command id of every listed row, by row index.
  std::array<std::vector<int>, kMenuLevels> MenuIDs;
  int ListenMode = 0;  // 0 idle; 1 next key names the key to remap; 2 the replacement key
};

// Frame.AddKeyAssForm is the editor created last.
