// Where the entries of a measure sound and for how long, from their notated
// durations and the tuplets that govern them: the one timing rule of the
// stand-in Finale. An opened score document's entries and every frame saved
// afterwards are timed by it, so that a frame saved unchanged keeps its
// times. It depends on nothing of the stand-in's state or of score documents.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace finale_standin::detail {

// A tuplet: `notes` EDU of notated music (count x unit) take `time` EDU
// (inTheTimeOf x referenceUnit) of the notated time around it. One whose notes
// or time is not positive governs nothing.
struct TupletTime {
  int64_t notes = 0;
  int64_t time = 0;
};

// An entry's place: its position and its sounding (actual) duration, EDU.
struct EntryTime {
  int32_t position = 0;
  int32_t duration = 0;
};

// Whether, of two tuplets that start on the same entry, the one that takes
// `outerTime` holds the one that takes `innerTime`: Finale nests them by the
// time they take, the longest outermost; of two that take as long, the one at
// the lower inci holds the other.
constexpr bool HoldsWhenStartingTogether(int64_t outerTime, int64_t innerTime) { return outerTime >= innerTime; }

// Sorts the tuplets that start on one entry, given in inci order, as Finale
// nests them (HoldsWhenStartingTogether), the outermost first; `timeOf(t)` is
// the time t takes.
template <typename Tuplet, typename TimeOf>
void NestOutermostFirst(std::vector<Tuplet>& tuplets, TimeOf timeOf) {
  if (tuplets.size() < 2) return;  // most entries: nothing to sort
  std::stable_sort(tuplets.begin(), tuplets.end(), [&timeOf](const Tuplet& a, const Tuplet& b) {
    return !HoldsWhenStartingTogether(timeOf(b), timeOf(a));
  });
}

// The timing of one voice. Each open tuplet is a level that maps the notated
// time inside it onto the sounding time its parent gives it; every level ends
// exactly where its parent says, so rounding never adds up (a triplet of
// eighths at 0, 341, 682, ending at 1024). A tuplet governs the entries of its
// voice from the one it starts on until their notated durations fill its
// notes; a tuplet inside it counts there with its time once it is filled.
// Times stay within 32 bits whatever the tuplets say.
class VoiceClock {
 public:
  // A clock that starts at `start`; one made without it holds nothing
  // (no storage) until it is restarted.
  VoiceClock() = default;
  explicit VoiceClock(int64_t start) { Restart(start); }

  // The voice anew from `start`, keeping the levels' storage.
  void Restart(int64_t start) {
    levels_.clear();
    if (levels_.capacity() == 0) levels_.reserve(kUsualDepth);
    levels_.push_back({Bounded(start), 1, 1, 0, 0});
    end_ = 0;
  }

  // Opens a tuplet that starts on the next entry; those of one entry are
  // opened the outermost first.
  void Open(TupletTime tuplet) {
    if (tuplet.notes <= 0 || tuplet.time <= 0) return;
    const Level& parent = levels_.back();
    const int64_t span = std::min(tuplet.time, kLimit);
    const int64_t start = Map(parent, parent.offset);
    const int64_t length = std::clamp<int64_t>(Map(parent, Bounded(parent.offset + span)) - start, 0, kLimit);
    levels_.push_back({start, length, std::min(tuplet.notes, kLimit), 0, span});
  }

  // Places the next entry, `duration` notated EDU, in the open tuplets.
  EntryTime Place(int64_t duration) {
    Level& level = levels_.back();
    const int64_t begin = Map(level, level.offset);
    level.offset = Bounded(level.offset + duration);
    const int64_t end = Map(level, level.offset);
    // A filled tuplet counts with its time in the one around it.
    while (levels_.size() > 1 && levels_.back().offset >= levels_.back().total) {
      const int64_t span = levels_.back().span;
      levels_.pop_back();
      levels_.back().offset = Bounded(levels_.back().offset + span);
    }
    end_ = std::max(end_, end);
    return {static_cast<int32_t>(begin), static_cast<int32_t>(Bounded(end - begin))};
  }

  // Where the next entry would start.
  int32_t Now() const { return static_cast<int32_t>(Map(levels_.back(), levels_.back().offset)); }

  // Where the voice stands: the end of its last entry or of its last tuplet.
  int64_t End() const { return std::max(end_, Map(levels_.front(), levels_.front().offset)); }

 private:
  // Positions, lengths and notated offsets are kept within 32 bits, so that
  // offset x length never leaves 64 bits.
  static constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
  // The measure and two tuplets inside each other, and one more: room taken
  // at once.
  static constexpr size_t kUsualDepth = 4;
  static int64_t Bounded(int64_t value) { return std::clamp(value, -kLimit, kLimit); }

  struct Level {
    int64_t start;   // sounding EDU where the level begins
    int64_t length;  // sounding EDU it lasts
    int64_t total;   // notated EDU it holds
    int64_t offset;  // notated EDU placed so far
    int64_t span;    // what it counts for in its parent's notated time
  };
  static int64_t Map(const Level& l, int64_t offset) {
    // Outside tuplets (most entries) the notated time is the sounding time.
    if (l.length == l.total) return Bounded(l.start + offset);
    return Bounded(l.start + offset * l.length / l.total);
  }

  std::vector<Level> levels_;
  int64_t end_ = 0;
};

// The timing of a measure's entries in frame order: voice 1 from the
// measure's start, each voice-2 run from where the voice-1 entry before it
// starts; a grace note takes no time and the tuplets on it govern nothing.
class MeasureClock {
 public:
  MeasureClock() : voice1_(0) {}

  // Places the next entry. `tuplets` are those that start on it, the
  // outermost first (NestOutermostFirst), each turned into a TupletTime by
  // `timeOf`.
  template <typename Tuplets, typename TimeOf>
  EntryTime Place(bool voice2, bool grace, int64_t duration, const Tuplets& tuplets, TimeOf timeOf) {
    if (voice2 && voice2From_) {
      voice2_.Restart(*voice2From_);
      voice2From_.reset();
    }
    VoiceClock& voice = voice2 ? voice2_ : voice1_;
    EntryTime placed;
    if (grace) {
      placed.position = voice.Now();
    } else {
      for (const auto& t : tuplets) voice.Open(timeOf(t));
      placed = voice.Place(duration);
    }
    if (!voice2) voice2From_ = placed.position;  // a voice-2 run after it starts there
    return placed;
  }
  // The end of voice 1 so far (CalcVoice1Length).
  int64_t Voice1End() const { return voice1_.End(); }

 private:
  VoiceClock voice1_;
  VoiceClock voice2_;  // started by the first voice-2 entry
  std::optional<int32_t> voice2From_ = 0;  // where the next voice-2 entry starts a run
};

}  // namespace finale_standin::detail
