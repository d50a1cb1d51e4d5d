// What a target staff keeps of its source's music: the note each chord size
// gives it, by its line among the parts the source feeds, and the phrases
// its dynamics are aligned in.
#include <algorithm>

#include "tools/parts/part_distribution.h"
#include "tools/parts/process_parts.h"

namespace {

constexpr int kMostPreparedChord = 7;      // the row of 8 notes stays 0
constexpr int kMostDoubledChord = 4;       // bottom notes are doubled in chords of 2 to 4
constexpr uint32_t kFlagsRestingStart = 2;  // the next measure starts with a long rest
constexpr uint32_t kFlagsAll = 7;

// Whether the phrase goes on from a measure with words f1 into one with f2.
bool PhraseGoesOn(uint32_t f1, uint32_t f2) {
  if (f1 == f2 || f1 > kFlagsAll) return true;
  if (f1 == 0) return (f2 & kFlagsRestingStart) == 0;
  if (f1 == 4 || f1 == 6) return f2 == kFlagsAll;
  return f1 != kFlagsAll;  // 1, 2, 3 and 5
}

}  // namespace

void TPartDistribution::ExtractionSettings(int regionIndex, int target, bool otherSource,
                                           TOptionValues& settings) const {
  for (TData& field : settings) {
    field.Value = 0;
    field.Text.clear();
  }
  const TRegionInfo& q = Regions[static_cast<size_t>(regionIndex)];
  const auto t = static_cast<size_t>(target);
  const bool active = !otherSource && q.Source[t] != 0;
  int n = 0;
  for (int k = 0; k <= q.LastTarget && k < kMostGroupStaves; ++k)
    if (q.Source[static_cast<size_t>(k)] == q.Source[t]) ++n;
  const int line = q.Line[t];
  kPartCustomKeepSingle.Slot(settings).Value =
      active && (line == 0 || q.Unison[t] || (q.UnisonIfDoubt[t] && Options.unisonInDoubt)) ? 1 : 0;
  for (int k = kPartFewestChordNotes; k <= kMostPreparedChord; ++k) {
    int note = 0;
    if (active) {
      note = std::min(k, (k * line) / n + 1);
      if (Options.doubleBottom && k <= kMostDoubledChord && note < k && note < n && n % k != 0 && note < line + 1)
        ++note;
    }
    PartChordNoteRow(k).Slot(settings).Value = note;
  }
  kPartInherit.Slot(settings).Value = Options.inherit ? 1 : 0;
  kPartIgnoreLayers.Text(settings) = Options.ignoreLayers;
}

int TPartDistribution::PhraseEnd(int staff, int start) const {
  const int first = Region.start.measure;
  const int last = Region.end.measure;
  if (!Options.alignPhrases) return last;
  const std::vector<uint32_t>& flags = MeasInfo[static_cast<size_t>(staff)].MeasureFlags;
  const auto word = [&](int measure) {
    const auto index = static_cast<size_t>(measure - first);
    return index < flags.size() ? flags[index] : 0U;
  };
  int j = start;
  while (j < last && PhraseGoesOn(word(j), word(j + 1))) ++j;
  return j;
}
