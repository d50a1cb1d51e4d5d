// What an undo step keeps of its document: each piece the step changed (a
// record, a cell with its entries, a measure's key ...), as it was just
// before its first change in the step (a cell's block is taken over, the
// other pieces copied). Undo swaps the kept pieces with
// the document's own, so that the step then holds them as they were after
// it, ready for redo, which swaps them back. A step that changed nothing
// keeps nothing, and the journal keeps no such step.
#pragma once

#include "document_data.h"
#include "entry_pool.h"
#include "kept_numbers.h"
#include "record_key.h"

#include <finale_plugin.h>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace finale_standin::detail {

class DocumentChanges {
 public:
  using Bytes = std::vector<uint8_t>;

  // Each is called just before a piece changes, with the piece as it is then
  // (null or nullopt: it does not exist). Only the first call for a piece
  // keeps it; later ones cost a lookup.
  void KeepRecord(EXTAG storedTag, const StoreKey& key, std::optional<RecordBytes> now, const RecordStore& records);
  // A list of records kept whole from index `from` on, as it is now
  // (RecordStore::ImageOfList), where a change moves many of its records at
  // once: the records of the list there kept one by one before are folded
  // into it, and none there is kept one by one after. A list kept from a
  // later index before is kept from `from` on.
  void KeepList(EXTAG storedTag, int64_t group, int64_t sub, int64_t from, const RecordStore& records);
  // Just before a removal (RecordStore::RemoveFromList) changes a list from
  // index `from` on: true where the step keeps the records that go alone,
  // at their indexes (KeepRemoved follows with them), where nothing else of
  // the list changed in it from there on; false where it keeps the list
  // whole from there (KeepList), or does already. A list a step only took
  // records from is so kept at the cost of what went, however many records
  // move down; once anything else of it changes, it is kept whole
  // (KeepRecord, KeepList).
  bool KeepsRemovalsFrom(EXTAG storedTag, int64_t group, int64_t sub, int64_t from, const RecordStore& records);
  void KeepRemoved(EXTAG storedTag, int64_t group, int64_t sub, RecordStore::IndexedRecords removed);
  // A cell is kept whole: its block as the pool held it, taken over from the
  // pool, which calls this once per cell and step (it marks the cell with the
  // step's Serial()) and then gives the cell a new block.
  void KeepCell(const CellKey& cell, PackedCell before);
  void KeepNextNumber(int32_t now);
  void KeepKey(int16_t measure, std::optional<uint16_t> now);
  void KeepOwnTime(StaffMeasure at, std::optional<StaffTime> now);
  void KeepFonts(const std::vector<std::u16string>& now);
  void KeepCopy(int32_t entry, const PastedCopy* now);  // null: the entry is no copy
  void KeepShapeIdentity(int64_t number, uint32_t now);  // 0: none

  // A number no other step of this process has.
  uint64_t Serial() const { return serial_; }
  // Forgets every kept piece the document holds again as it was kept (a
  // record written back with its old bytes, an entry deleted after it was
  // made ...): the step keeps only what it changed. Called as the step
  // closes, after which it keeps nothing more: the marks of the link records
  // it kept go too.
  void DropUnchanged(const DocumentData& data);
  // Whether the step changed the document: a record, an entry, a measure's
  // key, a staff's own time or the font table. The next entry number alone
  // does not count: no entry carries the numbers it passed over; nor do
  // the copies pasted from entries, which a paste makes with its entries.
  bool ChangesDocument() const;
  // The bytes of the kept pieces and of their keys.
  size_t KeptBytes() const;

  // Exchanges every kept piece with the document's: the document gets the
  // pieces as kept, the step keeps the document's. Undo and redo.
  void SwapWith(DocumentData& data);

 private:
  static uint64_t NextSerial();

  // An entry's link record ('eteE' at its number), the record kept most
  // often: kept flat, in the order kept, its bytes in place when it has the
  // usual length (else in oddLinks_).
  struct KeptLink {
    int32_t number = 0;
    int32_t odd = -1;  // its index in oddLinks_, -1 when none
    bool held = false;
    std::array<uint8_t, sizeof(EDTEntry)> body{};
  };
  // Fills `into` with the link record as it is (`now`).
  void FillLink(KeptLink& into, std::optional<RecordBytes> now);

  uint64_t serial_ = NextSerial();
  std::map<std::pair<EXTAG, StoreKey>, std::optional<Bytes>> records_;
  std::map<std::tuple<EXTAG, int64_t, int64_t>, ListImage> lists_;  // by (stored tag, group, sub)
  // The removals the step made from a list and nothing else, in their
  // order: each the records that went, at their indexes just before it.
  // Taken back (undo: `undone`) and made again (redo) in place.
  struct Removals {
    std::vector<RecordStore::IndexedRecords> removals;
    bool undone = false;
  };
  std::map<std::tuple<EXTAG, int64_t, int64_t>, Removals> removals_;  // by (stored tag, group, sub)
  // The list's removals kept whole from the lowest index they took from
  // (lists_), as KeepList keeps it, before anything else of it changes.
  void KeepRemovalsWhole(EXTAG storedTag, int64_t group, int64_t sub, const RecordStore& records);
  std::vector<KeptLink> links_;
  std::vector<Bytes> oddLinks_;
  KeptNumbers linkNumbers_;  // while the step is open
  KeptCells cells_;
  size_t cellBytes_ = 0;  // the kept cells' blocks and keys
  std::optional<int32_t> nextNumber_;
  std::map<int16_t, std::optional<uint16_t>> keys_;
  std::map<StaffMeasure, std::optional<StaffTime>> ownTimes_;
  std::optional<std::vector<std::u16string>> fonts_;
  std::map<int32_t, std::optional<PastedCopy>> copies_;  // by the copy's entry number
  std::map<int64_t, uint32_t> shapeIdentities_;          // by shape number
};

}  // namespace finale_standin::detail
