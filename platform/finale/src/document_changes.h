// What an undo step keeps of its document: each piece the step changed (a
// record, a cell with its entries, a measure's key ...), as it was just
// before its first change in the step (a cell's block is taken over, the
// other pieces copied). Undo swaps the kept pieces with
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
  // A cell is kept whole: its block as the pool held it, taken over from the
  // pool, which calls this once per cell and step (it marks the cell with the
  // step's Serial()) and then gives the cell a new block.
  void KeepCell(const CellKey& cell, PackedCell before);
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
  static uint64_t NextSerial();

  uint64_t serial_ = NextSerial();
  std::map<std::pair<EXTAG, StoreKey>, std::optional<Bytes>> records_;
  KeptCells cells_;
  size_t cellBytes_ = 0;  // the kept cells' blocks and keys
  std::optional<int32_t> nextNumber_;
  std::map<int16_t, std::optional<uint16_t>> keys_;
  std::map<StaffMeasure, std::optional<StaffTime>> ownTimes_;
  std::optional<std::vector<std::u16string>> fonts_;
};

}  // namespace finale_standin::detail
