// A score document read for opening: everything as ReadScoreDocument reads
// it but the music, which is read and checked measure by measure through one
// reused buffer and kept packed (packed_music.h). The installer unpacks each
// measure as it stores it, so a large score's entries are never all held as
// notation objects beside the open document's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "score_document.h"

namespace scoredoc::detail {

// One measure of a layer: where it starts in the layer's packed bytes and
// how many entries it holds.
struct MeasureSlice {
  std::size_t offset{};
  std::size_t entries{};
};

// The music of one staff and layer, measure after measure from `firstMeasure`.
struct PackedLayer {
  int staff{};
  int layer{1};
  int firstMeasure{1};
  std::vector<MeasureSlice> measures;
  std::vector<uint8_t> packed;
};

struct PackedDocument {
  ScoreDocument document;        // its `music` empty
  std::vector<PackedLayer> music;  // in the order written
};

// PitchToHost for the notes of one key after another: what the key gives
// each step is worked out once for a run of measures in the same key.
class KeyPitches {
 public:
  void Use(uint16_t key);
  // Whether a note of `pitch` can be kept in the key (NoteRangeProblem
  // finds nothing): the pitch in the notation's range, its alteration from
  // what the key gives its step in a note's.
  bool Holds(const Pitch& pitch) const {
    if (pitch.step < 0 || pitch.step > 6 || pitch.octave < kMinOctave || pitch.octave > kMaxOctave) return false;
    const auto step = static_cast<std::size_t>(pitch.step);
    return pitch.alteration >= lowest_[step] && pitch.alteration <= highest_[step];
  }
  HostPitch ToHost(const Pitch& pitch) const {
    if (pitch.step < 0 || pitch.step > 6) return PitchToHost(pitch, key_);
    return {pitch.CalcDiatonicNumber() - tonic_, pitch.alteration - steps_[static_cast<std::size_t>(pitch.step)]};
  }

 private:
  bool set_ = false;
  uint16_t key_ = 0;
  int tonic_ = 0;    // the diatonic number of the key's tonic in the middle-C octave
  int steps_[7]{};   // semitones the key signature gives each step
  int lowest_[7]{};  // the alterations a note of each step can have (Holds)
  int highest_[7]{};
};

// Reads as ReadScoreDocument does, with the same errors in the same order.
PackedDocument ReadPackedDocument(std::string text, const std::string& source);

// Installs it as InstallScoreDocument installs a document.
int InstallPackedDocument(const PackedDocument& read, const std::string& source);

}  // namespace scoredoc::detail
