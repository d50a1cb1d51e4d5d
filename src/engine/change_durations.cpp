// ChangeDurations: a note's playing length through its playback records.
#include "engine/change_durations.h"

#include "host/per_note_details.h"

namespace {

constexpr int kWholePercent = 100;

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0; }

}  // namespace

bool ChangeDurations(EXENTRY& entry, int percent) {
  if (!IsNoteEntry(entry)) return false;
  TPerfData records;
  records.Load(entry);
  const auto change = static_cast<int16_t>(entry.actualDuration * (percent - kWholePercent) / kWholePercent);
  for (EDTPerformanceData& record : records) record.endChange = change;
  if (!records.Save(entry)) return false;
  entry.flags |= kEntryHasPerformanceData;
  return true;
}
