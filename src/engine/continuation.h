// A run that goes on over several invocations of the plug-in. Keys the run
// types into Finale are carried out only after the plug-in has returned, so
// such a run works in steps: each step types its keys and, behind them, a key
// that invokes the plug-in again, where the next step is taken. The engine
// holds the pending step once (Runs.Continuation), whatever the tool; the
// frame takes it at every invocation while it is held.
#pragma once

#include <functional>

class TMiscKernel;

// Leaves `step` pending: the run of `run` continues at the plug-in's next
// invocation and at every one after it, until EndContinuation. The seat of
// the run's utility must say that its run continues
// (ToolSeat::continuesAtNextInvocation; any other throws std::logic_error).
// When the seat keeps the dialog open meanwhile, `run`'s options dialog
// refuses Go and Cancel until the run ends.
void HoldContinuation(TMiscKernel& run, std::function<void()> step);
// The run of `run` that continued has ended: nothing is pending, its dialog
// takes Go and Cancel again. Safe to call from within the pending step itself.
void EndContinuation(TMiscKernel& run);
// Whether a run continues at the next invocation.
bool ContinuationPending();
// Takes the pending step; false when none is pending.
bool TakeContinuation();
