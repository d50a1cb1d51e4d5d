// The tools' own state that outlives a run: their dialogs while they are
// open, the messages each shows once while the library is loaded, the
// depths that guard their re-entry, and the entry links of the frames
// Process extracted parts saved. One object, `Tools`; a run's state of a
// tool is a TToolState the run keeps (engine/tool_state.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/time_steps.h"

class TFSaveMultipleFiles;
class TPartDistribution;
class THarmonicsForm;
class TPrintMultipleFiles;
class TSBBForm;
class TTextExprForm;
class TTextExprInfo;
class TTextExprSorter;

// The second-to-last and the last entry of a frame Process extracted parts
// saved.
struct TEntryLink {
  int32_t first = 0;
  int32_t second = 0;
  friend bool operator==(const TEntryLink&, const TEntryLink&) = default;
};

struct ToolsState {
  // ---- Dialogs ----
  THarmonicsForm* HarmonicsForm = nullptr;  // the Harmonics dialog opened last, null when none is open
  TSBBForm* SBBForm = nullptr;              // the Beam Breaker while the frame shows it, else null
  TTextExprForm* TextExprForm = nullptr;    // the open text expression browser; null when none is open
  // The sorter that serves the open browser as the options of its instant
  // sorting (inactive); null when none is open.
  TTextExprSorter* TextExprSorter = nullptr;
  TTextExprInfo* TextExprInfo = nullptr;    // the browser's open help window; null when none is open
  TPrintMultipleFiles* PrintMultipleFiles = nullptr;   // the print dialog created last, null when none exists
  TFSaveMultipleFiles* FSaveMultipleFiles = nullptr;   // the save dialog created last, null when none exists

  // ---- Messages shown once while the library is loaded ----
  // Whether the message about percussion staves, and the one about
  // articulation dynamics, has been shown (Align/Move).
  bool PercussionStavesReported = false;
  bool ArticulationDynamicsReported = false;
  bool warnedNonLinearKey = false;  // a key with a custom scale was met and said so (Accidentals)
  bool warnedEM = false;            // the metrics warning was shown (Modify Slurs)

  // ---- Batches and re-entry ----
  // Consecutive ticks of the batch save that found a window titled "Finale"
  // in front while waiting for Finale's main window.
  int32_t stepwaited = 0;
  int sbbDepth = 0;       // dobreak's nesting (Beam Breaker), one count for the whole program
  int massEditDepth = 0;  // mass edits of the browser running, across every browser window

  // ---- Staff List Manager ----
  // The system the staff list manager shows (0: the global staff list); it
  // keeps its value between two openings of the dialog.
  int16_t SystemNumber = 1;
  // The manager holds the data of SystemNumber and its list shows it, so
  // that a store may write it.
  bool SystemLoaded = false;
  bool initialadjustsize = false;  // while the manager's constructor fits the form
  // Re-entry counters of the manager's system, page and measure handlers.
  int SysNumBusy = 0;
  int PgNumBusy = 0;
  int MeasureBusy = 0;
  int ScrollTicks = 0;  // the manager's timer ticks since the shown system changed

  // ---- Process extracted parts ----
  // One pair per frame of more than one entry that ProcessParts saved since
  // the run began (a utility-26 run empties it when it starts); the part
  // distribution walks it when it ends.
  std::vector<TEntryLink> EntryLinks;
  // The time steps of the staff and measure ProcessParts works on: one table
  // serves every call, a fill empties only the steps the last one wrote.
  TNInfo PartSteps;
  // The running part distribution, from its first step to its last (its
  // steps are the engine's pending continuation meanwhile); null when none runs.
  std::shared_ptr<TPartDistribution> PartDistributionEngine;

  // Everything back to its value when the library is loaded.
  void Reset();
};

extern ToolsState Tools;
