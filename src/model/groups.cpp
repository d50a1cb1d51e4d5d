/*
 * Takes a copy of the group records of staff list 0 and answers questions about them by staff
 * number or by slot. Membership and size are judged by slots, which TInstruments translates from
 * staff numbers, so the same group can have a different size for another staff list. The copy goes
 * stale when the document changes; CheckUpdate probes for that and reloads.
 */
#include "model/groups.h"

#include <stdexcept>

#include "host/fx_records.h"
#include "model/instruments.h"
#include "model/model_texts.h"

namespace {

constexpr int kMaxGroups = 100;
constexpr int kNoSize = 9999;  // larger than any group

}  // namespace

void TGroups::LoadSystem(bool makePlaceholders, bool skipSingleStaff) {
  Items.clear();
  for (int number = 1; number <= kMaxGroups; ++number) {
    TGroupRec rec;
    // Group numbers may have gaps, so a failed load skips the number and the search runs on to
    // 100; this is why Number can differ from the position in Items.
    if (!fx_loadgroupspec(0, static_cast<short>(number), rec.Record)) continue;
    rec.Number = static_cast<int16_t>(number);
    rec.Name = model_texts::ReadTextBlock(rec.Record.fullNameBlock, true, nullptr);
    if (rec.Name.Length() == 0) rec.Name = model_texts::ReadTextBlock(rec.Record.abbrNameBlock, true, nullptr);
    if (rec.Name.Length() == 0 && makePlaceholders) {
      rec.Name = eu16string("[Group ");
      rec.Name += IntToEu16Str(number);
      rec.Name += ']';
    }
    if (skipSingleStaff && rec.Record.firstStaff == rec.Record.lastStaff) continue;
    Items.push_back(rec);
  }
}

bool TGroups::CheckUpdate(TInstruments& instruments) {
  if (Items.empty()) return false;
  const TGroupRec& last = Items.back();
  EDTGroupSpec probe{};
  if (!fx_loadgroupspec(static_cast<unsigned short>(instruments.List()), last.Number, probe)) {
    instruments.LoadSystem(instruments.List());
    LoadSystem(false, false);
    return true;
  }
  // The group's own last staff is the one whose disappearance matters.
  const bool lastStaffGone = instruments.CheckUpdate(last.Record.lastStaff);
  // Both checks run before either result is tested, so the second is made even when the first
  // reports a change.
  const bool lastSlotGone = instruments.CheckUpdate(-1);
  if (!lastStaffGone && !lastSlotGone) return false;
  LoadSystem(false, false);
  return true;
}

int TGroups::CountGroupsThatStartAt(int staff) const {
  int count = 0;
  for (const auto& g : Items)
    if (g.Record.firstStaff == staff) ++count;
  return count;
}

int TGroups::NthGroupNumThatStartsAt(int staff, int n) const {
  int seen = 0;
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Record.firstStaff == staff && ++seen == n) return static_cast<int>(i) + 1;
  return 0;
}

const TGroupRec& TGroups::NthGroupThatStartsAt(int staff, int n) const {
  const int position = NthGroupNumThatStartsAt(staff, n);
  if (position == 0) throw std::out_of_range("TGroups::NthGroupThatStartsAt: no such group");
  return Items[static_cast<size_t>(position - 1)];
}

int TGroups::GroupSize(int group, const TInstruments& instruments) const {
  if (group < 0 || group >= Count()) return 0;
  const auto& g = Items[static_cast<size_t>(group)].Record;
  const int first = instruments.InstToSlot(g.firstStaff);
  const int last = instruments.InstToSlot(g.lastStaff);
  int size = 0;
  // Only slots that exist are counted: a group over slots 3 to 5 in a list of 4 slots has size 2.
  for (int s = 1; s <= instruments.Count(); ++s)
    if (first <= s && s <= last) ++size;
  return size;
}

eu16string TGroups::SmallestGroupNameFor(int staff, const TInstruments& instruments) const {
  const int slot = instruments.InstToSlot(staff);
  if (slot == 0) return {};
  int best = -1;
  int bestSize = kNoSize;
  for (int i = 0; i < Count(); ++i) {
    const TGroupRec& g = Items[static_cast<size_t>(i)];
    // The length test comes first because units()[0] needs a character. A name opening with '[' is
    // passed over, which excludes the placeholders made by LoadSystem.
    if (g.Name.Length() == 0 || g.Name.units()[0] == '[') continue;
    const int first = instruments.InstToSlot(g.Record.firstStaff);
    const int last = instruments.InstToSlot(g.Record.lastStaff);
    if (slot < first || slot > last) continue;
    const int size = GroupSize(i, instruments);
    // Of groups with 4 and 2 slots around the staff the one with 2 wins; at equal size the earlier
    // group stays.
    if (size < bestSize) {
      best = i;
      bestSize = size;
    }
  }
  if (best < 0) return {};
  eu16string name = Items[static_cast<size_t>(best)].Name;
  name += ' ';
  return name;
}
