// The utility engine's working object of one utility command: what the frame,
// the options dialog and the timer use of it. The engine defines these members
// and adds the rest of the classes.
#pragma once

#include <finale_plugin.h>
#include <vcl.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "forms/dialog_field.h"
#include "frame/globals.h"
#include "model/groups.h"
#include "model/instruments.h"
#include "model/staff_systems.h"

class TDActOpt;
class TPrintMultipleFiles;
class TFSaveMultipleFiles;

class TMiscKernel {
 public:
  virtual ~TMiscKernel();

  // Runs one utility with the kernel's option values: 1 = the run succeeded,
  // 0 = refused or cancelled, 2 = empty region. Engine, LoadLists and
  // SpecialDefaults are virtual so that a subclass can observe or replace them.
  virtual int Engine(int utility, int variant, int mode, bool undo, bool getRegions);
  // Opens the run's undo block, titled after the command's menu caption, when
  // none is open.
  void DoStartFinaleEdit(int utility, int variant);
  // Checks the utility's preconditions, chooses the region, opens the mass
  // edit and runs the utility's handler: 0 refused, 2 empty region, else 1.
  int CallUtility(int utility, int variant, int arg);
  // The measure-major walk over PSelRegion: false when cancelled.
  bool MainLoop(int passCode);
  // Refreshes the globals the tools read about the document shown.
  void BasicInit();
  void ShowPitchesInfo();
  double Evaluate(AnsiString formula, double x, double y, double z, double a, bool& error,
                  bool& showError);
  void PrepareData();
  // Replaces the loaded lists with fresh ones of the open document: its staff
  // systems, staff list 0 and its groups (placeholders made, single-staff
  // groups kept).
  virtual void LoadLists();
  // Deletes the loaded lists; nothing when none is loaded.
  void DisposeOfLists();
  // Adjusts freshly reverted default values; acts for utility 40 only.
  virtual void SpecialDefaults(int utility, TData (&values)[30], TData (*extra)[2][30],
                       std::vector<TData>* grid, int variant, int columns, int rows);
  void ListAdd(AnsiString line);
  void ClearList();
  void TitleMsg(AnsiString title);
  // Caption and state of the attached options dialog's Go button; nothing
  // while no dialog is attached.
  void SetOKButtonLabel(AnsiString label, bool enabled);

  // Region selection and copy/clear/paste of music through Finale's own
  // commands (typed keys). A point whose slot is below 1 is unset: nothing
  // happens. The trailing arguments have no effect.
  void FX_SelectRegion(const EMUSICPOINT& point, int16_t endMeasure, bool flag, int16_t endSlot);
  void FX_Copy(const EMUSICPOINT& source, int16_t endMeasure, const EMUSICPOINT& destination, bool = false,
               int = 0, bool = false, bool = false);
  void FX_Clear(const EMUSICPOINT& source, int16_t endMeasure, const EMUSICPOINT& destination, bool = false,
                int = 0, bool = false, bool = false);
  void FX_Paste(const EMUSICPOINT& source, int16_t endMeasure, const EMUSICPOINT& destination, bool = false,
                int = 0, bool = false, bool = false);

  // Walk hooks of the pitch tools (src/tools/notation): true when the entry changed.
  bool Transpose(int measure, int staff, EXENTRY& entry, uint16_t concertKey, uint16_t shownKey);
  bool ReplacePitches(EXENTRY& entry, uint16_t concertKey, uint16_t shownKey, const EDTStaffSpec2014& staffSpec);

  TData OptionValues[30];
  TData ExtraValues[2][30];
  std::vector<TData> StaffOptions;       // the per-staff grid
  int32_t Utility = 0;                   // set by ActionOptions
  int32_t Mode = 1;                      // the 1-based options page
  TDActOpt* OptionsDialog = nullptr;     // the open options dialog
  std::vector<int> ListSelection;        // one 0 or 1 per item of the dialog's list field
  // The lists loaded by LoadLists; null while not loaded.
  std::unique_ptr<TStaffSystems> StaffSystems;
  std::unique_ptr<TInstruments> Instruments;
  std::unique_ptr<TGroups> Groups;
  bool RedrawAfterRun = true;            // Transfer sets it false
  int32_t BeatChartChanges = 0;          // measures whose beat chart the run rewrote
  bool PartDistributionRunning = false;  // a smart distribution or explosion runs with this kernel
  // ---- batch print (utility 50) and batch save as audio (89) ----
  int32_t BatchIndex = 0;                // next row of the batch dialog's file list
  int32_t BatchStep = 0;                 // step of the timer's machine for the current file
  int32_t PrintedCount = 0;              // files opened for printing so far
  int32_t SavedCount = 0;                // files opened for saving so far
  TPrintMultipleFiles* PrintForm = nullptr;  // the dialog driving a batch print (not owned)
  TFSaveMultipleFiles* SaveForm = nullptr;   // the dialog driving a batch save (not owned)
  AnsiString BatchFile;                  // path of the current batch file
  bool LeavePrintDialogOpen = false;     // Finale's print dialog was left open once for the user
  bool SavedAssignments = false;         // enableassignments before the batch began

  // ---- run state (reset by CallUtility at the start of every run) ----
  int32_t Variant = 0;                   // 1 or 2 from the menu
  int32_t CurrentMeasure = 0;            // the measure the walk is at
  int32_t ResultLines = 0;               // result lines written since ClearList
  FXMASSEDIT MassEdit = nullptr;         // the run's progress bar, or null
  int32_t RegionMeasures = 0;            // measures of the run's region
  int32_t RemovedHandles = 0;            // beat-chart handles removed; reported by Engine
  int32_t MeasuresProcessed = 0;         // measures done by the per-measure beat-chart step
  int32_t BeatChartWrites = 0;           // beat-chart rewrites of this run
  bool BeatChartSaved = false;           // a tool wrote the beat chart of BeatChartMeasure
  int32_t BeatChartMeasure = 0;
  bool TrillNotesChanged = false;        // utility 0 changed entries in ChangedFrom..ChangedTo
  int32_t ChangedFrom = 0;
  int32_t ChangedTo = 0;
  bool DeleteEntry = false;              // a hook asks the walk to delete the current entry
  bool RunAgain = false;                 // run the utility once more before returning
  bool GlissandoFlag = false;            // playback tools; cleared at every run
  bool PlaybackFlags[3] = {};            // playback tools; cleared at every run
  std::vector<int32_t> PlaybackTable;    // playback tools; emptied at every run
  int32_t PlaybackLayers = 0;            // layers the playback hooks filled on the current staff
  double RandomB = 0;                    // variable b of option formulas
  EDTMeasureSpec2014 MeasureSpec{};      // spec of CurrentMeasure
  bool Modeless = false;                 // the options dialog of this run stays open
  bool SpacingStep2 = false;             // New Spacing's second step is due or running
  bool SelectionToolActive = false;      // Finale's Selection tool was active when the run started
  HWND HostWindow = hMainWindow;         // Finale's main window at construction
};

// Key-signature words as FX_GetKeySig gives them: low byte fifths, high byte mode.
// The mode byte: 0 major, 1 minor.
int GetLinearKeyMode(uint16_t key);
// A key of the standard kinds: linear, major or minor.
bool IsStandardKey(uint16_t key);
bool IsEditableKey(uint16_t key);

class TFMisc : public TMiscKernel {
 public:
  TFMisc();
  ~TFMisc() override;

  // Runs a utility as a menu command would; -1 when a modeless options dialog
  // now owns the object.
  int CallUtility(int utility, int variant, TData (*preset)[30], bool skip, bool modeless,
                  int mode, bool undo);
};

extern TMiscKernel* PrintingFiles;  // kernel of the running batch print, or null
extern TMiscKernel* SavingFiles;    // kernel of the running batch save as audio, or null
