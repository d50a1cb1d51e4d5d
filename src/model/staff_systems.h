// The staff systems of the open document with their measure ranges: which
// system a measure lies in, locking a system's measures together, counting
// its note entries and splitting it into several systems.
#pragma once

#include <finale_plugin.h>

#include <map>
#include <optional>
#include <vector>

class TStaffSystems {
 public:
  TStaffSystems() { Reload(); }

  // Rebuilds the list from the document. A system whose range reads 0 means
  // the host's layout is stale: the layout is refreshed (at most
  // kMaxLayoutRefreshes times per reload, never while GAvoidUpdateLayout is
  // set) and the load starts over; after that the records are taken as loaded.
  void Reload();
  static constexpr int kMaxLayoutRefreshes = 2;

  // 1-based system holding the measure (the last system is open-ended); 0 when none.
  int GetSystemOfMeasure(int measure) const;
  // Writes the held record of the 1-based system back; the host's answer, or
  // true while the list holds its writes.
  bool SaveSystem(int system);
  // Removes the locks inside the system and, with `lock`, locks its measures
  // into one group recorded on its first measure: the host's answer, or true
  // while the list holds its lock writes.
  bool AdjustFitMeasures(int system, bool lock);
  // While the list holds its writes, the measure locks are read once, at the
  // start, AdjustFitMeasures changes them in memory only, and SaveSystem and
  // DeleteSystemRecord keep the system records as they are to end up;
  // WriteHeld, and the end of the holding, write to Finale the systems saved
  // or deleted since and the locks that differ from what it holds. Only while
  // nothing but this list writes those records and nothing reads them from
  // Finale (a fit and its balancing passes, which save and lock systems again
  // and again, up to its layout update).
  void HoldWrites(bool hold);
  void WriteHeld();
  // Removes the record of a system number (one beyond the list's end).
  bool DeleteSystemRecord(int number);
  // Note entries of one slot of a staff list in every measure and layer of the system.
  int CountEntries(int staffList, int slot, int system) const;
  // Divides the system into `count` systems; false (with a host alert and no
  // change) when it cannot be split that way.
  bool SplitSystem(int system, int count, bool keepStaffLists, int splitMeasure, bool copyMargins);

  int Count() const { return static_cast<int>(Systems.size()); }

  std::vector<EDTStaffSystemSpec2005> Systems;  // system n is element n - 1

 private:
  // Measure locks (on their first measure) as Finale holds them and as the
  // list wants them, while it holds its lock writes.
  std::map<int, EDTMeasureLock> storedLocks_;
  std::map<int, EDTMeasureLock> heldLocks_;
  // The system records saved (or, without a value, deleted) while it holds.
  std::map<int, std::optional<EDTStaffSystemSpec2005>> heldSystems_;
  bool holding_ = false;
};

// The top staff of the system holding the measure; the staff in slot 1 of
// the global list when no system holds it.
int GetTopVisibleInstInMeasure(int measure);
