// The part of a tool run that the options dialog reads and writes: the option
// values, the page Go was pressed on, the score lists that fill the dialog's
// lists and the run itself. The utility engine's TMiscKernel derives from it
// and adds the rest; the dialog knows the run only through this class.
#pragma once

#include <memory>
#include <vector>

#include "forms/dialog_field.h"
#include "model/groups.h"
#include "model/instruments.h"
#include "model/staff_systems.h"

class TDActOpt;

class TOptionsKernel {
 public:
  virtual ~TOptionsKernel();

  // Runs one utility with the kernel's option values: 1 = the run succeeded,
  // 0 = refused or cancelled, 2 = empty region.
  virtual int Engine(int utility, int variant, int mode, bool undo, bool getRegions) = 0;
  // Replaces the loaded lists with fresh ones of the open document: its staff
  // systems, staff list 0 and its groups (placeholders made, single-staff
  // groups kept).
  virtual void LoadLists();
  // Deletes the loaded lists; nothing when none is loaded.
  void DisposeOfLists();
  // Adjusts freshly reverted default values; no utility has an adjustment yet.
  virtual void SpecialDefaults(int utility, TOptionValues& values, TExtraValues* extra, std::vector<TData>* grid,
                               int variant, int columns, int rows);
  // Whether a batch runs (with any kernel) that keeps the options dialogs
  // open after Go, and ending the batch this kernel drives, if any (the
  // dialog that owns the kernel is closing).
  virtual bool BatchKeepsDialogsOpen() const = 0;
  virtual void EndRunningBatch() = 0;
  // Whether a run (with any kernel) continues at the plug-in's next
  // invocation: the dialog that ran it does not close after Go.
  virtual bool ContinuationPending() const = 0;

  TOptionValues OptionValues;
  TExtraValues ExtraValues;
  std::vector<TData> StaffOptions;       // the per-staff grid
  int32_t Utility = 0;                   // set by ActionOptions
  int32_t Mode = 1;                      // the 1-based options page
  TDActOpt* OptionsDialog = nullptr;     // the open options dialog
  std::vector<int> ListSelection;        // one 0 or 1 per item of the dialog's list field
  // The lists loaded by LoadLists; null while not loaded.
  std::unique_ptr<TStaffSystems> StaffSystems;
  std::unique_ptr<TInstruments> Instruments;
  std::unique_ptr<TGroups> Groups;
  bool RedrawSelection = true;           // the dialog redraws the selection after a run; a run that redraws its own clears it
  int32_t BeatChartsWritten = 0;         // measures whose beat chart the run wrote (no redraw of the selection then)
  bool DialogHeldOpen = false;           // this kernel's run continues at the next invocation: its dialog refuses Go and Cancel
};
