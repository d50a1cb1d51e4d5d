// The registry of seats: the list the frame registers, looked up by utility.
#include "engine/tool_seats.h"

#include <vcl.h>

#include <array>

#include "forms/messages.h"
#include "forms/utility_ids.h"

namespace {

// Registered seats by utility number; null where a utility has none.
std::array<const ToolSeat*, kUtilityCount> gSeats{};

}  // namespace

void RegisterToolSeats(std::span<const ToolSeat> seats) {
  // Clearing first means a second registration leaves no seat of the earlier list behind.
  gSeats.fill(nullptr);
  // Seats outside the table, such as one left at the default utility -1, are skipped silently; of
  // two with the same number, the later wins.
  for (const ToolSeat& seat : seats)
    if (seat.utility >= 0 && seat.utility < kUtilityCount) gSeats[static_cast<size_t>(seat.utility)] = &seat;
}

// The scan follows utility numbers, not list order, so the lowest flagged number is returned.
const ToolSeat* BeatChartRedrawSeat() {
  for (const ToolSeat* seat : gSeats)
    if (seat != nullptr && seat->redrawsBeatChart) return seat;
  return nullptr;
}

const ToolSeat* SeatOf(int utility) {
  // Must precede the cast, which would turn -1 into a huge index.
  if (utility < 0 || utility >= kUtilityCount) return nullptr;
  return gSeats[static_cast<size_t>(utility)];
}

// prepareWalk and resultLines do not count: RunSeat starts no walk for a seat that sets only
// these.
bool HasWalkHooks(const ToolSeat& seat) {
  return seat.entryHook != nullptr || seat.staffStep != nullptr || seat.frameStart != nullptr ||
         seat.frameEnd != nullptr || seat.measureStart != nullptr || seat.measureStep != nullptr ||
         seat.epilogue != nullptr || seat.staffStart != nullptr || seat.layerStart != nullptr ||
         seat.measureInPlaceOfFrames != nullptr;
}

bool ToolBuilt(const ToolSeat* seat) {
  if (seat == nullptr) return false;
  // A question alone counts as built, so that CallUtility gets as far as asking it.
  if (seat->run != nullptr || seat->confirmRun != nullptr) return true;
  const bool walk = seat->kind == RunKind::MeasureWalk || seat->kind == RunKind::StaffWalk;
  return walk && HasWalkHooks(*seat);
}

bool DoesWork(const ToolSeat& seat) {
  if (seat.run != nullptr) return true;
  const bool walk = seat.kind == RunKind::MeasureWalk || seat.kind == RunKind::StaffWalk;
  return walk && HasWalkHooks(seat);
}

bool ToolAvailable(const ToolSeat* seat, const TMiscKernel& run) {
  // ToolBuilt goes first because it rejects null, which DoesWork would dereference.
  if (!ToolBuilt(seat) || !DoesWork(*seat)) return false;
  return seat->available == nullptr || seat->available(run);
}

const ToolSeat& SeatOrEmpty(int utility) {
  // Static, so the returned reference stays valid after the call.
  static const ToolSeat empty{};
  const ToolSeat* seat = SeatOf(utility);
  return seat != nullptr ? *seat : empty;
}

bool IsBatchUtility(int utility) {
  const ToolSeat* seat = SeatOf(utility);
  return seat != nullptr && seat->kind == RunKind::BatchStep;
}

bool RunsInsideEngine(int utility) {
  const ToolSeat* seat = SeatOf(utility);
  return seat != nullptr && seat->kind == RunKind::EngineRun;
}

void ReportToolNotAvailable(int) {
  // In the German text the escape \xFC ends at g, which is no hex digit; a letter from a to f
  // there would be read into it.
  _AlertMessage(0, AnsiString("This tool is not available in this version."),
                AnsiString("Dieses Werkzeug ist in dieser Version nicht verf\xFCgbar."), 0, 0);
}
