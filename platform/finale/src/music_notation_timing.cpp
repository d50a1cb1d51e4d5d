// Positions and sounding durations of the entries of a measure.
#include <algorithm>
#include <cstdint>

#include "music_notation.h"
#include "music_notation_reading.h"

namespace scoredoc {

namespace {

// The timing state of one voice. Each open tuplet is a level that maps the
// notated time inside it onto the sounding time its parent gives it; every
// level ends exactly where its parent says, so rounding never adds up.
class VoiceClock {
 public:
  explicit VoiceClock(int64_t start = 0) { Restart(start); }

  // The voice anew from `start`, keeping the levels' storage.
  void Restart(int64_t start) {
    levels_.clear();
    levels_.push_back({start, 1, 1, 0, 0});
    end_ = 0;
  }

  EntryTiming Place(const MusicEntry& e) {
    for (const Tuplet& t : e.tuplets) {  // the outermost first
      if (t.CalcNotatedTotal() <= 0 || t.CalcSpan() < 0) continue;
      const Level& parent = levels_.back();
      int64_t start = Map(parent, parent.offset);
      int64_t length = Map(parent, parent.offset + t.CalcSpan()) - start;
      levels_.push_back({start, length, t.CalcNotatedTotal(), 0, t.CalcSpan()});
    }
    Level& level = levels_.back();
    int64_t begin = Map(level, level.offset);
    level.offset += e.duration;
    int64_t end = Map(level, level.offset);
    while (levels_.size() > 1 && levels_.back().offset >= levels_.back().total) {
      int64_t span = levels_.back().span;
      levels_.pop_back();
      levels_.back().offset += span;
    }
    end_ = std::max(end_, end);
    return {static_cast<int>(begin), static_cast<int>(end - begin)};
  }

  // Where the voice stands: the end of its last entry or of its last tuplet.
  int64_t End() const { return std::max(end_, Map(levels_.front(), levels_.front().offset)); }

 private:
  struct Level {
    int64_t start;   // sounding EDU where the level begins
    int64_t length;  // sounding EDU it lasts
    int64_t total;   // notated EDU it holds
    int64_t offset;  // notated EDU placed so far
    int64_t span;    // what it counts for in its parent's notated time
  };
  static int64_t Map(const Level& l, int64_t offset) { return l.start + offset * l.length / l.total; }

  std::vector<Level> levels_;
  int64_t end_ = 0;
};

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
  VoiceClock voice1;
  VoiceClock voice2;
  for (const MusicEntry& e : music) {
    if (e.voice2) {
      timings.push_back(voice2.Place(e));
    } else {
      timings.push_back(voice1.Place(e));
      // A voice-2 run starts together with the entry that launches it.
      voice2.Restart(timings.back().position);
    }
  }
}

int CalcVoice1Length(const MeasureMusic& music) {
  VoiceClock voice1;
  for (const MusicEntry& e : music) {
    if (!e.voice2) voice1.Place(e);
  }
  return static_cast<int>(voice1.End());
}

}  // namespace scoredoc
