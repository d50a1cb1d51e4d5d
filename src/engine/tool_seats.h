// The registered seats. The engine declares the registry; the seat table of
// the tools layer fills it (the frame registers it when the plug-in starts;
// tests that run tools without the frame register it themselves).
#pragma once

#include <span>

#include "engine/tool_seat.h"

// Makes `seats` the seats the engine runs. The list must outlive its use.
void RegisterToolSeats(std::span<const ToolSeat> seats);
// The seat of `utility`, or null when the utility has none (its tool is not
// built yet: a run says so and changes nothing).
const ToolSeat* SeatOf(int utility);
// Whether `seat` runs a tool: a run function, a walk (measure- or
// staff-major) with hooks of its own, or a question asked before the tool runs. A utility without a seat,
// or whose seat has none of these, is not built yet.
bool ToolBuilt(const ToolSeat* seat);
// Whether the seat gives its walk anything to do.
bool HasWalkHooks(const ToolSeat& seat);
// Whether a built tool's seat does any work of its own: a run function or a
// walk with hooks (a seat that only asks its question does none).
bool DoesWork(const ToolSeat& seat);
// Whether the run can do its tool's work: the tool is built, its seat does
// work, and its availability rule, when it has one, allows this run.
bool ToolAvailable(const ToolSeat* seat, const TMiscKernel& run);
// The seat of `utility`, or an empty one (no hooks) when it has none: a walk
// then visits the region and calls nothing.
const ToolSeat& SeatOrEmpty(int utility);
// The seat whose variants 2 and 3 redraw a beat chart a run saved
// (ToolSeat::redrawsBeatChart), or null when none is registered.
const ToolSeat* BeatChartRedrawSeat();
// Runs of Engine that bypass the dispatch: batch steps and engine runs.
bool IsBatchUtility(int utility);
bool RunsInsideEngine(int utility);

// "This tool is not available in this version." in the user's language.
void ReportToolNotAvailable(int utility);
