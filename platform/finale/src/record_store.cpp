/*
 * Holds the records of a document. Entry link records of the usual length sit in pages indexed by
 * entry number; the others sit in one sorted map per stored tag. Beside the maps run indexes for
 * measures, smart shapes and numbers in use, some of them pointers into map nodes, so they must
 * follow each change. Put, Erase and Delete therefore report a mapped record's old state to the
 * change log, drop what was derived from it and count a revision, then alter the map and refresh
 * the indexes.
 */
#include "record_store.h"

#include "document_changes.h"
#include "record_layouts.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace finale_standin::detail {

// Arrays of 12-byte records ('otML', 'otoc', 'otFp') keep their places: an
// array ends at its first missing inci, so closing a gap would join the
// survivors to the array. Every other list closes the gap.
bool DeletionClosesGap(EXTAG tag) {
  switch (StoredTag(tag)) {
    case kTagExpressionOrder:
    case kTagInstrumentTexts:
    case kTagFilePath:
    // Lyric baselines stand at index lyric number - 1: deleting one leaves
    // the others at their numbers.
    case kTagVerseBaseline:
    case kTagChorusBaseline:
    case kTagSectionBaseline:
    case kTagVerseBaseline2006:
    case kTagChorusBaseline2006:
    case kTagSectionBaseline2006:
      return false;
    default:
      return true;
  }
}

// The shapes' set starts empty together with the store, so keeping it up with each change is
// enough and it need not be filled from the map.
RecordStore::RecordStore() { heldGroups_[kTagSmartShape] = std::make_unique<HeldGroups>(); }

// Tells whether the pages can serve this key, not whether a record is there. The bounds keep the
// number positive before it becomes a page index.
bool RecordStore::EntryRecordPages::Holds(EXTAG storedTag, const StoreKey& key) {
  return storedTag == kTagEntry && key.group > 0 && key.group <= INT32_MAX && key.sub == 0 && key.index == 0;
}

// The number splits into page and slot by division and remainder. Pages are held by pointer, so
// growing the page table does not move bodies that earlier views show.
std::optional<RecordBytes> RecordStore::EntryRecordPages::Find(int64_t number) const {
  const auto page = static_cast<size_t>(number) / kPageSlots;
  if (page >= pages_.size() || !pages_[page]) return std::nullopt;
  const auto slot = static_cast<size_t>(number) % kPageSlots;
  if (!pages_[page]->held[slot]) return std::nullopt;
  return RecordBytes(pages_[page]->bodies[slot]);
}

uint8_t* RecordStore::EntryRecordPages::Body(int64_t number) {
  const auto page = static_cast<size_t>(number) / kPageSlots;
  if (page >= pages_.size() || !pages_[page]) return nullptr;
  const auto slot = static_cast<size_t>(number) % kPageSlots;
  return pages_[page]->held[slot] ? pages_[page]->bodies[slot].data() : nullptr;
}

// Reads exactly kBodyBytes from `bytes`; Put sends records of another length to the map instead.
void RecordStore::EntryRecordPages::Set(int64_t number, RecordBytes bytes) {
  const auto page = static_cast<size_t>(number) / kPageSlots;
  if (page >= pages_.size()) pages_.resize(page + 1);
  // Bodies are not cleared here beyond what Page does itself; a slot's body counts once its held
  // flag is set.
  if (!pages_[page]) pages_[page] = std::make_unique_for_overwrite<Page>();
  const auto slot = static_cast<size_t>(number) % kPageSlots;
  std::copy_n(bytes.begin(), kBodyBytes, pages_[page]->bodies[slot].begin());
  pages_[page]->held[slot] = true;
}

void RecordStore::EntryRecordPages::Clear(int64_t number) {
  const auto page = static_cast<size_t>(number) / kPageSlots;
  // Lowers the flag alone: the page and the old bytes stay until the slot is set again.
  if (page < pages_.size() && pages_[page]) pages_[page]->held[static_cast<size_t>(number) % kPageSlots] = false;
}

std::optional<int64_t> RecordStore::EntryRecordPages::FirstFrom(int64_t from) const {
  for (auto n = static_cast<size_t>(std::max<int64_t>(from, 1)); n / kPageSlots < pages_.size();) {
    const auto& page = pages_[n / kPageSlots];
    if (!page) {
      // A missing page is skipped whole. If a page had 100 slots, n = 130 in a missing page would
      // go on at 200.
      n = (n / kPageSlots + 1) * kPageSlots;
      continue;
    }
    if (page->held[n % kPageSlots]) return static_cast<int64_t>(n);
    ++n;
  }
  return std::nullopt;
}

// The highest held number strictly below `below`, or 0 when there is none.
int64_t RecordStore::EntryRecordPages::Highest(int64_t below) const {
  const auto end = static_cast<size_t>(std::max<int64_t>(below, 0));
  // The test comes before the decrement, so the body sees end - 1 down to 1 and slot 0 is not
  // examined.
  for (size_t n = std::min(end, pages_.size() * kPageSlots); n-- > 1;) {
    const auto& page = pages_[n / kPageSlots];
    if (!page) {
      n = n / kPageSlots * kPageSlots;  // the loop steps to the page before
      continue;
    }
    if (page->held[n % kPageSlots]) return static_cast<int64_t>(n);
  }
  return 0;
}

// For shapes and measures within index range the index alone decides, and an empty slot means no
// record. The view returned points at the stored bytes themselves.
std::optional<RecordBytes> RecordStore::Find(EXTAG tag, const StoreKey& key) const {
  const EXTAG stored = StoredTag(tag);
  if (stored == kTagSmartShape && key.sub == 0 && key.index == 0 && key.group > 0 && key.group < kIndexedShapes) {
    const auto at = static_cast<size_t>(key.group);
    if (at >= shapes_.size() || shapes_[at] == nullptr) return std::nullopt;
    return RecordBytes(*shapes_[at]);
  }
  // A miss in the pages goes on to the map, where an entry record of unusual length is kept.
  if (EntryRecordPages::Holds(stored, key))
    if (auto bytes = entryRecords_.Find(key.group)) return bytes;
  if (IndexesMeasure(stored, key)) {
    const auto at = static_cast<size_t>(key.group);
    if (at >= measures_.size() || measures_[at] == nullptr) return std::nullopt;
    return RecordBytes(*measures_[at]);
  }
  auto t = tags_.find(stored);
  if (t == tags_.end()) return std::nullopt;
  auto r = t->second.find(key);
  if (r == t->second.end()) return std::nullopt;
  return RecordBytes(r->second);
}

bool RecordStore::HoldsAny(EXTAG tag) const {
  const EXTAG stored = StoredTag(tag);
  if (stored == kTagEntry && entryRecords_.FirstFrom(0)) return true;
  auto t = tags_.find(stored);
  return t != tags_.end() && !t->second.empty();
}

// Call it before the map changes: it reads the present bytes from there. A record not held yet is
// reported as nullopt, which tells the log that the change creates it.
void RecordStore::KeepBefore(EXTAG storedTag, const std::map<StoreKey, Bytes>& records, const StoreKey& key) {
  if (!changes_) return;
  auto it = records.find(key);
  changes_->KeepRecord(storedTag, key, it == records.end() ? std::nullopt : std::optional<RecordBytes>(it->second),
                       *this);
}

void RecordStore::ForgetDerived(EXTAG storedTag, const StoreKey& key) {
  if (!derived_.empty()) derived_.erase({storedTag, key});
}

void RecordStore::KeepBefore(EXTAG storedTag, const StoreKey& key, std::optional<RecordBytes> now) {
  if (changes_) changes_->KeepRecord(storedTag, key, now, *this);
}

int64_t RecordStore::MeasureRun() const { return measureRun_; }

uint64_t RecordStore::Revision(EXTAG tag) const {
  const EXTAG stored = StoredTag(tag);
  // Changed does not count entry records, so a number returned here would never move.
  if (stored == kTagEntry) throw std::logic_error("stand-in: entry link records keep no revision");
  const auto it = revisions_.find(stored);
  return it == revisions_.end() ? 0 : it->second;
}

void RecordStore::Changed(EXTAG storedTag) {
  if (storedTag != kTagEntry) ++revisions_[storedTag];
}

bool RecordStore::IndexesMeasure(EXTAG storedTag, const StoreKey& key) {
  return storedTag == kTagMeasureSpec && key.sub == 0 && key.index == 0 && key.group >= 1 &&
         key.group <= kIndexedMeasures;
}

void RecordStore::IndexMeasure(const StoreKey& key, const Bytes* bytes) {
  const auto at = static_cast<size_t>(key.group);
  if (bytes == nullptr) {
    // Empty slots at the end go too, so the index ends at the highest measure held: with 3 and 5
    // held, removing 5 leaves slots 0 to 3.
    if (at < measures_.size()) measures_[at] = nullptr;
    while (!measures_.empty() && measures_.back() == nullptr) measures_.pop_back();
    return;
  }
  if (at >= measures_.size()) measures_.resize(at + 1, nullptr);
  // Points into the map node. A std::map keeps its nodes in place while others come and go, so the
  // pointer lasts until this record is erased.
  measures_[at] = bytes;
}

// Rebuilds from nothing after a list edit, which may have erased or refilled nodes the old
// pointers showed.
void RecordStore::IndexMeasures() {
  measures_.clear();
  const auto t = tags_.find(kTagMeasureSpec);
  if (t == tags_.end()) return;
  for (const auto& [key, bytes] : t->second)
    if (IndexesMeasure(kTagMeasureSpec, key)) IndexMeasure(key, &bytes);
}

// The length of the unbroken run from measure 1: measures 1, 2 and 4 give 2. It asks Find, which
// reads the measure index, so IndexMeasures has to run first.
int64_t RecordStore::CountMeasureRun() const {
  int64_t n = 0;
  while (Find(kTagMeasureSpec, {n + 1, 0, 0})) ++n;
  return n;
}

// Keeps the run length without a full count. With 1, 2 and 4 held the run is 2; adding 3 takes it
// to 4, and removing 2 then cuts it to 1. A measure added further up leaves it alone. The index
// must already show an added record.
void RecordStore::MeasureRecordChanged(EXTAG storedTag, const StoreKey& key, bool added) {
  if (storedTag != StoredTag(kTagMeasureSpec) || key.sub != 0 || key.index != 0) return;
  if (added && key.group == measureRun_ + 1) {
    // The run grows over this record and the ones stored after the gap it closed.
    while (Find(kTagMeasureSpec, {measureRun_ + 1, 0, 0})) ++measureRun_;
  } else if (!added && key.group >= 1 && key.group <= measureRun_) {
    measureRun_ = key.group - 1;
  }
}

// The two Put overloads share the work: this one stores entry records that can be paged, the other
// stores the rest, and each passes on what is not its own.
void RecordStore::Put(EXTAG tag, const StoreKey& key, RecordBytes bytes) {
  const EXTAG stored = StoredTag(tag);
  if (!EntryRecordPages::Holds(stored, key)) {
    Put(tag, key, Bytes(bytes.begin(), bytes.end()));
    return;
  }
  const std::optional<RecordBytes> now = Find(stored, key);
  // Writing the same bytes is no change: nothing goes to the log.
  if (now && std::ranges::equal(*now, bytes)) return;
  KeepBefore(stored, key, now);
  Changed(stored);
  if (bytes.size() == EntryRecordPages::kBodyBytes) {
    // It may replace a record of another length, kept in the map.
    if (auto t = tags_.find(stored); t != tags_.end() && t->second.erase(key) > 0 && t->second.empty()) tags_.erase(t);
    entryRecords_.Set(key.group, bytes);
  } else {
    Bytes body(bytes.begin(), bytes.end());
    // Find asks the pages first, so a slot left held would hide the record stored in the map.
    entryRecords_.Clear(key.group);
    tags_[stored][key] = std::move(body);
  }
}

void RecordStore::Put(EXTAG tag, const StoreKey& key, Bytes bytes) {
  const EXTAG stored = StoredTag(tag);
  if (EntryRecordPages::Holds(stored, key)) {
    Put(tag, key, RecordBytes(bytes));
    return;
  }
  // This may make an empty map for the tag. The early return below needs a record already held, so
  // it does not leave an empty map behind.
  auto& records = tags_[stored];
  // Where the record is, or goes: one search.
  auto it = records.lower_bound(key);
  const bool held = it != records.end() && it->first == key;
  if (held && it->second == bytes) return;
  KeepBefore(stored, key, held ? std::optional<RecordBytes>(it->second) : std::nullopt);
  ForgetDerived(stored, key);
  Changed(stored);
  if (!held) {
    const auto made = records.emplace_hint(it, key, std::move(bytes));
    // The index comes before the run length, because counting the run finds measures through the
    // index.
    if (IndexesMeasure(stored, key)) IndexMeasure(key, &made->second);
    MeasureRecordChanged(stored, key, true);
    GroupHeld(stored, key.group, true);
    if (stored == kTagSmartShape && key.sub == 0 && key.index == 0) ShapeRecordChanged(key.group, &made->second);
    if (stored == kTagSmartShape && key.group < 0xFFFE)  // 0xFFFE is a number of its own
      highestShapeNumber_ = std::max(highestShapeNumber_, key.group);
  } else {
    // The node stays, so a measure pointer to it remains right. Shapes are still told, since their
    // other bookkeeping takes the new bytes.
    it->second = std::move(bytes);
    if (stored == kTagSmartShape && key.sub == 0 && key.index == 0) ShapeRecordChanged(key.group, &it->second);
  }
}

// Removes one record and leaves the gap, unlike Delete. Returns false when there was nothing to
// remove.
bool RecordStore::Erase(EXTAG tag, const StoreKey& key) {
  const EXTAG stored = StoredTag(tag);
  if (EntryRecordPages::Holds(stored, key)) {
    if (const auto now = entryRecords_.Find(key.group)) {
      KeepBefore(stored, key, now);
      entryRecords_.Clear(key.group);
      return true;
    }
  }
  auto t = tags_.find(stored);
  if (t == tags_.end()) return false;
  auto it = t->second.find(key);
  if (it == t->second.end()) return false;
  KeepBefore(stored, t->second, key);
  ForgetDerived(stored, key);
  Changed(stored);
  // The index lets go of the node before it is erased.
  if (IndexesMeasure(stored, key)) IndexMeasure(key, nullptr);
  t->second.erase(it);
  // `t` is invalid after this, so the calls below look the tag up afresh.
  if (t->second.empty()) tags_.erase(t);
  MeasureRecordChanged(stored, key, false);
  GroupChanged(stored, key.group);
  return true;
}

// Removes a record and, for most tags, moves the rest of its list down: deleting index 1 from 0,
// 1, 2, 3 leaves 0, 1, 2, where 1 and 2 are the old 2 and 3.
bool RecordStore::Delete(EXTAG tag, const StoreKey& key) {
  const EXTAG stored = StoredTag(tag);
  if (EntryRecordPages::Holds(stored, key)) return Erase(tag, key);  // alone in its list
  auto t = tags_.find(stored);
  if (t == tags_.end() || !t->second.contains(key)) return false;
  auto& records = t->second;
  KeepBefore(stored, records, key);
  ForgetDerived(stored, key);
  Changed(stored);
  if (DeletionClosesGap(tag)) {
    // All records about to move are reported before the first one does, so the log gets each old
    // body under its old key.
    for (auto it = records.upper_bound(key); it != records.end() && it->first.SameList(key); ++it) {
      KeepBefore(stored, records, it->first);
      ForgetDerived(stored, it->first);
    }
  }
  records.erase(key);
  if (DeletionClosesGap(tag)) {
    // Move every later record of the same list down by one, lowest first.
    auto it = records.upper_bound(key);
    // A map key cannot be changed in place, so the bodies are taken out and stored again under the
    // lower index. Pointers to the old nodes end here, which is why the indexes are refreshed
    // below.
    std::vector<std::pair<StoreKey, Bytes>> moved;
    while (it != records.end() && it->first.SameList(key)) {
      moved.emplace_back(it->first, std::move(it->second));
      it = records.erase(it);
    }
    for (auto& [k, bytes] : moved) records[{k.group, k.sub, k.index - 1}] = std::move(bytes);
  }
  if (records.empty()) tags_.erase(t);
  if (stored == kTagMeasureSpec) {
    // A list closed its gap: its records moved.
    IndexMeasures();
    measureRun_ = CountMeasureRun();
  }
  GroupChanged(stored, key.group);
  return true;
}

// The next key in order, whether or not `key` itself is held.
std::optional<StoreKey> RecordStore::After(EXTAG tag, const StoreKey& key) const {
  const EXTAG stored = StoredTag(tag);
  std::optional<StoreKey> next;
  if (auto t = tags_.find(stored); t != tags_.end()) {
    if (auto it = t->second.upper_bound(key); it != t->second.end()) next = it->first;
  }
  if (stored == kTagEntry) {
    // The paged keys are (n, 0, 0): the first after `key` is n = its group
    // when its sub and index are below (0, 0), else the next number.
    const bool below = std::pair{key.sub, key.index} < std::pair{int64_t{0}, int64_t{0}};
    // No entry number follows INT32_MAX, so there the pages are asked only when the paged key
    // itself still lies ahead.
    if (key.group < INT32_MAX || below) {
      if (auto n = entryRecords_.FirstFrom(below ? key.group : key.group + 1)) {
        const StoreKey paged{*n, 0, 0};
        // Entry records may be in the pages and in the map at once; the smaller key wins, so a
        // walk visits both in one order.
        if (!next || paged < *next) next = paged;
      }
    }
  }
  return next;
}

// Other tags get key and bytes from one search. Entry records need the merged order of After; its
// key is held, so Find has a value to give.
std::optional<std::pair<StoreKey, RecordBytes>> RecordStore::RecordAfter(EXTAG tag, const StoreKey& key) const {
  const EXTAG stored = StoredTag(tag);
  if (stored == kTagEntry) {
    const std::optional<StoreKey> next = After(tag, key);
    if (!next) return std::nullopt;
    return std::make_pair(*next, *Find(tag, *next));
  }
  const auto t = tags_.find(stored);
  if (t == tags_.end()) return std::nullopt;
  const auto it = t->second.upper_bound(key);
  if (it == t->second.end()) return std::nullopt;
  return std::make_pair(it->first, RecordBytes(it->second));
}

// One above the highest number in use; holes are not filled. With 3, 7 and 0xFFFE held the answer
// is 8, with nothing held 1.
int64_t RecordStore::NewGroup(EXTAG tag) const {
  auto t = tags_.find(StoredTag(tag));
  int64_t highest = 0;
  if (t != tags_.end()) {
    // 0xFFFF asks for a new number and 0xFFFE is a fixed number of its own
    // ('ot12', 'ot59' ...): neither counts as "in use" for numbering. Keys
    // are ordered by number first: the highest below 0xFFFE is the last key
    // before the first at 0xFFFE.
    auto below = t->second.lower_bound({0xFFFE, INT64_MIN, INT64_MIN});
    if (below != t->second.begin()) highest = std::max(highest, std::prev(below)->first.group);
  }
  if (StoredTag(tag) == kTagEntry) highest = std::max(highest, entryRecords_.Highest(0xFFFE));
  return highest + 1;
}

// One bit for each number, plus a summary bit for each word that is full. With 64-bit words, group
// 130 is bit 2 of word 2, and that word's summary is bit 2 of full_[0]. The caller keeps `group`
// from 0 up to kGroups.
void RecordStore::HeldGroups::Set(int64_t group, bool held) {
  const auto word = static_cast<size_t>(group) / kWordBits;
  const uint64_t bit = uint64_t{1} << (static_cast<size_t>(group) % kWordBits);
  words_[word] = held ? words_[word] | bit : words_[word] & ~bit;
  const uint64_t fullBit = uint64_t{1} << (word % kWordBits);
  // Worked out again on each change, as clearing one bit makes a full word usable again.
  full_[word / kWordBits] = words_[word] == ~uint64_t{0} ? full_[word / kWordBits] | fullBit
                                                         : full_[word / kWordBits] & ~fullBit;
}

// Returns kGroups when nothing from `from` on is free.
int64_t RecordStore::HeldGroups::LowestFree(int64_t from) const {
  auto word = static_cast<size_t>(std::max<int64_t>(from, 0)) / kWordBits;
  if (word >= words_.size()) return kGroups;
  // The mask drops numbers below `from`. With 64-bit words, 70 and 71 held and `from` 70, word 1
  // is searched from bit 6, and bit 8 gives 72.
  const uint64_t free = ~words_[word] & (~uint64_t{0} << (static_cast<size_t>(from) % kWordBits));
  if (free != 0) return static_cast<int64_t>(word * kWordBits) + std::countr_zero(free);
  // The next word that is not full, by the summary.
  for (++word; word < words_.size();) {
    const size_t summary = word / kWordBits;
    // One summary word covers as many words as it has bits, so long full stretches are passed in
    // one step. The mask leaves out words already searched.
    const uint64_t notFull = ~full_[summary] & (~uint64_t{0} << (word % kWordBits));
    if (notFull != 0) {
      word = summary * kWordBits + static_cast<size_t>(std::countr_zero(notFull));
      // A clear summary bit promises a zero bit in this word, so the count finds a real number.
      return static_cast<int64_t>(word * kWordBits) + std::countr_zero(~words_[word]);
    }
    word = (summary + 1) * kWordBits;
  }
  return kGroups;
}

// Brings what is kept about shapes in line with the record now at `number`; null means it is gone.
// `bytes` must point at the map's own copy, since the index keeps the pointer.
void RecordStore::ShapeRecordChanged(int64_t number, const Bytes* bytes) {
  if (number > 0 && number < kIndexedShapes) {
    const auto at = static_cast<size_t>(number);
    // Grows for a record that exists; removing one past the end has nothing to clear.
    if (bytes != nullptr && at >= shapes_.size()) shapes_.resize(at + 1, nullptr);
    if (at < shapes_.size()) shapes_[at] = bytes;
  }
  if (number >= INT32_MIN && number <= INT32_MAX)
    placedShapes_.Set(static_cast<int>(number), bytes ? std::optional<RecordBytes>(*bytes) : std::nullopt);
  // A record made is a new shape, unless undo gave it back its own first.
  const bool identified = shapeIdentities_.contains(number);
  // Rewriting shape 5 keeps its identity. Deleting it drops the identity, and a shape made at 5
  // later gets a fresh one, so the two can be told apart.
  if (bytes != nullptr && !identified)
    SetShapeIdentity(number, ++lastShapeIdentity_);
  else if (bytes == nullptr && identified)
    SetShapeIdentity(number, 0);
}

uint32_t RecordStore::ShapeIdentity(int64_t number) const {
  const auto found = shapeIdentities_.find(number);
  return found == shapeIdentities_.end() ? 0 : found->second;
}

// Identity 0 stands for none and is stored as absence. The old value goes to the log before it is
// replaced.
void RecordStore::SetShapeIdentity(int64_t number, uint32_t identity) {
  const uint32_t now = ShapeIdentity(number);
  if (now == identity) return;
  if (changes_) changes_->KeepShapeIdentity(number, now);
  if (identity == 0)
    shapeIdentities_.erase(number);
  else
    shapeIdentities_.insert_or_assign(number, identity);
}

void RecordStore::GroupHeld(EXTAG storedTag, int64_t group, bool held) {
  if (heldGroups_.empty() || group < 0 || group >= HeldGroups::kGroups) return;
  // A tag without a set is skipped: LowestFreeGroup fills one from the map when first asked.
  if (const auto groups = heldGroups_.find(storedTag); groups != heldGroups_.end()) groups->second->Set(group, held);
}

// Looks in the map for what is left of a number, so it must run after the change.
void RecordStore::GroupChanged(EXTAG storedTag, int64_t group) {
  const auto t = tags_.find(storedTag);
  if (storedTag == kTagSmartShape) {
    const Bytes* bytes = nullptr;
    if (t != tags_.end())
      if (const auto it = t->second.find({group, 0, 0}); it != t->second.end()) bytes = &it->second;
    ShapeRecordChanged(group, bytes);
  }
  bool any = false;
  if (t != tags_.end()) {
    // A number may hold several records, and it becomes free when the last is gone. The lowest
    // possible key of the group finds the first one left, if there is one.
    const auto it = t->second.lower_bound({group, INT64_MIN, INT64_MIN});
    any = it != t->second.end() && it->first.group == group;
  }
  GroupHeld(storedTag, group, any);
}

int64_t RecordStore::LowestFreeGroup(EXTAG tag, int64_t from) const {
  const EXTAG stored = StoredTag(tag);
  if (stored == kTagEntry) throw std::logic_error("stand-in: LowestFreeGroup of entry link records");
  from = std::max<int64_t>(from, 0);
  const auto t = tags_.find(stored);
  // A tag without records has each number free, so the starting point is the answer.
  if (t == tags_.end()) return from;
  // A tag's held groups are made the first time it is asked about (those of
  // the shapes are kept from the start), then kept by every change.
  if (from < HeldGroups::kGroups) {
    std::unique_ptr<HeldGroups>& held = heldGroups_[stored];
    if (!held) {
      held = std::make_unique<HeldGroups>();
      for (const auto& [key, bytes] : t->second)
        if (key.group >= 0 && key.group < HeldGroups::kGroups) held->Set(key.group, true);
    }
    // Past the end of the set the result is kGroups, and the search goes on in the map from there.
    from = held->LowestFree(from);
    if (from < HeldGroups::kGroups) return from;
  }
  int64_t free = from;
  // Steps over consecutive numbers until the first hole: from 10 with groups 10, 10, 11 and 13,
  // `free` goes 11, 11, 12 and stops at 13. Several records of one group do no harm.
  for (auto it = t->second.lower_bound({from, INT64_MIN, INT64_MIN}); it != t->second.end() && it->first.group <= free;
       ++it)
    free = it->first.group + 1;
  return free;
}

// One above the group's highest `sub`, leaving out 0xFFFF, the marker that asks for a new one. A
// group without records gives 1.
int64_t RecordStore::NewSub(EXTAG tag, int64_t group) const {
  auto t = tags_.find(StoredTag(tag));
  int64_t highest = 0;
  if (t != tags_.end()) {
    for (auto it = t->second.lower_bound({group, 0, INT64_MIN}); it != t->second.end() && it->first.group == group; ++it)
      if (it->first.sub < 0xFFFF) highest = std::max(highest, it->first.sub);
  }
  return highest + 1;
}

int64_t RecordStore::NextIndex(EXTAG tag, int64_t group, int64_t sub) const {
  // A paged entry record fills index 0 of its list, so the next index there is at least 1.
  const int64_t paged = EntryRecordPages::Holds(StoredTag(tag), {group, sub, 0}) && entryRecords_.Find(group) ? 1 : 0;
  auto t = tags_.find(StoredTag(tag));
  if (t == tags_.end()) return paged;
  // The first key past the list, stepped back once, is the list's last record: indexes 0, 1 and 4
  // give 5. An empty list gives 0.
  auto it = t->second.lower_bound({group, sub + 1, INT64_MIN});
  if (it == t->second.begin()) return paged;
  --it;
  if (it->first.group != group || it->first.sub != sub) return paged;
  return std::max<int64_t>({it->first.index + 1, 0, paged});
}

// Changes the two links of an entry and leaves its other fields as they are. A paged record is
// edited in place and a missing one is made in the pages; a record in the map, or a number that is
// not positive, goes through Put.
void RecordStore::SetLinks(int32_t number, int32_t previous, int32_t next) {
  const StoreKey key{number, 0, 0};
  EDTEntry rec{};
  uint8_t* body = number > 0 ? entryRecords_.Body(number) : nullptr;
  if (body != nullptr) {
    std::memcpy(&rec, body, sizeof rec);
    if (rec.previous == previous && rec.next == next) return;
    // Must come before the copy back: this view shows the very bytes about to change.
    KeepBefore(kTagEntry, key, RecordBytes(body, sizeof rec));
    rec.previous = previous;
    rec.next = next;
    std::memcpy(body, &rec, sizeof rec);
    return;
  }
  // An entry without a link record yet (every entry of a score being
  // opened) gets one made with zeros elsewhere, paged at once.
  const auto others = tags_.find(kTagEntry);
  if (number > 0 && (others == tags_.end() || !others->second.contains(key))) {
    rec.previous = previous;
    rec.next = next;
    KeepBefore(kTagEntry, key, std::nullopt);
    entryRecords_.Set(number, RecordBytes(reinterpret_cast<const uint8_t*>(&rec), sizeof rec));
    return;
  }
  // A shorter stored record fills the front of `rec`; the fields it does not reach stay zero.
  if (const auto bytes = Find(kTagEntry, key)) std::memcpy(&rec, bytes->data(), std::min(bytes->size(), sizeof rec));
  rec.previous = previous;
  rec.next = next;
  Put(kTagEntry, key, RecordBytes(reinterpret_cast<const uint8_t*>(&rec), sizeof rec));
}

void RecordStore::ForgetDerivedOfList(EXTAG storedTag, int64_t group, int64_t sub) {
  if (derived_.empty()) return;
  // The keys sort by tag, group, sub and index, so the entries of one list stand side by side and
  // go as one range.
  const auto from = derived_.lower_bound({storedTag, {group, sub, INT64_MIN}});
  auto to = from;
  while (to != derived_.end() && to->first.first == storedTag && to->first.second.group == group &&
         to->first.second.sub == sub)
    ++to;
  derived_.erase(from, to);
}

// Copies the list's records with indexes from `from` up to, but not including, `to`. A first pass
// adds up sizes so that the image can reserve once.
ListImage RecordStore::ImageOfList(EXTAG storedTag, int64_t group, int64_t sub, int64_t from, int64_t to) const {
  ListImage image(from);
  const auto t = tags_.find(storedTag);
  if (t == tags_.end()) return image;
  const auto first = t->second.lower_bound({group, sub, from});
  const auto inList = [&](const auto& it) {
    return it != t->second.end() && it->first.group == group && it->first.sub == sub && it->first.index < to;
  };
  size_t records = 0;
  size_t bytes = 0;
  for (auto it = first; inList(it); ++it, ++records) bytes += it->second.size();
  image.Reserve(records, bytes);
  for (auto it = first; inList(it); ++it) image.Add(it->first.index, it->second);
  return image;
}

// Compares indexes and bytes from the image's starting index on; records before it do not count.
bool RecordStore::ListIs(EXTAG storedTag, int64_t group, int64_t sub, const ListImage& image) const {
  const auto t = tags_.find(storedTag);
  if (t == tags_.end()) return image.Size() == 0;
  size_t kept = 0;
  for (auto it = t->second.lower_bound({group, sub, image.From()});
       it != t->second.end() && it->first.group == group && it->first.sub == sub; ++it, ++kept) {
    // The size check comes first, because Index may not be asked for a record past the image's
    // end.
    if (kept == image.Size() || image.Index(kept) != it->first.index) return false;
    const RecordBytes bytes = image.Bytes(kept);
    if (!std::equal(bytes.begin(), bytes.end(), it->second.begin(), it->second.end())) return false;
  }
  // The list may have ended before the image did.
  return kept == image.Size();
}

int64_t RecordStore::Append(EXTAG tag, int64_t group, int64_t sub, Bytes bytes) {
  const EXTAG stored = StoredTag(tag);
  if (stored == kTagEntry) throw std::logic_error("stand-in: Append to entry link records");
  const int64_t index = NextIndex(stored, group, sub);
  // The log hears of the list before the record is there, starting at the index it will take.
  if (changes_) changes_->KeepList(stored, group, sub, index, *this);
  Put(stored, {group, sub, index}, std::move(bytes));
  return index;
}

std::map<StoreKey, RecordStore::Bytes>* RecordStore::ListRecords(EXTAG storedTag) {
  if (storedTag == kTagEntry) throw std::logic_error("stand-in: RemoveFromList of entry link records");
  const auto t = tags_.find(storedTag);
  return t == tags_.end() ? nullptr : &t->second;
}

// Announces a list edit. The result says whether the log wants the removed records, which
// KeepRemoved then hands over.
bool RecordStore::ListChanging(EXTAG storedTag, int64_t group, int64_t sub, int64_t from) {
  const bool keepRemoved = changes_ != nullptr && changes_->KeepsRemovalsFrom(storedTag, group, sub, from, *this);
  ForgetDerivedOfList(storedTag, group, sub);
  Changed(storedTag);
  return keepRemoved;
}

void RecordStore::KeepRemoved(EXTAG storedTag, int64_t group, int64_t sub, IndexedRecords removed) {
  if (changes_) changes_->KeepRemoved(storedTag, group, sub, std::move(removed));
}

// Puts records back at the indexes they had, and the ones there now move up. `records` must be in
// ascending order; their bodies are moved from. Putting B back at 1 into A, C, D at 0, 1, 2 makes
// node 3, then moves D to 3 and C to 2 and sets B at 1.
void RecordStore::PutBackIntoList(EXTAG storedTag, int64_t group, int64_t sub, IndexedRecords& records) {
  if (records.empty()) return;
  if (storedTag == kTagEntry) throw std::logic_error("stand-in: PutBackIntoList of entry link records");
  ForgetDerivedOfList(storedTag, group, sub);
  Changed(storedTag);
  auto& list = tags_[storedTag];
  // The run from the first index put back: its records move up by those put
  // back below them, into nodes made past its end.
  const int64_t from = records.front().first;
  std::vector<std::map<StoreKey, Bytes>::iterator> run;
  // The run ends at the first missing index; records beyond a gap are not picked up.
  for (auto it = list.find({group, sub, from}); it != list.end() && it->first == StoreKey{group, sub, from + static_cast<int64_t>(run.size())}; ++it)
    run.push_back(it);
  const size_t moving = run.size();
  auto end = run.empty() ? list.lower_bound({group, sub, from}) : std::next(run.back());
  for (size_t i = 0; i < records.size(); ++i)
    run.push_back(list.emplace_hint(end, StoreKey{group, sub, from + static_cast<int64_t>(moving + i)}, Bytes{}));
  // From the top down: each place takes the record put back there, or the
  // next record of the run from the top.
  size_t read = moving;
  size_t back = records.size();
  // Going down, a body moves up into a place already emptied or new. The first record put back
  // belongs at place 0, so `back` reaches 0 at the last step and no body is moved onto itself.
  for (size_t place = run.size(); place-- > 0;) {
    if (back > 0 && records[back - 1].first == from + static_cast<int64_t>(place)) {
      run[place]->second = std::move(records[--back].second);
    } else {
      // With nothing at index 1, putting back 1 and 5 makes places 1 and 2, and place 2 has no
      // record to take.
      if (read == 0) throw std::logic_error("stand-in: records put back past the end of their list");
      run[place]->second = std::move(run[--read]->second);
    }
  }
  if (storedTag == kTagMeasureSpec) {
    IndexMeasures();
    measureRun_ = CountMeasureRun();
  }
  GroupChanged(storedTag, group);
}

// The counterpart of PutBackIntoList: removes the records with the given indexes and hands back
// what was removed in `records`, ready to be put back.
void RecordStore::TakeOutOfList(EXTAG storedTag, int64_t group, int64_t sub, IndexedRecords& records) {
  if (records.empty()) return;
  std::map<StoreKey, Bytes>* list = ListRecords(storedTag);
  if (list == nullptr) throw std::logic_error("stand-in: TakeOutOfList of a list that holds nothing");
  ForgetDerivedOfList(storedTag, group, sub);
  Changed(storedTag);
  size_t next = 0;
  IndexedRecords taken;
  taken.reserve(records.size());
  RemoveFromRun(*list, group, sub, records.front().first,
                [&](int64_t index, RecordBytes) {
                  // Indexes are matched one after another, so `records` must be in ascending
                  // order. One the list lacks leaves the count short, which the check below
                  // catches.
                  const bool goes = next < records.size() && records[next].first == index;
                  if (goes) ++next;
                  return goes;
                },
                &taken);
  if (taken.size() != records.size()) throw std::logic_error("stand-in: TakeOutOfList of records the list does not hold");
  records = std::move(taken);
  ListChanged(storedTag, group);
}

// Closes a list edit. An emptied map is dropped first, so a pointer to it is no longer valid after
// this call.
void RecordStore::ListChanged(EXTAG storedTag, int64_t group) {
  if (const auto t = tags_.find(storedTag); t != tags_.end() && t->second.empty()) tags_.erase(t);
  if (storedTag == kTagMeasureSpec) {
    IndexMeasures();
    measureRun_ = CountMeasureRun();
  }
  GroupChanged(storedTag, group);
}

// Swaps the list's records from image.From() on with those in the image. Doing it twice brings
// back the first state.
void RecordStore::ExchangeList(EXTAG storedTag, int64_t group, int64_t sub, ListImage& image) {
  ListImage now = ImageOfList(storedTag, group, sub, image.From());
  ForgetDerivedOfList(storedTag, group, sub);
  Changed(storedTag);
  auto& records = tags_[storedTag];
  // After the erasing, `it` stands just behind the list, which is where each record of the image
  // belongs, so it serves as the hint throughout.
  auto it = records.lower_bound({group, sub, image.From()});
  while (it != records.end() && it->first.group == group && it->first.sub == sub) it = records.erase(it);
  for (size_t i = 0; i < image.Size(); ++i) {
    const RecordBytes bytes = image.Bytes(i);
    records.emplace_hint(it, StoreKey{group, sub, image.Index(i)}, Bytes(bytes.begin(), bytes.end()));
  }
  if (records.empty()) tags_.erase(storedTag);
  image = std::move(now);
  if (storedTag == kTagMeasureSpec) {
    IndexMeasures();
    measureRun_ = CountMeasureRun();
  }
  GroupChanged(storedTag, group);
}

void RecordStore::EraseEntryDetails(int32_t entryNumber) {
  EraseEntryDetails(entryNumber, [](EXTAG) { return true; });
}

// Entry details keep the entry number in `group`, so one range in each such map holds them. `goes`
// chooses the tags.
void RecordStore::EraseEntryDetails(int32_t entryNumber, const std::function<bool(EXTAG)>& goes) {
  for (auto t = tags_.begin(); t != tags_.end();) {
    if (KeyShapeOf(t->first) == KeyShape::EntryDetail && goes(t->first)) {
      auto& records = t->second;
      for (auto it = records.lower_bound({entryNumber, INT64_MIN, INT64_MIN});
           it != records.end() && it->first.group == entryNumber;) {
        KeepBefore(t->first, records, it->first);
        ForgetDerived(t->first, it->first);
        Changed(t->first);
        it = records.erase(it);
      }
      // This does not erase from tags_, so `t` is still valid for the step below.
      GroupChanged(t->first, entryNumber);
    }
    // A map left empty is dropped, and erase gives the next tag.
    t = t->second.empty() ? tags_.erase(t) : std::next(t);
  }
}

}  // namespace finale_standin::detail
