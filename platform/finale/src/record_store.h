// The records of one document, by tag and key, with the host's rules for
// loading, saving, creating, deleting and walking them. Every change goes
// through the members below, so that an open undo step can keep what was
// there before.
#pragma once

#include "record_key.h"
#include "record_layouts.h"

#include <finale_plugin.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace finale_standin::detail {

class DocumentChanges;

// Whether deleting a record moves the later records of its list down by one.
bool DeletionClosesGap(EXTAG tag);

class RecordStore {
 public:
  using Bytes = std::vector<uint8_t>;

  // Stored bodies (current layout), keyed by normalised key.
  const Bytes* Find(EXTAG tag, const StoreKey& key) const;
  // Storing the bytes a record already holds changes nothing.
  void Put(EXTAG tag, const StoreKey& key, Bytes bytes);
  bool Erase(EXTAG tag, const StoreKey& key);  // exactly that record
  // Deletes as FX_DeleteEData does: per the tag's policy, later records of
  // the same list move down one index.
  bool Delete(EXTAG tag, const StoreKey& key);
  // The first stored key after `key`, in key order.
  std::optional<StoreKey> After(EXTAG tag, const StoreKey& key) const;
  // A new number for a list group (one past the highest in use, at least 1).
  int64_t NewGroup(EXTAG tag) const;
  // A new `sub` in a group (detail keys).
  int64_t NewSub(EXTAG tag, int64_t group) const;
  // One past the highest index of a list (0 for an empty list).
  int64_t NextIndex(EXTAG tag, int64_t group, int64_t sub) const;
  // Removes every record of entry-detail tags keyed by this entry number.
  void EraseEntryDetails(int32_t entryNumber);
  // The same for the tags `goes` answers true for; the others stay.
  void EraseEntryDetails(int32_t entryNumber, const std::function<bool(EXTAG)>& goes);
  // The measures: how many measure records (n, 0, 0) there are for n = 1, 2,
  // 3 ... up to the first gap. Kept up to date by every change above, so a
  // lookup costs nothing however long the score is.
  int64_t MeasureRun() const;

  // A value worked out from one record (the syllables of a raw text), made
  // by make(bytes) on first use and kept until that record changes or
  // leaves; null while the record does not exist.
  template <typename T, typename Make>
  std::shared_ptr<const T> Derived(EXTAG tag, const StoreKey& key, Make make) const;

  // Calls visit(stored tag, key, bytes) for every record in (tag, key)
  // order, or for those of one tag.
  template <typename Visit>
  void ForEach(Visit visit) const;
  template <typename Visit>
  void ForEachOf(EXTAG tag, Visit visit) const;

  // While `changes` is set, every change first hands it the record as it was.
  void RecordChangesInto(DocumentChanges* changes) { changes_ = changes; }

 private:
  // Hands the open step the record at (stored tag, key) before it changes.
  void KeepBefore(EXTAG storedTag, const std::map<StoreKey, Bytes>& records, const StoreKey& key);
  // Drops what was worked out from the record at (stored tag, key).
  void ForgetDerived(EXTAG storedTag, const StoreKey& key);

  // 'eteE' records, one per entry, live by entry number in pages of slots,
  // as the entries do; a key of another shape stays in the maps.
  class EntryRecordPages {
   public:
    static bool Holds(EXTAG storedTag, const StoreKey& key);
    const Bytes* Find(int64_t number) const;
    std::optional<Bytes>& Slot(int64_t number);  // makes its page
    // The lowest number at or above `from` that holds a record.
    std::optional<int64_t> FirstFrom(int64_t from) const;
    int64_t Highest(int64_t below) const;  // the highest number below `below` that holds a record; 0 when none
    template <typename Visit>
    void ForEach(Visit visit) const {
      for (size_t p = 0; p < pages_.size(); ++p) {
        if (!pages_[p]) continue;
        for (size_t i = 0; i < kPageSlots; ++i)
          if (const auto& bytes = (*pages_[p])[i])
            visit(StoreKey{static_cast<int64_t>(p * kPageSlots + i), 0, 0}, *bytes);
      }
    }

   private:
    static constexpr size_t kPageSlots = 1024;
    using Page = std::array<std::optional<Bytes>, kPageSlots>;
    std::vector<std::unique_ptr<Page>> pages_;
  };

  // Hands the open step the record in a page slot before it changes.
  void KeepBefore(EXTAG storedTag, const StoreKey& key, const std::optional<Bytes>& slot);
  // Follows a measure record (stored tag, key) that came (`added`) or went.
  void MeasureRecordChanged(EXTAG storedTag, const StoreKey& key, bool added);
  // Counts the run of measure records from 1 anew.
  int64_t CountMeasureRun() const;

  std::map<EXTAG, std::map<StoreKey, Bytes>> tags_;
  EntryRecordPages entryRecords_;
  DocumentChanges* changes_ = nullptr;
  int64_t measureRun_ = 0;  // MeasureRun(): the measure records (1..n, 0, 0) without a gap
  mutable std::map<std::pair<EXTAG, StoreKey>, std::shared_ptr<const void>> derived_;  // Derived()
};

template <typename T, typename Make>
std::shared_ptr<const T> RecordStore::Derived(EXTAG tag, const StoreKey& key, Make make) const {
  const Bytes* bytes = Find(tag, key);
  if (bytes == nullptr) return nullptr;
  auto& held = derived_[{StoredTag(tag), key}];
  if (!held) held = std::make_shared<const T>(make(*bytes));
  return std::static_pointer_cast<const T>(held);
}

template <typename Visit>
void RecordStore::ForEach(Visit visit) const {
  bool entriesDone = false;
  auto visitEntries = [&] {
    entryRecords_.ForEach([&](const StoreKey& key, const Bytes& bytes) { visit(kTagEntry, key, bytes); });
    entriesDone = true;
  };
  for (const auto& [tag, records] : tags_) {
    if (!entriesDone && tag > kTagEntry) visitEntries();
    for (const auto& [key, bytes] : records) visit(tag, key, bytes);
    if (tag == kTagEntry) visitEntries();  // after the keys below 1
  }
  if (!entriesDone) visitEntries();
}

template <typename Visit>
void RecordStore::ForEachOf(EXTAG tag, Visit visit) const {
  const EXTAG stored = StoredTag(tag);
  if (auto t = tags_.find(stored); t != tags_.end())
    for (const auto& [key, bytes] : t->second) visit(key, bytes);
  if (stored == kTagEntry) entryRecords_.ForEach(visit);
}

}  // namespace finale_standin::detail
