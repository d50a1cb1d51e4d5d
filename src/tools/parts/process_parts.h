// Process extracted parts (utility 26, "QD &Process extracted parts..."):
// turns a staff that holds several parts at once (chords, layers, voice 1 and
// voice 2) into one part. At every time step one voice line is kept, the
// other notes become hidden rests, rests, layers and markings are tidied and
// the music that is left moves into the first layers. The part distribution
// calls ProcessParts for its targets with its own options and a
// TPartMeasInfo.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "model/layer_frames.h"

struct TStepDesc;

// Rows of utility 26's options.
enum ProcessPartRow {
  kPartVoiceLine = 0,        // "/Standard/Extract voice line number"
  kPartCountedFrom = 1,      // "Counted From[Top,Bottom]"
  kPartKeepSingleNotes = 2,  // "Keep single notes" (Standard)
  kPartCustomKeepSingle = 3, // "/Custom/Keep single notes"
  kPartFromTwoNotes = 4,     // "From 2 notes, extract note no. (0=none,1=top):"; rows 5-10: 3 to 8 notes
  kPartFromEightNotes = 10,  // "Fr. 8 notes:"
  kPartInherit = 11,         // "/More/Secondary layers inherit articulations, slurs, etc."
  kPartIgnoreLayers = 12,    // "Ignore layers (i.e. for cue notes):" (text)
};
constexpr int kCountedFromBottom = 1;

// Rows of the "More ..." page (utility 28).
enum PartPageRow {
  kPageVoiceOrder = 0,          // "Maintain voice order"
  kPageLayerOrder = 1,          // "Maintain layer order"
  kPageMidMeasureChanges = 2,   // "Allow mid-measure voice changes"
  kPageClearDisplacements = 3,  // "Clear horizontal note displacements:"
  kPageResetTies = 4,           // "Reset flipped ties:"
  kPageResetAccidentals = 5,    // "Reset accidental positions:"
  kPageOptimizeRests = 6,       // "Optimize rests"
  kPageClearEmpty = 7,          // "Clear empty measures"
  kPageIgnoreHidden = 8,        // "Ignore hidden entries"
  kPageUnfreezeSlurs = 9,       // "Unfreeze slur directions:"
  kPageUnhideTuplets = 10,      // "Unhide tuplets:"
};

// Per-measure results of one target staff of a part distribution.
constexpr uint32_t kMeasureEmpty = 0x1;        // no layer holds entries
constexpr uint32_t kMeasureStartsResting = 0x2;  // every used layer starts with a rest of a half or more
constexpr uint32_t kMeasureEndsResting = 0x4;    // the same for the last entries
struct TPartMeasInfo {
  int32_t LowestBefore = INT32_MAX;  // lowest position (12 per step) before the extraction
  int32_t LowestAfter = INT32_MAX;   // and after it
  std::vector<uint32_t> MeasureFlags;  // one word per ProcessParts call
};

// The second-to-last and the last entry of a saved frame.
struct TEntryLink {
  int32_t first = 0;
  int32_t second = 0;
  friend bool operator==(const TEntryLink&, const TEntryLink&) = default;
};
// One pair per frame of more than one entry that ProcessParts saved since
// the run began (a utility-26 run empties it when it starts).
extern std::vector<TEntryLink> EntryLinks;

// From the Standard tab (mode 1): writes the note to keep from chords of 2 to
// 7 notes (voice line counted from the top or from the bottom, limited to
// 1..n) into the Custom rows, and the Standard "Keep single notes" into the
// Custom one. Row 10 (8 notes) keeps its own value. Always true.
bool PrepareProcessPartSettings(TData (&values)[30], int mode);

// One staff and measure, from `lo` to `hi` EDU, with utility 26's options and
// the "More ..." page's; `staff` 0 takes the staff of the slot. Smart shapes
// are refreshed for the measure with `updateSmartShapes`; `info` collects
// the measure's results when given. Always false.
bool ProcessParts(int staffList, int measure, int slot, int32_t lo, int32_t hi, const TData (&options)[30],
                  const TData (&page)[30], bool updateSmartShapes, TPartMeasInfo* info, int staff, int mode);

// Keeps the note of slot `kept` (1-based; 0 keeps none) of the step: the
// other entries that start at the step become hidden rests, a chord holding
// the kept note is reduced to it, and with `inherit` an entry above the kept
// one that sounds alike takes the kept note over (so it keeps its own
// articulations and slurs). The entry that holds the kept note goes to
// `result`; the kept note is returned.
EXNOTE* LeaveOnlyNote(const LayerFrames& frames, TStepDesc& step, int kept, bool inherit, EXENTRY*& result);

// Deletes the measure expressions of the staff in measures first..last inside
// the region, or takes the staff out of their staff lists; `whole` also
// deletes expressions shown on other staves without a staff list.
void ClearScoreExpressions(int first, int last, const EREGION& region, int staff, bool whole, bool unused);
// The same for every staff of the region.
void ClearScoreExpressions(const EREGION& region, bool whole);

// Shows number and bracket of the entry's plain tuplets that show neither.
void UnhideTuplets(int32_t entry);

// The seat of utility 26.
ToolSeat ProcessPartsSeat();
