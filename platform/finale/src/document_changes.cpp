#include "document_changes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace finale_standin::detail {
namespace {

// An entry packs as its number, the count of note slots kept, its fixed
// bytes before the notes, those note slots and its fixed bytes after them.
constexpr size_t kHeadBytes = offsetof(EXENTRY, notes);
constexpr size_t kTailOffset = offsetof(EXENTRY, position);
constexpr size_t kTailBytes = sizeof(EXENTRY) - kTailOffset;
constexpr size_t kBlockBytes = size_t{64} * 1024;

// The note slots worth keeping: up to the note count, or all of them when
// a slot beyond it holds anything.
uint8_t SlotsToKeep(const EXENTRY& e) {
  static constexpr std::array<uint8_t, sizeof(EXNOTE) * kMaxNotesPerEntry> kZeros{};
  const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
  const size_t used = kHeadBytes + sizeof(EXNOTE) * static_cast<size_t>(e.noteCount);
  const bool restEmpty = std::memcmp(bytes + used, kZeros.data(), kTailOffset - used) == 0;
  return static_cast<uint8_t>(restEmpty ? e.noteCount : kMaxNotesPerEntry);
}

size_t PackedSize(uint8_t slots) { return sizeof(int32_t) + 1 + kHeadBytes + sizeof(EXNOTE) * slots + kTailBytes; }

// The entry numbers of a packed cell, in its order.
std::vector<int32_t> PackedNumbers(std::span<const uint8_t> packed) {
  const uint8_t* in = packed.data();
  uint32_t count = 0;
  std::memcpy(&count, in, sizeof count);
  in += sizeof count;
  std::vector<int32_t> numbers(count);
  for (int32_t& number : numbers) {
    std::memcpy(&number, in, sizeof number);
    in += PackedSize(in[sizeof number]);
  }
  return numbers;
}

}  // namespace

std::span<const uint8_t> DocumentChanges::CellArchive::Append(const CellKey& cell, const EntryPool& pool) {
  const std::vector<int32_t>& numbers = pool.Cell(cell);
  std::vector<std::pair<const HeldEntry*, uint8_t>> held;  // each entry with the note slots it keeps
  held.reserve(numbers.size());
  size_t size = sizeof(uint32_t);
  for (int32_t number : numbers) {
    const HeldEntry* h = pool.Find(number);
    if (!h) throw std::logic_error("stand-in: a cell names an entry the document does not hold");
    held.emplace_back(h, SlotsToKeep(h->entry));
    size += PackedSize(held.back().second);
  }
  if (room_ < size) {
    const size_t block = std::max(kBlockBytes, size);
    blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(block));
    room_ = block;
    next_ = blocks_.back().get();
  }
  uint8_t* const start = next_;
  uint8_t* out = start;
  const auto count = static_cast<uint32_t>(numbers.size());
  std::memcpy(out, &count, sizeof count);
  out += sizeof count;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&held[i].first->entry);
    const uint8_t slots = held[i].second;
    std::memcpy(out, &numbers[i], sizeof(int32_t));
    out += sizeof(int32_t);
    *out++ = slots;
    const size_t head = kHeadBytes + sizeof(EXNOTE) * slots;
    std::memcpy(out, bytes, head);
    out += head;
    std::memcpy(out, bytes + kTailOffset, kTailBytes);
    out += kTailBytes;
  }
  next_ += size;
  room_ -= size;
  used_ += size;
  return {start, size};
}

std::vector<std::pair<int32_t, HeldEntry>> DocumentChanges::Unpack(const CellKey& cell,
                                                                   std::span<const uint8_t> packed) {
  const uint8_t* in = packed.data();
  uint32_t count = 0;
  std::memcpy(&count, in, sizeof count);
  in += sizeof count;
  std::vector<std::pair<int32_t, HeldEntry>> out(count);
  for (auto& [number, held] : out) {
    std::memcpy(&number, in, sizeof number);
    in += sizeof number;
    const uint8_t slots = *in++;
    auto* bytes = reinterpret_cast<uint8_t*>(&held.entry);
    const size_t head = kHeadBytes + sizeof(EXNOTE) * slots;
    std::memcpy(bytes, in, head);
    in += head;
    std::memcpy(bytes + kTailOffset, in, kTailBytes);
    in += kTailBytes;
    held.cell = cell;
  }
  return out;
}

// The cells' entries are put back in two rounds: first every entry the
// document holds in a kept cell that the kept cell does not name goes (it was
// new, or moved here from another kept cell), then every kept cell gets its
// entries and order back.
void DocumentChanges::SwapCells(EntryPool& pool) {
  CellArchive now;
  std::vector<std::span<const uint8_t>> nowPacked;
  nowPacked.reserve(cells_.size());
  for (const auto& [cell, packed] : cells_) nowPacked.push_back(now.Append(cell, pool));

  for (const auto& [cell, packed] : cells_) {
    std::vector<int32_t> keptNumbers = PackedNumbers(packed);
    std::sort(keptNumbers.begin(), keptNumbers.end());
    const std::vector<int32_t> current = pool.Cell(cell);
    for (int32_t number : current)
      if (!std::binary_search(keptNumbers.begin(), keptNumbers.end(), number)) pool.Remove(number);
  }
  size_t i = 0;
  for (auto& [cell, packed] : cells_) {
    std::vector<int32_t> numbers;
    for (const auto& [number, held] : Unpack(cell, packed)) {
      pool.Put(number, held);
      numbers.push_back(number);
    }
    pool.SetCell(cell, std::move(numbers));
    packed = nowPacked[i++];
  }
  archive_ = std::move(now);
}

void DocumentChanges::KeepRecord(EXTAG storedTag, const StoreKey& key, const Bytes* now) {
  auto [it, first] = records_.try_emplace({storedTag, key});
  if (first && now) it->second = *now;
}

uint64_t DocumentChanges::NextSerial() {
  static uint64_t last = 0;
  return ++last;
}

void DocumentChanges::KeepCell(const CellKey& cell, const EntryPool& pool) {
  cells_.emplace_back(cell, archive_.Append(cell, pool));
}

void DocumentChanges::KeepNextNumber(int32_t now) {
  if (!nextNumber_) nextNumber_ = now;
}

void DocumentChanges::KeepKey(int16_t measure, std::optional<uint16_t> now) { keys_.try_emplace(measure, now); }

void DocumentChanges::KeepOwnTime(StaffMeasure at, std::optional<StaffTime> now) { ownTimes_.try_emplace(at, now); }

void DocumentChanges::KeepFonts(const std::vector<std::u16string>& now) {
  if (!fonts_) fonts_ = now;
}

bool DocumentChanges::Empty() const {
  return records_.empty() && cells_.empty() && !nextNumber_ && keys_.empty() &&
         ownTimes_.empty() && !fonts_;
}

size_t DocumentChanges::KeptBytes() const {
  size_t bytes = 0;
  for (const auto& [address, body] : records_) bytes += sizeof address + (body ? body->size() : 0);
  bytes += archive_.Bytes() + cells_.size() * (sizeof(CellKey) + sizeof(std::span<const uint8_t>));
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
  if (!cells_.empty()) SwapCells(data.pool);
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
