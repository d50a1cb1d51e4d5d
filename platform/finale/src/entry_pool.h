// The entries of a document: each cell (staff, measure, layer) owns its
// entries in frame order, packed into one block, and each entry number names
// the cell that holds it; the pool also hands out the next number. Every change
// replaces a cell's block whole, so that an open undo step can take the block
// as it was before the cell's first change instead of copying it.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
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

// A cell's entries in frame order, packed one after the other: per entry the
// count of its note slots kept, its bytes before the notes (its number
// first), those note slots and its bytes after them. Unused note slots are
// left out when they are all zero. An empty cell has no block.
struct PackedCell {
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t size = 0;   // bytes in the block
  uint32_t count = 0;  // entries in the block

  PackedCell() = default;
  explicit PackedCell(const std::vector<EXENTRY>& entries);
  PackedCell(PackedCell&&) noexcept = default;
  PackedCell& operator=(PackedCell&&) noexcept = default;
  PackedCell Copy() const;
  // Whether the block holds exactly these entries, packed.
  bool Holds(const std::vector<EXENTRY>& entries) const;
  // Calls visit(entry) for each entry in order, unpacked (note slots not kept
  // are zero).
  template <typename Visit>
  void ForEach(Visit visit) const;
  // Each entry's number, in order.
  std::vector<int32_t> Numbers() const;
};

// The cells one undo step keeps, each as it was before the step changed it.
using KeptCells = std::vector<std::pair<CellKey, PackedCell>>;

class EntryPool {
 public:
  // None when no entry has that number.
  std::optional<HeldEntry> Find(int32_t number) const;
  // The cell holding the entry; none when no entry has that number.
  std::optional<CellKey> CellOf(int32_t number) const;
  // The cell's entry numbers in frame order; empty for an empty cell.
  std::vector<int32_t> Cell(const CellKey& cell) const;
  // The cell's entries in frame order.
  std::vector<EXENTRY> Entries(const CellKey& cell) const;
  int32_t NextNumber() const { return nextNumber_; }
  // The bytes of every cell's block: the document's entries as the pool packs them.
  size_t PackedBytes() const;
  // Whether the cell holds exactly the entries of `packed` (an empty block:
  // no entries).
  bool CellIs(const CellKey& cell, const PackedCell& packed) const;

  // The cell's entries become `entries` (their numbers as they are), in that
  // order; the entries it held that `entries` does not name leave the
  // document. An entry another cell holds must leave it first (Drop).
  // Storing a cell as it is changes nothing.
  void SetEntries(const CellKey& cell, const std::vector<EXENTRY>& entries);
  // The entry leaves the cell that holds it (and the document).
  void Drop(int32_t number);
  void SetNextNumber(int32_t next);

  // While `changes` is set, the first change of each cell first hands it the
  // cell's block as it was, and a change of the next number the number.
  void RecordChangesInto(DocumentChanges* changes) { changes_ = changes; }
  // Exchanges each kept cell with the document's (undo and redo): the
  // document gets the kept blocks, `kept` the document's.
  void ExchangeCells(KeptCells& kept);

 private:
  // A cell's block, with the serial number of the step that kept it last.
  // Cells live by staff, then measure, then layer, so that finding one is
  // an index.
  struct CellSlot {
    PackedCell packed;
    uint64_t keptBy = 0;
  };
  static constexpr size_t kLayers = 4;
  using MeasureCells = std::array<CellSlot, kLayers>;
  // The cell of each entry number, in pages by number, so that finding one is
  // an index; a place with layer kNoLayer holds no entry.
  static constexpr int16_t kNoLayer = -1;
  static constexpr int32_t kPagePlaces = 1024;
  using Page = std::array<CellKey, kPagePlaces>;

  const CellKey* PlaceOf(int32_t number) const;  // null or a place with kNoLayer: no entry
  CellKey& MakePlace(int32_t number);
  const CellSlot* CellSlotOf(const CellKey& cell) const;  // null when never made
  CellSlot& MakeCellSlot(const CellKey& cell);
  // Replaces the cell's block, handing the one it replaces to an open step
  // that has not kept the cell yet.
  void Replace(const CellKey& cell, CellSlot& slot, PackedCell packed);

  std::vector<std::unique_ptr<Page>> places_;
  std::vector<std::vector<MeasureCells>> cells_;  // [staff][measure]
  int32_t nextNumber_ = 1;
  DocumentChanges* changes_ = nullptr;
};

}  // namespace finale_standin::detail
