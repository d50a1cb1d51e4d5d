// Calculate Duration: the tempo changes of the region collected into a sorted
// list, then the region's time summed measure by measure.
#include "tools/playback/duration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "host/string_resource.h"

namespace {

constexpr EXTAG kTagPlaybackPrefs = MakeExtag('p', 'f', 'P', 'L');
constexpr EXTAG kTagTempoTool = MakeExtag('o', 't', 'A', 'C');
constexpr EXTAG kTagShapeExpressionDef = MakeExtag('O', '\x03', 'D', 'O');
constexpr int kPlaybackPrefsItem = 0;
constexpr double kFallbackTempo = 96;  // Finale's own default tempo
constexpr int kQuarter = 1024;
constexpr double kSecondsPerMinute = 60;

// The playback preferences: the default tempo in quarter notes per minute is
// beatsPerMinute x 1024 / tempoDivisor.
struct EDTPlaybackPrefs {  // 'pfPL' item 0, 14 bytes
  int16_t tempoDivisor;    // EDU; 1024 with a tempo counted in quarter notes
  int16_t beatsPerMinute;  // the default tempo
  uint8_t reserved[10];
};
static_assert(sizeof(EDTPlaybackPrefs) == 14);

// A tempo-tool record of a measure.
#pragma pack(push, 1)
struct EDTTempoTool {    // 'otAC', key other (measure, inci), 12 bytes
  int32_t position;      // EDU in the measure
  int32_t value;         // tempo value, or per mille of the tempo in force when relative
  uint16_t factor;       // scale of an absolute value
  uint16_t flags;        // kTempoRelative
};
#pragma pack(pop)
static_assert(sizeof(EDTTempoTool) == 12);
constexpr uint16_t kTempoRelative = 0x0001;
constexpr double kTempoValueScale = 0.05859375;  // 60 / 1024
constexpr double kFactorScale = 65536;
constexpr double kPerMille = 1000;

// The words of a text or shape expression definition that say its tempo.
constexpr size_t kTextDefinitionBuffer = 760;
constexpr size_t kShapeDefinitionSize = 34;
constexpr size_t kBeatsPerMinuteAt = 4;
constexpr size_t kBeatUnitAt = 6;
constexpr size_t kFlagsAt = 10;
constexpr uint16_t kDefinitionTempoMark = 0x1000;
constexpr uint16_t kDefinitionExcluded = 0x2000;
constexpr uint16_t kDefinitionPlaysTempo = 0x0001;

constexpr uint16_t kExpressionHasPosition = 0x0400;

constexpr int kResourceTextLength = 100;  // at most 99 characters of a resource text are used

const char* const kConflictText =
    "There are conflicting tempo specifications in this document. The first one is at measure %ld.";
const char* const kInternalErrorText = "There was an internal error calculating the duration";

void HostAlert(HWND window, const std::string& text) {
  FX_AlertMessage(window, kAlertExclamationOk, 0, text.c_str(), kVersionCurrent);
}

bool Before(int32_t m1, int32_t p1, int32_t m2, int32_t p2) { return m1 < m2 || (m1 == m2 && p1 < p2); }

int16_t WordAt(const uint8_t* bytes, size_t offset) {
  int16_t word = 0;
  std::memcpy(&word, bytes + offset, sizeof word);
  return word;
}

// Formats with one long argument, as the C library does.
std::string Formatted(const char* format, long value) {
  std::array<char, 256> text{};
  std::snprintf(text.data(), text.size(), format, value);
  return text.data();
}

bool RunCalculateDuration(TMiscKernel& run, int) {
  if (Host.PSelRegion == nullptr) return false;
  const EREGION region = *Host.PSelRegion;
  TGetDuration duration(0);
  // After a cancel the list is only partial: its duration would mislead.
  if (!duration.ReadTempoChanges(region, run.HostWindow)) return false;
  duration.GetDuration(region, true, run.HostWindow);
  return true;
}

}  // namespace

TGetDuration::TGetDuration(int32_t resource) : resource_(resource) {}

void TGetDuration::AddTempoChange(const TempoChange& change, HWND window) {
  if (changes_.empty() || Before(changes_.back().measure, changes_.back().position, change.measure, change.position)) {
    changes_.push_back(change);
    return;
  }
  const auto found = std::lower_bound(changes_.begin(), changes_.end(), change, [](const TempoChange& a,
                                                                                   const TempoChange& b) {
    return Before(a.measure, a.position, b.measure, b.position);
  });
  if (found->measure != change.measure || found->position != change.position) {
    changes_.insert(found, change);
    return;
  }
  const double difference = std::trunc(found->tempo - change.tempo);
  found->tempo = change.tempo;
  found->kind = change.kind;
  if (std::fabs(difference) <= 1.5 || conflictReported_) return;
  conflictReported_ = true;
  std::array<char, kResourceTextLength> resourceText{};
  const char* format = kConflictText;
  if (resource_ != 0) format = PlugIn_GetStringResource(resource_, resourceText.data(), kResourceTextLength);
  HostAlert(window, Formatted(format, static_cast<long>(change.measure)));
}

double TGetDuration::GetCurrentTempo(int32_t measure, int32_t position, const TempoChange** next,
                                     size_t* index) const {
  // A point at or after the last change, as in the forward reading of the
  // measures: the last change is in force and none follows.
  if (changes_.empty() || !Before(measure, position, changes_.back().measure, changes_.back().position)) {
    if (next != nullptr) *next = nullptr;
    if (index != nullptr) *index = 0;
    return changes_.empty() ? defaultTempo_ : changes_.back().tempo;
  }
  // The list is sorted: the changes in force are those up to the point.
  const auto after = std::upper_bound(changes_.begin(), changes_.end(), std::make_pair(measure, position),
                                      [](const std::pair<int32_t, int32_t>& point, const TempoChange& c) {
                                        return Before(point.first, point.second, c.measure, c.position);
                                      });
  const double tempo = after == changes_.begin() ? defaultTempo_ : std::prev(after)->tempo;
  if (next != nullptr) *next = after == changes_.end() ? nullptr : &*after;
  if (index != nullptr) *index = after == changes_.end() ? 0 : static_cast<size_t>(after - changes_.begin());
  return tempo;
}

bool TGetDuration::InterpretExpression(int32_t measure, int32_t position, bool shape, int definition,
                                       TempoChange* change, HWND window) {
  std::array<uint8_t, kTextDefinitionBuffer> bytes{};
  if (shape) {
    if (!fx_loadother(kTagShapeExpressionDef, definition, 0, bytes.data(), static_cast<int>(kShapeDefinitionSize)))
      return false;
  } else {
    uint32_t size = kTextDefinitionBuffer;
    if (!fx_loadtextexpression(static_cast<short>(definition), reinterpret_cast<char*>(bytes.data()), size,
                               kVersionCurrent))
      return false;
  }
  const auto flags = static_cast<uint16_t>(WordAt(bytes.data(), kFlagsAt));
  if ((flags & kDefinitionTempoMark) == 0 || (flags & kDefinitionExcluded) != 0 ||
      (flags & kDefinitionPlaysTempo) == 0)
    return false;
  const double tempo = WordAt(bytes.data(), kBeatUnitAt) / double{kQuarter} * WordAt(bytes.data(), kBeatsPerMinuteAt);
  // A beat unit or a tempo of 0 would stop the clock: such a mark is ignored.
  if (tempo <= 0) return false;
  const TempoChange made{'e', measure, position, tempo};
  AddTempoChange(made, window);
  if (change != nullptr) *change = made;
  return true;
}

bool TGetDuration::ReadTempoChanges(const EREGION& region, HWND window) {
  EDTPlaybackPrefs prefs{};
  const bool loaded = fx_loadglobal(kTagPlaybackPrefs, kPlaybackPrefsItem, &prefs, static_cast<int>(sizeof prefs));
  defaultTempo_ = loaded && prefs.tempoDivisor > 0 && prefs.beatsPerMinute > 0
                      ? prefs.beatsPerMinute * double{kQuarter} / prefs.tempoDivisor
                      : kFallbackTempo;
  changes_.clear();
  const int32_t start = region.start.measure;
  const int32_t end = region.end.measure;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, end - start + 1, kVersionCurrent);

  // One measure: its tempo-tool records, then its expressions; true when it
  // made the tempo at the region's start known.
  auto readMeasure = [&](int32_t m) {
    bool known = false;
    EDTTempoTool record{};
    for (int inci = 0; fx_loadother(kTagTempoTool, m, inci, &record, static_cast<int>(sizeof record)); ++inci) {
      double tempo = 0;
      if ((record.flags & kTempoRelative) != 0)
        tempo = GetCurrentTempo(m, record.position) * record.value / kPerMille;
      else
        tempo = record.value * kTempoValueScale * record.factor / kFactorScale;
      // A tempo of 0 or less (a value or factor of 0) would stop the clock.
      const bool added = tempo > 0;
      if (added) AddTempoChange({'t', m, record.position, tempo}, window);
      known = added && (m < start || (m == start && record.position == 0));
    }
    EDTScoreExpression2009 expression{};
    for (short inci = 0; fx_loadscoreexpression2009(static_cast<short>(m), inci, expression); ++inci) {
      const int32_t position = (expression.flags & kExpressionHasPosition) != 0 ? ExpressionPosition(expression) : 0;
      if (InterpretExpression(m, position, (expression.flags & kExprShape) != 0, expression.definition, nullptr,
                              window) &&
          (m < start || (m == start && position == 0)))
        known = true;
    }
    return known;
  };
  auto progress = [&](int32_t m) {
    if (FX_MassEditProgress(massEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) != 0) return true;
    FX_EndMassEdit(massEdit, 1, kVersionCurrent);
    return false;
  };

  for (int32_t m = start; m >= 1; --m) {
    if (!progress(m)) return false;
    if (readMeasure(m)) break;
  }
  for (int32_t m = start + 1; m <= end; ++m) {
    if (!progress(m)) return false;
    readMeasure(m);
  }
  FX_EndMassEdit(massEdit, 0, kVersionCurrent);
  return true;
}

double TGetDuration::GetDuration(const EREGION& region, bool show, HWND window) {
  const int32_t first = region.start.measure;
  const int32_t last = region.end.measure;
  if (first == last && region.start.position >= region.end.position) return 0;
  const TempoChange* next = nullptr;
  size_t index = 0;
  double tempo = GetCurrentTempo(first, region.start.position, &next, &index);
  double seconds = 0;
  auto span = [&](int32_t from, int32_t to) { return (to - from) * kSecondsPerMinute / tempo / kQuarter; };
  for (int32_t m = first; m <= last; ++m) {
    const int32_t length = SafeGetMeasureDuration(0, static_cast<short>(m));
    const int32_t end = m == last && region.end.position <= length ? region.end.position : length;
    int32_t start = m == first ? region.start.position : 0;
    if (end < start || (next != nullptr && next->measure < m)) {
      HostAlert(window, kInternalErrorText);
      return 1.0;
    }
    while (next != nullptr && next->measure == m && std::min(next->position, length) <= end) {
      const int32_t at = std::min(next->position, length);
      seconds += span(start, at);
      tempo = next->tempo;
      start = at;
      ++index;
      next = index < changes_.size() ? &changes_[index] : nullptr;
    }
    seconds += span(start, end);
  }
  if (show) {
    auto minutes = static_cast<long>(seconds / kSecondsPerMinute);
    double rest = seconds - static_cast<double>(minutes) * kSecondsPerMinute;
    if (rest < 0) {
      --minutes;
      rest += kSecondsPerMinute;
    }
    std::array<char, 128> text{};
    std::snprintf(text.data(), text.size(), "Calculated duration of the selected region is %ld minutes, %8.3lf seconds.",
                  minutes, rest);
    HostAlert(window, text.data());
  }
  return seconds;
}

ToolSeat CalculateDurationSeat() {
  // The tempo marks' definitions are read from the document itself.
  return {.utility = kUtilityCalculateDuration, .kind = RunKind::OwnRun, .readsNoTextExpressions = true,
          .run = RunCalculateDuration, .resultIgnored = true};
}
