// Process extracted parts (utility 26, "QD &Process extracted parts..."):
// turns a staff that holds several parts at once (chords, layers, voice 1 and
// voice 2) into one part. At every time step one voice line is kept, the
// other notes become hidden rests, rests, layers and markings are tidied and
// the music that is left moves into the first layers. The part distribution
// calls ProcessParts for its targets with its own options and a
// TPartMeasInfo.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "forms/option_rows.h"
#include "model/layer_frames.h"
#include "model/time_steps.h"  // kSlotsPerStep
#include "tools/common/clear_score_expressions.h"
#include "tools/tools_state.h"  // TEntryLink, Tools.EntryLinks

struct TStepDesc;

// The rows of utility 26's options. The part distribution hands ProcessParts
// values of its own, so the rows are the callers' too.
inline constexpr NumberRow kPartVoiceLine{"voiceLine", 0, u"Extract voice line number"};
inline constexpr ChoiceRow kPartCountedFrom{"countedFrom", 1, u"Counted From[Top,Bottom]"};
inline constexpr CheckRow kPartKeepSingleNotes{"keepSingleNotes", 2, u"Keep single notes"};
inline constexpr CheckRow kPartCustomKeepSingle{"customKeepSingleNotes", 3, u"Keep single notes"};
// The note kept from a chord of 2 to 8 notes (0 none, 1 the top one), by chord size.
inline constexpr int kPartFewestChordNotes = 2;
inline constexpr int kPartMostChordNotes = 8;
inline constexpr std::array<NumberRow, kPartMostChordNotes - kPartFewestChordNotes + 1> kPartChordNoteRows{{
    {"fromTwoNotes", 4, u"From 2 notes, extract note no. (0=none,1=top):"},
    {"fromThreeNotes", 5, u"From 3 notes:"},
    {"fromFourNotes", 6, u"Fr. 4 notes:"},
    {"fromFiveNotes", 7, u"From 5 notes:"},
    {"fromSixNotes", 8, u"Fr. 6 notes:"},
    {"fromSevenNotes", 9, u"From 7 notes:"},
    {"fromEightNotes", 10, u"Fr. 8 notes:"},
}};
constexpr const NumberRow& PartChordNoteRow(int notes) {
  return kPartChordNoteRows[static_cast<size_t>(notes - kPartFewestChordNotes)];
}
inline constexpr CheckRow kPartInherit{"inherit", 11, u"Secondary layers inherit articulations, slurs, etc."};
inline constexpr TextRow kPartIgnoreLayers{"ignoreLayers", 12, u"Ignore layers (i.e. for cue notes):"};
inline constexpr int kCountedFromBottom = 1;  // kPartCountedFrom's second item

// The rows of the "More ..." page (utility 28) that ProcessParts reads.
inline constexpr CheckRow kPageVoiceOrder{"voiceOrder", 0, u"Maintain voice order"};
inline constexpr CheckRow kPageLayerOrder{"layerOrder", 1, u"Maintain layer order"};
inline constexpr CheckRow kPageMidMeasureChanges{"midMeasureChanges", 2, u"Allow mid-measure voice changes"};
inline constexpr CheckRow kPageClearDisplacements{"clearDisplacements", 3, u"Clear horizontal note displacements:"};
inline constexpr CheckRow kPageResetTies{"resetTies", 4, u"Reset flipped ties:"};
inline constexpr CheckRow kPageResetAccidentals{"resetAccidentals", 5, u"Reset accidental positions:"};
inline constexpr CheckRow kPageOptimizeRests{"optimizeRests", 6, u"Optimize rests"};
inline constexpr CheckRow kPageClearEmpty{"clearEmpty", 7, u"Clear empty measures"};
inline constexpr CheckRow kPageIgnoreHidden{"ignoreHidden", 8, u"Ignore hidden entries"};
inline constexpr CheckRow kPageUnfreezeSlurs{"unfreezeSlurs", 9, u"Unfreeze slur directions:"};
inline constexpr CheckRow kPageUnhideTuplets{"unhideTuplets", 10, u"Unhide tuplets:"};

// Per-measure results of one target staff of a part distribution.
constexpr uint32_t kMeasureEmpty = 0x1;        // no layer holds entries
constexpr uint32_t kMeasureStartsResting = 0x2;  // every used layer starts with a rest of a half or more
constexpr uint32_t kMeasureEndsResting = 0x4;    // the same for the last entries
struct TPartMeasInfo {
  int32_t LowestBefore = INT32_MAX;  // lowest position (12 per step) before the extraction
  int32_t LowestAfter = INT32_MAX;   // and after it
  std::vector<uint32_t> MeasureFlags;  // one word per ProcessParts call
};

// Utility 26's options, read by row.
struct ExtractOptions {
  int voiceLine = 1;
  bool fromBottom = false;
  bool keepSingleNotes = true;                          // the Custom row
  std::array<int, kPartMostChordNotes + 1> noteOf{};    // by chord size 2..8
  bool inherit = false;
  uint32_t ignoredLayers = 0;  // the layers the ignore text names, as LayerDigits reads them
  int layersRead = 4;          // the layers it leaves
  // The slot kept at a step of n slots (ChooseSlot), for every n a step can
  // hold: every step asks, so it is worked out once with the run's mode.
  std::array<int, kSlotsPerStep + 1> slotOf{};
  int highestSlot = 0;  // the highest of them

  static ExtractOptions Read(const TOptionValues& values, int mode);
  // The slot (1-based, 0 none) kept at a step of n slots.
  int ChooseSlot(int n, int mode) const;
  int SlotAt(int n, int mode) const;
};

// The "More ..." page, read by row.
struct ExtractPage {
  bool voiceOrder = false, layerOrder = true, midMeasureChanges = true, clearDisplacements = true;
  bool resetTies = true, resetAccidentals = true, optimizeRests = true, clearEmpty = true, ignoreHidden = true;
  bool unfreezeSlurs = true, unhideTuplets = true;

  static ExtractPage Read(const TOptionValues& values);
};

// Both, read once for the calls that share them: a run of the tool, or one
// target of a distribution, which calls ProcessParts for each of its
// measures with the same values; and whether the document holds smart
// shapes attached to entries, which may name the notes taken out (the
// extraction attaches none to a document that holds none).
struct ProcessPartsSettings {
  ExtractOptions options;
  ExtractPage page;
  int mode = 0;
  bool shapesOnEntries = false;

  static ProcessPartsSettings Read(const TOptionValues& options, const TOptionValues& page, int mode);
};

// From the Standard tab (mode 1): writes the note to keep from chords of 2 to
// 7 notes (voice line counted from the top or from the bottom, limited to
// 1..n) into the Custom rows, and the Standard "Keep single notes" into the
// Custom one. The row of 8 notes keeps its own value. Always true.
bool PrepareProcessPartSettings(TOptionValues& values, int mode);

// One staff and measure, from `lo` to `hi` EDU, with utility 26's options and
// the "More ..." page's; `staff` 0 takes the staff of the slot. Smart shapes
// are refreshed for the measure with `updateSmartShapes`; `info` collects
// the measure's results when given. Always false.
bool ProcessParts(int staffList, int measure, int slot, int32_t lo, int32_t hi, const TOptionValues& options,
                  const TOptionValues& page, bool updateSmartShapes, TPartMeasInfo* info, int staff, int mode);
// The same with the values read already.
bool ProcessParts(int staffList, int measure, int slot, int32_t lo, int32_t hi, const ProcessPartsSettings& settings,
                  bool updateSmartShapes, TPartMeasInfo* info, int staff);

// Keeps the note of slot `kept` (1-based; 0 keeps none) of the step: the
// other entries that start at the step become hidden rests, a chord holding
// the kept note is reduced to it, and with `inherit` an entry above the kept
// one that sounds alike takes the kept note over (so it keeps its own
// articulations and slurs), with the note's own records and the shape ends
// drawn to it in place of those of its own notes (HandOverNote). The entry
// that holds the kept note goes to `result`; the kept note is returned.
EXNOTE* LeaveOnlyNote(const LayerFrames& frames, TStepDesc& step, int kept, bool inherit, EXENTRY*& result);

// Shows number and bracket of the entry's plain tuplets that show neither.
void UnhideTuplets(int32_t entry);

// The rows it reads, for the test against the description table: its own
// and those of its "More ..." page.
ToolOptionRows ProcessPartsOptionRows();
ToolOptionRows ProcessPartsPageOptionRows();
// The seat of utility 26.
ToolSeat ProcessPartsSeat();
