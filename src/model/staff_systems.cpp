/*
 * Holds the document's staff systems in memory, numbered from 1, answers questions about them and
 * changes their measures, locks and staff lists. A system's endMeasure is the first measure after
 * it, and the loops and the split arithmetic rest on that. Edits to a system change Systems first;
 * SaveSystem and AdjustFitMeasures then write them, either at once or, after HoldWrites(true),
 * into held maps. WriteHeld later sends the held systems to the document, and of the locks those
 * that differ from what was read there.
 */
#include "model/staff_systems.h"

#include <cstring>
#include <iterator>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/instruments.h"

namespace {

constexpr int kMaxSystems = 99999;
constexpr uint32_t kHostAlertFlags = kAlertExclamationOk;
constexpr EVERSION kOldFrameVersion = kVersion2005;
constexpr uint32_t kFirstCurrentFrameHost = 0x0A010000;

void HostAlert(const char* text) { FX_AlertMessage(Host.hMainWindow, kHostAlertFlags, 0, text, kVersionCurrent); }

bool MeasureExists(int measure) {
  EDTMeasureSpec2014 spec{};
  return fx_loadmeasurespec(static_cast<short>(measure), spec);
}

}  // namespace

void TStaffSystems::Reload() {
  // Counted over the whole reload, not per pass, so a system that stays stale cannot restart it
  // forever; once the limit is reached it is kept as read.
  int refreshes = 0;
  bool restart = true;
  while (restart) {
    restart = false;
    Systems.clear();
    for (int number = 1; number <= kMaxSystems; ++number) {
      EDTStaffSystemSpec2005 spec{};
      if (!fx_loadstaffsystemspec(static_cast<short>(number), spec)) break;
      const bool stale = spec.startMeasure == 0 || spec.endMeasure == 0;
      // A stale system after the document's last measure is simply empty.
      const bool refresh = stale && !Host.GAvoidUpdateLayout && refreshes < kMaxLayoutRefreshes &&
                           (Systems.empty() || MeasureExists(Systems.back().endMeasure));
      if (refresh) {
        ++refreshes;
        FX_UpdateLayout(1, 0, kVersionCurrent);
        restart = true;
        break;
      }
      Systems.push_back(spec);
    }
  }
}

int TStaffSystems::GetSystemOfMeasure(int measure) const {
  for (size_t i = 0; i < Systems.size(); ++i) {
    if (Systems[i].startMeasure > measure) continue;
    // With systems 1 to 5 and 5 to 9, measure 5 belongs to the second. The last system also takes
    // measures past its end, so 12 gives 2 as well; a measure before the first system gives 0.
    if (i + 1 == Systems.size() || measure < Systems[i].endMeasure) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool TStaffSystems::SaveSystem(int system) {
  if (system < 1 || system > Count()) return false;
  if (holding_) {
    heldSystems_[system] = Systems[static_cast<size_t>(system - 1)];
    return true;
  }
  return fx_savestaffsystemspec(static_cast<short>(system), Systems[static_cast<size_t>(system - 1)]);
}

bool TStaffSystems::AdjustFitMeasures(int system, bool lock) {
  if (system < 1 || system > Count()) return false;
  const EDTStaffSystemSpec2005& spec = Systems[static_cast<size_t>(system - 1)];
  const int first = spec.startMeasure;
  const int end = spec.endMeasure;
  if (holding_) {
    // For a system from 5 to 9 this drops the locks at 6, 7 and 8, which would cut into the group.
    // One at 5 is not touched here; the save below replaces it when lock is set.
    for (auto it = heldLocks_.upper_bound(first); it != heldLocks_.end() && it->first < end;) it = heldLocks_.erase(it);
  } else {
    for (int m = first + 1; m < end; ++m) fx_deleteother(kTagMeasureLock, m, 0);
  }
  if (!lock) return true;
  if (end < first) {
    HostAlert("Internal error: trying to lock invalid measure group.");
    return false;
  }
  EDTMeasureLock record{};
  record.endMeasure = spec.endMeasure;
  if (holding_) {
    heldLocks_[first] = record;
    return true;
  }
  return fx_saveother(kTagMeasureLock, first, 0, &record, sizeof record);
}

bool TStaffSystems::DeleteSystemRecord(int number) {
  if (holding_) {
    heldSystems_[number] = std::nullopt;
    return true;
  }
  return fx_deleteother(kTagStaffSystemSpec, number, 0);
}

void TStaffSystems::HoldWrites(bool hold) {
  // Runs before holding_ changes, because WriteHeld does nothing once it is off, and clearing the
  // maps next would lose the pending edits.
  WriteHeld();
  heldSystems_.clear();
  holding_ = hold;
  storedLocks_.clear();
  heldLocks_.clear();
  if (!hold) return;
  int measure = 0;
  int inci = 0;
  EDTMeasureLock record{};
  while (fx_nextother(kTagMeasureLock, measure, inci, &record, sizeof record))
    if (inci == 0) storedLocks_[measure] = record;
  heldLocks_ = storedLocks_;
}

void TStaffSystems::WriteHeld() {
  if (!holding_) return;
  for (const auto& [number, spec] : heldSystems_) {
    if (spec)
      fx_savestaffsystemspec(static_cast<short>(number), *spec);
    else
      fx_deleteother(kTagStaffSystemSpec, number, 0);
  }
  heldSystems_.clear();
  for (auto it = storedLocks_.begin(); it != storedLocks_.end();) {
    // A lock whose deletion is refused stays in storedLocks_, so the next WriteHeld tries again.
    const bool gone = !heldLocks_.contains(it->first) && fx_deleteother(kTagMeasureLock, it->first, 0);
    it = gone ? storedLocks_.erase(it) : std::next(it);
  }
  for (auto& [measure, record] : heldLocks_) {
    const auto stored = storedLocks_.find(measure);
    // A lock equal byte for byte to the stored one is not written. A failed save leaves
    // storedLocks_ as it was, so it too is tried again.
    if (stored != storedLocks_.end() && std::memcmp(&stored->second, &record, sizeof record) == 0) continue;
    if (fx_saveother(kTagMeasureLock, measure, 0, &record, sizeof record)) storedLocks_[measure] = record;
  }
}

int TStaffSystems::CountEntries(int staffList, int slot, int system) const {
  if (system < 1 || system > Count()) return 0;
  const EDTStaffSystemSpec2005& spec = Systems[static_cast<size_t>(system - 1)];
  // The frame is requested as kVersionCurrent but released under the older version on hosts below
  // kFirstCurrentFrameHost.
  const EVERSION freeVersion = Host.FinVersion < kFirstCurrentFrameHost ? kOldFrameVersion : kVersionCurrent;
  const int layers = FX_GetMaxLayers(kVersionCurrent);
  int count = 0;
  for (int m = spec.startMeasure; m < spec.endMeasure; ++m) {
    for (int layer = 0; layer < layers; ++layer) {
      EXTGF2005a* frame = FX_LoadTGF(static_cast<uint16_t>(staffList), static_cast<int16_t>(slot),
                                     static_cast<int16_t>(m), static_cast<int16_t>(layer), 1, kVersionCurrent);
      if (frame == nullptr) continue;
      for (int i = 0; i < frame->entryCount; ++i)
        if ((frame->entries[i].flags & kEntryHasNotes) != 0) ++count;
      FX_FreeTGF(frame, freeVersion);
    }
  }
  return count;
}

bool TStaffSystems::SplitSystem(int system, int count, bool keepStaffLists, int splitMeasure, bool copyMargins) {
  if (system < 1 || system > Count()) return false;
  const auto at = static_cast<size_t>(system - 1);
  const int first = Systems[at].startMeasure;
  const int end = Systems[at].endMeasure;
  if (end < first + 2) {
    HostAlert("Cannot split this system");
    return false;
  }
  if (count > end - first) {
    HostAlert("Number of systems specified is too high");
    return false;
  }
  const int followingFirst = at + 1 < Systems.size() ? Systems[at + 1].startMeasure : 0;
  for (int pass = 1; pass < count; ++pass) {
    int split = splitMeasure;
    // Each pass cuts the last piece off the front system. For 1 to 13 in three pieces, pass 1
    // splits at 1 + 12 * 2 / 3 = 9 and pass 2 at 1 + 12 * 1 / 3 = 5, giving 1-5, 5-9 and 9-13.
    if (split == 0) {
      if (count == 2)
        split = (at + 1 < Systems.size()) ? (first + followingFirst) / 2 : (first + end) / 2;
      else
        split = first + (end - first) * (count - pass) / count;
    }
    Systems.insert(Systems.begin() + static_cast<long>(at), Systems[at]);
    Systems[at].endMeasure = static_cast<int16_t>(split);
    // After the insertion, at + 1 is the rear piece and at + 2 the system behind it, if there is
    // one. In later passes that is the piece cut before, which already carries these margins.
    if (copyMargins && at + 2 < Systems.size()) {
      const EDTStaffSystemSpec2005& next = Systems[at + 2];
      EDTStaffSystemSpec2005& copy = Systems[at + 1];
      copy.top = next.top;
      copy.left = next.left;
      copy.bottom = next.bottom;
      copy.right = next.right;
      copy.distance = next.distance;
    }
    Systems[at + 1].startMeasure = static_cast<int16_t>(split);
    AdjustFitMeasures(system, true);
    AdjustFitMeasures(system + 1, true);
    // Each later system has moved up one number, so its record is written again too.
    for (int s = system; s <= Count(); ++s) SaveSystem(s);
  }
  if (!keepStaffLists && count > 1) {
    // Goes from the last system down, so that no list is overwritten before it is moved. Splitting
    // system 2 of 4 into three moves list 4 to 6 and 3 to 5; then 3 and 4 get the list of 2.
    for (int s = Count(); s >= system + count; --s) {
      TInstruments moved(s - (count - 1));
      moved.SaveSystem(s);
    }
    TInstruments original(system);
    for (int s = system + 1; s <= system + count - 1; ++s) original.SaveSystem(s);
  }
  return true;
}

int GetTopVisibleInstInMeasure(int measure) {
  TStaffSystems systems;
  const int system = systems.GetSystemOfMeasure(measure);
  int staff = 0;
  if (system > 0) {
    TInstruments staves(system);
    if (!staves.Items.empty()) staff = staves.Items.front().Record.staff;
  }
  // Reached when no system holds the measure or its list is empty: the staff in slot 1 of list 0
  // stands in.
  if (staff == 0) staff = FX_SlotToInst(1, 0, kVersionCurrent);
  return staff;
}
