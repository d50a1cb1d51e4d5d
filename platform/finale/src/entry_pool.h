// The entries of a document: each entry by its number with the cell that holds
// it, each cell's entry numbers in frame order, and the next number to hand
// out. Every change goes through the members below, so that an open undo step
// can keep what was there before.
#pragma once

#include <finale_plugin.h>

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

namespace finale_standin::detail {

class DocumentChanges;

struct CellKey {
  int16_t staff = 0;
  int16_t measure = 0;
  int16_t layer = 0;
  auto operator<=>(const CellKey&) const = default;
};

// An entry as the pool holds it: its contents and the cell it lives in.
struct HeldEntry {
  EXENTRY entry{};
  CellKey cell;
};

class EntryPool {
 public:
  // Null when no entry has that number.
  const HeldEntry* Find(int32_t number) const;
  // The cell's entry numbers in frame order; empty for an empty cell.
  const std::vector<int32_t>& Cell(const CellKey& cell) const;
  int32_t NextNumber() const { return nextNumber_; }

  // Stores an entry (new or changed) as living in `cell`; the cell's order is
  // set apart, with SetCell.
  void Put(int32_t number, const HeldEntry& held);
  void Remove(int32_t number);
  // An empty list empties the cell.
  void SetCell(const CellKey& cell, std::vector<int32_t> numbers);
  void SetNextNumber(int32_t next);

  // While `changes` is set, every change first hands it the piece as it was.
  void RecordChangesInto(DocumentChanges* changes) { changes_ = changes; }

 private:
  std::map<int32_t, HeldEntry> entries_;
  std::map<CellKey, std::vector<int32_t>> cells_;
  int32_t nextNumber_ = 1;
  DocumentChanges* changes_ = nullptr;
};

}  // namespace finale_standin::detail
