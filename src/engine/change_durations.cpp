// ChangeDurations: a note's playing length through its playback records.
#include "engine/change_durations.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "host/per_note_details.h"

namespace {

constexpr int kWholePercent = 100;

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0; }

}  // namespace

bool ChangeDurations(EXENTRY& entry, int percent) {
  if (!IsNoteEntry(entry)) return false;
  TPerfData records;
  records.Load(entry);
  // The change is a share of the entry's actual duration, which tuplets may
  // make longer than the record's field holds: worked out in 64 bits and
  // kept to the field.
  const int64_t share = int64_t{entry.actualDuration} * (percent - kWholePercent) / kWholePercent;
  const auto change = static_cast<int16_t>(
      std::clamp<int64_t>(share, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  for (EDTPerformanceData& record : records) record.endChange = change;
  if (!records.Save(entry)) return false;
  entry.flags |= kEntryHasPerformanceData;
  return true;
}
