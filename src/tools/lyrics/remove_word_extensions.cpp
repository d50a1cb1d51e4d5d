// Removing word extensions.
#include "tools/lyrics/remove_word_extensions.h"

#include "host/loaded_frame.h"
#include "host/progress.h"
#include "tools/lyrics/lyric_line.h"
#include "tools/common/syllables.h"

namespace {

// The largest 32-bit value, so that no entry position lies above it and a measure before the
// region's last one is taken to its end.
constexpr int32_t kWholeMeasureEnd = 2147483647;

// The extensions of one entry's assignments of every kind.
int CleanEntry(int32_t entryNumber, bool all, int shorterThan) {
  int removed = 0;
  for (const LyricKind& kind : kWordExtKinds) {
    ForEachAssignment(entryNumber, kind.assignment, [&](int, EDTLyricAssign& record) {
      // Answering false leaves the record as it stands. With shorterThan 24 and all off, a length
      // of 23 is cleared and one of 24 stays.
      if (record.extension == 0 || (!all && record.extension >= shorterThan)) return false;
      record.extension = 0;
      ++removed;
      return true;
    });
  }
  return removed;
}

}  // namespace

int DoDeleteWordExtensions(const EREGION* region, bool all, int shorterThan) {
  if (region == nullptr) return 0;
  tProgressReport report;
  FXUtilPRStart(&report, FXUtilPRCalcJobSize(region, kJobEveryFrame));
  int removed = 0;
  unsigned short steps = 0;
  const int layers = FX_GetMaxLayers(kVersionCurrent);
  for (int slot = region->start.slot; slot <= region->end.slot; ++slot) {
    for (int layer = 0; layer < layers; ++layer) {
      for (int measure = region->start.measure; measure <= region->end.measure; ++measure) {
        {
          // The inner block destroys the frame before the progress update, so none is held while
          // the user may cancel.
          const LoadedFrame frame(region->start.staffList, slot, measure, layer, 1);
          const EXTGF2005a* f = frame.get();
          if (f == nullptr) continue;
          // The region's positions bound only its first and last measure; in a region of one
          // measure both bounds apply to that measure.
          const int32_t low = measure == region->start.measure ? region->start.position : 0;
          const int32_t high = measure == region->end.measure ? region->end.position : kWholeMeasureEnd;
          for (int i = 0; i < f->entryCount; ++i) {
            const EXENTRY& entry = f->entries[i];
            // Stopping here relies on the entries of a frame standing in ascending position.
            if (entry.position > high) break;
            if (entry.position >= low && (entry.flags & kEntryHasLyrics) != 0)
              removed += CleanEntry(entry.entryNumber, all, shorterThan);
          }
        }
        if (FXUtilPRUpdate(&report, ++steps) == 0) {
          // The report is closed on both ways out, with 1 after a cancel and 0 after a full walk.
          FXUtilPREnd(&report, 1);
          return removed;
        }
      }
    }
  }
  FXUtilPREnd(&report, 0);
  return removed;
}
