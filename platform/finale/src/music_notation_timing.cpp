// Positions and sounding durations of the entries of a measure, by the
// stand-in's timing rule (voice_clock.h).
#include <algorithm>
#include <cstdint>

#include "music_notation.h"
#include "music_notation_reading.h"
#include "voice_clock.h"

namespace scoredoc {

namespace {

using finale_standin::detail::MeasureClock;
using finale_standin::detail::TupletTime;

TupletTime TimeOf(const Tuplet& t) { return {t.CalcNotatedTotal(), t.CalcSpan()}; }

}  // namespace

std::vector<EntryTiming> CalcEntryTimings(const MeasureMusic& music) {
  std::vector<EntryTiming> timings;
  CalcEntryTimingsInto(music, timings);
  return timings;
}

void CalcEntryTimingsInto(const MeasureMusic& music, std::vector<EntryTiming>& timings) {
  timings.clear();
  timings.reserve(music.size());
  // Without tuplets every entry takes its notated time: the voices are
  // running sums (most measures; no clock levels to keep).
  if (std::all_of(music.begin(), music.end(), [](const MusicEntry& e) { return e.tuplets.empty(); })) {
    int64_t voice1 = 0;
    int64_t voice2 = 0;
    for (const MusicEntry& e : music) {
      int64_t& at = e.voice2 ? voice2 : voice1;
      if (!e.voice2) voice2 = static_cast<int>(at);  // as the clock of a voice-2 run starts
      timings.push_back({static_cast<int>(at), e.duration});
      at += e.duration;
    }
    return;
  }
  MeasureClock clock;
  for (const MusicEntry& e : music) {
    const auto placed = clock.Place(e.voice2, /*grace=*/false, e.duration, e.tuplets, TimeOf);
    timings.push_back({placed.position, placed.duration});
  }
}

int CalcVoice1Length(const MeasureMusic& music) {
  MeasureClock clock;
  for (const MusicEntry& e : music) {
    if (!e.voice2) clock.Place(false, /*grace=*/false, e.duration, e.tuplets, TimeOf);
  }
  return static_cast<int>(clock.Voice1End());
}

}  // namespace scoredoc
