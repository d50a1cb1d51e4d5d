/*
 * Keeps a document's measure keys, staff times, fonts and pasted copies, and reports their changes
 * to the undo step being recorded. The setters share one order: return if nothing would change,
 * hand the old value to changes_, then write; writing first would give the step the new value as
 * the former one. Copies live in a map by entry and in two ordered indexes, which SetCopy updates
 * together so that searches by origin are range lookups.
 */
#include "document_data.h"

#include "document_changes.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace finale_standin::detail {
namespace {

// Sets map[key], or removes it for nullopt.
template <typename Map, typename Value>
void Assign(Map& map, const typename Map::key_type& key, const std::optional<Value>& value) {
  if (value)
    map.insert_or_assign(key, *value);
  else
    map.erase(key);
}

template <typename Map>
std::optional<typename Map::mapped_type> Lookup(const Map& map, const typename Map::key_type& key) {
  auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

}  // namespace

// A measure past the end and an empty slot both read as no key.
std::optional<uint16_t> DocumentData::Key(int16_t measure) const {
  if (measure < 0 || static_cast<size_t>(measure) >= keys_.size()) return std::nullopt;
  return keys_[static_cast<size_t>(measure)];
}

void DocumentData::SetKey(int16_t measure, std::optional<uint16_t> word) {
  if (measure < 0) throw std::logic_error("stand-in: a key for measure " + std::to_string(measure));
  const std::optional<uint16_t> before = Key(measure);
  if (before == word) return;
  if (changes_) changes_->KeepKey(measure, before);
  const auto at = static_cast<size_t>(measure);
  // Reached only with a real key, as nullopt past the end equals what was there. Setting measure 5
  // first makes slots 0 to 5, with 0 to 4 empty.
  if (at >= keys_.size()) keys_.resize(at + 1);
  keys_[at] = word;
}

std::optional<StaffTime> DocumentData::OwnTime(StaffMeasure at) const { return Lookup(ownTimes_, at); }

void DocumentData::SetOwnTime(StaffMeasure at, std::optional<StaffTime> time) {
  const std::optional<StaffTime> before = OwnTime(at);
  if (before == time) return;
  if (changes_) changes_->KeepOwnTime(at, before);
  Assign(ownTimes_, at, time);
}

const PastedCopy* DocumentData::AsCopy(int32_t entry) const {
  const auto found = copies_.find(entry);
  return found == copies_.end() ? nullptr : &found->second;
}

// Looks one step back only: an entry that is no copy is its own origin.
int32_t DocumentData::OriginOf(int32_t entry) const {
  const PastedCopy* copy = AsCopy(entry);
  return copy ? copy->origin : entry;
}

void DocumentData::SetCopy(int32_t entry, std::optional<PastedCopy> copy) {
  const auto held = copies_.find(entry);
  if (held == copies_.end() && !copy) return;
  if (held != copies_.end() && copy && held->second == *copy) return;
  if (changes_) changes_->KeepCopy(entry, held == copies_.end() ? nullptr : &held->second);
  // The index keys are built from the old copy, so they must go before the copy itself is erased.
  if (held != copies_.end()) {
    const PastedCopy& was = held->second;
    copiesByOrigin_.erase({was.origin, was.pasted, entry});
    copiesByMeasure_.erase({was.origin, was.measure, was.pasted, entry});
    copies_.erase(held);
  }
  if (!copy) return;
  copiesByOrigin_.insert({copy->origin, copy->pasted, entry});
  copiesByMeasure_.insert({copy->origin, copy->measure, copy->pasted, entry});
  copies_.emplace(entry, std::move(*copy));
}

// A half-open range, ordered by paste and then by entry number.
std::pair<DocumentData::CopiesByPaste::const_iterator, DocumentData::CopiesByPaste::const_iterator>
DocumentData::CopiesOf(int32_t origin) const {
  return {copiesByOrigin_.lower_bound({origin, 0, INT32_MIN}),
          copiesByOrigin_.upper_bound({origin, UINT64_MAX, INT32_MAX})};
}

// Walks the origin's copies of one paste, so the lowest matching entry number wins.
std::optional<int32_t> DocumentData::CopyPastedFrom(int32_t origin, int32_t source, uint64_t pasted) const {
  for (auto at = copiesByOrigin_.lower_bound({origin, pasted, INT32_MIN});
       at != copiesByOrigin_.end() && std::get<0>(*at) == origin && std::get<1>(*at) == pasted; ++at)
    if (copies_.at(std::get<2>(*at)).source == source) return std::get<2>(*at);
  return std::nullopt;
}

// Both measures are included, and `first` must not be greater than `last`, or the range would run
// backwards.
std::pair<DocumentData::CopiesByMeasure::const_iterator, DocumentData::CopiesByMeasure::const_iterator>
DocumentData::CopiesIn(int32_t origin, int16_t first, int16_t last) const {
  return {copiesByMeasure_.lower_bound({origin, first, 0, INT32_MIN}),
          copiesByMeasure_.upper_bound({origin, last, UINT64_MAX, INT32_MAX})};
}

// The first element at or after the origin's lowest possible key settles it without a walk.
bool DocumentData::HasCopies(int32_t origin) const {
  const auto at = copiesByOrigin_.lower_bound({origin, 0, INT32_MIN});
  return at != copiesByOrigin_.end() && std::get<0>(*at) == origin;
}

void DocumentData::SetFonts(std::vector<std::u16string> fonts) {
  if (fonts == fonts_) return;
  if (changes_) changes_->KeepFonts(fonts_);
  fonts_ = std::move(fonts);
}

// Records, pool and the setters here must report to the same step. Null stops the setters'
// reports; the pointer is not owned, so the step must outlive its use here.
void DocumentData::RecordChangesInto(DocumentChanges* changes) {
  changes_ = changes;
  records.RecordChangesInto(changes);
  pool.RecordChangesInto(changes);
}

}  // namespace finale_standin::detail
