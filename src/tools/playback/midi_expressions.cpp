// The MIDI expression lists: creating, cleaning, sorting and reading them,
// and the hairpin's volume ramp.
#include "tools/playback/midi_expressions.h"

#include <algorithm>
#include <limits>

#include "engine/misc_kernel.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "host/regions.h"
#include "model/smart_shape.h"
#include "tools/common/playback_options.h"

namespace {

constexpr int kMaxVolume = 127;
constexpr int kQuarter = 1024;
constexpr int32_t kWholeMeasure = std::numeric_limits<int32_t>::max();
constexpr int32_t kResetAtBarline = 512;  // a reset found at a barline goes this far into the measure

bool LoadAt(int staff, int measure, int inci, EDTMidiExpression& record) {
  return fx_loaddetail(kTagMidiExpression, staff, measure, &record, static_cast<int>(sizeof record), inci);
}

bool IsRangeController(const EDTMidiExpression& record) {
  return record.status == kStatusController &&
         (record.data1 == kControllerRangeHigh || record.data1 == kControllerRangeLow ||
          record.data1 == kControllerDataEntry);
}

// Same position, same status and, for a controller, the same controller.
bool SameEvent(const EDTMidiExpression& a, const EDTMidiExpression& b) {
  return a.position == b.position && a.status == b.status && (a.status != kStatusController || a.data1 == b.data1);
}

int32_t MeasureLength(int staff, int measure) {
  return FX_GetMeasureDuration(static_cast<int16_t>(staff), static_cast<int16_t>(measure), kVersionCurrent);
}

// The entry nearest to `position` in (staff, measure); false when the staff's
// measure holds none.
bool NearestEntry(int staff, int measure, int32_t position, EXENTRY& entry) {
  const int slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
  if (slot <= 0) return false;
  return FindEntry(0, slot, measure, position, entry, nullptr, nullptr, false, nullptr, staff, 0, nullptr,
                   static_cast<int>(FindEntryMode::NearestPosition), false, 0);
}

// The first entry that starts at or after `from` in the staff's measure, or
// in a later one up to the document's last measure: its measure and position.
bool NextEntryStart(int staff, int measure, int32_t from, int& foundMeasure, int32_t& foundPosition) {
  const int slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
  if (slot <= 0) return false;
  // A measure past the document's last one loads no frame.
  for (int m = measure;; ++m, from = 0) {
    LoadedFrame frame(FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(m), 0, 1, kVersionCurrent));
    if (frame.get() == nullptr) return false;
    for (int i = 0; i < frame->entryCount; ++i) {
      if (frame->entries[i].position < from) continue;
      foundMeasure = m;
      foundPosition = frame->entries[i].position;
      return true;
    }
  }
}

}  // namespace

bool CreateMidiExpression(int staff, int measure, int32_t position, int status, int data1, int data2) {
  const EDTMidiExpression record{position, static_cast<int16_t>(status), static_cast<int16_t>(data1),
                                 static_cast<int16_t>(data2)};
  int cmper1 = staff;
  int cmper2 = measure;
  int inci = -1;
  return fx_createdetail(kTagMidiExpression, cmper1, cmper2, &record, static_cast<int>(sizeof record), inci);
}

std::vector<EDTMidiExpression> LoadMidiExpressions(int staff, int measure) {
  std::vector<EDTMidiExpression> list;
  EDTMidiExpression record{};
  for (int inci = 0; LoadAt(staff, measure, inci, record); ++inci) list.push_back(record);
  return list;
}

bool CleanBends(int measure, int staff, int32_t from, int32_t to, int status, int controller) {
  bool deleted = false;
  EDTMidiExpression record{};
  for (int inci = 0; LoadAt(staff, measure, inci, record);) {
    const bool inRange = record.position >= from && record.position <= to;
    const bool kind = (status == kStatusPitchBend && IsRangeController(record)) ||
                      (record.status == status && (status != kStatusController || record.data1 == controller));
    if (inRange && kind && fx_deletedetail(kTagMidiExpression, staff, measure, inci)) {
      deleted = true;  // the list closed the gap: read the same index again
      continue;
    }
    ++inci;
  }
  return deleted;
}

void SortBends(int measure, int staff) {
  std::vector<EDTMidiExpression> list = LoadMidiExpressions(staff, measure);
  // A stable sort by position keeps the list order among equal positions.
  std::stable_sort(list.begin(), list.end(),
                   [](const EDTMidiExpression& a, const EDTMidiExpression& b) { return a.position < b.position; });
  int out = 0;
  const EDTMidiExpression* last = nullptr;
  for (const EDTMidiExpression& record : list) {
    if (last != nullptr && SameEvent(*last, record)) continue;
    fx_savedetail(kTagMidiExpression, staff, measure, &record, static_cast<int>(sizeof record), out);
    last = &record;
    ++out;
  }
  while (fx_deletedetail(kTagMidiExpression, staff, measure, out)) {
  }
}

int FindCurrentValue(int staff, int measure, int32_t position, int status, int controller, int fallback) {
  for (int m = measure; m > 0; --m, position = kWholeMeasure) {
    const std::vector<EDTMidiExpression> list = LoadMidiExpressions(staff, m);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->status == status && it->position <= position && (controller == 0 || it->data1 == controller))
        return it->data2;
  }
  return fallback;
}

bool PlayHairpins(TMiscKernel&, const TSmartShape& hairpin, const TOptionValues& options) {
  using namespace playback_rows;
  const int staff = hairpin.Start().staff;
  const int startMeasure = hairpin.Start().measure;
  const int32_t startPosition = hairpin.Start().position;
  EXENTRY startEntry{};
  if (Host.PSelRegion == nullptr || !NearestEntry(staff, startMeasure, startPosition, startEntry) ||
      !InRegion(startMeasure, startEntry.position, *Host.PSelRegion, 0))
    return false;
  const int start = FindCurrentValue(staff, startMeasure, startPosition, kStatusController, kControllerVolume,
                                     kVolumeCentre);

  const int ownEndMeasure = hairpin.End().measure;
  int endMeasure = ownEndMeasure;
  int32_t endPosition = hairpin.End().position;
  if (const int32_t length = MeasureLength(staff, endMeasure); length > 0 && endPosition >= length) {
    endPosition -= length;
    ++endMeasure;
  }
  const int target = std::clamp(hairpin.Type() == kShapeDecrescendo ? start / 2 : start * 2, 0, kMaxVolume);
  int64_t span = endPosition - startPosition;
  for (int m = startMeasure; m < endMeasure; ++m) span += MeasureLength(staff, m);

  // The old volume events of the hairpin's range.
  const bool oneMeasure = startMeasure == ownEndMeasure;
  EXENTRY endEntry{};
  const bool endFound = NearestEntry(staff, ownEndMeasure, hairpin.End().position, endEntry);
  CleanBends(endMeasure, staff, std::min(startPosition, oneMeasure ? startEntry.position : 0), endPosition,
             kStatusController, kControllerVolume);
  for (int m = startMeasure + 1; m < endMeasure; ++m)
    CleanBends(m, staff, 0, kWholeMeasure, kStatusController, kControllerVolume);
  CleanBends(startMeasure, staff, startPosition,
             std::max(hairpin.End().position, oneMeasure && endFound ? endEntry.position : kWholeMeasure),
             kStatusController, kControllerVolume);

  const int step = kQuarter / std::max(1, kVolumeChanges.Value(options));
  const int64_t count = span / step;
  if (count < 1) return false;
  if (startEntry.position < startPosition)
    CreateMidiExpression(staff, startMeasure, startEntry.position, kStatusController, kControllerVolume, start);

  bool written = false;
  int measure = startMeasure;
  int32_t position = startPosition;
  for (int64_t k = 0; k <= count && (measure < endMeasure || position < endPosition); ++k) {
    const auto value = static_cast<int>(start + (target - start) * k / count);
    written |= CreateMidiExpression(staff, measure, position, kStatusController, kControllerVolume, value);
    position += step;
    const int32_t length = MeasureLength(staff, measure);
    if (length > 0 && position >= length) {
      SortBends(measure, staff);
      position -= length;
      ++measure;
    }
  }
  SortBends(endMeasure, staff);

  if (kSetAtBeginning.Checked(options)) {
    CreateMidiExpression(staff, 1, 0, kStatusController, kControllerVolume, kVolumeCentre);
    SortBends(1, staff);
  }
  // "Reset to 64 at end?": the ramp leaves the hairpin's target in force, and
  // the option's own reset is an addition of this writer, for every hairpin:
  // the volume goes back to 64 where the next entry after the hairpin's end
  // entry starts (one on a downbeat gets it 512 EDU into its measure), none
  // after the document's last entry. Without it the check box would change
  // nothing here.
  int resetMeasure = 0;
  int32_t resetPosition = 0;
  if (kResetAtEnd.Checked(options) && endFound &&
      NextEntryStart(staff, ownEndMeasure, endEntry.position + endEntry.actualDuration, resetMeasure,
                     resetPosition)) {
    if (resetPosition == 0) resetPosition = kResetAtBarline;
    CreateMidiExpression(staff, resetMeasure, resetPosition, kStatusController, kControllerVolume, kVolumeCentre);
    SortBends(resetMeasure, staff);
  }
  return written;
}
