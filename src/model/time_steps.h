// The time-step table of one staff and measure: a row (step) for every
// position at which something starts in its four layers, and in each step
// up to 12 slots, one per sounding note or rest, in columns that follow one
// melodic strand (a layer and voice run) from step to step.
#pragma once

#include <finale_plugin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "model/layer_frames.h"

// Entry starts of the four layers, one per entry in frame order.
using LayerStarts = std::array<std::vector<int32_t>, 4>;

constexpr int kTimeSteps = 200;       // the last one is kept for the end mark
constexpr int kSlotsPerStep = 12;
constexpr uint8_t kStepEndMark = 255;  // the slot count of the step after the last

// One sounding note, or a rest, in a step.
// Eight bytes, so that a slot is written and compared in one move (a frame
// holds at most 32767 entries).
struct TStepSlot {
  int16_t entryIndex = 0;  // in its layer's frame
  uint8_t voice2 = 0;      // 0 or 1
  uint8_t layer = 0;       // 0..3
  uint8_t noteIndex = 0;   // in the entry; 0 for a rest
  // What the part markings near the step say of this slot (0 after a fill):
  // the part it belongs to, and its players code (1 solo, n for 'a n', 255
  // tutti, or the number of parts sharing one note).
  uint8_t MarkedPart = 0;
  uint8_t MarkedPlayers = 0;
  uint8_t unused = 0;  // always 0: the slot has no padding, so its eight bytes are one value
  // The same note: layer, entry and note (not the voice), compared as the
  // bytes of the two slots that hold them.
  bool SameNote(const TStepSlot& other) const {
    constexpr uint64_t kNoteFields = std::bit_cast<uint64_t>(TStepSlot{-1, 0, 0xFF, 0xFF, 0, 0, 0});
    return ((std::bit_cast<uint64_t>(*this) ^ std::bit_cast<uint64_t>(other)) & kNoteFields) == 0;
  }
};
static_assert(sizeof(TStepSlot) == 8);

struct TStepDesc {
  int32_t position = 0;     // EDU from the measure's start
  uint8_t slotCount = 0;    // kStepEndMark after the last step
  uint8_t noteCount = 0;    // slots holding notes of note entries (not counted for StepsAndSlots)
  uint8_t allRest = 0;      // 1 until a slot of a note entry is placed
  // Set by the extraction of one part where the kept entry is a rest while
  // other parts sounded; the rest optimiser merges rests at such steps.
  // 0 after a fill.
  uint8_t extractionRest = 0;
  std::array<TStepSlot, kSlotsPerStep> slots{};
};

// One strand: a run of one layer and voice between two breaks.
struct TNInfoPart {
  int32_t layer = 0;
  int32_t voice = 0;        // 0 voice 1, 1 voice 2
  int32_t width = 0;        // slot columns the strand uses
  int32_t noteCount = 0;    // note slots it placed
  int32_t firstStep = 0;    // the step after the previous strand of its pass
  int32_t lastStep = 0;     // the highest step it placed a slot in
  int32_t baseSlot = 0;     // its first column
  int32_t highestSlot = 0;  // the highest column used so far in its pass
  uint8_t upper = 1;        // every note entry of it has bit 0 set
};

class TNInfo {
 public:
  // Empty counts, steps and strands.
  void clear();

  int32_t stepCount = 0;
  int32_t columnCount = 0;  // the largest slot count of any step
  // The flags of every entry of the frames, or'ed, as the fill found them
  // (those of layers left out too): one look tells a caller whether any
  // entry carries what a flag announces.
  uint32_t entryFlags = 0;
  std::array<TStepDesc, kTimeSteps> steps{};
  std::vector<TNInfoPart> parts;  // in the order found (after the voice order, the order of the swaps)
  // The entries' starts a fill with grace notes works on, nudged; the
  // frames keep theirs. Kept here so that their room is reused from fill to
  // fill.
  LayerStarts starts;

 private:
  friend class TimeStepFill;
  int32_t touchedSteps_ = 0;  // steps the last fill wrote, which clear() empties again
  // The distinct starts in order, each with whether an entry starting there
  // begins a break (nextEDU over the starts); with grace notes rebuilt when
  // a nudge moves one. With the two below, the room to collect and merge
  // them in.
  std::vector<std::pair<int32_t, bool>> startTimes_;
  std::vector<std::pair<int32_t, bool>> mergeRoom_;
  std::vector<std::pair<int32_t, bool>> layerTimes_;
  size_t startTimeCount_ = 0;
  bool startTimesStale_ = true;
  // The entries of each layer and voice, in frame order.
  std::array<std::array<std::vector<int>, 2>, 4> voiceEntries_;
};

// What a caller reads of a filled table. `Everything`: every field below.
// `StepsAndSlots`: the step count, the column count, and each step's
// position, slot count, all-rest flag, marks and slots, the end mark after
// the last step, and the steps after it empty, each as the full fill leaves
// it; `parts` is left empty (the strands are followed only where they order
// the voices) and the steps' note counts are not to be read.
enum class TableUse : uint8_t { Everything, StepsAndSlots };

// Builds the table from the four layer frames of a staff and measure, for
// the positions startEdu up to endEdu. `skipLayers` holds the digits (1 to 4)
// of layers left out; `skipFlagged` leaves out hidden entries. Upper strands
// move in front of lower ones that start at the same step, unless both
// `voicesApart` and `layersApart` are set (either keeps its kind apart);
// `dropDuplicateColumns` removes inner columns that only repeat a neighbour.
// False when a later pass finds the end where the first had a step (the
// starts moved between passes) or when the measure has more than 199
// positions; the table is then incomplete. The frames are not changed.
// `use` says what the caller reads; a fill that leaves something out is
// cheaper and leaves every field it promises as the full fill does.
bool FillNInfo(TNInfo& table, int32_t startEdu, int32_t endEdu, const LayerFrames& frames,
               std::string_view skipLayers, bool voicesApart, bool layersApart, bool dropDuplicateColumns,
               bool skipFlagged, TableUse use = TableUse::Everything);
// The same with the layers left out as LayerDigits reads them, for a caller
// that reads its text once for many staves and measures.
bool FillNInfo(TNInfo& table, int32_t startEdu, int32_t endEdu, const LayerFrames& frames, uint32_t skippedLayers,
               bool voicesApart, bool layersApart, bool dropDuplicateColumns, bool skipFlagged,
               TableUse use = TableUse::Everything);

// Orders the step's slots by the displacement of their notes, lowest first
// (a rest by its first note field).
void SortStep(TStepDesc& step, const LayerFrames& frames);

// Whether strand p lies below strand q, over the steps both span: the bit 0
// of their note entries where it tells, else their average displacements.
bool VoiceIsBelow(const TNInfoPart& p, const TNInfoPart& q, const TNInfo& table, const LayerFrames& frames);
