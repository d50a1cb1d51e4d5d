// New Spacing's entry hooks.
#include "tools/spacing/new_spacing/hooks.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "forms/utility_ids.h"
#include "host/durations.h"
#include "host/fx_records.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

constexpr CheckRow kRemoveTuplets{"removeTuplets", 16, u"Remove tuplets created by preprocessing?"};
constexpr OptionRow kOptionRows[] = {kRemoveTuplets};

// An entry holds at most this many tuplets.
constexpr short kTupletSlots = 10;
// A tuplet record counts its notes and their time in 16 bits.
constexpr int kMostTupletNotes = std::numeric_limits<int16_t>::max();
// The tie-start bit of the first note the first run may have set.
constexpr uint32_t kTieStart = 0x40000000;

// Orders change records and entry numbers by entry number.
struct ByEntryNumber {
  bool operator()(const TNSPchanges& a, int32_t b) const { return a.entryNumber < b; }
  bool operator()(int32_t a, const TNSPchanges& b) const { return a < b.entryNumber; }
};

}  // namespace

void TNSPchangeList::Add(const TNSPchanges& change) {
  // For finds records by entry number, and 0 stands for a record that names no entry.
  if (change.entryNumber == 0) return;
  // Only a step backwards breaks the order. Equal numbers keep it, since an entry may have several
  // records, which stay in the order added.
  if (!changes_.empty() && changes_.back().entryNumber > change.entryNumber) ordered_ = false;
  // The array may move here, and the next look-up may reorder it, so a span returned by For must
  // not be kept across an Add.
  changes_.push_back(change);
  indexed_ = false;
  if (change.removed != 0) removed_.push_back(change);
}

// Called from the const For at the first look-up after an addition, which is why the members it
// changes are mutable. If starts_ is empty afterwards, although there are records, the numbers lie
// too far apart for a table and For searches by halving.
void TNSPchangeList::Order() const {
  indexed_ = true;
  starts_.clear();
  if (changes_.empty()) return;
  const auto [low, high] = std::minmax_element(
      changes_.begin(), changes_.end(),
      [](const TNSPchanges& a, const TNSPchanges& b) { return a.entryNumber < b.entryNumber; });
  // The table by entry number, when it is not much larger than the records:
  // it orders them too (each entry's in the order added).
  constexpr int64_t kSpreadAllowed = 4;
  constexpr int64_t kSpreadAlways = 4096;
  const int64_t spread = int64_t{high->entryNumber} - low->entryNumber + 1;
  // With 100 records the table is built for a spread of up to 4 * 100 + 4096 = 4496 entry numbers.
  if (spread <= kSpreadAllowed * static_cast<int64_t>(changes_.size()) + kSpreadAlways) {
    first_ = low->entryNumber;
    starts_.assign(static_cast<size_t>(spread) + 1, 0);
    // Each record is counted one place above its own, so that the running sum turns counts into
    // starts. Entries 5, 7, 5 give 0 2 0 1 and then 0 2 2 3: entry 5 has places 0 and 1, entry 6
    // none, entry 7 place 2.
    for (const TNSPchanges& change : changes_) ++starts_[static_cast<size_t>(change.entryNumber - first_) + 1];
    for (size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
    if (!ordered_) {
      // Holds the next free place of each entry. Records are handed out in the order they were
      // added, so those of one entry keep that order.
      std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
      std::vector<uint32_t> order(changes_.size());
      for (size_t i = 0; i < changes_.size(); ++i)
        order[next[static_cast<size_t>(changes_[i].entryNumber - first_)]++] = static_cast<uint32_t>(i);
      std::vector<TNSPchanges> ordered;
      ordered.reserve(changes_.size());
      for (const uint32_t i : order) ordered.push_back(changes_[i]);
      changes_.swap(ordered);
    }
  } else if (!ordered_) {
    // By entry number, then by the order added.
    std::vector<std::pair<int32_t, uint32_t>> order(changes_.size());
    for (size_t i = 0; i < changes_.size(); ++i) order[i] = {changes_[i].entryNumber, static_cast<uint32_t>(i)};
    // The index as second key keeps the records of one entry in the order added, which std::sort
    // alone does not promise.
    std::sort(order.begin(), order.end());
    std::vector<TNSPchanges> ordered;
    ordered.reserve(changes_.size());
    for (const auto& [number, i] : order) ordered.push_back(changes_[i]);
    changes_.swap(ordered);
  }
  ordered_ = true;
}

std::span<const TNSPchanges> TNSPchangeList::For(int32_t entryNumber) const {
  if (changes_.empty()) return {};
  if (!indexed_) Order();
  if (!starts_.empty()) {
    const int64_t k = int64_t{entryNumber} - first_;
    // The last element of starts_ is only an end mark, so k + 1 must still lie inside the table.
    // Numbers below or above the range have no records.
    if (k < 0 || k + 1 >= static_cast<int64_t>(starts_.size())) return {};
    const uint32_t from = starts_[static_cast<size_t>(k)];
    return {changes_.data() + from, starts_[static_cast<size_t>(k) + 1] - from};
  }
  const auto [from, to] = std::equal_range(changes_.begin(), changes_.end(), entryNumber, ByEntryNumber{});
  return {changes_.data() + (from - changes_.begin()), static_cast<size_t>(to - from)};
}

TNSPchangeList& SpacingChanges(TMiscKernel& run) { return run.State<NewSpacingState>().changes; }

bool HandleExtraNotes(EXENTRY& entry, EXTGF2005a* frame, int index, const EDTMeasureSpec2014&,
                      int32_t measureDuration, TNSPchanges& change) {
  if (frame == nullptr || index < 0 || index >= frame->entryCount) return false;
  short count = 0;
  if ((entry.flags & kEntryHasTuplets) != 0) {
    for (short i = 0; i < kTupletSlots; ++i) {
      EDTTuplet2005 existing{};
      // A gap does not end the search: with slots 0 and 2 in use count becomes 3, and the new
      // tuplet goes behind all the existing ones.
      if (fx_loadtuplet(entry.entryNumber, i, existing)) count = static_cast<short>(i + 1);
    }
  }
  const int64_t start = entry.position;
  // The entry must cross the measure's end: in a measure of 4096, one at 3072 lasting 2048 passes,
  // while one ending exactly at 4096 does not.
  if (!(start < measureDuration && measureDuration < start + entry.actualDuration)) return false;
  // An entry already inside a tuplet is never squeezed again.
  if (entry.actualDuration != entry.duration) return false;
  const EXENTRY& last = frame->entries[frame->entryCount - 1];
  // The time the entries take from this one to the layer's end; b is what the measure has left for
  // them. In the example above, with no entry following, a is 2048 and b is 1024.
  const int32_t a = static_cast<int32_t>(int64_t{last.position} + last.actualDuration - start);
  const int32_t b = static_cast<int32_t>(measureDuration - start);
  int notesCount = 0;
  int notesUnit = 1;
  int timeCount = 0;
  int timeUnit = 1;
  CalcNumDen(a, notesCount, notesUnit);
  CalcNumDen(b, timeCount, timeUnit);
  // A tuplet whose counts its record cannot hold is not made.
  if (notesCount <= 0 || timeCount <= 0 || notesCount > kMostTupletNotes || timeCount > kMostTupletNotes) return false;
  EDTTuplet2005 tuplet{};
  tuplet.count = static_cast<int16_t>(notesCount);
  tuplet.unit = static_cast<int16_t>(notesUnit);
  tuplet.inTheTimeOf = static_cast<int16_t>(timeCount);
  tuplet.referenceUnit = static_cast<int16_t>(timeUnit);
  fx_savetuplet(entry.entryNumber, count, tuplet);
  // Stored as the slot plus one, so that 0 can mean no tuplet; PostProcessor takes the one off
  // again.
  change.tupletIndex = count + 1;
  change.entryNumber = entry.entryNumber;
  entry.flags |= kEntryHasTuplets;
  for (int i = index; i < frame->entryCount; ++i) {
    EXENTRY& e = frame->entries[i];
    // Distances from start shrink by b / a: with 1024 / 2048 an entry 1024 after start moves to
    // 512 after it. The products are formed in 64 bits because they can exceed 32, and start was
    // copied earlier, so changing the first entry does not disturb the rest.
    e.position = static_cast<int32_t>(start + (int64_t{e.position} - start) * b / a);
    e.actualDuration = static_cast<int32_t>(int64_t{e.actualDuration} * b / a);
  }
  return true;
}

bool PostProcessor(TMiscKernel& run, EXENTRY& entry) {
  const TNSPchangeList& changes = SpacingChanges(run);
  if (changes.Empty()) return false;
  const bool removeTuplets = kRemoveTuplets.Checked(run.OptionValues);
  bool changed = false;
  for (const TNSPchanges& change : changes.For(entry.entryNumber)) {
    // The fields name what the first run did, so the opposite is done here: a cleared flag is set
    // again and a set bit is cleared.
    if (change.lyricCleared != 0) {
      entry.flags |= kEntryHasLyrics;
      changed = true;
    }
    if (change.graceSpacingSet != 0) {
      entry.flags2 = static_cast<uint16_t>(entry.flags2 & ~kEntry2Ignore);
      changed = true;
    }
    if (change.hiddenCleared != 0) {
      entry.flags |= kEntryHidden;
      changed = true;
    }
    if (change.glissandoSet != 0) {
      // The bit the first run set is cleared, not toggled: a tie the user
      // took away in between stays away.
      entry.notes[0].flags &= ~kTieStart;
      changed = true;
    }
    if (removeTuplets && change.tupletIndex > 0) {
      fx_deleteentrydetail(kTagTuplet, entry.entryNumber, change.tupletIndex - 1);
      // Index 1 means HandleExtraNotes found no tuplet on the entry before adding its own, so the
      // flag goes too. With index 3 there was one in slot 1 already, and the flag must stay.
      if (change.tupletIndex == 1 && (entry.flags & kEntryHasTuplets) != 0) entry.flags &= ~kEntryHasTuplets;
      changed = true;
    }
  }
  return changed;
}

ToolOptionRows NewSpacingHookOptionRows() { return {kUtilityNewSpacing, kOptionRows}; }
