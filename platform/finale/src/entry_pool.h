// The entries of a document: each entry by its number with the cell that holds
// it, each cell's entry numbers in frame order, and the next number to hand
// out. Every change goes through the members below, so that an open undo step
// can keep each cell as it was before its first change.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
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

  // Stores an entry (new or changed; its own number is `number`) as living in
  // `held.cell`; the cell's order is set apart, with SetCell. Storing an entry
  // as it is changes nothing.
  void Put(int32_t number, const HeldEntry& held);
  void Remove(int32_t number);
  // An empty list empties the cell.
  void SetCell(const CellKey& cell, std::vector<int32_t> numbers);
  void SetNextNumber(int32_t next);

  // While `changes` is set, the first change of each cell first hands it the
  // cell as it was, and a change of the next number the number.
  void RecordChangesInto(DocumentChanges* changes) { changes_ = changes; }

 private:
  // Entries live in pages of slots by number, so that finding one is an
  // index; a slot is in use when the entry in it carries its number.
  using Slot = HeldEntry;
  static constexpr int32_t kPageSlots = 1024;
  using Page = std::array<Slot, kPageSlots>;
  // A cell's entry numbers, with the serial number of the step that kept it
  // last. Cells live by staff, then measure, then layer, so that finding one
  // is an index.
  struct CellSlot {
    std::vector<int32_t> numbers;
    uint64_t keptBy = 0;
  };
  static constexpr size_t kLayers = 4;
  using MeasureCells = std::array<CellSlot, kLayers>;

  const Slot* SlotOf(int32_t number) const;
  Slot& MakeSlot(int32_t number);
  const CellSlot* CellSlotOf(const CellKey& cell) const;  // null when never made
  CellSlot& MakeCellSlot(const CellKey& cell);
  void KeepCell(const CellKey& cell);

  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<std::vector<MeasureCells>> cells_;  // [staff][measure]
  int32_t nextNumber_ = 1;
  DocumentChanges* changes_ = nullptr;
  // The cell kept last and by which step: a run of changes to one cell looks
  // it up once.
  CellKey lastKept_;
  uint64_t lastKeptBy_ = 0;
};

}  // namespace finale_standin::detail
