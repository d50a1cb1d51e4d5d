#include "entry_pool.h"

#include "document_changes.h"

#include <cstring>
#include <stdexcept>

namespace finale_standin::detail {
namespace {

const std::vector<int32_t> kEmptyCell;

}  // namespace

const EntryPool::CellSlot* EntryPool::CellSlotOf(const CellKey& cell) const {
  if (cell.staff < 0 || cell.measure < 0 || cell.layer < 0 || static_cast<size_t>(cell.layer) >= kLayers)
    return nullptr;
  const auto staff = static_cast<size_t>(cell.staff);
  const auto measure = static_cast<size_t>(cell.measure);
  if (staff >= cells_.size() || measure >= cells_[staff].size()) return nullptr;
  return &cells_[staff][measure][static_cast<size_t>(cell.layer)];
}

EntryPool::CellSlot& EntryPool::MakeCellSlot(const CellKey& cell) {
  if (cell.staff < 0 || cell.measure < 0 || cell.layer < 0 || static_cast<size_t>(cell.layer) >= kLayers)
    throw std::logic_error("stand-in: a cell outside staves, measures and layers 0..3");
  const auto staff = static_cast<size_t>(cell.staff);
  const auto measure = static_cast<size_t>(cell.measure);
  if (staff >= cells_.size()) cells_.resize(staff + 1);
  if (measure >= cells_[staff].size()) cells_[staff].resize(measure + 1);
  return cells_[staff][measure][static_cast<size_t>(cell.layer)];
}

const EntryPool::Slot* EntryPool::SlotOf(int32_t number) const {
  if (number <= 0) return nullptr;
  const auto page = static_cast<size_t>(number / kPageSlots);
  if (page >= pages_.size() || !pages_[page]) return nullptr;
  return &(*pages_[page])[static_cast<size_t>(number % kPageSlots)];
}

EntryPool::Slot& EntryPool::MakeSlot(int32_t number) {
  const auto page = static_cast<size_t>(number / kPageSlots);
  if (page >= pages_.size()) pages_.resize(page + 1);
  if (!pages_[page]) pages_[page] = std::make_unique<Page>();
  return (*pages_[page])[static_cast<size_t>(number % kPageSlots)];
}

const HeldEntry* EntryPool::Find(int32_t number) const {
  const Slot* slot = SlotOf(number);
  return slot && slot->entry.entryNumber == number ? slot : nullptr;
}

const std::vector<int32_t>& EntryPool::Cell(const CellKey& cell) const {
  const CellSlot* slot = CellSlotOf(cell);
  return slot ? slot->numbers : kEmptyCell;
}

void EntryPool::KeepCell(const CellKey& cell) {
  if (!changes_) return;
  if (lastKeptBy_ == changes_->Serial() && lastKept_ == cell) return;
  lastKept_ = cell;
  lastKeptBy_ = changes_->Serial();
  CellSlot& slot = MakeCellSlot(cell);
  if (slot.keptBy == changes_->Serial()) return;
  slot.keptBy = changes_->Serial();
  changes_->KeepCell(cell, *this);
}

void EntryPool::Put(int32_t number, const HeldEntry& held) {
  if (number <= 0 || held.entry.entryNumber != number)
    throw std::logic_error("stand-in: an entry stored under a number that is not its own");
  const HeldEntry* now = Find(number);
  if (now && now->cell == held.cell && std::memcmp(&now->entry, &held.entry, sizeof held.entry) == 0) return;
  if (now) KeepCell(now->cell);
  KeepCell(held.cell);
  MakeSlot(number) = held;
}

void EntryPool::Remove(int32_t number) {
  const HeldEntry* now = Find(number);
  if (!now) return;
  KeepCell(now->cell);
  MakeSlot(number) = HeldEntry{};
}

void EntryPool::SetCell(const CellKey& cell, std::vector<int32_t> numbers) {
  if (Cell(cell) == numbers) return;
  KeepCell(cell);
  MakeCellSlot(cell).numbers = std::move(numbers);
}

void EntryPool::SetNextNumber(int32_t next) {
  if (next == nextNumber_) return;
  if (changes_) changes_->KeepNextNumber(nextNumber_);
  nextNumber_ = next;
}

}  // namespace finale_standin::detail
