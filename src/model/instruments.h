// A snapshot of one staff list of the open document: its staves top to
// bottom with names and vertical positions, and the edits the layout tools
// make to it.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "host/eu16string.h"

// One staff of a list.
struct TInstrRec {
  EDTInstrumentUsed Record{};  // the staff-usage record as loaded
  eu16string Name;             // full name, else short name, else "[Staff n]"
  bool Flag = false;           // the staff list manager's own mark
};

class TInstruments {
 public:
  TInstruments() = default;
  explicit TInstruments(int list) { LoadSystem(list); }

  // Reloads the snapshot from staff list `list`.
  void LoadSystem(int list);
  // True when the staff's record (the last slot's for a negative staff) has
  // gone from the host list and the snapshot was reloaded.
  bool CheckUpdate(int staff);
  // Writes the snapshot as staff list `list` and removes surplus records;
  // false when Finale refused a record or a surplus record stayed.
  bool SaveSystem(int list);

  int InstToSlot(int staff) const;  // 1-based, 0 = not in the list
  int SlotToInst(int slot) const;   // 0 for slot 0 or beyond the list
  bool HasInst(int staff) const { return InstToSlot(staff) > 0; }

  // Creates a staff after `slot` (0 = at the top) and saves the list. False
  // when the host refuses to create the staff.
  bool NewStaff(int slot, bool copyFromStaff, bool clearWord12);
  // Puts a staff of `reference` after `afterStaff` (0 = at the top) and
  // spaces the staves; changes the snapshot only.
  void Insert(const TInstrRec& record, int afterStaff, const TInstruments& reference);
  // Takes the staff out and moves the following staves up by its distance.
  void Remove(int staff);

  int Count() const { return static_cast<int>(Items.size()); }
  int List() const { return list_; }

  std::vector<TInstrRec> Items;  // slot n is element n - 1

 private:
  int16_t list_ = 0;
};
