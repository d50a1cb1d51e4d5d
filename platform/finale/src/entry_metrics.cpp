// FX_GetEntryMetrics and FX_GetEntryMetrics2014: where an entry stands on the
// page, by one rule (README, "Entry metrics"), and the staff's reference
// height in the measure metrics. Tools ask them once a note, so what they
// read from the whole score (the measures' left x, the staves' heights and
// clefs) is worked out once and kept while the records it comes from stay
// as they were.
#include "fx_impl.h"
#include "pitch_rules.h"
#include "score_queries.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace finale_standin::detail {

// The measures' left x and the staves' reference heights and clefs, each
// part worked out anew when a record it comes from changed since.
struct MetricsLayout {
  struct System {
    int16_t start = 0;
    int16_t end = 0;
    int32_t left = 0;  // with its page's left margin
  };
  struct Measures {
    bool built = false;
    uint64_t measureRevision = 0;
    uint64_t systemRevision = 0;
    uint64_t pageRevision = 0;
    // widthsBefore[m]: the widths of measures 1 .. m - 1, for m = 1 .. N + 1
    // (N: the highest measure record).
    std::vector<int64_t> widthsBefore;
    std::vector<System> systems;  // 1, 2, 3 ... up to the first missing
    std::vector<int> systemOf;    // by measure 1 .. N + 1: the first system holding it, -1 none
  };
  struct Staves {
    bool built = false;
    uint64_t listRevision = 0;
    uint64_t specRevision = 0;
    std::vector<std::optional<int32_t>> reference;  // by staff
    std::vector<int16_t> clef;                      // by staff
  };
  Measures measures;
  Staves staves;
};

}  // namespace finale_standin::detail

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

using Layout = detail::MetricsLayout;

template <typename T>
std::optional<T> OtherRecord(const detail::DocumentData& data, EXTAG tag, int64_t cmper, int64_t inci = 0) {
  const auto bytes = data.records.Find(tag, {cmper, 0, inci});
  if (!bytes || bytes->size() < sizeof(T)) return std::nullopt;
  return detail::RecordFromBytes<T>(*bytes);
}

int32_t WidthOf(const detail::DocumentData& data, int16_t measure) {
  const auto spec = detail::MeasureSpecOf(data, measure);
  return spec ? spec->width : 0;
}

// The staves' reference heights: the position (byte 8) of a staff's first
// 'SOIu' record in staff list 0 (incis 0, 1, 2 ... up to the first gap),
// the vertical position of its top line in the system; and their clefs (the
// index at byte 0 of their 'SOIS' records).
void BuildStaves(const detail::DocumentData& data, Layout::Staves& staves) {
  staves.reference.clear();
  staves.clef.clear();
  for (int64_t inci = 0;; ++inci) {
    const auto bytes = data.records.Find(kTagInstrumentUsed, {0, 0, inci});
    if (!bytes) break;
    const auto used = detail::RecordFromBytes<EDTInstrumentUsed>(*bytes);
    if (used.staff < 0) continue;
    const auto at = static_cast<size_t>(used.staff);
    if (at >= staves.reference.size()) staves.reference.resize(at + 1);
    if (!staves.reference[at]) staves.reference[at] = used.position;
  }
  data.records.ForEachOf(kTagStaffSpec, [&](const detail::StoreKey& key, detail::RecordBytes bytes) {
    if (key.sub != 0 || key.index != 0 || key.group < 0 || key.group > INT16_MAX) return;
    const auto at = static_cast<size_t>(key.group);
    if (at >= staves.clef.size()) staves.clef.resize(at + 1, 0);
    staves.clef[at] = detail::RecordFromBytes<EDTStaffSpec2014>(bytes).clef;
  });
  staves.built = true;
}

// The measures' widths summed and the systems they stand in.
void BuildMeasures(const detail::DocumentData& data, Layout::Measures& measures) {
  const auto last = static_cast<size_t>(data.records.HighestMeasure());
  measures.widthsBefore.assign(last + 2, 0);
  for (size_t m = 1; m <= last; ++m)
    measures.widthsBefore[m + 1] = measures.widthsBefore[m] + WidthOf(data, static_cast<int16_t>(m));
  // A system's page is the last of the pages 1, 2, 3 ... whose first
  // system is set and not after it: the run of such pages only grows from
  // one system to the next.
  std::vector<EDTPageSpec> pages;
  for (int64_t page = 1;; ++page) {
    const auto pageSpec = OtherRecord<EDTPageSpec>(data, kTagPageSpec, page);
    if (!pageSpec) break;
    pages.push_back(*pageSpec);
  }
  measures.systems.clear();
  measures.systemOf.assign(last + 2, -1);
  size_t pagesBefore = 0;
  for (int64_t system = 1;; ++system) {
    const auto spec = OtherRecord<EDTStaffSystemSpec2005>(data, kTagStaffSystemSpec, system);
    if (!spec) break;
    while (pagesBefore < pages.size() && pages[pagesBefore].firstSystem > 0 &&
           pages[pagesBefore].firstSystem <= system)
      ++pagesBefore;
    int32_t left = spec->left;
    if (pagesBefore > 0) left = spec->left + pages[pagesBefore - 1].left;
    const int index = static_cast<int>(measures.systems.size());
    measures.systems.push_back({spec->startMeasure, spec->endMeasure, left});
    const auto from = static_cast<size_t>(std::max<int>(spec->startMeasure, 1));
    const auto to = std::min(static_cast<size_t>(std::max<int>(spec->endMeasure, 0)), measures.systemOf.size());
    for (size_t m = from; m < to; ++m)
      if (measures.systemOf[m] < 0) measures.systemOf[m] = index;
  }
  measures.built = true;
}

// The document's layout, brought up to date with its records.
const Layout& LayoutOf(detail::Document& doc) {
  if (!doc.metricsLayout) doc.metricsLayout = std::make_shared<Layout>();
  Layout& layout = *doc.metricsLayout;
  const detail::RecordStore& records = doc.data.records;
  Layout::Measures& measures = layout.measures;
  const uint64_t measureRevision = records.Revision(kTagMeasureSpec);
  const uint64_t systemRevision = records.Revision(kTagStaffSystemSpec);
  const uint64_t pageRevision = records.Revision(kTagPageSpec);
  if (!measures.built || measures.measureRevision != measureRevision || measures.systemRevision != systemRevision ||
      measures.pageRevision != pageRevision) {
    BuildMeasures(doc.data, measures);
    measures.measureRevision = measureRevision;
    measures.systemRevision = systemRevision;
    measures.pageRevision = pageRevision;
  }
  Layout::Staves& staves = layout.staves;
  const uint64_t listRevision = records.Revision(kTagInstrumentUsed);
  const uint64_t specRevision = records.Revision(kTagStaffSpec);
  if (!staves.built || staves.listRevision != listRevision || staves.specRevision != specRevision) {
    BuildStaves(doc.data, staves);
    staves.listRevision = listRevision;
    staves.specRevision = specRevision;
  }
  return layout;
}

// The staff's reference height; 0 when the staff is not in staff list 0.
int32_t ReferenceHeight(const Layout& layout, int16_t staff) {
  if (staff < 0 || static_cast<size_t>(staff) >= layout.staves.reference.size()) return 0;
  return layout.staves.reference[static_cast<size_t>(staff)].value_or(0);
}

// The index of a staff's clef as its 'SOIS' record holds it; 0 without one.
int16_t ClefOf(const Layout& layout, int16_t staff) {
  if (staff < 0 || static_cast<size_t>(staff) >= layout.staves.clef.size()) return 0;
  return layout.staves.clef[static_cast<size_t>(staff)];
}

// The widths of measures 1 .. measure - 1.
int64_t WidthsBefore(const Layout::Measures& measures, int64_t measure) {
  if (measure <= 1) return 0;
  const auto at = std::min(static_cast<size_t>(measure), measures.widthsBefore.size() - 1);
  return measures.widthsBefore[at];
}

// The measure's left x on its page (EVPU): the page's left margin ('SOPS'
// byte 14), its system's left margin ('SOSS' byte 2) and the widths of the
// system's earlier measures; a measure in no system counts the widths of
// all earlier measures. Its system is the first of the systems 1, 2, 3 ...
// (up to the first gap) whose measures, from its start measure up to its end
// measure (the next system's first), hold it.
int32_t MeasureLeft(const Layout& layout, int16_t measure) {
  const Layout::Measures& measures = layout.measures;
  int system = -1;
  if (measure >= 1 && static_cast<size_t>(measure) < measures.systemOf.size()) {
    system = measures.systemOf[static_cast<size_t>(measure)];
  } else {
    for (size_t i = 0; i < measures.systems.size() && system < 0; ++i)
      if (measures.systems[i].start <= measure && measure < measures.systems[i].end) system = static_cast<int>(i);
  }
  if (system < 0) return static_cast<int32_t>(WidthsBefore(measures, measure));
  const Layout::System& holder = measures.systems[static_cast<size_t>(system)];
  return static_cast<int32_t>(holder.left + WidthsBefore(measures, measure) - WidthsBefore(measures, holder.start));
}

// Where a time of the measure stands from its left edge (EVPU): on the beat
// chart of a measure spaced by it (positioning mode 2 or 6, header 'otBC'
// (measure, 0) and points 1, 2 ...), as the plug-in's logical positions place
// it; else in proportion to the measure's width.
int32_t TimePlace(const detail::DocumentData& data, int16_t measure, int32_t time) {
  const auto spec = detail::MeasureSpecOf(data, measure);
  if (!spec) return 0;
  const int64_t duration = int64_t{spec->beats} * spec->beatDuration;
  const int mode = spec->flags12 & 0x7;
  const auto header =
      mode == 2 || mode == 6 ? OtherRecord<EDTBeatChartHeader>(data, kTagBeatChart, measure) : std::nullopt;
  if (!header) {
    if (duration <= 0) return 0;
    return static_cast<int32_t>(int64_t{time} * spec->width / duration);
  }
  std::vector<EDTBeatChartPoint> points;
  for (int64_t i = 1; i < 2000; ++i) {
    const auto point = OtherRecord<EDTBeatChartPoint>(data, kTagBeatChart, measure, i);
    if (!point) break;
    points.push_back(*point);
  }
  const size_t n = points.size();
  const bool manual = header->minimumWidth < 2 || (n > 0 && points.back().minimumPosition < 2);
  // Logical positions: each point's span is the larger of its own and its
  // tightest one.
  std::vector<int64_t> logical(n + 2, 0);
  int64_t s = n == 0 ? 0 : manual ? points[0].position : points[0].minimumPosition;
  for (size_t i = 0; i < n; ++i) {
    logical[i + 1] = s;
    const int64_t next = i + 1 < n ? points[i + 1].position : header->totalWidth;
    const int64_t tightest = i + 1 < n ? points[i + 1].minimumPosition : header->minimumWidth;
    s += std::max(next - points[i].position, tightest - points[i].minimumPosition);
  }
  logical[n + 1] = s;
  size_t i = 0;
  while (i < n && points[i].time < time) ++i;
  const int64_t a = i == 0 ? 0 : points[i - 1].time;
  const int64_t b = i < n ? int64_t{points[i].time} : duration;
  const int64_t c = logical[i];
  const int64_t span = i == 0 ? logical[1] : logical[i + 1] - logical[i];
  if (a == b) return static_cast<int32_t>(c);
  return static_cast<int32_t>(c + (time - a) * span / (b - a));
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
  const std::optional<detail::HeldEntry> held = doc->data.pool.Find(entryNumber);
  if (!held || held->cell.staff != staff || held->cell.measure != measure) return 0;
  const EXENTRY& e = held->entry;
  const Layout& layout = LayoutOf(*doc);
  const int16_t clef = ClefOf(layout, staff);
  const uint16_t key = doc->data.Key(measure).value_or(0);
  const int32_t reference = ReferenceHeight(layout, staff);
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
  const int32_t measureLeft = MeasureLeft(layout, measure);
  const int32_t left = measureLeft + TimePlace(doc->data, measure, e.position) + e.hOffset;
  const int32_t right = left + kNoteheadWidth;
  metrics->flags = doc->entryMetricsFlags;
  for (int n = 0; n < notes; ++n) {
    metrics->notes[n].left = Scaled(left, scale);
    metrics->notes[n].width = Scaled(kNoteheadWidth, scale);
  }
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
    measureMetrics->scaleAt6 = scale;
    measureMetrics->scaleAt14 = scale;
    measureMetrics->width = WidthOf(doc->data, measure);
    measureMetrics->left = measureLeft;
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

void SetEntryMetricsFlags(uint32_t flags) { detail::Current().entryMetricsFlags = flags; }

void SetStaffHiddenInPageView(int16_t staff, bool hidden) {
  auto& hiddenStaves = detail::Current().stavesHiddenInPageView;
  if (hidden) {
    hiddenStaves.insert(staff);
  } else {
    hiddenStaves.erase(staff);
  }
}

}  // namespace finale_standin
