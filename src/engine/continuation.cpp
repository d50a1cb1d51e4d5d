/*
 * Holds one pending step in a single shared slot; taking it runs a copy and leaves the slot filled
 * until a step replaces it or ends the run.
 */
#include "engine/continuation.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/tool_seats.h"

void HoldContinuation(TMiscKernel& run, std::function<void()> step) {
  const ToolSeat* seat = SeatOf(run.Utility);
  // Checked before anything is stored, so a throw leaves the held step and the dialog unchanged.
  if (seat == nullptr || !seat->continuesAtNextInvocation)
    throw std::logic_error("utility " + std::to_string(run.Utility) + " does not continue at the next invocation");
  Runs.Continuation = std::move(step);
  run.DialogHeldOpen = seat->dialogStaysOpenWhileContinuing;
}

void EndContinuation(TMiscKernel& run) {
  run.DialogHeldOpen = false;
  Runs.Continuation = nullptr;
}

bool ContinuationPending() { return static_cast<bool>(Runs.Continuation); }

bool TakeContinuation() {
  if (!Runs.Continuation) return false;
  // The step may end its run, which empties the held step while it runs.
  const std::function<void()> step = Runs.Continuation;
  step();
  return true;
}

// Without the leading :: this method would call itself.
bool TMiscKernel::ContinuationPending() const { return ::ContinuationPending(); }
