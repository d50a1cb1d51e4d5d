// FX_GetEntryMetrics and FX_GetEntryMetrics2014: where an entry stands on the
// page, by one rule (README, "Entry metrics"), and the staff's reference
// height in the measure metrics.
#include "fx_impl.h"
#include "pitch_rules.h"
#include "score_queries.h"

#include <algorithm>
#include <cstring>

namespace finale_standin::fx {
namespace {

constexpr int32_t kStepHeight = 12;         // EVPU per diatonic step
constexpr int32_t kHalfNotehead = 12;       // a notehead reaches half a staff space above and below its line
constexpr int32_t kNoteheadWidth = 24;
constexpr int32_t kStemLength = 84;         // three and a half staff spaces
constexpr int32_t kMiddleLineBelowTop = 48;
constexpr int32_t kRestHalfHeight = 24;
constexpr int32_t kUnitScale = 10000;

// The top line of the staff as diatonic steps above middle C, by the clef
// index of its 'SOIS' record: treble F5, alto G4, tenor E4, bass A3; every
// other clef reads as treble.
int TopLineSteps(int16_t clef) {
  switch (clef) {
    case 1: return 4;
    case 2: return 2;
    case 3: return -2;
    default: return 10;
  }
}

// The staff's reference height: the position (byte 8) of its 'SOIu' record
// in staff list 0, the vertical position of its top line in the system; 0
// when the staff is not in the list.
int32_t ReferenceHeight(const detail::DocumentData& data, int16_t staff) {
  for (int64_t inci = 0;; ++inci) {
    const auto* bytes = data.records.Find(kTagInstrumentUsed, {0, 0, inci});
    if (!bytes) return 0;
    const auto used = detail::RecordFromBytes<EDTInstrumentUsed>(*bytes);
    if (used.staff == staff) return used.position;
  }
}

int32_t Scaled(int32_t value, int32_t scale) { return static_cast<int32_t>(int64_t{value} * scale / kUnitScale); }

// Writes a box into the packed record (its fields are not aligned).
void SetBox(void* box, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scale) {
  int32_t values[4] = {};
  values[kBoxLeft] = Scaled(left, scale);
  values[kBoxTop] = Scaled(top, scale);
  values[kBoxRight] = Scaled(right, scale);
  values[kBoxBottom] = Scaled(bottom, scale);
  std::memcpy(box, values, sizeof values);
}

FXBOOL FillMetrics(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics2014* metrics,
                   EMeasureMetrics* measureMetrics) {
  detail::Document* doc = detail::CurrentOrNull();
  if (!doc || !metrics) return 0;
  if (doc->stavesHiddenInPageView.count(staff) != 0) return 0;
  const detail::HeldEntry* held = doc->data.pool.Find(entryNumber);
  if (!held || held->cell.staff != staff || held->cell.measure != measure) return 0;
  const EXENTRY& e = held->entry;
  const auto* staffBytes = doc->data.records.Find(kTagStaffSpec, {staff, 0, 0});
  const int16_t clef = staffBytes ? detail::RecordFromBytes<EDTStaffSpec2014>(*staffBytes).clef : int16_t{0};
  const uint16_t key = doc->data.Key(measure).value_or(0);
  const int32_t reference = ReferenceHeight(doc->data, staff);
  const int32_t scale = doc->metricsScale;

  std::memset(metrics, 0, sizeof *metrics);
  metrics->position = e.position;
  // A rest has no notes, whatever records it holds (a placed rest's record is its height).
  const int notes = (e.flags & kEntryHasNotes) != 0 ? std::clamp<int>(e.noteCount, 0, kMaxNotesPerEntry) : 0;
  metrics->noteCount = static_cast<int16_t>(notes);
  int32_t highest = 0;
  int32_t lowest = 0;
  for (int n = 0; n < notes; ++n) {
    const EXNOTE note = e.notes[n];
    const int32_t height =
        reference + kStepHeight * (detail::StepsFromMiddleC(note.displacement, key) - TopLineSteps(clef));
    metrics->notes[n].height = height;
    highest = n == 0 ? height : std::max(highest, height);
    lowest = n == 0 ? height : std::min(lowest, height);
    if ((note.flags & kNoteShowAccidental) || note.alteration != 0) metrics->noteFlags[n] |= kMetricsNoteShowsAccidental;
  }
  const int32_t middleLine = reference - kMiddleLineBelowTop;
  const int32_t left = e.hOffset;
  const int32_t right = left + kNoteheadWidth;
  if (notes == 0) {
    SetBox(metrics->box1, left, middleLine + kRestHalfHeight, right, middleLine - kRestHalfHeight, scale);
    std::memcpy(metrics->box2, metrics->box1, sizeof metrics->box1);
  } else {
    SetBox(metrics->box1, left, highest + kHalfNotehead, right, lowest - kHalfNotehead, scale);
    const bool stemmed = (e.flags & kEntryHasNotes) != 0 && e.duration < kEduPerWhole;
    if (!stemmed) {
      std::memcpy(metrics->box2, metrics->box1, sizeof metrics->box1);
    } else if (highest + lowest < 2 * middleLine) {  // the notes lie low: the stem goes up
      SetBox(metrics->box2, left, highest + kStemLength, right, lowest, scale);
    } else {
      SetBox(metrics->box2, left, highest, right, lowest - kStemLength, scale);
    }
  }
  if (measureMetrics) {
    measureMetrics->scale = scale;
    measureMetrics->referenceHeight = reference;
    measureMetrics->verticalReference = reference;
  }
  return 1;
}

}  // namespace

FXBOOL GetEntryMetrics2014(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics2014* metrics,
                           EMeasureMetrics* measureMetrics, int32_t, EVERSION) {
  return FillMetrics(staff, measure, entryNumber, metrics, measureMetrics);
}

FXBOOL GetEntryMetrics(int16_t staff, int16_t measure, int32_t entryNumber, EEntryMetrics* metrics,
                       EMeasureMetrics* measureMetrics, int32_t, EVERSION) {
  return FillMetrics(staff, measure, entryNumber, metrics, measureMetrics);
}

}  // namespace finale_standin::fx

namespace finale_standin {

void SetMetricsScale(int32_t scale) { detail::Current().metricsScale = scale; }

void SetStaffHiddenInPageView(int16_t staff, bool hidden) {
  auto& hiddenStaves = detail::Current().stavesHiddenInPageView;
  if (hidden) {
    hiddenStaves.insert(staff);
  } else {
    hiddenStaves.erase(staff);
  }
}

}  // namespace finale_standin
