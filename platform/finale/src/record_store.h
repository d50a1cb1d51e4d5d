// The records of one document, by tag and key, with the host's rules for
// loading, saving, creating, deleting and walking them. Every change goes
// through the members below, so that an open undo step can keep what was
// there before.
#pragma once

#include "record_key.h"

#include <finale_plugin.h>

#include <map>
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

  const std::map<EXTAG, std::map<StoreKey, Bytes>>& All() const { return tags_; }

  // While `changes` is set, every change first hands it the record as it was.
  void RecordChangesInto(DocumentChanges* changes) { changes_ = changes; }

 private:
  // Hands the open step the record at (stored tag, key) before it changes.
  void KeepBefore(EXTAG storedTag, const std::map<StoreKey, Bytes>& records, const StoreKey& key);

  std::map<EXTAG, std::map<StoreKey, Bytes>> tags_;
  DocumentChanges* changes_ = nullptr;
};

}  // namespace finale_standin::detail
