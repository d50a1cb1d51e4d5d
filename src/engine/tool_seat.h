// The seat of a tool: everything the engine needs to know to run one utility,
// and the dialog seat of a tool that opens a dialog of its own from the menu.
// A tool's own file describes its seats once; the seat table
// (tools/seat_table.cpp) lists every seat, and the frame registers that list
// with the engine when the plug-in starts (tool_seats.h). The dispatch, Engine
// and the walks read the seat; they know no tool by its number. A rule that
// belongs to one tool (a precondition with its message, the region question,
// what follows the run) is a field of that tool's seat, set even while the
// tool itself is not built: the seat then keeps the rule, and the tool still
// says that it is not available before anything opens.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

#include "engine/sel_region.h"
#include "engine/walk_step.h"
#include "forms/dialog_field.h"

class TMiscKernel;
class TTimer;

// What the engine does with a utility.
enum class RunKind {
  MeasureWalk,  // the dispatch runs TMiscKernel::MainLoop, handing each entry to the seat's hook
  StaffWalk,    // the dispatch runs the staff-major walk, which opens its own mass edit
  OwnRun,       // the dispatch calls the seat's run function
  EngineRun,    // Engine calls the seat's run function itself, without the dispatch
  BatchStep,    // Engine takes one step of a batch the timer drives; no undo block
};

// A hook of the measure-major walk at an entry: true when it changed the
// entry or the frame.
using EntryHook = bool (*)(TMiscKernel& run, WalkStep& step);
// A hook at a frame's start or end: true when it changed the frame.
using FrameHook = bool (*)(TMiscKernel& run, WalkStep& step);
// A hook of the walk outside the frames: before the first measure, before a
// measure's staves, in place of a staff's layers, after the last measure.
using WalkHook = void (*)(TMiscKernel& run, WalkStep& step);
// The walk's preparation: false ends the walk as failed before the first measure.
using WalkPreparation = bool (*)(TMiscKernel& run, WalkStep& step);
// The staff-major walk at a measure of a layer, before its frame loads: true
// when the step did the measure's work itself and the walk loads no frame.
using MeasureInPlaceOfFrames = bool (*)(TMiscKernel& run, WalkStep& step);
// What Engine does for the utility before it opens the run's undo block.
using BeforeUndoBlock = void (*)(TMiscKernel& run);
// Whether the run has what it needs on its options page (Mode): false when
// the page's work lies in a subsystem not registered yet.
using AvailabilityRule = bool (*)(const TMiscKernel& run);
// The step of a measure whose spec loaded; `skip` true ends the measure
// (no staves, no result line).
using MeasureStep = void (*)(TMiscKernel& run, WalkStep& step, bool& skip);
// Whether a pass of the walk (its pass code) turns the measures found into
// result lines.
using PassRule = bool (*)(int passCode);
// A tool's run: true when it ran to its end, false when it failed or the user
// cancelled. `arg` is the options dialog's pass code (1 Go, 2 and 3 the extra
// buttons; 0 from the menu and the timer).
using RunFunction = bool (*)(TMiscKernel& run, int arg);
// Called once before each run: the tool reads its options into its own state.
using BeginRunFunction = void (*)(TMiscKernel& run);
// A question the tool asks before its handler runs: false (the user said no)
// fails the run without running the handler.
using ConfirmRunFunction = bool (*)(TMiscKernel& run);
// Whether the run keeps the region chosen by the previous run instead of
// asking for one, given the run's option values.
using RegionRule = bool (*)(const TOptionValues& options);
// A step of a timer-driven batch between two files.
using TimerStepFunction = void (*)(TMiscKernel& run, TTimer& timer);
// A check of the dispatch before the region is chosen: false refuses the run
// (0, nothing opened); the check has told the user why.
using PreconditionCheck = bool (*)(TMiscKernel& run);
// A check of the chosen region, before anything opens: false refuses the run;
// the check has told the user why.
using RegionCheck = bool (*)(TMiscKernel& run, const EREGION& region);
// Whether the dispatch may ask its region question when nothing is selected
// (else it shows "Please select a region ...").
using RegionAskRule = bool (*)(TMiscKernel& run);
// After the handler, while the run's mass edit is still open; `region` is the
// run's region.
using AfterRunFunction = void (*)(TMiscKernel& run, const EREGION& region);
// The start of a tool's step, after BasicInit and before the caches are
// refreshed: it may set the run's region (`region`, the region chosen);
// false ends the run there (0, nothing opened, nothing changed).
using StepStartFunction = bool (*)(TMiscKernel& run, EREGION& region);
// The end of a tool's step, after the mass edit has ended; `failed` is the
// run's outcome.
using StepEndFunction = void (*)(TMiscKernel& run, bool failed);
// A tool's own dialog opened from the menu: the command's result (1 when the
// dialog reports success: OK, or definitions written).
using OpenFormFunction = int (*)();

struct ToolSeat {
  int utility = -1;
  RunKind kind = RunKind::OwnRun;

  // ---- dispatch rules ----
  bool noMassEdit = false;              // no progress bar and no cancel for this run
  RegionRule regionNotAsked = nullptr;  // null: the region is asked for
  BeginRunFunction beginRun = nullptr;  // before the handler, after the region is chosen
  bool fullTextExpressionReload = false;  // the run reads the definitions afresh, not only when stale
  bool readsNoTextExpressions = false;  // the run reads no definition through the model or the cache: neither is loaded for it
  bool needsSortKeys = false;           // the sort tables loaded and the definitions classified first
  ConfirmRunFunction confirmRun = nullptr;  // asked after the mass edit opens, before the handler
  PreconditionCheck precondition = nullptr;  // before the region is chosen
  RegionAskRule regionAsked = nullptr;  // null: the region question may be asked
  int regionQuestion = kQuestionWholeDocument;  // the numbered question asked for the region
  RegionCheck regionCheck = nullptr;    // the chosen region, before BasicInit and the mass edit
  AfterRunFunction afterRun = nullptr;  // after the handler, before the mass edit ends
  StepStartFunction stepStart = nullptr;  // after BasicInit, before the caches (a step of a multi-step tool)
  StepEndFunction stepEnd = nullptr;    // after the mass edit ended, before RunAgain is read
  bool asksToSaveFirst = false;         // before its options dialog: "Please be sure that your current document is saved."
  bool redrawsBeatChart = false;        // its variants 2 and 3 redraw a beat chart a run saved (Engine runs them after it)

  bool loadsScoreLists = false;         // the run's staff systems, staff list and groups are loaded first
  PreconditionCheck checkBeforeUndo = nullptr;  // in Engine, before the undo block: false refuses (0), nothing opened
  BeforeUndoBlock beforeUndoBlock = nullptr;  // Engine's host commands ahead of the undo block
  AvailabilityRule available = nullptr;  // null: always; false: "not available", said before the undo block

  // ---- measure-major walk ----
  // In the walk's order: preparation; per measure the measure step, the
  // measure's start, per staff the staff step or the layers, per frame its
  // start, its entries and its end; the result lines; the epilogue.
  bool needsKeys = false;               // the walk fetches concert and shown key per staff
  bool needsStaffSpec = false;          // the walk loads the staff's current spec per staff
  bool needsStaffSystems = false;       // the walk keeps the staff systems and each measure's system
  WalkPreparation prepareWalk = nullptr;  // before the first measure or staff (after the staff systems)
  MeasureStep measureStep = nullptr;    // null: the measure's beat-chart step (DoMeasureStuff)
  WalkHook measureStart = nullptr;      // after the measure step, before the staves
  WalkHook staffStep = nullptr;         // set: runs for each staff instead of its layers
  FrameHook frameStart = nullptr;       // a frame loaded, before its entries
  EntryHook entryHook = nullptr;        // runs for every entry within the region's limits
  bool noteEntriesOnly = false;         // the measure-major walk calls entryHook for note entries only
  FrameHook frameEnd = nullptr;         // after the entries, before a changed frame is saved
  PassRule resultLines = nullptr;       // null: no result lines; else whether this pass writes them
  WalkHook epilogue = nullptr;          // after the last measure, also after a cancel

  // ---- staff-major walk ----
  // In the walk's order: preparation (prepareWalk); per staff its start; per
  // shown layer its start; per measure of the layer the measure step in place
  // of the frame, else the frame's start, its entries (entryHook, with the
  // layer's note context and the entries before) and its end. needsStaffSystems
  // keeps each measure's system in the step.
  WalkHook staffStart = nullptr;        // the staff's spec loaded, before its layers
  WalkHook layerStart = nullptr;        // before a shown layer's measures
  MeasureInPlaceOfFrames measureInPlaceOfFrames = nullptr;  // null: every measure loads its frame
  // The tool reads the notes before and after through the note context: the
  // walk shares each frame with it, so that a frame is loaded once.
  bool looksAcrossBarLines = false;

  // ---- own runs, engine runs and batches ----
  RunFunction run = nullptr;            // null: the tool is not built yet
  bool resultIgnored = false;           // the run counts as successful whatever it returns
  TimerStepFunction timerStep = nullptr;  // BatchStep: what the timer does between files
  // BatchStep: while the batch runs, an options dialog does not close after Go.
  bool keepsOptionsDialogsOpen = false;
  // The run types keys into Finale that are carried out only after the
  // plug-in returns, so it goes on over several invocations: it leaves its
  // next step with the engine (HoldContinuation, engine/continuation.h), and
  // the frame takes that step at the next invocation instead of the command.
  bool continuesAtNextInvocation = false;
  // While such a run goes on, its options dialog stays open: Go and Cancel
  // are refused until the run ends.
  bool dialogStaysOpenWhileContinuing = false;
};

// The seat of a tool that opens a dialog of its own from the menu: the frame's
// command `toolId` (1 to 10 in forms/utility_ids.h) opens it. The frame keeps
// only its own dialogs (About, Options, the manual); every other command of
// ids 1 to 10 has a dialog seat. A dialog seat without a form is a dialog not
// built yet: its command says "This tool is not available in this version.".
struct DialogSeat {
  int toolId = 0;
  OpenFormFunction openForm = nullptr;  // null: the dialog is not built yet
  // The frame keeps Finale from updating its layout while the dialog is
  // open, and updates it afterwards when the program's option 0 asks for it.
  bool holdsLayout = false;
};
