#include "entry_pool.h"

#include "document_changes.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace finale_standin::detail {
namespace {

const std::vector<int32_t> kEmptyCell;

}  // namespace

size_t CellKeyHash::operator()(const CellKey& cell) const {
  const uint64_t packed = (uint64_t{static_cast<uint16_t>(cell.staff)} << 32) |
                          (uint64_t{static_cast<uint16_t>(cell.measure)} << 16) | static_cast<uint16_t>(cell.layer);
  return std::hash<uint64_t>{}(packed);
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
  return slot && slot->used ? &slot->held : nullptr;
}

const std::vector<int32_t>& EntryPool::Cell(const CellKey& cell) const {
  auto it = cells_.find(cell);
  return it == cells_.end() ? kEmptyCell : it->second.numbers;
}

void EntryPool::KeepCell(const CellKey& cell) {
  if (!changes_) return;
  if (lastKeptBy_ == changes_->Serial() && lastKept_ == cell) return;
  lastKept_ = cell;
  lastKeptBy_ = changes_->Serial();
  CellSlot& slot = cells_[cell];
  if (slot.keptBy == changes_->Serial()) return;
  slot.keptBy = changes_->Serial();
  changes_->KeepCell(cell, *this);
}

void EntryPool::Put(int32_t number, const HeldEntry& held) {
  if (number <= 0) throw std::logic_error("stand-in: an entry number below 1");
  const HeldEntry* now = Find(number);
  if (now && now->cell == held.cell && std::memcmp(&now->entry, &held.entry, sizeof held.entry) == 0) return;
  if (now) KeepCell(now->cell);
  KeepCell(held.cell);
  Slot& slot = MakeSlot(number);
  slot.held = held;
  slot.used = true;
}

void EntryPool::Remove(int32_t number) {
  const HeldEntry* now = Find(number);
  if (!now) return;
  KeepCell(now->cell);
  Slot& slot = MakeSlot(number);
  slot.held = {};
  slot.used = false;
}

void EntryPool::SetCell(const CellKey& cell, std::vector<int32_t> numbers) {
  if (Cell(cell) == numbers) return;
  KeepCell(cell);
  cells_[cell].numbers = std::move(numbers);
}

void EntryPool::SetNextNumber(int32_t next) {
  if (next == nextNumber_) return;
  if (changes_) changes_->KeepNextNumber(nextNumber_);
  nextNumber_ = next;
}

}  // namespace finale_standin::detail
