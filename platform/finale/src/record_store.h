// The records of one document, by tag and key, with the host's rules for
// loading, saving, creating, deleting and walking them. Every change goes
// through the members below, so that an open undo step can keep what was
// there before.
#pragma once

#include "record_bytes.h"
#include "record_key.h"
#include "record_layouts.h"
#include "list_image.h"
#include "placed_shape_index.h"

#include <finale_plugin.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace finale_standin::detail {

class DocumentChanges;

// Whether deleting a record moves the later records of its list down by one.
bool DeletionClosesGap(EXTAG tag);

class RecordStore {
 public:
  using Bytes = std::vector<uint8_t>;

  // The shape numbers held are kept from the start: a paste looks for a
  // free one in a document of any size (LowestFreeGroup).
  RecordStore();
  // One store per document, never copied: the measure index points into it.
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Stored bodies (current layout), keyed by normalised key; valid until
  // that record changes or leaves.
  std::optional<RecordBytes> Find(EXTAG tag, const StoreKey& key) const;
  // Storing the bytes a record already holds changes nothing.
  void Put(EXTAG tag, const StoreKey& key, Bytes bytes);
  void Put(EXTAG tag, const StoreKey& key, RecordBytes bytes);
  bool Erase(EXTAG tag, const StoreKey& key);  // exactly that record
  // Deletes as FX_DeleteEData does: per the tag's policy, later records of
  // the same list move down one index.
  bool Delete(EXTAG tag, const StoreKey& key);
  // Whether any record of the tag is stored.
  bool HoldsAny(EXTAG tag) const;
  // The first stored key after `key`, in key order.
  std::optional<StoreKey> After(EXTAG tag, const StoreKey& key) const;
  // The same with the record's bytes (FX_NextEData): one search.
  std::optional<std::pair<StoreKey, RecordBytes>> RecordAfter(EXTAG tag, const StoreKey& key) const;
  // A new number for a list group (one past the highest in use, at least 1).
  int64_t NewGroup(EXTAG tag) const;
  // The lowest group at or above `from` (at least 0) that holds no record of
  // the tag: a few steps below 65,536 however many groups are held (the
  // store keeps which are, for each tag asked about), a step per group held
  // above.
  int64_t LowestFreeGroup(EXTAG tag, int64_t from) const;
  // Stores the record after the last of its list (at NextIndex), and returns
  // its index. An open undo step keeps the list once from there on, however
  // many records are appended to it.
  int64_t Append(EXTAG tag, int64_t group, int64_t sub, Bytes bytes);
  // A new `sub` in a group (detail keys).
  int64_t NewSub(EXTAG tag, int64_t group) const;
  // One past the highest index of a list (0 for an empty list).
  int64_t NextIndex(EXTAG tag, int64_t group, int64_t sub) const;
  // Gives an entry's link record ('eteE' at its number) these previous and
  // next entry numbers, as saving it with them would: a missing record is
  // made with zeros elsewhere, one of another length comes to the usual
  // length (cut or zero-filled).
  void SetLinks(int32_t number, int32_t previous, int32_t next);
  // Removes the records of the list (group, sub, 0), (group, sub, 1) ... up
  // to its first missing index that goes(bytes) answers true for, in one
  // pass: the later ones move down in place to close the gaps, as a deletion
  // closes one, keeping their order. An open undo step keeps the records
  // that go, at their indexes (or, where it keeps the list whole already,
  // nothing more): not those that move. Returns how many went.
  // Not for entry link records ('eteE').
  template <typename Goes>
  int64_t RemoveFromList(EXTAG tag, int64_t group, int64_t sub, Goes goes);
  // Undo and redo of removals an undo step kept: the records put back at
  // their indexes (ascending), the list's later records moving up, their
  // bytes handed over; and the records at those indexes taken out again,
  // the later ones moving down, their bytes handed back. Keep nothing for
  // an undo step.
  using IndexedRecords = std::vector<std::pair<int64_t, Bytes>>;
  void PutBackIntoList(EXTAG storedTag, int64_t group, int64_t sub, IndexedRecords& records);
  void TakeOutOfList(EXTAG storedTag, int64_t group, int64_t sub, IndexedRecords& records);
  // The records of one list, (group, sub, index) with from <= index < to:
  // what an undo step keeps of a list.
  ListImage ImageOfList(EXTAG storedTag, int64_t group, int64_t sub, int64_t from = 0,
                        int64_t to = INT64_MAX) const;
  // Whether the list holds exactly the records of `image` from its first
  // index on.
  bool ListIs(EXTAG storedTag, int64_t group, int64_t sub, const ListImage& image) const;
  // Gives the list exactly the records of `image` from its first index on,
  // and `image` the list's records there as they were: undo and redo of a
  // list kept whole. Keeps nothing for an undo step.
  void ExchangeList(EXTAG storedTag, int64_t group, int64_t sub, ListImage& image);
  // Removes every record of entry-detail tags keyed by this entry number.
  void EraseEntryDetails(int32_t entryNumber);
  // The same for the tags `goes` answers true for; the others stay.
  void EraseEntryDetails(int32_t entryNumber, const std::function<bool(EXTAG)>& goes);
  // The measures: how many measure records (n, 0, 0) there are for n = 1, 2,
  // 3 ... up to the first gap. Kept up to date by every change above, so a
  // lookup costs nothing however long the score is.
  int64_t MeasureRun() const;
  // A number that changes whenever a record of the tag is stored, changed or
  // removed, undo and redo included (0 while none ever was): what is worked
  // out from all the records of a tag stays good while it stays the same.
  // Entry link records ('eteE') have none: asking throws.
  uint64_t Revision(EXTAG tag) const;
  // The smart shapes placed by position, by the staff and measure of their
  // start, as the shape records are now.
  const PlacedShapeIndex& PlacedShapes() const { return placedShapes_; }
  // The highest n of a measure record (n, 0, 0), 0 when none.
  int64_t HighestMeasure() const { return measures_.empty() ? 0 : static_cast<int64_t>(measures_.size()) - 1; }
  // The highest number below 0xFFFE that a smart shape record ('O\x08Sx')
  // has had in this store, 0 when none: erasing the shape, or undoing the
  // step that made it, does not lower it.
  int64_t HighestShapeNumberHeld() const { return highestShapeNumber_; }
  // Which shape a smart shape record ('O\x08Sx' at its number) is: a number
  // the record is given as it is made, none given twice in a store, kept
  // while the record lives and changes (a tool may reshape it) and gone with
  // it; 0 where no record is. A shape Finale's paste makes anew of another
  // takes that one's (SetShapeIdentity): a shape and those pasted from it,
  // and from those, are one shape (entry_shapes.h). An open undo step keeps
  // it as it was, with the record.
  uint32_t ShapeIdentity(int64_t number) const;
  void SetShapeIdentity(int64_t number, uint32_t identity);  // 0: none

  // A value worked out from one record (the syllables of a raw text), made
  // by make(bytes) on first use and kept until that record changes or
  // leaves; null while the record does not exist.
  template <typename T, typename Make>
  std::shared_ptr<const T> Derived(EXTAG tag, const StoreKey& key, Make make) const;

  // Calls visit(stored tag, key, bytes) for every record in (tag, key)
  // order, or for those of one tag (visit(key, bytes)); bytes is a
  // RecordBytes.
  template <typename Visit>
  void ForEach(Visit visit) const;
  template <typename Visit>
  void ForEachOf(EXTAG tag, Visit visit) const;
  // Calls visit(stored tag, key, bytes) for every record of an entry-detail
  // tag keyed by this entry number, in (tag, key) order: a look-up per tag,
  // whatever the document's size.
  template <typename Visit>
  void ForEachEntryDetail(int32_t entryNumber, Visit visit) const;
  // Calls visit(bytes) for every record of one entry-detail tag keyed by
  // this entry number, in inci order, gaps in the list too: one search, then
  // a step per record.
  template <typename Visit>
  void ForEachEntryDetailOf(EXTAG tag, int32_t entryNumber, Visit visit) const;
  // Calls visit(bytes) for the records of a list, (group, sub, 0), (group,
  // sub, 1) ... in order, up to the first index without one, and stops early
  // when visit returns false: one search however long the list, then a step
  // per record.
  template <typename Visit>
  void ForEachInList(EXTAG tag, int64_t group, int64_t sub, Visit visit) const;

  // While `changes` is set, every change first hands it the record as it was.
  void RecordChangesInto(DocumentChanges* changes) { changes_ = changes; }

 private:
  // Hands the open step the record at (stored tag, key) before it changes.
  void KeepBefore(EXTAG storedTag, const std::map<StoreKey, Bytes>& records, const StoreKey& key);
  void KeepBefore(EXTAG storedTag, const StoreKey& key, std::optional<RecordBytes> now);
  // Drops what was worked out from the record at (stored tag, key).
  void ForgetDerived(EXTAG storedTag, const StoreKey& key);
  // Drops what was worked out from the records of one list.
  void ForgetDerivedOfList(EXTAG storedTag, int64_t group, int64_t sub);
  // RemoveFromList: the records of the tag (null: none; throws for entry
  // link records), the list about to change from index `from` on (the
  // step keeps it, what was worked out from it goes), and the list changed.
  std::map<StoreKey, Bytes>* ListRecords(EXTAG storedTag);
  // Whether the open step keeps the records about to go from index `from`
  // on one by one (KeepRemoved follows with them); else it keeps the list
  // whole from there.
  bool ListChanging(EXTAG storedTag, int64_t group, int64_t sub, int64_t from);
  void KeepRemoved(EXTAG storedTag, int64_t group, int64_t sub, IndexedRecords removed);
  void ListChanged(EXTAG storedTag, int64_t group);
  // Removes the records of the list's run that goes(index, bytes) answers
  // true for from index `from` on, moving the later ones down; those that
  // went into `removed` (when given), at their indexes. Keeps nothing.
  template <typename Goes>
  int64_t RemoveFromRun(std::map<StoreKey, Bytes>& records, int64_t group, int64_t sub, int64_t from, Goes goes,
                        IndexedRecords* removed);

  // 'eteE' records, one per entry, live by entry number in pages of slots
  // as the entries do, their bytes in the slot: a document holds hundreds of
  // thousands of them. A record of that shape with another length, or a key
  // of another shape, stays in the maps.
  class EntryRecordPages {
   public:
    static constexpr size_t kBodyBytes = sizeof(EDTEntry);
    static bool Holds(EXTAG storedTag, const StoreKey& key);
    std::optional<RecordBytes> Find(int64_t number) const;
    // The bytes of a held record, to change in place; null when none.
    uint8_t* Body(int64_t number);
    void Set(int64_t number, RecordBytes bytes);  // kBodyBytes of them; makes the page
    void Clear(int64_t number);
    // The lowest number at or above `from` that holds a record.
    std::optional<int64_t> FirstFrom(int64_t from) const;
    int64_t Highest(int64_t below) const;  // the highest number below `below` that holds a record; 0 when none
    template <typename Visit>
    void ForEach(Visit visit) const {
      for (size_t p = 0; p < pages_.size(); ++p) {
        if (!pages_[p]) continue;
        for (size_t i = 0; i < kPageSlots; ++i)
          if (pages_[p]->held[i])
            visit(StoreKey{static_cast<int64_t>(p * kPageSlots + i), 0, 0}, RecordBytes(pages_[p]->bodies[i]));
      }
    }

   private:
    static constexpr size_t kPageSlots = 1024;
    // A page is made without clearing its bodies: only a held slot's body is
    // read, and Set writes the whole body first.
    struct Page {
      std::array<std::array<uint8_t, kBodyBytes>, kPageSlots> bodies;
      std::bitset<kPageSlots> held;  // none at first
    };
    std::vector<std::unique_ptr<Page>> pages_;
  };

  // Which groups 0..65535 of a tag hold a record: a bit each, and a bit for
  // each word of them that is full, so that a free group is found in a few
  // steps however many are held.
  class HeldGroups {
   public:
    static constexpr int64_t kGroups = 65536;
    void Set(int64_t group, bool held);
    // The lowest group from `from` on that holds nothing; kGroups when none.
    int64_t LowestFree(int64_t from) const;

   private:
    static constexpr size_t kWordBits = 64;
    std::array<uint64_t, kGroups / kWordBits> words_{};
    std::array<uint64_t, kGroups / kWordBits / kWordBits> full_{};  // a bit per word of words_
  };
  // After a change of the records of a group: the held groups and the
  // indexes of the shapes follow (GroupHeld, ShapeRecordChanged).
  void GroupChanged(EXTAG storedTag, int64_t group);
  void GroupHeld(EXTAG storedTag, int64_t group, bool held);
  // The shape's record (number, 0, 0) is now `bytes` (null: none).
  void ShapeRecordChanged(int64_t number, const Bytes* bytes);

  // Follows a measure record (stored tag, key) that came (`added`) or went.
  void MeasureRecordChanged(EXTAG storedTag, const StoreKey& key, bool added);
  // Counts the run of measure records from 1 anew.
  int64_t CountMeasureRun() const;
  // Whether the record is one of the measure records 1..kIndexedMeasures,
  // which are also found through `measures_`.
  static bool IndexesMeasure(EXTAG storedTag, const StoreKey& key);
  static constexpr int64_t kIndexedMeasures = INT16_MAX;
  // Points measures_ at the record's bytes (null: it left).
  void IndexMeasure(const StoreKey& key, const Bytes* bytes);
  // Points measures_ at every measure record anew.
  void IndexMeasures();
  // A record of the tag changed: its revision moves on.
  void Changed(EXTAG storedTag);

  std::map<EXTAG, std::map<StoreKey, Bytes>> tags_;
  EntryRecordPages entryRecords_;
  DocumentChanges* changes_ = nullptr;
  int64_t measureRun_ = 0;  // MeasureRun(): the measure records (1..n, 0, 0) without a gap
  // The measure records (n, 0, 0) by n, pointing at their bytes in tags_ (a
  // map keeps a record's bytes where they are while it lives), so that tools
  // that ask for a measure's record once a note find it without a search;
  // null where there is none.
  std::vector<const Bytes*> measures_;
  // The same for the smart shapes' records (n, 0, 0), n below kIndexedShapes:
  // the plug-in's cache asks for every shape by its number again and again.
  static constexpr int64_t kIndexedShapes = HeldGroups::kGroups;
  std::vector<const Bytes*> shapes_;
  std::map<EXTAG, uint64_t> revisions_;  // Revision(), by stored tag
  PlacedShapeIndex placedShapes_;
  // The held groups of each tag LowestFreeGroup was asked about, made then.
  mutable std::map<EXTAG, std::unique_ptr<HeldGroups>> heldGroups_;
  int64_t highestShapeNumber_ = 0;       // HighestShapeNumberHeld()
  std::unordered_map<int64_t, uint32_t> shapeIdentities_;  // ShapeIdentity(), by number
  uint32_t lastShapeIdentity_ = 0;
  mutable std::map<std::pair<EXTAG, StoreKey>, std::shared_ptr<const void>> derived_;  // Derived()
};

template <typename T, typename Make>
std::shared_ptr<const T> RecordStore::Derived(EXTAG tag, const StoreKey& key, Make make) const {
  const std::optional<RecordBytes> bytes = Find(tag, key);
  if (!bytes) return nullptr;
  auto& held = derived_[{StoredTag(tag), key}];
  if (!held) held = std::make_shared<const T>(make(*bytes));
  return std::static_pointer_cast<const T>(held);
}

template <typename Goes>
int64_t RecordStore::RemoveFromRun(std::map<StoreKey, Bytes>& records, int64_t group, int64_t sub, int64_t from,
                                   Goes goes, IndexedRecords* removed) {
  // Survivors move down over the records that go, their bytes moved from
  // node to node: nothing is allocated but what `removed` keeps.
  auto write = records.find({group, sub, from});
  int64_t index = from;
  int64_t gone = 0;
  for (auto read = write; read != records.end() && read->first == StoreKey{group, sub, index}; ++read, ++index) {
    if (goes(index, RecordBytes(read->second))) {
      ++gone;
      if (removed != nullptr) removed->emplace_back(index, std::move(read->second));
      continue;
    }
    if (write != read) write->second = std::move(read->second);
    ++write;
  }
  // The run's last `gone` nodes are left without a record.
  while (write != records.end() && write->first.SameList({group, sub, 0}) && write->first.index < index)
    write = records.erase(write);
  return gone;
}

template <typename Goes>
int64_t RecordStore::RemoveFromList(EXTAG tag, int64_t group, int64_t sub, Goes goes) {
  const EXTAG stored = StoredTag(tag);
  std::map<StoreKey, Bytes>* records = ListRecords(stored);
  if (records == nullptr) return 0;
  // The list's run from index 0, up to its first missing index.
  auto going = records->find({group, sub, 0});
  int64_t index = 0;
  for (; going != records->end() && going->first == StoreKey{group, sub, index}; ++going, ++index)
    if (goes(RecordBytes(going->second))) break;
  if (going == records->end() || going->first != StoreKey{group, sub, index}) return 0;
  IndexedRecords removed;
  const bool keepRemoved = ListChanging(stored, group, sub, index);
  const int64_t gone = RemoveFromRun(*records, group, sub, index, [&goes](int64_t, RecordBytes bytes) { return goes(bytes); },
                                     keepRemoved ? &removed : nullptr);
  if (keepRemoved) KeepRemoved(stored, group, sub, std::move(removed));
  ListChanged(stored, group);
  return gone;
}

template <typename Visit>
void RecordStore::ForEach(Visit visit) const {
  bool entriesDone = false;
  for (const auto& [tag, records] : tags_) {
    if (!entriesDone && tag > kTagEntry) {
      ForEachOf(kTagEntry, [&](const StoreKey& key, RecordBytes bytes) { visit(kTagEntry, key, bytes); });
      entriesDone = true;
    }
    if (tag == kTagEntry) continue;
    for (const auto& [key, bytes] : records) visit(tag, key, RecordBytes(bytes));
  }
  if (!entriesDone)
    ForEachOf(kTagEntry, [&](const StoreKey& key, RecordBytes bytes) { visit(kTagEntry, key, bytes); });
}

template <typename Visit>
void RecordStore::ForEachOf(EXTAG tag, Visit visit) const {
  const EXTAG stored = StoredTag(tag);
  const auto t = tags_.find(stored);
  if (stored != kTagEntry) {
    if (t != tags_.end())
      for (const auto& [key, bytes] : t->second) visit(key, RecordBytes(bytes));
    return;
  }
  // The paged keys in key order among the others.
  const std::map<StoreKey, Bytes> none;
  const auto& others = t != tags_.end() ? t->second : none;
  auto it = others.begin();
  const auto end = others.end();
  entryRecords_.ForEach([&](const StoreKey& paged, RecordBytes bytes) {
    for (; it != end && it->first < paged; ++it) visit(it->first, RecordBytes(it->second));
    visit(paged, bytes);
  });
  for (; it != end; ++it) visit(it->first, RecordBytes(it->second));
}

template <typename Visit>
void RecordStore::ForEachInList(EXTAG tag, int64_t group, int64_t sub, Visit visit) const {
  const EXTAG stored = StoredTag(tag);
  // A paged record sits at index 0 alone; the maps hold every other one.
  int64_t index = 0;
  if (EntryRecordPages::Holds(stored, {group, sub, 0})) {
    if (const auto paged = entryRecords_.Find(group)) {
      if (!visit(*paged)) return;
      index = 1;
    }
  }
  const auto t = tags_.find(stored);
  if (t == tags_.end()) return;
  for (auto it = t->second.lower_bound({group, sub, index});
       it != t->second.end() && it->first == StoreKey{group, sub, index}; ++it, ++index)
    if (!visit(RecordBytes(it->second))) return;
}

template <typename Visit>
void RecordStore::ForEachEntryDetail(int32_t entryNumber, Visit visit) const {
  for (const auto& [tag, records] : tags_) {
    if (KeyShapeOf(tag) != KeyShape::EntryDetail) continue;
    for (auto it = records.lower_bound({entryNumber, INT64_MIN, INT64_MIN});
         it != records.end() && it->first.group == entryNumber; ++it)
      visit(tag, it->first, RecordBytes(it->second));
  }
}

template <typename Visit>
void RecordStore::ForEachEntryDetailOf(EXTAG tag, int32_t entryNumber, Visit visit) const {
  const auto t = tags_.find(StoredTag(tag));
  if (t == tags_.end()) return;
  for (auto it = t->second.lower_bound({entryNumber, INT64_MIN, INT64_MIN});
       it != t->second.end() && it->first.group == entryNumber; ++it)
    visit(RecordBytes(it->second));
}

}  // namespace finale_standin::detail
