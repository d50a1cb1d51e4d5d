/*
 * Loads one staff list into memory, works out the spacing when staves are added, inserted or
 * removed, and writes the list back. LoadSystem fills Items and remembers the list number in
 * list_, which CheckUpdate and NewStaff reuse. Insert and Remove change only Items, so SaveSystem
 * must follow to store their result, while NewStaff reloads and saves by itself. Positions fall
 * from top to bottom, so the distance to the next staff is normally negative.
 */
#include "model/instruments.h"

#include <array>
#include <charconv>
#include <string_view>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/record_keys.h"
#include "model/model_texts.h"

namespace {

constexpr int kMaxStaves = 1000;          // staff-usage records read per list
constexpr int32_t kDefaultGap = -200;     // distance used where none can be measured
constexpr int32_t kSmallestGap = -100;    // distances above this are replaced by kDefaultGap
constexpr EXTAG kNameBlockTag = kTagRawTextBlock;

// Distances are negative, so "greater" means too close or inverted: -60 and 40 both become -200,
// while -150 stays.
int32_t Clamped(int32_t distance) { return distance > kSmallestGap ? kDefaultGap : distance; }

// Built in one string: every staff list loaded names its staves, a system's
// list each time a dialog shows the system.
eu16string Placeholder(int staff) {
  const std::string_view opening = Host.language == 1 ? "[System " : "[Staff ";
  std::array<char, 16> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), staff);
  eu16string::unit_string units(opening.begin(), opening.end());
  if (error == std::errc{}) units.append(digits.data(), end);
  units += u']';
  return eu16string(units);
}

// Duplicates a name block so that the new staff owns its own text.
int16_t CopyNameBlock(int16_t number) {
  if (number == 0) return 0;
  EDTTextBlock2004 block{};
  // When the block does not load, `block` stays zeroed and the text is empty.
  const eu16string text = model_texts::ReadTextBlock(number, false, &block);
  // The loaded record still carries the source's raw text number; -1 detaches the copy from it.
  block.rawText = -1;
  int16_t copy = -1;
  // On failure the new staff gets 0, no name block, rather than sharing the source's.
  return model_texts::WriteTextBlock(copy, block, text, kNameBlockTag) ? copy : 0;
}

}  // namespace

void TInstruments::LoadSystem(int list) {
  list_ = static_cast<int16_t>(list);
  Items.clear();
  for (int index = 0; index < kMaxStaves; ++index) {
    TInstrRec rec;
    // The first index without a record ends the list.
    if (!fx_loadIU(static_cast<unsigned short>(list), static_cast<short>(index), rec.Record)) break;
    rec.Name = model_texts::StaffName(rec.Record.staff);
    if (rec.Name.Length() == 0) rec.Name = Placeholder(rec.Record.staff);
    Items.push_back(rec);
  }
}

bool TInstruments::CheckUpdate(int staff) {
  if (Items.empty()) return false;
  // A negative staff stands for the last slot; a staff missing from the snapshot gives slot 0 and
  // no reload.
  const int slot = staff < 0 ? Count() : InstToSlot(staff);
  if (slot == 0) return false;
  EDTInstrumentUsed probe{};
  if (fx_loadIU(static_cast<unsigned short>(list_), static_cast<short>(slot - 1), probe)) return false;
  LoadSystem(list_);
  return true;
}

bool TInstruments::SaveSystem(int list) {
  list_ = static_cast<int16_t>(list);
  const auto cmper = static_cast<unsigned short>(list);
  bool saved = true;
  // The save call stands before `&& saved`, so one refused record does not keep the later ones
  // from being written.
  for (int index = 0; index < Count(); ++index)
    saved = fx_saveIU(cmper, static_cast<short>(index), Items[static_cast<size_t>(index)].Record) && saved;
  EDTInstrumentUsed surplus{};
  // Asks again for the index just past the snapshot until nothing loads there. A refused deletion
  // has to leave the loop, since the same record would load again without end.
  while (fx_loadIU(cmper, static_cast<short>(Count()), surplus)) {
    if (!fx_deleteIU(cmper, static_cast<short>(Count()))) return false;
  }
  return saved;
}

int TInstruments::InstToSlot(int staff) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Record.staff == staff) return static_cast<int>(i) + 1;
  return 0;
}

int TInstruments::SlotToInst(int slot) const {
  if (slot < 1 || slot > Count()) return 0;
  return Items[static_cast<size_t>(slot - 1)].Record.staff;
}

bool TInstruments::NewStaff(int slot, bool copyFromStaff, bool clearWord12) {
  if (slot > Count()) slot = Count();
  if (slot < 0) slot = 0;
  EDataID key = OtherKey(0xFFFF, 0);
  EDTStaffSpec2014 fresh{};
  if (FX_CreateEData(kTagStaffSpec, &key, &fresh, sizeof fresh, kVersionCurrent) == 0) return false;
  // The key was passed with 0xFFFF; after the creation it holds the new staff's number.
  const int newStaff = key.other.cmper;

  // The new staff takes over the whole specification of the staff at `slot`, except that its names
  // are either duplicated or emptied. With slot 0 there is no source and the zeroed record stays.
  if (slot >= 1) {
    EDTStaffSpec2014 spec{};
    EDataID sourceKey = OtherKey(SlotToInst(slot), 0);
    uint32_t size = sizeof spec;
    if (FX_LoadEData(kTagStaffSpec, &sourceKey, &spec, &size, kVersionCurrent) != 0) {
      if (copyFromStaff) {
        spec.fullNameBlock = CopyNameBlock(spec.fullNameBlock);
        spec.abbrNameBlock = CopyNameBlock(spec.abbrNameBlock);
      } else {
        spec.fullNameBlock = 0;
        spec.abbrNameBlock = 0;
      }
      if (clearWord12) spec.word12 = 0;
      EDataID newKey = OtherKey(newStaff, 0);
      FX_SaveEData(kTagStaffSpec, &newKey, &spec, sizeof spec, kVersionCurrent);
    }
  }

  // Replaces Items by the host's list, so snapshot edits not yet saved are lost here.
  LoadSystem(list_);
  TInstrRec added;
  const int found = InstToSlot(newStaff);
  if (found > 0) {
    added = Items[static_cast<size_t>(found - 1)];
    // Taken out of the place the host gave it, to be put back at `slot` below.
    Items.erase(Items.begin() + (found - 1));
  } else {  // a list other than the score's does not receive the staff by itself
    added.Record.staff = static_cast<int16_t>(newStaff);
    added.Record.position = Items.empty() ? 0 : Items.back().Record.position;
    added.Name = model_texts::StaffName(newStaff);
    if (added.Name.Length() == 0) added.Name = Placeholder(newStaff);
  }
  // Items may have changed length in the reload, and the insertion below needs a slot no greater
  // than Count().
  if (slot > Count()) slot = Count();

  // The new staff takes the place of the one now at its slot, and that staff and those after it
  // move by the gap above it. With positions 0, -200, -450 and slot 1 the gap is -200: the new
  // staff stands at -200 and the others go to -400 and -650.
  if (copyFromStaff && slot < Count()) {
    const auto at = static_cast<size_t>(slot);
    int32_t gap = kDefaultGap;
    if (slot >= 1)
      gap = Items[at].Record.position - Items[at - 1].Record.position;
    else if (Count() >= 2)
      gap = Items[1].Record.position - Items[0].Record.position;
    added.Record.position = Items[at].Record.position;
    for (size_t i = at; i < Items.size(); ++i) Items[i].Record.position += gap;
  }
  Items.insert(Items.begin() + slot, added);
  SaveSystem(list_);
  return true;
}

// Averages the staff's distances in `reference` with those around the insertion point. Say the
// staff stands at -300 in the reference between 0 and -500, and goes between 0 and -240 here: it
// lands at (-300 - 240) / 2 = -270. The next staff should be (-200 - 240) / 2 = -220 below it, so
// it shifts by -220 - 30 = -250 to -490.
void TInstruments::Insert(const TInstrRec& record, int afterStaff, const TInstruments& reference) {
  TInstrRec rec = record;
  const int r = reference.InstToSlot(rec.Record.staff);
  auto refPos = [&reference](int slot) { return reference.Items[static_cast<size_t>(slot - 1)].Record.position; };
  auto pos = [this](int slot) { return Items[static_cast<size_t>(slot - 1)].Record.position; };

  const int32_t gapBelowRef = (r >= 1 && r < reference.Count()) ? refPos(r + 1) - refPos(r) : kDefaultGap;
  const int s = afterStaff == 0 ? 0 : InstToSlot(afterStaff);

  // An `afterStaff` that is not in the list also puts the staff at the top. In an empty list it
  // keeps the position it came with.
  if (s == 0) {
    if (Items.empty()) {
      Items.push_back(rec);
      return;
    }
    const int32_t gap = Clamped(gapBelowRef);
    rec.Record.position = pos(1);
    for (auto& item : Items) item.Record.position += gap;
    Items.insert(Items.begin(), rec);
    return;
  }

  const bool hasNext = s < Count();
  // The first staff has nothing above it, so the distance below it stands in, or the reference's
  // when it is alone.
  const int32_t above = s > 1 ? pos(s) - pos(s - 1) : (hasNext ? pos(s + 1) - pos(s) : gapBelowRef);
  const int32_t below = hasNext ? pos(s + 1) - pos(s) : above;
  const int32_t aboveRef = r > 1 ? refPos(r) - refPos(r - 1) : gapBelowRef;
  rec.Record.position = pos(s) + Clamped((aboveRef + above) / 2);
  if (hasNext) {
    // Clamped applies to the shift, not to the resulting distance: a shift above -100 becomes
    // -200.
    const int32_t shift = Clamped((gapBelowRef + below) / 2 - (pos(s + 1) - rec.Record.position));
    for (size_t i = static_cast<size_t>(s); i < Items.size(); ++i) Items[i].Record.position += shift;
  }
  Items.insert(Items.begin() + s, rec);
}

void TInstruments::Remove(int staff) {
  const int slot = InstToSlot(staff);
  if (slot == 0) return;
  const auto at = static_cast<size_t>(slot - 1);
  // From 0, -200, -450 the middle staff has distance -250, and the last one moves up to -200.
  // Removing the last staff moves nothing.
  const int32_t distance = slot < Count() ? Items[at + 1].Record.position - Items[at].Record.position : 0;
  Items.erase(Items.begin() + static_cast<long>(at));
  for (size_t i = at; i < Items.size(); ++i) Items[i].Record.position -= distance;
}
