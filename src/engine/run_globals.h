// What every run of the engine shares: what the engine finds out about the
// document shown at the start of every run, for the tools to read; whether a
// run may ask for its region; the batches running; and the frame's keyboard
// hook and timer as the engine and the tools reach them; the pending step of
// a run that continues at the next invocation. One object, `Runs`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "forms/utility_ids.h"

class TMiscKernel;
class TTimer;

struct RunsState {
  // ---- The document shown, found out at the start of every run ----
  bool transposed = false;               // Finale shows transposed pitches
  bool inscore = true;                   // the score is shown (not a part)
  bool inpart = false;                   // a linked part is shown
  int16_t CurrentPartID = 0;             // 0 = the score

  // SelRegion may ask whether to process the whole document (sel_region.h).
  bool selregioncanask = true;

  // ---- Batches ----
  // The kernel of each running batch (RunKind::BatchStep), by the batch's
  // utility; null where none runs. RunningBatch gives one.
  std::array<TMiscKernel*, kUtilityCount> Batches{};

  // ---- A run that continues at the next invocation (continuation.h) ----
  // Its next step, held from the run's start to its end; empty while no run
  // continues. Opaque to the engine and the frame: the tool sets it.
  std::function<void()> Continuation;

  // ---- The frame, which sits above and registers both ----
  // Reinstalls the frame's keyboard hook; null until the frame registers it
  // when the plug-in starts (and in tests that run tools without the frame).
  void (*ReinstallKeyboardHook)() = nullptr;
  // The frame's timer, which takes the steps of a batch between files; null
  // while it does not exist.
  TTimer* FrameTimer = nullptr;

  // Everything back to its value when the library is loaded.
  void Reset();
};

extern RunsState Runs;

// The kernel of the running batch of `utility` (null while none runs), to
// read or to set; a utility out of range throws std::out_of_range.
TMiscKernel*& RunningBatch(int utility);

// Sets CurrentPartID, inscore and inpart from Finale (hosts with parts) or to
// the score.
void DetectScoreOrPart();
