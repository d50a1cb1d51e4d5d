// The compact music notation of score documents and the score builder: music
// written the way a musician reads it, one measure of one layer at a time.
//
//   g4/q a4/q. b4/e c5/h          notes: pitch letter, accidentals, octave, '/', value, dots
//   r/q                           a rest
//   <c4 e4 g4>/h                  a chord, written low to high or in any order
//   c5/q~  <c4~ e4>/h             ties: after the value ties every note, after a pitch that note
//   c5/h {e4/q f4/q}              voice 2: the entries in braces are launched by the entry before
//   3:2(c5/e d5/e e5/e)           a tuplet: 3 notes in the time of 2 of the first note's value
//   3/q:2(c5/q d5/e)              ... with the unit named when it differs from the first note's
//   3/e:1/q(c5/e d5/e e5/e)       ... and the reference unit when it differs from the unit
//   3:2(2:1(c5/e d5/e) e5/e)      tuplets nest, also two that start on the same entry
//                                 (the inner one taking no longer than the outer one)
//   c4/q@100                      entry flag bits the notation has no word for (hexadecimal)
//   <c4@1000000 e4>/q             note flag bits other than the tie, after the pitch
//
// Pitches: letters a-g, '#' sharp, 'b' flat (doubled for double), octave in
// scientific numbering (middle C is c4; octaves may be negative). Values: w h q e
// s t x (whole to 64th); a bare number is a duration in EDU (1024 per quarter),
// used for durations no value and dots can spell. A layer of several measures
// separates them with '|'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace scoredoc {

inline constexpr int kEduPerQuarter = 1024;
inline constexpr int kEduPerWhole = 4 * kEduPerQuarter;

// The pitches the notation writes and reads back: octaves -1 to 9 and at most
// nine sharps or nine flats, enough for every alteration a note holds
// (kMinNoteAlteration..kMaxNoteAlteration, relative to the key) in every key
// from seven flats to seven sharps.
inline constexpr int kMinOctave = -1;
inline constexpr int kMaxOctave = 9;
inline constexpr int kMaxAccidentals = 9;

// A written pitch, absolute (not relative to any key).
struct Pitch {
  int step{};        // letter: 0 = C, 1 = D ... 6 = B
  int octave{4};     // scientific octave: middle C is C4
  int alteration{};  // semitones: -2 double flat ... +2 double sharp, and beyond

  // Diatonic steps above C0.
  int CalcDiatonicNumber() const { return octave * 7 + step; }
  // MIDI key number; middle C is 60.
  int CalcMidi() const {
    constexpr int kStepSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    return (octave + 1) * 12 + kStepSemitones[step] + alteration;
  }
  friend bool operator==(const Pitch&, const Pitch&) = default;
};

struct Note {
  Pitch pitch;
  bool tied{};           // tied to the same pitch in the next entry
  uint32_t extraFlags{}; // host note flag bits other than the tie
  friend bool operator==(const Note&, const Note&) = default;
};

// `count` notes of `unit` EDU take the time of `refCount` notes of `refUnit`.
struct Tuplet {
  int count{};
  int unit{};
  int refCount{};
  int refUnit{};

  // EDU of notated music the tuplet holds.
  int CalcNotatedTotal() const { return count * unit; }
  // EDU of time the tuplet takes in the measure.
  int CalcSpan() const { return refCount * refUnit; }
  friend bool operator==(const Tuplet&, const Tuplet&) = default;
};

// One entry of a layer: a note, a chord or a rest.
struct MusicEntry {
  int duration{};             // notated duration in EDU, dots included
  std::vector<Note> notes;    // lowest first; empty = rest
  bool voice2{};              // belongs to a voice-2 run
  bool launchesVoice2{};      // voice-2 entries follow this voice-1 entry
  std::vector<Tuplet> tuplets;   // the tuplets that start on this entry, the outermost first
  uint32_t extraFlags{};      // host entry flag bits not expressed otherwise

  bool IsRest() const { return notes.empty(); }
  friend bool operator==(const MusicEntry&, const MusicEntry&) = default;
};

// The entries of one measure of one layer, in frame order: voice-1 entries in
// time order, each voice-2 run directly after the entry that launches it.
using MeasureMusic = std::vector<MusicEntry>;

// A notation that cannot be read; `Column()` is 1-based in the text given.
class NotationError : public std::runtime_error {
 public:
  NotationError(std::size_t column, const std::string& message);
  std::size_t Column() const { return column_; }
  const std::string& Message() const { return message_; }

 private:
  std::size_t column_;
  std::string message_;
};

Pitch ParsePitch(std::string_view text);
// Writes any pitch; one outside the notation's range (PitchRangeProblem)
// does not read back.
std::string FormatPitch(const Pitch& pitch);
// Why the notation cannot hold `pitch` ("octave out of range (-1 to 9)"), or
// an empty text when it can. The reader refuses exactly these pitches.
std::string PitchRangeProblem(const Pitch& pitch);

// Value letter with dots ("q.") or a bare EDU count.
int ParseDuration(std::string_view text);
std::string FormatDuration(int edu);

MeasureMusic ParseMeasureMusic(std::string_view text);
std::string FormatMeasureMusic(const MeasureMusic& music);

// Measures separated by '|'. An empty text is one empty measure.
std::vector<MeasureMusic> ParseLayerMusic(std::string_view text);
std::string FormatLayerMusic(const std::vector<MeasureMusic>& measures);

// Where each entry sits: position in the measure and actual (sounding)
// duration, both in EDU, voice 1 from the start of the measure and each voice-2
// run from the position of its launching entry. Tuplets scale their entries;
// the last entry of a tuplet takes the rounding so that the span is exact.
struct EntryTiming {
  int position{};
  int actualDuration{};
};
std::vector<EntryTiming> CalcEntryTimings(const MeasureMusic& music);

// Time taken by voice 1 of the measure, in EDU.
int CalcVoice1Length(const MeasureMusic& music);

}  // namespace scoredoc
