#include "tools/common/rest_padding.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

#include "engine/run_globals.h"
#include "host/durations.h"
#include "host/entry_frames.h"
#include "host/entry_geometry.h"
#include "host/fx_records.h"

namespace {

constexpr int32_t kWholeRest = 4096;
constexpr int kMostEntries = std::numeric_limits<int16_t>::max();  // a frame's entry count is 16-bit
// Where a placed rest sits, in steps before the clef and key corrections: a
// rest shorter than a whole one, and a whole rest or longer, which hangs a
// step pair lower.
constexpr int kShortRestLevel = -8;
constexpr int kLongRestLevel = -10;

// The clef and key corrections of a placed rest on the staff, taken once.
struct RestPlacement {
  int staff = 0;
  int measure = 0;
  uint16_t writtenKey = 0;
  uint16_t shownKey = 0;
  EDTStaffSpec2014 spec{};

  RestPlacement(int staffNumber, int measureNumber) : staff(staffNumber), measure(measureNumber) {
    fx_loadother(kTagStaffSpec, staff, 0, &spec, sizeof spec);
    const auto m = static_cast<int16_t>(measure);
    const auto s = static_cast<int16_t>(staff);
    writtenKey = FX_GetKeySig(m, s, 0, 0, kVersionCurrent);
    shownKey = FX_GetKeySig(m, s, Runs.transposed ? 1 : 0, 0, kVersionCurrent);
  }

  // One note that holds the rest at its height.
  void Place(EXENTRY& rest) const {
    rest.flags &= ~kEntryFloatingRest;
    rest.noteCount = 1;
    for (EXNOTE& note : rest.notes) note = EXNOTE{};
    rest.notes[0].flags = kNoteProgramBuilt;
    const int level = rest.duration >= kWholeRest ? kLongRestLevel : kShortRestLevel;
    const int clef = GetCoffset(staff, measure, rest.position, Runs.transposed, &spec);
    const int key = GetNormTCD(rest, 0, writtenKey, shownKey, Runs.transposed, &spec, nullptr);
    rest.notes[0].displacement = static_cast<int16_t>(level - clef - key);
  }
};

}  // namespace

std::vector<int32_t> RestValues(int32_t duration, bool whole, int32_t maximum) {
  std::vector<int32_t> values;
  if (duration < 1) return values;
  if (whole) return {kWholeRest};
  if (maximum < 1) return values;
  for (int32_t left = duration; left > 0;) {
    int32_t value = maximum;
    while (value > left) {
      const int32_t power = DotsBase(value);
      value = power < value ? power : value / 2;
    }
    values.push_back(value);
    left -= value;
  }
  return values;
}

void PadRests(EXTGF2005a& frame, int32_t duration, int index, bool hidden, bool whole, int32_t maximum, bool dotted,
              bool placed, int staff) {
  const std::vector<int32_t> values = RestValues(duration, whole, maximum);
  // From the smallest value (the list's end) to the largest.
  std::vector<int32_t> rests;
  for (size_t k = values.size(); k-- > 0;) {
    int32_t value = values[k];
    if (dotted) {
      for (int32_t added = values[k]; k > 0 && values[k - 1] == 2 * added && value + values[k - 1] <= maximum;) {
        --k;
        added = values[k];
        value += added;
      }
    }
    rests.push_back(value);
  }
  // A frame counts its entries in 16 bits: a stretch that takes more rests
  // than it has room for gets the smallest ones. All go in at once, so that a
  // long measure costs no more than the rests it gets.
  const size_t room = static_cast<size_t>(std::max(0, kMostEntries - frame.entryCount));
  if (rests.size() > room) rests.resize(room);
  if (rests.empty() ||
      !FX_InsertEXENTRY(&frame, static_cast<int16_t>(index), static_cast<int16_t>(rests.size()), kVersionCurrent))
    return;
  std::optional<RestPlacement> placement;
  if (placed) placement.emplace(staff, frame.measure);
  for (const int32_t value : rests) {
    EXENTRY& rest = frame.entries[index];
    rest.duration = static_cast<int16_t>(value);
    rest.actualDuration = value;
    if (index > 0) {
      const EXENTRY& before = frame.entries[index - 1];
      rest.position = before.position + before.actualDuration;
    }
    rest.flags = kEntryNewRest | (hidden ? kEntryHidden : 0);
    if (placement) placement->Place(rest);
    ++index;
  }
}
