// A snapshot of the document's staff groups (brackets) with their names.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "host/eu16string.h"

class TInstruments;

struct TGroupRec {
  int16_t Number = 0;      // group number 1..100
  bool Flag = false;       // the staff list manager's own mark
  EDTGroupSpec Record{};   // the group record as loaded
  eu16string Name;         // full name, else short name, else "[Group n]" on request
};

class TGroups {
 public:
  TGroups(bool makePlaceholders, bool skipSingleStaff) { LoadSystem(makePlaceholders, skipSingleStaff); }
  // The list number is not used: groups always come from staff list 0.
  TGroups(int /*list*/, bool makePlaceholders, bool skipSingleStaff) { LoadSystem(makePlaceholders, skipSingleStaff); }

  void LoadSystem(bool makePlaceholders, bool skipSingleStaff);
  void LoadSystem(int /*list*/, bool makePlaceholders, bool skipSingleStaff) {
    LoadSystem(makePlaceholders, skipSingleStaff);
  }

  // True when the groups (and possibly the staff list) were reloaded.
  bool CheckUpdate(TInstruments& instruments);

  int CountGroupsThatStartAt(int staff) const;
  // 1-based position in Items of the n-th group starting at the staff; 0 when fewer.
  int NthGroupNumThatStartsAt(int staff, int n) const;
  // That group; n must exist.
  const TGroupRec& NthGroupThatStartsAt(int staff, int n) const;
  // Slots of `instruments` covered by the group at 0-based position `group`.
  int GroupSize(int group, const TInstruments& instruments) const;
  // The name of the smallest named group holding the staff, plus " "; empty when none.
  eu16string SmallestGroupNameFor(int staff, const TInstruments& instruments) const;

  int Count() const { return static_cast<int>(Items.size()); }

  std::vector<TGroupRec> Items;  // in group-number order
};
