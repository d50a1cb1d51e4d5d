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

const PastedCopies* DocumentData::CopiesOf(int32_t origin) const {
  const auto found = pastedCopies_.find(origin);
  return found == pastedCopies_.end() ? nullptr : &found->second;
}

void DocumentData::SetCopiesOf(int32_t origin, std::optional<PastedCopies> copies) {
  if (copies && copies->empty()) copies.reset();
  const PastedCopies* before = CopiesOf(origin);
  if (!before && !copies) return;
  if (before && copies && *before == *copies) return;
  if (changes_) changes_->KeepCopiesOf(origin, before);
  if (before)
    for (const PastedCopy& copy : *before)
      if (const auto it = originOf_.find(copy.copy); it != originOf_.end() && it->second == origin) originOf_.erase(it);
  if (copies)
    for (const PastedCopy& copy : *copies) originOf_.insert_or_assign(copy.copy, origin);
  Assign(pastedCopies_, origin, copies);
}

void DocumentData::AddCopy(int32_t origin, PastedCopy copy) {
  auto list = pastedCopies_.lower_bound(origin);
  const bool held = list != pastedCopies_.end() && list->first == origin;
  if (changes_) changes_->KeepCopiesOf(origin, held ? &list->second : nullptr);
  if (!held) list = pastedCopies_.emplace_hint(list, origin, PastedCopies{});
  originOf_.insert_or_assign(copy.copy, origin);
  list->second.push_back(std::move(copy));
}

int32_t DocumentData::OriginOf(int32_t entry) const {
  const auto found = originOf_.find(entry);
  return found == originOf_.end() ? entry : found->second;
}

const PastedCopy* DocumentData::AsCopy(int32_t entry) const {
  const auto origin = originOf_.find(entry);
  if (origin == originOf_.end()) return nullptr;
  const PastedCopies* copies = CopiesOf(origin->second);
  if (copies == nullptr) return nullptr;
  const auto copy =
      std::find_if(copies->begin(), copies->end(), [entry](const PastedCopy& c) { return c.copy == entry; });
  return copy == copies->end() ? nullptr : &*copy;
}

void DocumentData::SetFonts(std::vector<std::u16string> fonts) {
  if (fonts == fonts_) return;
  if (changes_) changes_->KeepFonts(fonts_);
  fonts_ = std::move(fonts);
}

void DocumentData::RecordChangesInto(DocumentChanges* changes) {
  changes_ = changes;
  records.RecordChangesInto(changes);
  pool.RecordChangesInto(changes);
}

}  // namespace finale_standin::detail
