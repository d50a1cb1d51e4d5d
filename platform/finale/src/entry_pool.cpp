#include "entry_pool.h"

#include "document_changes.h"

#include <cstring>

namespace finale_standin::detail {
namespace {

const std::vector<int32_t> kEmptyCell;

}  // namespace

const HeldEntry* EntryPool::Find(int32_t number) const {
  auto it = entries_.find(number);
  return it == entries_.end() ? nullptr : &it->second;
}

const std::vector<int32_t>& EntryPool::Cell(const CellKey& cell) const {
  auto it = cells_.find(cell);
  return it == cells_.end() ? kEmptyCell : it->second;
}

void EntryPool::Put(int32_t number, const HeldEntry& held) {
  auto it = entries_.find(number);
  if (it != entries_.end() && it->second.cell == held.cell &&
      std::memcmp(&it->second.entry, &held.entry, sizeof held.entry) == 0)
    return;
  if (changes_) changes_->KeepEntry(number, it == entries_.end() ? nullptr : &it->second);
  if (it == entries_.end())
    entries_.emplace(number, held);
  else
    it->second = held;
}

void EntryPool::Remove(int32_t number) {
  auto it = entries_.find(number);
  if (it == entries_.end()) return;
  if (changes_) changes_->KeepEntry(number, &it->second);
  entries_.erase(it);
}

void EntryPool::SetCell(const CellKey& cell, std::vector<int32_t> numbers) {
  auto it = cells_.find(cell);
  const std::vector<int32_t>& now = it == cells_.end() ? kEmptyCell : it->second;
  if (now == numbers) return;
  if (changes_) changes_->KeepCell(cell, now);
  if (numbers.empty())
    cells_.erase(it);
  else if (it == cells_.end())
    cells_.emplace(cell, std::move(numbers));
  else
    it->second = std::move(numbers);
}

void EntryPool::SetNextNumber(int32_t next) {
  if (next == nextNumber_) return;
  if (changes_) changes_->KeepNextNumber(nextNumber_);
  nextNumber_ = next;
}

}  // namespace finale_standin::detail
