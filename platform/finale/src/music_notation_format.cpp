// Writing the compact music notation (see music_notation.h for the language).
#include <array>
#include <cstdio>

#include "music_notation.h"

namespace scoredoc {

namespace {

// Turns entries, pitches, durations and tuplets into the compact text that the parser in
// music_notation_parse.cpp reads. FormatLayerMusic joins measures with bars and gets each one from
// FormatMeasureMusic, which runs a one-use MeasurePrinter. The printer moves a single cursor
// through the flat entry list and recurses for tuplets and voice-2 runs, so the nesting in the
// text comes from each entry's tuplet list and voice flags. Values the parser can fill in, such as
// a tuplet's unit, are left out.
constexpr std::string_view kStepLetters = "cdefgab";
constexpr std::string_view kValueLetters = "whqestx";
constexpr int kMaxDots = 3;

std::string Hex(uint32_t flags) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "@%x", static_cast<unsigned>(flags));
  return hex;
}

std::string FormatEntry(const MusicEntry& e) {
  std::string out;
  // Starts false for a rest, so a rest gets no tie. When every note is tied, one '~' follows the
  // duration, as in <c4 e4>/q~; otherwise each tied note carries its own, as in <c4 e4~>/q.
  bool allTied = !e.notes.empty();
  for (const Note& n : e.notes) allTied = allTied && n.tied;
  auto note = [&](const Note& n) {
    std::string text = FormatPitch(n.pitch);
    if (n.tied && !allTied) text += '~';
    if (n.extraFlags != 0) text += Hex(n.extraFlags);
    return text;
  };
  if (e.IsRest()) {
    out = "r";
  } else if (e.notes.size() == 1) {
    out = note(e.notes[0]);
  } else {
    out = "<";
    for (std::size_t i = 0; i < e.notes.size(); ++i) {
      if (i > 0) out += ' ';
      out += note(e.notes[i]);
    }
    out += '>';
  }
  out += '/';
  out += FormatDuration(e.duration);
  if (allTied) out += '~';
  if (e.extraFlags != 0) out += Hex(e.extraFlags);
  return out;
}

std::string FormatTupletHead(const Tuplet& t, int firstDuration) {
  std::string out = std::to_string(t.count);
  // The parser takes a missing unit from the first entry inside, so an eighth triplet that opens
  // with a quarter must say 3/e:2( while one that opens with an eighth is just 3:2(.
  if (t.unit != firstDuration) out += "/" + FormatDuration(t.unit);
  out += ":" + std::to_string(t.refCount);
  if (t.refUnit != t.unit) out += "/" + FormatDuration(t.refUnit);
  return out + "(";
}

class MeasurePrinter {
 public:
  explicit MeasurePrinter(const MeasureMusic& m) : m_(m) {}

  std::string Run() {
    while (i_ < m_.size()) {
      if (m_[i_].voice2) {
        // A voice-2 run without a launching entry: keep its music visible.
        Separate();
        out_ += '{';
        first_ = true;
        Sequence(/*voice2=*/true, -1, kNoTupletHere, 0);
        out_ += '}';
        first_ = false;
        continue;
      }
      Sequence(/*voice2=*/false, -1, kNoTupletHere, 0);
    }
    return out_;
  }

 private:
  static constexpr std::size_t kNoTupletHere = static_cast<std::size_t>(-1);

  void Separate() {
    if (!first_) out_ += ' ';
    first_ = false;
  }

  // Prints the entries of one voice from the cursor on, until that voice's
  // run ends or `budget` notated EDU are used (budget < 0: no limit). The
  // first `depth` tuplets of the entry at `opened` are already open. Returns
  // the time used.
  int64_t Sequence(bool voice2, int64_t budget, std::size_t opened, std::size_t depth) {
    int64_t used = 0;
    while (i_ < m_.size() && m_[i_].voice2 == voice2 && (budget < 0 || used < budget)) {
      const MusicEntry& e = m_[i_];
      // Counts the tuplets already open on this entry, so two that start together open one inside
      // the other; once the cursor moves on, the count is 0 again.
      const std::size_t open = opened == i_ ? depth : 0;
      if (e.tuplets.size() > open) {
        const Tuplet& t = e.tuplets[open];
        Separate();
        out_ += FormatTupletHead(t, e.duration);
        first_ = true;
        Sequence(voice2, t.CalcNotatedTotal(), i_, open + 1);
        out_ += ')';
        first_ = false;
        used += t.CalcSpan();
        continue;
      }
      Separate();
      out_ += FormatEntry(e);
      used += e.duration;
      ++i_;
      if (!voice2 && e.launchesVoice2 && i_ < m_.size() && m_[i_].voice2) {
        out_ += " {";
        first_ = true;
        // The time of the run is dropped: voice 2 sounds alongside voice 1 and must not use up an
        // enclosing tuplet's budget.
        Sequence(/*voice2=*/true, -1, kNoTupletHere, 0);
        out_ += '}';
        first_ = false;
      }
    }
    return used;
  }

  const MeasureMusic& m_;
  std::size_t i_ = 0;
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string FormatPitch(const Pitch& pitch) {
  std::string out(1, kStepLetters[static_cast<std::size_t>(pitch.step) % kStepLetters.size()]);
  if (pitch.alteration > 0) out.append(static_cast<std::size_t>(pitch.alteration), '#');
  if (pitch.alteration < 0) out.append(static_cast<std::size_t>(-pitch.alteration), 'b');
  out += std::to_string(pitch.octave);
  return out;
}

std::string PitchRangeProblem(const Pitch& pitch) {
  if (pitch.octave < kMinOctave || pitch.octave > kMaxOctave) {
    return "octave out of range (" + std::to_string(kMinOctave) + " to " + std::to_string(kMaxOctave) + ")";
  }
  if (pitch.alteration < -kMaxAccidentals || pitch.alteration > kMaxAccidentals) {
    return "at most " + std::to_string(kMaxAccidentals) + " sharps or flats";
  }
  return {};
}

std::string FormatDuration(int edu) {
  for (std::size_t v = 0; v < kValueLetters.size(); ++v) {
    // With a whole of 4096 EDU, 3072 matches at h with one dot (2048 + 1024) and gives "h.", while
    // 1000 matches nothing and is written as a plain number.
    int base = kEduPerWhole >> v;
    int total = base;
    int add = base;
    for (int dots = 0; dots <= kMaxDots; ++dots) {
      if (total == edu) return std::string(1, kValueLetters[v]) + std::string(static_cast<std::size_t>(dots), '.');
      add /= 2;
      total += add;
    }
  }
  return std::to_string(edu);
}

std::string FormatMeasureMusic(const MeasureMusic& music) { return MeasurePrinter(music).Run(); }

std::string FormatLayerMusic(const std::vector<MeasureMusic>& measures) {
  std::string out;
  for (std::size_t i = 0; i < measures.size(); ++i) {
    std::string piece = FormatMeasureMusic(measures[i]);
    // An empty measure still gets its bar: one before c4/w gives "| c4/w".
    if (i > 0) out += out.empty() ? "|" : " |";
    if (!piece.empty()) out += (out.empty() ? "" : " ") + piece;
  }
  return out;
}

}  // namespace scoredoc
