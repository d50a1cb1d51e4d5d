// The seat of a tool: everything the engine needs to know to run one utility.
// A tool's own file describes its seat once; the seat table
// (tools/seat_table.cpp) lists every seat, and the frame registers that list
// with the engine when the plug-in starts (tool_seats.h). The dispatch and the
// walks read the seat; they know no tool by its number.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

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

// Where the measure-major walk stands when it hands an entry to a hook.
struct WalkStep {
  int measure = 0;
  int staff = 0;                 // the staff of the slot, in the region's staff list
  int slot = 0;
  int layer = 0;                 // 0..3
  uint16_t concertKey = 0;       // key signature of staff and measure (seat needsKeys)
  uint16_t shownKey = 0;         // the key as shown, transposed or not (seat needsKeys)
  EDTStaffSpec2014 staffSpec{};  // the staff's current spec (seat needsStaffSpec)
  EXTGF2005a* frame = nullptr;   // the layer's entry frame
  int index = 0;                 // the entry's index in the frame

  EXENTRY& Entry() const { return frame->entries[index]; }
};

// A hook of the measure-major walk: true when it changed the entry or frame.
using EntryHook = bool (*)(TMiscKernel& run, WalkStep& step);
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
  ConfirmRunFunction confirmRun = nullptr;  // asked after the mass edit opens, before the handler

  // ---- measure-major walk ----
  bool needsKeys = false;               // the walk fetches concert and shown key per staff
  bool needsStaffSpec = false;          // the walk loads the staff's current spec per staff
  EntryHook entryHook = nullptr;        // runs for every entry within the region's limits;
                                        // a walk with neither hook nor run has no tool yet

  // ---- own runs, engine runs and batches ----
  RunFunction run = nullptr;            // null: the tool is not built yet
  bool resultIgnored = false;           // the run counts as successful whatever it returns
  TimerStepFunction timerStep = nullptr;  // BatchStep: what the timer does between files
};
