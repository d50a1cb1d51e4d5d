// The Text Expression Sorter: the dialog TTextExprSorter (the frame's tool 4,
// "QD &Text Expression Sorter...", and the options of the browser's instant
// sorting) and utility 9, the same sort run by the engine with the options of
// its options page.
#pragma once

#include <vcl.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "forms/qd_form.h"
#include "textexpr/text_expressions.h"

class TTextExprSorter : public QDForm {
 public:
  explicit TTextExprSorter(TComponent* owner);
  ~TTextExprSorter() override;
  UnicodeString ClassName() const override { return u"TTextExprSorter"; }

  // Active: the sorter of the document (tool 4); inactive: the options of the
  // browser's instant sorting. Set before the dialog is shown.
  void MakeActive(bool active);
  // A sort with the dialog's settings: on the document when active, in
  // memory otherwise. The answer of TTextExpressions::Engine.
  int SortThem(bool keepOrder);
  // Copies the controls into the model's sort options and rebuilds the sort
  // tables when they are not loaded or additional music fonts are given.
  void PrepareOptions();
  // Makes the three priority edits hold 1, 2 and 3 between them.
  void fillpriorities();
  // Loads the stored settings of the mode (without size), the priority edits
  // taking their stored values as they are.
  void LoadStoredSettings();

  void FormShow(TObject* sender);
  void visibilities(TObject* sender);
  void FamPriorityChange(TObject* sender);
  void SizePriorityChange(TObject* sender);
  void StylePriorityChange(TObject* sender);
  void DeleteUnusedClick(TObject* sender);
  void DefaultsBtnClick(TObject* sender);
  void TxtSortGoBtnClick(TObject* sender);

  TLabel* Info;
  TLabel* Label5;
  TGroupBox* GroupBox1;
  TLabel* Label4;
  TCheckBox* SepFamilies;
  TCheckBox* SepSizes;
  TCheckBox* SepStyles;
  TLabel* Label3;
  TEdit* FamPriority;
  TUpDown* UpDown1;
  TEdit* SizePriority;
  TUpDown* UpDown2;
  TEdit* StylePriority;
  TUpDown* UpDown3;
  TLabel* Label1;
  TEdit* AddFonts;
  TGroupBox* GroupBox2;
  TCheckBox* MusicFontsFirst;
  TCheckBox* DoSortMusical;
  TCheckBox* EmptyStick;
  TCheckBox* cbMindDescription;
  TCheckBox* CaseSens;
  TCheckBox* DeleteUnused;
  TCheckBox* NoSorting;
  TButton* DefaultsBtn;
  TButton* TxtSortGoBtn;
  TButton* CancelBtn;

  bool Active = false;           // set by MakeActive
  bool DeletingAllowed = true;   // off in a part view

 private:
  // The settings' value suffix: none when active, "EX" when inactive.
  AnsiString Suffix() const;
  // A change of one priority edit: another edit holding the same text is
  // cleared, then fillpriorities.
  void PriorityChange(TEdit* changed);
  void FitToContents();

  bool fillingPriorities_ = false;  // the edits' own changes while the handlers set them
};

// What the sort run shows and asks, through the program's message box,
// Finale's alert box and Finale's view.
SortRunCalls SorterCalls();

// Tool 4: the sorter of the document, shown modally; the dialog's result.
int ShowTextExpressionSorter();

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows TextExpressionSorterOptionRows();
// The seat of utility 9 ("QD &Text Expression Sorter...", no menu entry).
ToolSeat TextExpressionSorterSeat();
// The dialog seat of the frame's tool 4: ShowTextExpressionSorter.
DialogSeat TextExpressionSorterDialogSeat();
