// The tools' own state that outlives a run: their dialogs while they are
// open, the messages each shows once while the library is loaded, and the
// depths that guard their re-entry. One object, `Tools`; a run's state of a
// tool is a TToolState the run keeps (engine/tool_state.h).
#pragma once

#include <cstdint>

class TFSaveMultipleFiles;
class THarmonicsForm;
class TPrintMultipleFiles;
class TSBBForm;
class TTextExprForm;
class TTextExprInfo;
class TTextExprSorter;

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

  // Everything back to its value when the library is loaded.
  void Reset();
};

extern ToolsState Tools;
