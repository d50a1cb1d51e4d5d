/*
 * Merges two neighbouring systems: the first takes over the end measure of the second, whose spec
 * is erased, and the systems behind it move down by one number, specs first and staff lists after.
 * The joined system keeps the first one's staff list.
 */
#include "tools/layout/join_systems.h"

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/instruments.h"
#include "model/staff_systems.h"

namespace {

bool JoinSystems(TMiscKernel&, int) {
  FX_UpdateLayout(1, 0, kVersionCurrent);
  TStaffSystems systems;
  if (systems.Count() == 0) return false;
  const EREGION* region = Host.PSelRegion;
  // 0 stands for no system, so a missing selection ends in the same refusal below.
  const int S = region != nullptr ? systems.GetSystemOfMeasure(region->start.measure) : 0;
  const int S2 = region != nullptr ? systems.GetSystemOfMeasure(region->end.measure) : 0;
  if (S == 0 || S2 != S + 1) {
    _AlertMessage(0, AnsiString("Please select measures from exactly two systems"),
                  AnsiString("Bitte markieren Sie Takte aus genau zwei Zeilen"), 0, 0);
    return false;
  }
  // Taken before the erase, because this is the number to be cleared at the end.
  const int oldCount = systems.Count();
  auto& list = systems.Systems;
  list[static_cast<size_t>(S - 1)].endMeasure = list[static_cast<size_t>(S2 - 1)].endMeasure;
  systems.AdjustFitMeasures(S, true);
  list.erase(list.begin() + S2 - 1);
  for (int x = S; x <= systems.Count(); ++x) systems.SaveSystem(x);
  // Going upward reads a list before it is overwritten. After joining 2 and 3 of 5 systems, 3 gets
  // the list of 4, then 4 that of 5.
  for (int x = S + 1; x <= systems.Count(); ++x) TInstruments(x + 1).SaveSystem(x);
  // The last number is gone: neither its spec nor its staff list may wait for
  // a system laid out later under that number.
  fx_deleteother(kTagStaffSystemSpec, oldCount, 0);
  TInstruments().SaveSystem(oldCount);
  FX_UpdateLayout(1, 0, kVersionCurrent);
  return true;
}

}  // namespace

ToolSeat JoinSystemsSeat() { return {.utility = kUtilityJoinStaffSystems, .run = JoinSystems}; }
