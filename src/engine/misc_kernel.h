// The utility engine's working object of one utility command: what every run
// shares. The options dialog's part (option values, page, score lists) is
// TOptionsKernel (forms/options_kernel.h); a tool's own fields live in the
// tool's state (State<T>), created on first use by the tool.
#pragma once

#include <finale_plugin.h>
#include <vcl.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/beat_chart.h"
#include "engine/run_globals.h"
#include "forms/options_kernel.h"
#include "host/eu16string.h"
#include "host/host_globals.h"
#include "model/score_expressions.h"
#include "model/text_expressions_2012.h"

// What one tool keeps in the kernel beside the shared fields: its options read
// by field, and what a run (or a batch, or a dialog's next Go) carries over.
class TToolState {
 public:
  virtual ~TToolState() = default;
};

class TMiscKernel;
struct ToolSeat;

// What a spacing tool's edit did to the beat chart the per-measure step
// loaded: whether the chart changed (the step saves it) and whether the step
// runs again on the saved chart.
struct BeatChartEditResult {
  bool changed = false;
  bool repeat = false;
};
// A spacing tool's edit of the loaded chart at one pass (`depth`, 0 the
// first); it sets skipEntries when the walk is to leave the measure's entries.
using BeatChartEdit = BeatChartEditResult (*)(TMiscKernel& run, int depth, bool& skipEntries);

class TMiscKernel : public TOptionsKernel {
 public:
  ~TMiscKernel() override;

  // Runs one utility with the kernel's option values: 1 = the run succeeded,
  // 0 = refused or cancelled, 2 = empty region. Virtual so that a subclass
  // can observe or replace it.
  int Engine(int utility, int variant, int mode, bool undo, bool getRegions) override;
  // Opens the run's undo block, titled after the command's menu caption, when
  // none is open.
  void DoStartFinaleEdit(int utility, int variant);
  // Applies the seat's rules (precondition, region question, region check),
  // opens the mass edit, runs the seat and its afterRun: 0 refused, 2 empty
  // region, else 1. It names no tool.
  int CallUtility(int utility, int variant, int arg);
  // What every call of a utility starts from: no measures marked changed, no
  // repeat asked, the beat chart's counters and the charts written at zero.
  void BeginCall();
  // The measure-major walk over PSelRegion with the seat's hooks: false when
  // the user cancelled or the seat's preparation refused the run.
  bool MainLoop(int passCode);
  // The same walk with the hooks of `hooks` instead of the utility's seat:
  // a tool whose run walks the region more than once, each walk with hooks
  // of its own, hands each walk its set.
  bool MainLoop(int passCode, const ToolSeat& hooks);
  // The staff-major walk over PSelRegion (staff, shown layer, measure,
  // entry) with the seat's hooks, inside a mass edit of its own: false when
  // the user cancelled or the seat's preparation refused the run; true when
  // it ran to its end or a hook stopped it (the mass edit is then left open
  // for CallUtility to end).
  bool MainLoop2();
  // The same walk with the hooks of `hooks` instead of the utility's seat.
  bool MainLoop2(const ToolSeat& hooks);
  // Refreshes the globals the tools read about the document shown.
  void BasicInit();
  // The value of a formula typed into an option field, with the variables
  // a, x, y, z and b (the run's RandomB). A formula that does not parse sets
  // `error`; with `report` set it also shows "Error parsing expression: "
  // and the formula, then clears `report`, so that a run shows it once.
  double Evaluate(const AnsiString& formula, double a, double x, double y, double z, bool& error, bool& report);
  void PrepareData();
  // The result list of the attached options dialog: lines are counted in
  // ResultLines and shown when a dialog is attached.
  void ListAdd(const AnsiString& line);
  void ClearList();
  // The attached options dialog's caption; nothing without a dialog.
  void TitleMsg(const char* title);
  void TitleMsg(const eu16string& title);
  void TitleMsg(const AnsiString& title);
  // Caption and state of the attached options dialog's Go button; nothing
  // while no dialog is attached.
  void SetOKButtonLabel(AnsiString label, bool enabled);
  bool BatchKeepsDialogsOpen() const override;
  bool ContinuationPending() const override;  // engine/continuation.cpp
  void EndRunningBatch() override;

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

  // The per-measure step of the measure-major walk: loads the current
  // measure's chart into Chart, runs the spacing tool's edit on it (none: the
  // chart is only placed), saves and repeats as the edit says, and writes
  // MeasureSpec back at depth 0. skipEntries tells the walk to leave the
  // measure's entries.
  void DoMeasureStuff(bool& skipEntries, int depth, BeatChartEdit edit = nullptr);

  // Calls into subsystems not built yet (later_subsystems.h): each does
  // nothing and reports no change while its seat is empty.
  bool RotateMusic();

  // The state of tool T in this kernel, made on first use; it lives as long
  // as the kernel.
  // Hooks ask for it at every entry: the lookup compares one address per state.
  template <typename T>
  T& State() {
    const void* key = StateKey<T>();
    for (const HeldState& held : ToolStates)
      if (held.key == key) return static_cast<T&>(*held.state);
    ToolStates.push_back({key, std::make_unique<T>()});
    return static_cast<T&>(*ToolStates.back().state);
  }

  // ---- run state (reset by CallUtility at the start of every run) ----
  // What only one tool keeps lives in its state.
  int32_t Variant = 0;                   // 1 or 2 from the menu
  int32_t CurrentMeasure = 0;            // the measure the walk is at
  int32_t ResultLines = 0;               // result lines written since ClearList
  FXMASSEDIT MassEdit = nullptr;         // the run's progress bar, or null
  int32_t RegionMeasures = 0;            // measures of the run's region
  int32_t ChangedFrom = 0;               // first and last measure a walk's hooks marked changed
  int32_t ChangedTo = 0;
  bool DeleteEntry = false;              // a hook asks the walk to delete the current entry
  bool RunAgain = false;                 // run the utility once more before returning
  double RandomB = 0;                    // variable b of option formulas; drawn by each measure walk
  EDTMeasureSpec2014 MeasureSpec{};      // spec of CurrentMeasure
  // The beat chart of the measure the run is at (engine/beat_chart.h), with
  // what the run's saves counted; its measure spec is MeasureSpec.
  TBeatChart Chart{MeasureSpec};
  bool Modeless = false;                 // the options dialog of this run stays open
  bool SelectionToolActive = false;      // Finale's Selection tool was active when the run started
  HWND HostWindow = Host.hMainWindow;         // Finale's main window at construction

  // ---- models the run's tools fill and read (empty until a tool loads them) ----
  TTextExpressions2012 TextExprDefs;     // the run's own definition cache, apart from the global TE2012
  TScoreExpressions ScoreExpressions;    // measure expressions a tool collects

 private:
  // One address per state type: the address of a variable of its own.
  template <typename T>
  static const void* StateKey() {
    static const char key = 0;
    return &key;
  }
  struct HeldState {
    const void* key;
    std::unique_ptr<TToolState> state;
  };
  std::vector<HeldState> ToolStates;
};

// The undo step's title of a utility's run: its menu caption in the user's
// language without the first "..." and the first "&" ("QD Transp&ose..." ->
// "QD Transpose"); "Quodeck #" + utility + ", lang " ... when it has none.
std::u16string UndoTitle(int utility, int variant);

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
  int CallUtility(int utility, int variant, TOptionValues* preset, bool skip, bool modeless,
                  int mode, bool undo);
};

// Runs a menu command's utility: creates a TFMisc, calls
// TFMisc::CallUtility(utility, variant, preset, skip, modelessOK, 0, undo);
// when that returns -1 the modeless options dialog it opened owns the object
// (TDActOpt::Kernel, deleted when the dialog is destroyed) and the answer is
// 0; else the object is destroyed and the answer is the returned value.
int RunUtilityCommand(int utility, int variant, TOptionValues* preset, bool skip, bool modelessOK, bool undo);

// The kernels of the running batches are in Runs.Batches (RunningBatch,
// run_globals.h).
