// What an undo step keeps of its document: each piece the step changed (a
// record, a cell with its entries, a measure's key ...), copied as it was
// just before its first change in the step. Undo swaps the kept pieces with
// the document's own, so that the step then holds them as they were after
// it, ready for redo, which swaps them back. A step that changed nothing
// keeps nothing.
#pragma once

#include "document_data.h"
#include "entry_pool.h"
#include "record_key.h"

#include <finale_plugin.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace finale_standin::detail {

class DocumentChanges {
 public:
  using Bytes = std::vector<uint8_t>;

  // Each is called just before a piece changes, with the piece as it is then
  // (null or nullopt: it does not exist). Only the first call for a piece
  // keeps it; later ones cost a lookup.
  void KeepRecord(EXTAG storedTag, const StoreKey& key, const Bytes* now);
  // A cell is kept whole: the order of its entries and each entry, as the
  // pool holds them. The pool calls this once per cell and step: it marks the
  // cell with the step's Serial().
  void KeepCell(const CellKey& cell, const EntryPool& pool);
  void KeepNextNumber(int32_t now);
  void KeepKey(int16_t measure, std::optional<uint16_t> now);
  void KeepOwnTime(StaffMeasure at, std::optional<StaffTime> now);
  void KeepFonts(const std::vector<std::u16string>& now);

  // A number no other step of this process has.
  uint64_t Serial() const { return serial_; }
  bool Empty() const;
  // The bytes of the kept pieces and of their keys.
  size_t KeptBytes() const;

  // Exchanges every kept piece with the document's: the document gets the
  // pieces as kept, the step keeps the document's. Undo and redo.
  void SwapWith(DocumentData& data);

 private:
  // Kept cells, packed one after the other into blocks of bytes: per cell
  // its key and entry count, then per entry the count of note slots kept and
  // the entry's bytes, unused note slots left out when they are all zero.
  class CellArchive {
   public:
    // Appends the cell as the pool holds it.
    void Append(const CellKey& cell, const EntryPool& pool);
    // Calls visit(cell, entries) for each cell, in the order appended; the
    // entries come with their numbers.
    template <typename Visit>
    void ForEachCell(Visit visit) const;
    bool Empty() const { return used_ == 0; }
    size_t Bytes() const { return used_; }

   private:
    struct Block {
      std::unique_ptr<uint8_t[]> bytes;
      size_t size = 0;
      size_t used = 0;
    };
    std::vector<Block> blocks_;
    size_t used_ = 0;
    // Scratch: each entry of the cell being appended, with its note slots kept.
    std::vector<std::pair<const EXENTRY*, uint8_t>> entries_;
  };
  void SwapCells(EntryPool& pool);
  static uint64_t NextSerial();

  uint64_t serial_ = NextSerial();
  std::map<std::pair<EXTAG, StoreKey>, std::optional<Bytes>> records_;
  CellArchive archive_;
  std::optional<int32_t> nextNumber_;
  std::map<int16_t, std::optional<uint16_t>> keys_;
  std::map<StaffMeasure, std::optional<StaffTime>> ownTimes_;
  std::optional<std::vector<std::u16string>> fonts_;
};

}  // namespace finale_standin::detail
