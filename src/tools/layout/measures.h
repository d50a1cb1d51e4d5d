// TMeasures: the document's measures as the system tools see them (every
// measure's spec, the width it adds to a system, a multimeasure rest counted
// once at its first measure), and the two ways of moving measures between
// neighbouring staff systems: balancing the widths of a run of systems and
// fitting a measure range into a given number of systems.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/staff_systems.h"

class TMeasures {
 public:
  // Reads the snapshot. `systems` is the caller's; it outlives this object.
  explicit TMeasures(TStaffSystems* systems);

  // The widths of the measures from (first measure of the 1-based `system` +
  // startShift) up to, not including, (first measure of the next system +
  // endShift); measures outside the document add nothing.
  int AddMeasureWidths(int system, int startShift, int endShift) const;
  // Balances the widths of systems first..last by moving measures between
  // neighbours, locking each system; true when a measure moved.
  bool RedistributeMeasures(int firstSystem, int lastSystem, bool lock, bool progress);
  // Makes measures first..last occupy exactly `systemCount` systems, then
  // balances and locks them; false (after an alert) when it cannot.
  bool FitMeasures(int firstMeasure, int lastMeasure, int systemCount, const EREGION* docRegion,
                   bool keepStaffLists, bool progress);

  // Balancing passes run by the last RedistributeMeasures.
  int Passes() const { return passes_; }

  std::vector<EDTMeasureSpec2014> Specs;  // measure m is element m - 1
  std::vector<int> Widths;                // a measure inside a multimeasure rest weighs 0
  std::vector<bool> InMultimeasureRest;   // every measure of a rest but its first
  TStaffSystems* Systems;

 private:
  int Count() const { return static_cast<int>(Widths.size()); }
  // AddMeasureWidths from the running sums of the widths, taken afresh at the
  // start of each balancing and fit (the widths do not change in them).
  void SumWidths();
  int WidthOf(int system, int startShift, int endShift) const;
  EDTStaffSystemSpec2005& System(int system) { return Systems->Systems[static_cast<size_t>(system - 1)]; }
  const EDTStaffSystemSpec2005& System(int system) const {
    return Systems->Systems[static_cast<size_t>(system - 1)];
  }
  bool Swallowed(int measure) const { return measure >= 1 && measure <= Count() && InMultimeasureRest[static_cast<size_t>(measure - 1)]; }
  // Measures a forward move from `system` takes: the next system's first with
  // the rest it opens; a back move: the system's last down to its rest's first.
  int ForwardCount(int system) const;
  int BackCount(int system) const;
  void MoveForward(int system);
  void MoveBack(int system, int count);

  int passes_ = 0;
  std::vector<int64_t> widthsBefore_;  // element m: the widths of measures 1..m
};
