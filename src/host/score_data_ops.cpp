/*
 * Works directly on stored frames, texts and expressions for single tools. The frame functions
 * load one layer of one staff measure at a time and skip those that yield no frame. The statistics
 * function gathers a pitch histogram in one pass over the region and derives the mean and the
 * central range from it afterwards. The other functions read or write records by key and treat the
 * first inci that fails to load as the end of a list.
 */
#include "host/score_data_ops.h"

#include <algorithm>
#include <array>
#include <vector>

#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/record_keys.h"
#include "host/score_expression_wrap.h"

namespace {

constexpr int16_t kLoadOption = 1;
constexpr int kMidiKeys = 128;
constexpr int kNoNotesPitch = 60;
constexpr int kCentralPercent = 90;
constexpr char16_t kBlank = 32;
constexpr char16_t kTab = 9;

}  // namespace

void CopyTuplets(int measure, int staffList, int slot, int layer, int destSlot, int destLayer) {
  LoadedFrame source(staffList, slot, measure, layer, kLoadOption);
  if (source.get() == nullptr || source.get()->entryCount <= 0) return;
  LoadedFrame destination(staffList, destSlot, measure, destLayer, kLoadOption);
  if (destination.get() == nullptr) return;
  const EXTGF2005a* from = source.get();
  const EXTGF2005a* to = destination.get();
  // Entries are paired by index alone, so the copy is meaningful only when both layers have
  // matching rhythms; the shorter frame ends it.
  for (int i = 0; i < from->entryCount && i < to->entryCount; ++i) {
    if ((from->entries[i].flags & kEntryHasTuplets) == 0) continue;
    EDTTuplet2005 tuplet{};
    for (short inci = 0; fx_loadtuplet(from->entries[i].entryNumber, inci, tuplet); ++inci)
      fx_savetuplet(to->entries[i].entryNumber, inci, tuplet);
  }
}

void AddSyllable(EXTAG tag, int number, const std::string& text) {
  EDataID key = OtherKey(number, 0);
  uint32_t storedBytes = 0;
  // A null buffer asks only for the stored size; the text itself is read below.
  const bool stored = FX_LoadEData(tag, &key, nullptr, &storedBytes, kVersionCurrent) != 0;
  if (!stored) storedBytes = 0;
  const size_t storedUnits = storedBytes / sizeof(char16_t);
  // Room for the stored units, the new text, a blank and the terminator, with one unit to spare.
  std::vector<char16_t> units(storedUnits + text.size() + 3, 0);

  size_t write = 0;
  if (stored && storedUnits > 0) {
    uint32_t size = static_cast<uint32_t>(storedUnits * sizeof(char16_t));
    key = OtherKey(number, 0);
    if (FX_LoadEData(tag, &key, units.data(), &size, kVersionCurrent) != 0) {
      while (write < storedUnits && units[write] != 0) ++write;
      // Stored "la" plus "lu" becomes "la lu"; the copy resumes at the old terminator, which the
      // blank or the new text overwrites.
      if (write > 0 && units[write - 1] != kBlank && units[write - 1] != kTab) units[write++] = kBlank;
    }
  }
  // The cast keeps bytes above 0x7F from being sign-extended: 0xF6 becomes 0x00F6, not 0xFFF6.
  for (const char c : text) units[write++] = static_cast<unsigned char>(c);
  units[write++] = 0;
  key = OtherKey(number, 0);
  FX_SaveEData(tag, &key, units.data(), static_cast<uint32_t>(write * sizeof(char16_t)), kVersionCurrent);
}

void GetInstInfo(const EREGION& region, TRangeInfoRec& info) {
  std::array<int32_t, kMidiKeys> histogram{};
  info = TRangeInfoRec{};
  // Starts at the top so that the first chord can lower it; Highest starts at 0 for the same
  // reason.
  info.Lowest = kMidiKeys - 1;
  const uint16_t list = region.start.staffList;
  const int layers = FX_GetMaxLayers(kVersionCurrent);
  for (int measure = region.start.measure; measure <= region.end.measure; ++measure) {
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      const int16_t staff = FX_SlotToInst(static_cast<int16_t>(slot), list, kVersionCurrent);
      const uint16_t key = FX_GetKeySig(static_cast<int16_t>(measure), staff, 1, 0, kVersionCurrent);
      int32_t total = 0;
      for (int layer = 0; layer < layers; ++layer) {
        LoadedFrame loaded(list, slot, measure, layer, kLoadOption);
        const EXTGF2005a* frame = loaded.get();
        if (frame == nullptr) continue;
        int32_t mostInLayer = 0;
        for (int i = 0; i < frame->entryCount; ++i) {
          const EXENTRY& e = frame->entries[i];
          const int notes = std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry);
          if ((e.flags & kEntryHasNotes) == 0 || notes == 0) continue;
          mostInLayer = std::max<int32_t>(mostInLayer, notes);
          // Notes are ordered from the lowest up, so the last and first give the chord's extremes.
          info.Scratch = FX_NoteToMidi(&e.notes[notes - 1], key, kVersionCurrent);
          info.Highest = std::max(info.Highest, info.Scratch);
          info.Lowest = std::min<int32_t>(info.Lowest, FX_NoteToMidi(&e.notes[0], key, kVersionCurrent));
          for (int n = 0; n < notes; ++n) {
            const int pitch = FX_NoteToMidi(&e.notes[n], key, kVersionCurrent);
            // Keeps the histogram index in range. Sum and Count skip the same pitches, so the mean
            // is also a valid index.
            if (pitch < 0 || pitch >= kMidiKeys) continue;
            ++histogram[static_cast<size_t>(pitch)];
            info.Sum += pitch;
            ++info.Count;
          }
        }
        // Layer maxima of 3 and 2 add up to 5, even if those chords do not sound together.
        total += mostInLayer;
      }
      info.MostNotes = std::max(info.MostNotes, total);
    }
  }

  // Also keeps the division below from dividing by zero.
  if (info.Count == 0) {
    info.Mean = info.LowerBound = info.UpperBound = info.Lowest = info.Highest = kNoNotesPitch;
    return;
  }
  info.Mean = info.Sum / info.Count;
  int m = 0;
  int64_t covered = histogram[static_cast<size_t>(info.Mean)];
  // Widens the range by one key on both sides until it covers more than 90 %. With 10 notes, 9
  // covered give 900 >= 900 and go on, 10 give 1000 and stop. It ends because every counted note
  // is in the histogram.
  while (static_cast<int64_t>(info.Count) * kCentralPercent >= covered * 100) {
    ++m;
    // Near the edge only one side still grows: mean 120 with m = 8 would reach key 128.
    if (info.Mean + m < kMidiKeys) covered += histogram[static_cast<size_t>(info.Mean + m)];
    if (info.Mean >= m) covered += histogram[static_cast<size_t>(info.Mean - m)];
  }
  // The bounds never go beyond the pitches found.
  info.LowerBound = std::max(info.Lowest, info.Mean - m);
  info.UpperBound = std::min(info.Highest, info.Mean + m);
}

bool HasMeasDynamics(int measure, int staff) {
  EDTMeasureSpec2014 spec{};
  // Without the flag, no expression record is read.
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec) || (spec.flags & kMeasureHasExpressions) == 0)
    return false;
  EDTScoreExpressionWrap expression{};
  for (int inci = 0; expression.fxload(measure, inci); ++inci)
    if (expression.staff == staff) return true;
  return false;
}
