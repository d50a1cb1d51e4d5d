// Explode to Layers, with "Overwrite source": the voice that takes what is
// printed once for an entry (its syllables, and the ends of the shapes on it
// that name no note), so that a singer finds each syllable under a note and
// a slur stays drawable.
//   - What is printed once goes to the highest voice (the lowest number)
//     that holds notes of the entry, never onto a rest; where every voice
//     holds a rest, to the first voice, which replaces the source.
//   - The two ends of a shape stay in one voice where one holds notes of
//     both their entries (the highest such voice). An end naming a note goes
//     with the first voice holding it, and an end naming none beside it goes
//     to that voice where it holds notes there. Where no voice holds notes of
//     both entries, each end goes to the highest voice holding notes of its
//     own entry: the shape passes from one voice to the other, as a line
//     does, rather than end on a rest.
//   - An end on an entry that every voice holds as a rest follows the
//     shape's other end into its voice.
//   - A shape that crosses a barline: its earlier end goes as if it stood
//     alone (the voices of the measures after are not made yet); its later
//     end follows it where it can, as above.
#pragma once

#include <finale_plugin.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "tools/common/entry_records.h"
#include "tools/parts/explode_layers.h"

// The first voice (the highest) that holds a copy of note `note` of the
// source entry `from`, whose entry k each voice's frame holds; -1 when none.
int FirstVoiceHolding(std::span<EXTGF2005a* const> voices, size_t k, const EntryRecords& from, int16_t note);

// The voices that take what is printed once in the measures of one run, kept
// from measure to measure for the shapes that cross a barline.
class PrintedOnceVoices {
 public:
  // Plans a measure: entry k of each voice's frame is made of the source
  // entry whose records are `records[k]`; `written[v]`: whether the frame
  // of voice v is saved (a voice that holds only rests in the measure is
  // not). Before the measure's records are announced or written.
  void Plan(std::span<EXTGF2005a* const> voices, const std::vector<bool>& written,
            std::span<const EntryRecords> records);
  // The voice that takes what is printed once for entry k.
  int OnceVoice(size_t k) const;
  // The shapes whose ends on entry k that name no note voice v takes.
  std::vector<int> NoteLessEnds(size_t k, int v) const;

 private:
  using Voices = std::bitset<kExplodeMaxVoices>;
  // An end of a shape standing on an entry of the measure.
  struct End {
    size_t entry = 0;
    int shape = 0;
    int16_t note = 0;  // the note of the entry it names; 0 for none
    int voice = -1;    // the voice that takes it
  };
  // Whether voice v may take an end on entry k: it holds notes of the entry,
  // or the entry is a rest in every voice and voice v is saved.
  bool Fits(int v, size_t k) const;
  // The voice of an end naming no note, beside the shape's other end in
  // voice `other` (-1: none known).
  int Beside(int other, size_t k) const;

  int voices_ = 0;
  Voices written_;
  std::vector<Voices> holding_;  // per entry of the measure: the voices holding notes of it
  std::vector<End> ends_;        // the measure's, by entry once planned
  // The shapes an earlier measure placed one end of, and the voice it went to.
  std::unordered_map<int, int> earlier_;
};
