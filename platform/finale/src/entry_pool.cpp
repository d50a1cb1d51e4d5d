/*
 * Stores each cell's entries as one packed block and keeps a second index from entry number to
 * cell, so a lookup goes number, place, cell slot, then a walk along the block. The two must
 * agree: Find throws when a place names a cell that lacks the entry. Edits run through SetEntries,
 * which packs the new list, moves the places and lets Replace hand the old block to an open undo
 * step. Drop is an edit of the same kind, while ExchangeCells swaps whole blocks for undo and redo
 * and mends the places itself.
 */
#include "entry_pool.h"

#include "document_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>

namespace finale_standin::detail {
namespace {

// An entry is cut in three: the head before the notes, the note slots, and the tail from
// `position` to the end. Only the middle part varies in length.
constexpr size_t kHeadBytes = offsetof(EXENTRY, notes);
constexpr size_t kTailOffset = offsetof(EXENTRY, position);
constexpr size_t kTailBytes = sizeof(EXENTRY) - kTailOffset;

// The note slots worth keeping: up to the note count, or all of them when
// a slot beyond it holds anything (or the count is out of range).
uint8_t SlotsToKeep(const EXENTRY& e) {
  static constexpr std::array<uint8_t, sizeof(EXNOTE) * kMaxNotesPerEntry> kZeros{};
  // A count out of range cannot tell how many slots matter, so all are kept and the entry comes
  // back byte for byte. A count of 2 with zeros after it keeps 2 slots; with anything set in a
  // later slot it keeps them all.
  if (e.noteCount < 0 || e.noteCount > kMaxNotesPerEntry) return kMaxNotesPerEntry;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
  const size_t used = kHeadBytes + sizeof(EXNOTE) * static_cast<size_t>(e.noteCount);
  const bool restEmpty = std::memcmp(bytes + used, kZeros.data(), kTailOffset - used) == 0;
  return static_cast<uint8_t>(restEmpty ? e.noteCount : kMaxNotesPerEntry);
}

// The leading 1 is the slot count byte. This sum must match what PackEntry writes and UnpackEntry
// reads, since the block's allocation and every step to the next entry depend on it.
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
  // Clearing the whole entry first makes the slots that were left out read as zero, even when the
  // caller reuses the same object.
  e = EXENTRY{};
  auto* bytes = reinterpret_cast<uint8_t*>(&e);
  const uint8_t slots = *in++;
  const size_t head = kHeadBytes + sizeof(EXNOTE) * slots;
  std::memcpy(bytes, in, head);
  in += head;
  std::memcpy(bytes + kTailOffset, in, kTailBytes);
  return in + kTailBytes;
}

// The number of the packed entry at `in`, and where the next one starts.
const uint8_t* NumberOfPacked(const uint8_t* in, int32_t& number) {
  const uint8_t slots = *in;
  // The number is the first field of the head, so it sits right behind the slot count byte. It is
  // copied out because packed entries follow each other at any alignment.
  std::memcpy(&number, in + 1, sizeof number);
  return in + PackedSize(slots);
}

}  // namespace

// ---- PackedCell ------------------------------------------------------------------

PackedCell::PackedCell(const std::vector<EXENTRY>& entries) {
  if (entries.empty()) return;
  // Each entry's slots are worked out once; a long cell works them out again
  // while packing rather than keep a list of them on the heap.
  constexpr size_t kNoted = 64;
  std::array<uint8_t, kNoted> noted;
  size_t total = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t slots = SlotsToKeep(entries[i]);
    if (i < kNoted) noted[i] = slots;
    total += PackedSize(slots);
  }
  // The block starts uninitialised; the packing loop fills all of it because `total` sums the same
  // slot counts. `noted` is read only below index 64, where the first loop has set it.
  bytes = std::make_unique_for_overwrite<uint8_t[]>(total);
  uint8_t* out = bytes.get();
  for (size_t i = 0; i < entries.size(); ++i)
    out = PackEntry(out, entries[i], i < kNoted ? noted[i] : SlotsToKeep(entries[i]));
  size = static_cast<uint32_t>(total);
  count = static_cast<uint32_t>(entries.size());
}

// The block has a single owner, so a duplicate must be asked for by name. An empty cell gives an
// empty copy without allocating.
PackedCell PackedCell::Copy() const {
  PackedCell copy;
  if (size == 0) return copy;
  copy.bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
  std::memcpy(copy.bytes.get(), bytes.get(), size);
  copy.size = size;
  copy.count = count;
  return copy;
}

// Compares without building a block. This works because the slot count follows from an entry's
// bytes alone: equal entries pack alike, and a different count byte already means a different
// entry.
bool PackedCell::Holds(const std::vector<EXENTRY>& entries) const {
  if (entries.size() != count) return false;
  const uint8_t* in = bytes.get();
  const uint8_t* const end = in + size;
  for (const EXENTRY& e : entries) {
    const uint8_t slots = SlotsToKeep(e);
    const size_t packed = PackedSize(slots);
    // The remaining length is checked first, so neither the count byte nor the comparisons below
    // read past the block's end.
    if (static_cast<size_t>(end - in) < packed || *in != slots) return false;
    const auto* from = reinterpret_cast<const uint8_t*>(&e);
    const size_t head = kHeadBytes + sizeof(EXNOTE) * slots;
    if (std::memcmp(in + 1, from, head) != 0 || std::memcmp(in + 1 + head, from + kTailOffset, kTailBytes) != 0)
      return false;
    in += packed;
  }
  return in == end;
}

template <typename Visit>
void PackedCell::ForEach(Visit visit) const {
  const uint8_t* in = bytes.get();
  // One entry object serves the whole walk, so a visitor that wants to keep an entry must copy it.
  EXENTRY e;
  for (uint32_t i = 0; i < count; ++i) {
    in = UnpackEntry(in, e);
    visit(static_cast<const EXENTRY&>(e));
  }
}

std::vector<int32_t> PackedCell::Numbers() const {
  std::vector<int32_t> numbers(count);
  const uint8_t* in = bytes.get();
  for (int32_t& number : numbers) in = NumberOfPacked(in, number);
  return numbers;
}

// ---- EntryPool -------------------------------------------------------------------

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
  // Growing a staff's row can move its slots, so slot pointers and references taken earlier may no
  // longer hold after this call.
  if (measure >= cells_[staff].size()) cells_[staff].resize(measure + 1);
  return cells_[staff][measure][static_cast<size_t>(cell.layer)];
}

const CellKey* EntryPool::PlaceOf(int32_t number) const {
  if (number <= 0) return nullptr;
  // With 1024 places to a page, number 1025 is place 1 of page 1. Pages are allocated separately,
  // so a place stays where it is when the page list grows.
  const auto page = static_cast<size_t>(number / kPagePlaces);
  if (page >= places_.size() || !places_[page]) return nullptr;
  return &(*places_[page])[static_cast<size_t>(number % kPagePlaces)];
}

CellKey& EntryPool::MakePlace(int32_t number) {
  if (number <= 0) throw std::logic_error("stand-in: an entry stored under a number below 1");
  const auto page = static_cast<size_t>(number / kPagePlaces);
  if (page >= places_.size()) places_.resize(page + 1);
  if (!places_[page]) {
    places_[page] = std::make_unique<Page>();
    // A default CellKey would name the real cell 0, 0, 0, so a new page is marked as holding no
    // entries.
    places_[page]->fill(CellKey{0, 0, kNoLayer});
  }
  return (*places_[page])[static_cast<size_t>(number % kPagePlaces)];
}

std::optional<HeldEntry> EntryPool::Find(int32_t number) const {
  const CellKey* place = PlaceOf(number);
  if (!place || place->layer == kNoLayer) return std::nullopt;
  const CellSlot* slot = CellSlotOf(*place);
  if (!slot) throw std::logic_error("stand-in: an entry placed in a cell that does not exist");
  const uint8_t* in = slot->packed.bytes.get();
  for (uint32_t i = 0; i < slot->packed.count; ++i) {
    int32_t held = 0;
    const uint8_t* next = NumberOfPacked(in, held);
    if (held == number) {
      HeldEntry found;
      UnpackEntry(in, found.entry);
      found.cell = *place;
      return found;
    }
    in = next;
  }
  // Reaching the end means the places and the blocks disagree, which is a broken invariant and not
  // a missing entry.
  throw std::logic_error("stand-in: an entry placed in a cell that does not hold it");
}

std::optional<CellKey> EntryPool::CellOf(int32_t number) const {
  const CellKey* place = PlaceOf(number);
  if (!place || place->layer == kNoLayer) return std::nullopt;
  return *place;
}

std::vector<int32_t> EntryPool::Cell(const CellKey& cell) const {
  const CellSlot* slot = CellSlotOf(cell);
  return slot ? slot->packed.Numbers() : std::vector<int32_t>{};
}

std::vector<EXENTRY> EntryPool::Entries(const CellKey& cell) const {
  std::vector<EXENTRY> entries;
  const CellSlot* slot = CellSlotOf(cell);
  if (!slot) return entries;
  entries.reserve(slot->packed.count);
  slot->packed.ForEach([&entries](const EXENTRY& e) { entries.push_back(e); });
  return entries;
}

size_t EntryPool::PackedBytes() const {
  size_t bytes = 0;
  for (const auto& staff : cells_)
    for (const MeasureCells& measure : staff)
      for (const CellSlot& slot : measure) bytes += slot.packed.size;
  return bytes;
}

bool EntryPool::CellIs(const CellKey& cell, const PackedCell& packed) const {
  const CellSlot* slot = CellSlotOf(cell);
  if (!slot || slot->packed.count == 0) return packed.count == 0;
  // Packing is deterministic, so comparing the bytes compares the entries.
  return slot->packed.count == packed.count && slot->packed.size == packed.size &&
         std::memcmp(slot->packed.bytes.get(), packed.bytes.get(), packed.size) == 0;
}

void EntryPool::Replace(const CellKey& cell, CellSlot& slot, PackedCell packed) {
  // Only the first change in a step hands over the old block; later ones in that step let it go,
  // as the step already has the earlier state. After the move the slot may still show its old size
  // and count, so the new block must follow at once.
  if (changes_ && slot.keptBy != changes_->Serial()) {
    slot.keptBy = changes_->Serial();
    changes_->KeepCell(cell, std::move(slot.packed));
  }
  slot.packed = std::move(packed);
}

void EntryPool::SetEntries(const CellKey& cell, const std::vector<EXENTRY>& entries) {
  const CellSlot* now = CellSlotOf(cell);
  // An unchanged cell returns here, before a slot is made or an undo step hears of it. `now` is
  // not used again, because MakeCellSlot may move the slots.
  if (now ? now->packed.Holds(entries) : entries.empty()) return;
  PackedCell packed(entries);
  CellSlot& slot = MakeCellSlot(cell);
  // The places change only where the cell's numbers do: the entries it held
  // lose theirs first, and those it keeps get it back.
  bool sameNumbers = slot.packed.count == entries.size();
  const uint8_t* in = slot.packed.bytes.get();
  for (size_t i = 0; sameNumbers && i < entries.size(); ++i) {
    int32_t number = 0;
    in = NumberOfPacked(in, number);
    sameNumbers = number == entries[i].entryNumber;
  }
  if (!sameNumbers) {
    // All numbers are checked before any place changes, so a refused call leaves the places and
    // the block as they were.
    for (const EXENTRY& e : entries) {
      const int32_t number = e.entryNumber;
      const CellKey* place = PlaceOf(number);
      if (number <= 0 || (place && place->layer != kNoLayer && *place != cell))
        throw std::logic_error("stand-in: an entry stored in a cell while another holds it, or without a number");
    }
    in = slot.packed.bytes.get();
    for (uint32_t i = 0; i < slot.packed.count; ++i) {
      int32_t number = 0;
      in = NumberOfPacked(in, number);
      // Going from 5, 6, 7 to 5, 7, 8 clears the first three places and then sets 5, 7 and 8,
      // which leaves 6 without a cell. `cell` must not refer to a place inside the pool, or this
      // line would change it midway.
      MakePlace(number).layer = kNoLayer;
    }
    for (const EXENTRY& e : entries) MakePlace(e.entryNumber) = cell;
  }
  Replace(cell, slot, std::move(packed));
}

void EntryPool::Drop(int32_t number) {
  // Find returns a copy, so `held->cell` stays intact while SetEntries clears the entry's place.
  // An unknown number changes nothing.
  const std::optional<HeldEntry> held = Find(number);
  if (!held) return;
  std::vector<EXENTRY> rest = Entries(held->cell);
  rest.erase(std::remove_if(rest.begin(), rest.end(), [number](const EXENTRY& e) { return e.entryNumber == number; }),
             rest.end());
  SetEntries(held->cell, rest);
}

void EntryPool::SetNextNumber(int32_t next) {
  if (next == nextNumber_) return;
  if (changes_) changes_->KeepNextNumber(nextNumber_);
  nextNumber_ = next;
}

// In two rounds: first every entry of a cell as it is loses its place (it may
// be new, or move to another kept cell), then every cell gets its kept block
// and its entries their place.
void EntryPool::ExchangeCells(KeptCells& kept) {
  // If entry 7 now lives in B and the kept block of A has it, this round clears its place and the
  // next one names A. Blocks are only read here. A second call with the same `kept` swaps
  // everything back; the next number is not touched.
  for (const auto& [cell, packed] : kept) {
    const CellSlot* slot = CellSlotOf(cell);
    if (!slot) continue;
    const uint8_t* in = slot->packed.bytes.get();
    for (uint32_t i = 0; i < slot->packed.count; ++i) {
      int32_t number = 0;
      in = NumberOfPacked(in, number);
      CellKey& place = MakePlace(number);
      if (place == cell) place.layer = kNoLayer;
    }
  }
  for (auto& [cell, packed] : kept) {
    CellSlot& slot = MakeCellSlot(cell);
    // A step still open keeps the cell as it is; the block goes to `kept`.
    if (changes_ && slot.keptBy != changes_->Serial()) {
      slot.keptBy = changes_->Serial();
      // Replace can give its old block away, but here both the open step and `kept` need it, so
      // the step gets a copy before the swap.
      changes_->KeepCell(cell, slot.packed.Copy());
    }
    std::swap(slot.packed, packed);
    const uint8_t* in = slot.packed.bytes.get();
    for (uint32_t i = 0; i < slot.packed.count; ++i) {
      int32_t number = 0;
      in = NumberOfPacked(in, number);
      MakePlace(number) = cell;
    }
  }
}

}  // namespace finale_standin::detail
