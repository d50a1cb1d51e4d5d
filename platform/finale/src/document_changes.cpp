#include "document_changes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace finale_standin::detail {
namespace {

constexpr size_t kHeadBytes = offsetof(EXENTRY, notes);
constexpr size_t kTailOffset = offsetof(EXENTRY, position);
constexpr size_t kTailBytes = sizeof(EXENTRY) - kTailOffset;
constexpr size_t kBlockBytes = size_t{64} * 1024;
constexpr size_t kCellHeadBytes = sizeof(CellKey) + sizeof(uint32_t);

// The note slots worth keeping: up to the note count, or all of them when
// a slot beyond it holds anything.
uint8_t SlotsToKeep(const EXENTRY& e) {
  static constexpr std::array<uint8_t, sizeof(EXNOTE) * kMaxNotesPerEntry> kZeros{};
  const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
  const size_t used = kHeadBytes + sizeof(EXNOTE) * static_cast<size_t>(e.noteCount);
  const bool restEmpty = std::memcmp(bytes + used, kZeros.data(), kTailOffset - used) == 0;
  return static_cast<uint8_t>(restEmpty ? e.noteCount : kMaxNotesPerEntry);
}

// An entry packs as the count of its note slots kept, its bytes before the
// notes (its number first), those note slots and its bytes after them.
size_t PackedSize(uint8_t slots) { return 1 + kHeadBytes + sizeof(EXNOTE) * slots + kTailBytes; }

uint8_t* PackEntry(uint8_t* out, const EXENTRY& e, uint8_t slots) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
  *out++ = slots;
  const size_t head = kHeadBytes + sizeof(EXNOTE) * slots;
  std::memcpy(out, bytes, head);
  out += head;
  std::memcpy(out, bytes + kTailOffset, kTailBytes);
  return out + kTailBytes;
}

const uint8_t* UnpackEntry(const uint8_t* in, EXENTRY& e) {
  e = EXENTRY{};
  auto* bytes = reinterpret_cast<uint8_t*>(&e);
  const uint8_t slots = *in++;
  const size_t head = kHeadBytes + sizeof(EXNOTE) * slots;
  std::memcpy(bytes, in, head);
  in += head;
  std::memcpy(bytes + kTailOffset, in, kTailBytes);
  return in + kTailBytes;
}

}  // namespace

void DocumentChanges::CellArchive::Append(const CellKey& cell, const EntryPool& pool) {
  const std::vector<int32_t>& numbers = pool.Cell(cell);
  entries_.clear();
  size_t size = kCellHeadBytes;
  for (int32_t number : numbers) {
    const HeldEntry* held = pool.Find(number);
    if (!held) throw std::logic_error("stand-in: a cell names an entry the document does not hold");
    entries_.emplace_back(&held->entry, SlotsToKeep(held->entry));
    size += PackedSize(entries_.back().second);
  }
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
    const size_t block = std::max(kBlockBytes, size);
    blocks_.push_back({std::make_unique_for_overwrite<uint8_t[]>(block), block, 0});
  }
  Block& last = blocks_.back();
  uint8_t* out = last.bytes.get() + last.used;
  const auto count = static_cast<uint32_t>(numbers.size());
  std::memcpy(out, &cell, sizeof cell);
  std::memcpy(out + sizeof cell, &count, sizeof count);
  out += kCellHeadBytes;
  for (const auto& [entry, slots] : entries_) out = PackEntry(out, *entry, slots);
  last.used += size;
  used_ += size;
}

template <typename Visit>
void DocumentChanges::CellArchive::ForEachCell(Visit visit) const {
  std::vector<HeldEntry> entries;
  for (const Block& block : blocks_) {
    const uint8_t* in = block.bytes.get();
    const uint8_t* const end = in + block.used;
    while (in < end) {
      CellKey cell;
      uint32_t count = 0;
      std::memcpy(&cell, in, sizeof cell);
      std::memcpy(&count, in + sizeof cell, sizeof count);
      in += kCellHeadBytes;
      entries.resize(count);
      for (HeldEntry& held : entries) {
        in = UnpackEntry(in, held.entry);
        held.cell = cell;
      }
      visit(cell, static_cast<const std::vector<HeldEntry>&>(entries));
    }
  }
}

// The cells' entries are put back in two rounds: first every entry the
// document holds in a kept cell that the kept cell does not name goes (it was
// new, or moved here from another kept cell), then every kept cell gets its
// entries and order back. The document's cells as they were are kept instead.
void DocumentChanges::SwapCells(EntryPool& pool) {
  CellArchive now;
  archive_.ForEachCell([&](const CellKey& cell, const std::vector<HeldEntry>&) { now.Append(cell, pool); });
  archive_.ForEachCell([&](const CellKey& cell, const std::vector<HeldEntry>& kept) {
    std::vector<int32_t> keptNumbers;
    keptNumbers.reserve(kept.size());
    for (const HeldEntry& held : kept) keptNumbers.push_back(held.entry.entryNumber);
    std::sort(keptNumbers.begin(), keptNumbers.end());
    const std::vector<int32_t> current = pool.Cell(cell);
    for (int32_t number : current)
      if (!std::binary_search(keptNumbers.begin(), keptNumbers.end(), number)) pool.Remove(number);
  });
  archive_.ForEachCell([&](const CellKey& cell, const std::vector<HeldEntry>& kept) {
    std::vector<int32_t> numbers;
    numbers.reserve(kept.size());
    for (const HeldEntry& held : kept) {
      const int32_t number = held.entry.entryNumber;
      pool.Put(number, held);
      numbers.push_back(number);
    }
    pool.SetCell(cell, std::move(numbers));
  });
  archive_ = std::move(now);
}

uint64_t DocumentChanges::NextSerial() {
  static uint64_t last = 0;
  return ++last;
}

void DocumentChanges::KeepRecord(EXTAG storedTag, const StoreKey& key, const Bytes* now) {
  auto [it, first] = records_.try_emplace({storedTag, key});
  if (first && now) it->second = *now;
}

void DocumentChanges::KeepCell(const CellKey& cell, const EntryPool& pool) { archive_.Append(cell, pool); }

void DocumentChanges::KeepNextNumber(int32_t now) {
  if (!nextNumber_) nextNumber_ = now;
}

void DocumentChanges::KeepKey(int16_t measure, std::optional<uint16_t> now) { keys_.try_emplace(measure, now); }

void DocumentChanges::KeepOwnTime(StaffMeasure at, std::optional<StaffTime> now) { ownTimes_.try_emplace(at, now); }

void DocumentChanges::KeepFonts(const std::vector<std::u16string>& now) {
  if (!fonts_) fonts_ = now;
}

bool DocumentChanges::Empty() const {
  return records_.empty() && archive_.Empty() && !nextNumber_ && keys_.empty() && ownTimes_.empty() && !fonts_;
}

size_t DocumentChanges::KeptBytes() const {
  size_t bytes = 0;
  for (const auto& [address, body] : records_) bytes += sizeof address + (body ? body->size() : 0);
  bytes += archive_.Bytes();
  if (nextNumber_) bytes += sizeof *nextNumber_;
  bytes += keys_.size() * (sizeof(int16_t) + sizeof(uint16_t));
  bytes += ownTimes_.size() * (sizeof(StaffMeasure) + sizeof(StaffTime));
  if (fonts_)
    for (const std::u16string& name : *fonts_) bytes += name.size() * sizeof(char16_t);
  return bytes;
}

void DocumentChanges::SwapWith(DocumentData& data) {
  for (auto& [address, kept] : records_) {
    const auto& [tag, key] = address;
    std::optional<Bytes> now;
    if (const Bytes* bytes = data.records.Find(tag, key)) now = *bytes;
    if (kept)
      data.records.Put(tag, key, std::move(*kept));
    else
      data.records.Erase(tag, key);
    kept = std::move(now);
  }
  if (!archive_.Empty()) SwapCells(data.pool);
  if (nextNumber_) {
    const int32_t now = data.pool.NextNumber();
    data.pool.SetNextNumber(*nextNumber_);
    nextNumber_ = now;
  }
  for (auto& [measure, kept] : keys_) {
    const std::optional<uint16_t> now = data.Key(measure);
    data.SetKey(measure, kept);
    kept = now;
  }
  for (auto& [at, kept] : ownTimes_) {
    const std::optional<StaffTime> now = data.OwnTime(at);
    data.SetOwnTime(at, kept);
    kept = now;
  }
  if (fonts_) {
    std::vector<std::u16string> now = data.Fonts();
    data.SetFonts(std::move(*fonts_));
    fonts_ = std::move(now);
  }
}

}  // namespace finale_standin::detail
