// The seat of a tool: everything the engine needs to know to run one utility.
// A tool's own file describes its seat once; the seat table
// (tools/seat_table.cpp) lists every seat, and the frame registers that list
// with the engine when the plug-in starts (tool_seats.h). The dispatch and the
// walks read the seat; they know no tool by its number.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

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
using RegionRule = bool (*)(const TData (&options)[30]);
// A step of a timer-driven batch between two files.
using TimerStepFunction = void (*)(TMiscKernel& run, TTimer& timer);

struct ToolSeat {
  int utility = -1;
  RunKind kind = RunKind::OwnRun;

  // ---- dispatch rules ----
  bool noMassEdit = false;              // no progress bar and no cancel for this run
  RegionRule regionNotAsked = nullptr;  // null: the region is asked for
  BeginRunFunction beginRun = nullptr;  // before the handler, after the region is chosen
  bool fullTextExpressionReload = false;  // the run reads the definitions afresh, not only when stale
  bool needsSortKeys = false;           // the sort tables loaded and the definitions classified first
  ConfirmRunFunction confirmRun = nullptr;  // asked after the mass edit opens, before the handler

  bool loadsScoreLists = false;         // the run's staff systems, staff list and groups are loaded first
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

  // ---- own runs, engine runs and batches ----
  RunFunction run = nullptr;            // null: the tool is not built yet
  bool resultIgnored = false;           // the run counts as successful whatever it returns
  TimerStepFunction timerStep = nullptr;  // BatchStep: what the timer does between files
};
