/*
 * Computes the height, relative to the staff's reference height, from which an expression is
 * placed. The definition is loaded first, its placement mode then selects the baselines, the entry
 * at the position or a plain offset, and the host's year decides which of the record's fields
 * count. GetScoreExpressionVerticalRefPoint reads everything anew on each call, while
 * TRefPointReader::Of keeps definitions and baselines between calls; both end in RefPointFrom.
 */
#include "model/expression_ref_points.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "model/staff_systems.h"

namespace {

constexpr int kDefaultBaseline = -48;
constexpr int kFirstYearWithBaselines = 2004;
constexpr int kFirstYearWith2009Layout = 2009;
constexpr int kFirstYearWith2012Layout = 2012;
constexpr uint32_t kOldLayoutBuffer = 720;
constexpr int32_t kPresetReference = 96;
constexpr double kUnitScale = 10000.0;

// Placement modes.
constexpr int kAboveBaseline = 0;
constexpr int kBelowBaseline = 1;
constexpr int kFirstNoteBased = 4;
constexpr int kHighestNote = 4;
constexpr int kLowestNote = 5;
constexpr int kTopOfEntry = 6;
constexpr int kBottomOfEntry = 7;
constexpr int kAboveEntryOrBaseline = 8;
constexpr int kBelowEntryOrBaseline = 9;

// Offsets of the definition layouts.
constexpr size_t kPlacement = 24;
constexpr size_t kOffset2004 = 26;
constexpr size_t kBaselineOffset = 30;
constexpr size_t kEntryOffset = 32;

// Reads a signed 16-bit field through memcpy, which needs no alignment. A field beyond the buffer
// reads as 0, since the buffer's size can come from Finale.
int Word(const std::vector<uint8_t>& bytes, size_t offset) {
  int16_t v = 0;
  if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// The definition as the host's year reads it: the old layout (through 2011)
// into a fixed buffer, the current one into a buffer of the size Finale gives.
std::optional<std::vector<uint8_t>> LoadDefinition(int number) {
  const auto n = static_cast<short>(number);
  if (Host.FinaleVersion < kFirstYearWith2012Layout) {
    std::vector<uint8_t> bytes(kOldLayoutBuffer, 0);
    uint32_t size = kOldLayoutBuffer;
    if (!fx_loadtextexpression(n, reinterpret_cast<char*>(bytes.data()), size, kVersion2004)) return std::nullopt;
    return bytes;
  }
  // Two steps: the call with a null buffer only asks for the size, then the record is loaded into
  // a buffer of that size.
  EDataID key{};
  key.other.cmper = static_cast<uint16_t>(n);
  uint32_t size = 0;
  if (FX_LoadEData(kTagTextExpressionDef, &key, nullptr, &size, kVersionCurrent) == 0) return std::nullopt;
  std::vector<uint8_t> bytes(size, 0);
  if (!fx_loadtextexpression(n, reinterpret_cast<char*>(bytes.data()), size, kVersionCurrent)) return std::nullopt;
  return bytes;
}

// A record that does not load counts as 0, so it adds nothing to the sum in ReadExprBaselines.
int BaselineRecord(EXTAG tag, int system, int staff) {
  EDTBaseline baseline{};
  return fx_loaddetail(tag, system, staff, &baseline, sizeof baseline, 0) ? baseline.offset : 0;
}

struct Baselines {
  int above = 0;
  int below = 0;
};

Baselines BaselinesOf(int staff, int measure, const TStaffSystems* systems) {
  Baselines b;
  ReadExprBaselines(staff, measure, &b.above, &b.below, systems, true);
  return b;
}

}  // namespace

// A baseline is a sum of the start value and up to three records: the document's under keys 0 and
// 0, the staff's under 0 and staff, and the system's own. With the default, offsets of 10, -6 and
// 0 give -48 + 10 - 6 + 0 = -44. Either output may be null and is then skipped.
void ReadExprBaselines(int staff, int measure, int* above, int* below, const TStaffSystems* systems,
                       bool withDefault) {
  const int start = withDefault ? kDefaultBaseline : 0;
  if (above != nullptr) *above = start;
  if (below != nullptr) *below = start;
  // Before 2004 the outputs keep the start value set above, so they are defined on every path.
  if (Host.FinaleVersion < kFirstYearWithBaselines) return;
  const int system = systems != nullptr ? systems->GetSystemOfMeasure(measure) : 0;
  for (const auto& [output, tag] : {std::pair{above, kTagBaselineAbove}, std::pair{below, kTagBaselineBelow}}) {
    if (output == nullptr) continue;
    *output += BaselineRecord(tag, 0, 0);
    *output += BaselineRecord(tag, 0, staff);
    // System 0 means no system is known; its keys would be those of the staff record, which would
    // then be added twice.
    if (system > 0) *output += BaselineRecord(tag, system, staff);
  }
}

// Gives the number of the first entry sounding at the position, going through the shown layers in
// order, or 0 when there is none.
int32_t EntryAtPosition(int measure, int staff, int position) {
  const int slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
  const int layers = FX_GetMaxLayers(kVersionCurrent);
  for (int layer = 0; layer < layers; ++layer) {
    if (FX_GetShowLayer(static_cast<int16_t>(layer), kVersionCurrent) == 0) continue;
    const LoadedFrame frame(0, slot, measure, layer, 0);
    if (frame.get() == nullptr) continue;
    for (int i = 0; i < frame->entryCount; ++i) {
      const EXENTRY& e = frame->entries[i];
      const int32_t start = e.position;
      // The end is exclusive: an entry at 1024 lasting 1024 covers 1024 to 2047, and position 2048
      // belongs to the next one. An entry of duration 0 is never found.
      if (start <= position && position < start + e.actualDuration) return e.entryNumber;
    }
  }
  return 0;
}

// Places an expression by the notes or the box of the entry at its position. It uses the caller's
// metrics only when both are given and otherwise asks Finale. Without a usable entry it falls back
// to a baseline or to the plain baseline offset. Heights are worked out including the reference
// height, which is taken off again at the end.
int GetNoteBasedScoreExpressionRefPoint(const TRefPointDefinition& definition, int staff, int measure, int position,
                                        const EEntryMetrics* entryMetrics, const EMeasureMetrics* measureMetrics,
                                        const TStaffSystems* systems) {
  EEntryMetrics entry{};
  EMeasureMetrics metrics{};
  bool valid = false;
  if (entryMetrics != nullptr && measureMetrics != nullptr) {
    entry = *entryMetrics;
    metrics = *measureMetrics;
    valid = true;
  } else if (const int32_t number = EntryAtPosition(measure, staff, position); number != 0) {
    // The reference height is preset before the call, as the structure is handed to Finale to be
    // filled.
    metrics.referenceHeight = kPresetReference;
    metrics.reserved30 = 0;
    valid = FX_GetEntryMetrics(static_cast<int16_t>(staff), static_cast<int16_t>(measure), number, &entry, &metrics,
                               0, kVersionCurrent) != 0;
  }
  const int notes = entry.noteCount;
  // EntryAtPosition also finds an entry that began earlier, but only one starting exactly at the
  // position counts here. The note count is checked because notes[0] and the loop below rely on
  // it.
  valid = valid && notes >= 1 && notes <= kMaxNotesPerEntry && entry.position == position;

  const int mode = definition.placement;
  if (!valid) {
    // These results are already relative to the reference height, so nothing is subtracted.
    if (mode == kBelowEntryOrBaseline) return BaselinesOf(staff, measure, systems).below + definition.baselineOffset;
    if (mode == kAboveEntryOrBaseline) return BaselinesOf(staff, measure, systems).above + definition.baselineOffset;
    return definition.baselineOffset;
  }
  int32_t box1[4];
  int32_t box2[4];
  std::memcpy(box1, reinterpret_cast<const uint8_t*>(&entry) + offsetof(EEntryMetrics, box1), sizeof box1);
  std::memcpy(box2, reinterpret_cast<const uint8_t*>(&entry) + offsetof(EEntryMetrics, box2), sizeof box2);
  // The entry has two boxes; the outermost edges of both together bound it.
  const double top = std::max(box1[kBoxTop], box2[kBoxTop]);
  const double bottom = std::min(box1[kBoxBottom], box2[kBoxBottom]);
  int32_t high = entry.notes[0].height;
  int32_t low = high;
  for (int i = 1; i < notes; ++i) {
    const int32_t height = entry.notes[i].height;
    high = std::max(high, height);
    low = std::min(low, height);
  }
  const int32_t storedScale = metrics.scale;
  // A stored scale of 10000 means 1.0, and 0 is read as that too, which avoids a division by zero.
  // With 5000 the scale is 0.5, and a box top of 60 becomes 120. Note heights are used unscaled.
  const double scale = (storedScale == 0 ? kUnitScale : storedScale) / kUnitScale;
  const int32_t reference = metrics.referenceHeight;
  const int entryOffset = definition.entryOffset;
  double chosen = 0;
  switch (mode) {
    case kHighestNote:
      chosen = high + entryOffset;
      break;
    case kLowestNote:
      chosen = low + entryOffset;
      break;
    case kTopOfEntry:
      chosen = top / scale + entryOffset;
      break;
    case kBottomOfEntry:
      chosen = bottom / scale + entryOffset;
      break;
    case kAboveEntryOrBaseline:
      // The reference is added to the baseline so that both candidates are on the same footing.
      // With reference 96, baseline 20, offset 4, box top 130 at scale 1.0 and entry offset 12,
      // the larger of 120 and 142 wins and the result is 142 - 96 = 46.
      chosen = std::max<double>(reference + BaselinesOf(staff, measure, systems).above + definition.baselineOffset,
                                top / scale + entryOffset);
      break;
    // RefPointFrom passes on only modes 4 to 9, so from there this branch is mode 9; it takes the
    // lower candidate.
    default:  // kBelowEntryOrBaseline
      chosen = std::min<double>(reference + BaselinesOf(staff, measure, systems).below + definition.baselineOffset,
                                bottom / scale + entryOffset);
      break;
  }
  // The fraction is cut toward zero before the reference is subtracted; subtracting first could
  // round the other way for heights around 0.
  return static_cast<int>(std::trunc(chosen)) - reference;
}

namespace {

std::optional<TRefPointReader::Placement> ReadPlacement(int definition) {
  const auto bytes = LoadDefinition(definition);
  if (!bytes) return std::nullopt;
  TRefPointReader::Placement p;
  // The mask undoes the sign extension, so the mode is 0 to 65535 and a negative word cannot pass
  // for a small mode.
  p.mode = Word(*bytes, kPlacement) & 0xFFFF;
  p.offset2004 = Word(*bytes, kOffset2004);
  p.current = TRefPointDefinition{p.mode, Word(*bytes, kBaselineOffset), Word(*bytes, kEntryOffset)};
  return p;
}

// The reference height by the placement; `baselines()` gives the staff's
// baselines at the measure.
template <class BaselinesAt>
int RefPointFrom(const TRefPointReader::Placement& p, int staff, int measure, int position,
                 const TStaffSystems* systems, const BaselinesAt& baselines) {
  // baselines is called only in modes 0 and 1, so other modes cost no baseline reads here. Modes 8
  // and 9 get theirs through BaselinesOf inside the note-based function.
  const int mode = p.mode;
  if (Host.FinaleVersion < kFirstYearWith2009Layout) {
    if (mode == kAboveBaseline) return baselines().above + p.offset2004;
    if (mode == kBelowBaseline) return baselines().below + p.offset2004;
    // Before 2009 the note-based modes have no rule of their own and give the plain offset.
    return p.offset2004;
  }
  const TRefPointDefinition& d = p.current;
  if (mode == kAboveBaseline) return baselines().above + d.baselineOffset;
  if (mode == kBelowBaseline) return baselines().below + d.baselineOffset;
  if (mode >= kFirstNoteBased && mode <= kBelowEntryOrBaseline)
    return GetNoteBasedScoreExpressionRefPoint(d, staff, measure, position, nullptr, nullptr, systems);
  // Reached by modes 2 and 3 and by those above 9.
  return d.baselineOffset;
}

}  // namespace

int GetScoreExpressionVerticalRefPoint(int staff, int measure, int position, int definition,
                                       const TStaffSystems* systems) {
  if (Host.FinaleVersion < kFirstYearWithBaselines) return 0;
  const auto placement = ReadPlacement(definition);
  if (!placement) return 0;
  return RefPointFrom(*placement, staff, measure, position, systems,
                      [&] { return BaselinesOf(staff, measure, systems); });
}

// Gives the same height as GetScoreExpressionVerticalRefPoint, but reads each definition once and
// the baselines once per staff and system. Kept values are not read again, so later changes to
// those records do not show in this reader's answers.
int TRefPointReader::Of(int staff, int measure, int position, int definition) {
  if (Host.FinaleVersion < kFirstYearWithBaselines) return 0;
  auto [placement, fresh] = placements_.try_emplace(definition);
  // A failed load is kept as an empty placement, so a missing definition is not looked up again
  // and gives 0 each time.
  if (fresh) placement->second = ReadPlacement(definition);
  if (!placement->second) return 0;
  return RefPointFrom(*placement->second, staff, measure, position, systems_, [&] {
    const int system = systems_ != nullptr ? systems_->GetSystemOfMeasure(measure) : 0;
    // The measure affects baselines only through its system, so the measures of one system share
    // an entry. Without systems all measures of a staff share system 0.
    auto [known, unread] = baselines_.try_emplace({staff, system});
    if (unread) {
      const Baselines b = BaselinesOf(staff, measure, systems_);
      known->second = {b.above, b.below};
    }
    return Baselines{known->second.first, known->second.second};
  });
}
