// Assignments: copies of verse syllables for other verses.
#include "tools/lyrics/lyric_assignments.h"

#include <algorithm>
#include <set>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "tools/common/syllables.h"

namespace {

// Copies the assignments of one verse to a range of other verses on the same entry.
// BeginAssignments stores the source and the range for the run, and the measure walk passes each
// entry with lyrics to CopyLyricsAssignmentsDetails. That first collects the verses present, then
// creates the missing ones.
constexpr NumberRow kFrom{"from", 0, u"Copy syllable assignments from verse:"};
constexpr NumberRow kFirstTo{"firstTo", 1, u"destination - verse:"};
constexpr NumberRow kLastTo{"lastTo", 2, u"to verse:"};
constexpr OptionRow kOptionRows[] = {kFrom, kFirstTo, kLastTo};

constexpr int kFirstVerse = 1;

struct AssignmentsState : TToolState {
  AssignmentCopyOptions options;
};

void BeginAssignments(TMiscKernel& run) {
  AssignmentCopyOptions& o = run.State<AssignmentsState>().options;
  o.from = kFrom.Value(run.OptionValues);
  o.firstTo = kFirstTo.Value(run.OptionValues);
  o.lastTo = kLastTo.Value(run.OptionValues);
}

bool CopyLyricsAssignments(TMiscKernel& run, WalkStep& step) {
  const EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasLyrics) == 0) return false;
  CopyLyricsAssignmentsDetails(run.State<AssignmentsState>().options, entry, kVerses.assignment);
  return false;
}

}  // namespace

void CopyLyricsAssignmentsDetails(const AssignmentCopyOptions& options, const EXENTRY& entry, EXTAG tag) {
  // The verses the entry carries: a copy goes only to a verse without one,
  // so that a second run adds nothing.
  std::set<int> carried;
  ForEachAssignment(entry.entryNumber, tag, [&](int, const EDTLyricAssign& record) {
    carried.insert(record.lyric);
    return false;
  });
  // Runs until no assignment loads at the index, so copies created on the way may be visited too.
  // They carry another verse number than options.from and are skipped, which keeps them from being
  // copied again.
  for (int index = 0;; ++index) {
    EDTLyricAssign record{};
    if (!LoadAssignment(entry.entryNumber, tag, index, record)) return;
    if (record.lyric != options.from) continue;
    // The range starts at verse 1 at the lowest and is empty when lastTo is smaller. With from 1,
    // range 0 to 3 and verses 1 and 2 present, just verse 3 is created.
    for (int n = std::max(options.firstTo, kFirstVerse); n <= options.lastTo; ++n) {
      if (n == options.from || carried.contains(n)) continue;
      // The copy keeps the syllable number and the offsets; only the verse changes.
      EDTLyricAssign copy = record;
      copy.lyric = static_cast<int16_t>(n);
      int newIndex = -1;
      // A verse counts as carried once its copy exists, so a second source assignment does not
      // duplicate it. After a failed creation it stays open for a later one.
      if (fx_createentrydetail(tag, static_cast<uint32_t>(entry.entryNumber), newIndex, &copy, sizeof copy,
                               kVersionCurrent))
        carried.insert(n);
    }
  }
}

ToolSeat LyricAssignmentsSeat() {
  return {.utility = kUtilityAssignments,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginAssignments,
          .entryHook = CopyLyricsAssignments};
}

ToolOptionRows LyricAssignmentsOptionRows() { return {kUtilityAssignments, kOptionRows}; }
