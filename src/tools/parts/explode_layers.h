// Explode to Layers (utility 84, "QD Exp&lode to Layers..."): spreads the
// notes of layer 1 of a staff over voices, each voice one layer of one staff
// (the staves below the source, or the source itself and the staves below
// it). A chord gives its notes to the voices from the top; with fewer notes
// than voices the vocal ranges of a configuration such as "SATB" choose the
// voices. Every voice keeps the source's rhythm: a voice that gets no note
// of an entry gets a rest.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

constexpr int kExplodeMaxVoices = 40;
constexpr int kExplodeMaxRows = 12;  // notes of an entry

// The vocal range of voice `voice` (0 = the highest) under `configuration`:
// 0 soprano, 1 alto, 2 tenor, 3 bass. "S", "A", "T", "B" as written (case
// counts); any other character, or a voice beyond the text, sings alto.
int SATBOfs(int voice, const std::string& configuration);

// Explode's options, read by field once a run (the ranges as MIDI notes).
struct ExplodeOptions {
  int layersPerStaff = 2;
  int voices = 2;
  bool overwriteSource = true;
  std::string configuration = "SATB";
  int extraNotesVoice = 1;  // counted from 1
  bool joinRests = true;
  int singleNoteCopies = 2;
  int lowest[4] = {60, 53, 48, 36};   // soprano, alto, tenor, bass
  int highest[4] = {84, 79, 69, 62};

  static ExplodeOptions Read(const TOptionValues& values);
};

// Which voices the rows of the entries take (row 0 the highest note), kept
// from entry to entry and measure to measure of one staff.
class VoiceAssignment {
 public:
  explicit VoiceAssignment(const ExplodeOptions& options) : o_(options) {}
  // Settles the table for entry `k` of `entries` (pitches of every entry as
  // MIDI notes, lowest first; an empty list is a rest). Returns false when
  // the nearest-centre rule had to leave two rows in one voice.
  bool Assign(const std::vector<std::vector<int>>& entries, size_t k);
  bool Takes(int row, int voice) const { return table_[static_cast<size_t>(row)][static_cast<size_t>(voice)]; }
  void NewMeasure() { chordSize_ = 0; }

 private:
  struct RowStats {
    int highest = 0, lowest = 0, sum = 0, count = 0;
  };
  int Low(int voice) const;
  int High(int voice) const;
  int Centre(int voice) const { return (Low(voice) + High(voice)) / 2; }
  int NearestVoice(int pitch) const;
  void Simple(int notes);
  bool Keeps(const std::vector<int>& pitches) const;
  bool ByRanges(const std::vector<std::vector<int>>& entries, size_t k);
  bool ByNearestCentre(const std::vector<int>& pitches);
  void Clear() {
    for (auto& row : table_) row.reset();
  }

  const ExplodeOptions& o_;
  std::bitset<kExplodeMaxVoices> table_[kExplodeMaxVoices]{};
  RowStats stats_[kExplodeMaxRows]{};
  int chordSize_ = 0;
};

// Explodes layer 1 of the region's single staff over the region's measures;
// true when the whole region was done.
bool ExplodeToLayers(const ExplodeOptions& options);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows ExplodeToLayersOptionRows();
// The seat of utility 84.
ToolSeat ExplodeToLayersSeat();
