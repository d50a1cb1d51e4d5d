// Every field of the time-step table, over a varied set of measures and every
// combination of the builder's options, held against digests of the tables
// the builder made before it was tuned for speed. A row names its measures;
// a changed digest means some table of that row came out different (build
// the row's tables with the earlier builder and compare them step by step).
#include "model/layer_frames.h"
#include "model/time_steps.h"

#include <gtest/gtest.h>

#include <testkit/score_builder.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model_fixture.h"

namespace {

// A hash of the values added, in order.
class Digest {
 public:
  void Add(int64_t value) {
    hash_ = (hash_ ^ static_cast<uint64_t>(value)) * 0x100000001B3ull;
    hash_ ^= hash_ >> 29;
  }
  // Every step of the table up to the last that holds anything (the ones
  // after it must stay empty however the table was used before: their
  // number is part of the digest), its counts and its strands.
  void Add(const TNInfo& t) {
    Add(t.stepCount);
    Add(t.columnCount);
    size_t used = t.steps.size();
    while (used > 0 && IsEmpty(t.steps[used - 1])) --used;
    Add(static_cast<int64_t>(used));
    for (size_t s = 0; s < used; ++s) {
      const TStepDesc& step = t.steps[s];
      Add(step.position);
      Add(step.slotCount);
      Add(step.noteCount);
      Add(step.allRest);
      Add(step.extractionRest);
      for (const TStepSlot& slot : step.slots) {
        Add(slot.entryIndex);
        Add(slot.voice2);
        Add(slot.layer);
        Add(slot.noteIndex);
        Add(slot.MarkedPart);
        Add(slot.MarkedPlayers);
      }
    }
    Add(static_cast<int64_t>(t.parts.size()));
    for (const TNInfoPart& p : t.parts) {
      for (int32_t field : {p.layer, p.voice, p.width, p.noteCount, p.firstStep, p.lastStep, p.baseSlot, p.highestSlot})
        Add(field);
      Add(p.upper);
    }
  }
  uint64_t value() const { return hash_; }

 private:
  static bool IsEmpty(const TStepDesc& step) {
    if (step.position != 0 || step.slotCount != 0 || step.noteCount != 0 || step.allRest != 0 ||
        step.extractionRest != 0)
      return false;
    for (const TStepSlot& slot : step.slots)
      if (slot.entryIndex != 0 || slot.voice2 != 0 || slot.layer != 0 || slot.noteIndex != 0 || slot.MarkedPart != 0 ||
          slot.MarkedPlayers != 0)
        return false;
    return true;
  }
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The options every measure is filled with: layers left out, the span, and
// the four flags in all their combinations.
constexpr std::string_view kSkipTexts[] = {"", "2", "34", "13", "1234"};
struct Span {
  int32_t start, end;
};
constexpr Span kSpans[] = {{0, kNoLaterEdu}, {0, 4096}, {512, 3000}, {1024, 1025}};

// The same table reused from fill to fill, as the tools keep theirs.
void AddEveryOption(Digest& digest, TNInfo& table, const LayerFrames& frames) {
  for (std::string_view skip : kSkipTexts)
    for (const Span& span : kSpans)
      for (int flags = 0; flags < 16; ++flags) {
        const bool built = FillNInfo(table, span.start, span.end, frames, skip, (flags & 1) != 0, (flags & 2) != 0,
                                     (flags & 4) != 0, (flags & 8) != 0);
        digest.Add(built ? 1 : 0);
        digest.Add(table);
      }
}

// A small deterministic generator (the same numbers on every platform).
class Numbers {
 public:
  explicit Numbers(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// Four layer frames made up entry by entry, with what real frames hold and
// what damaged ones may: chords up to and past twelve notes, rests with and
// without a note record, voice-2 runs, grace notes, hidden entries, bit 0 set
// and clear, tuplet and tiny durations, starts that fall back, layers in the
// rhythm of the layer above, layers not loaded or empty, and now and then
// more positions than a table holds.
class MadeUpMeasure {
 public:
  explicit MadeUpMeasure(uint64_t seed) {
    Numbers n(seed);
    const bool crowded = n.Chance(4);
    for (size_t layer = 0; layer < 4; ++layer) {
      if (n.Chance(12)) continue;  // not loaded
      std::vector<EXENTRY>& entries = entries_[layer];
      if (layer > 0 && !entries_[layer - 1].empty() && n.Chance(25)) {
        // The rhythm of the layer above, with other notes.
        entries = entries_[layer - 1];
        for (EXENTRY& e : entries) {
          e.notes[0].displacement = static_cast<int16_t>(n.Below(24) - 10);
          if (n.Chance(30)) e.flags ^= kEntryStemUp | kEntryHidden;
        }
        Hold(layer);
        continue;
      }
      const int count = crowded && layer == 0 ? 200 + n.Below(12) : n.Below(10);
      static constexpr int16_t kDurations[] = {1024, 512, 256, 2048, 683, 341, 1365, 768, 3, 1, 4096, 128};
      int32_t voice1 = n.Chance(20) ? n.Below(600) - 100 : 0;
      int32_t voice2 = 0;
      bool inVoice2 = false;
      for (int i = 0; i < count; ++i) {
        EXENTRY e{};
        const bool note = n.Chance(70);
        e.flags = kEntryLegal | (note ? kEntryHasNotes : kEntryFloatingRest);
        if (note) {
          const int notes = n.Chance(5) ? (n.Chance(50) ? 0 : 13) : 1 + n.Below(n.Chance(10) ? 12 : 4);
          e.noteCount = static_cast<int16_t>(notes);
          for (int k = 0; k < std::min(notes, kMaxNotesPerEntry); ++k)
            e.notes[k].displacement = static_cast<int16_t>(n.Below(24) - 10);
        } else {
          e.noteCount = static_cast<int16_t>(n.Below(2));
          e.notes[0].displacement = static_cast<int16_t>(n.Below(8) - 4);
        }
        if (n.Chance(50)) e.flags |= kEntryStemUp;
        if (n.Chance(8)) e.flags |= kEntryHidden;
        const bool grace = n.Chance(crowded ? 0 : 10);
        if (grace) e.flags |= kEntryGraceNote;
        e.duration = crowded ? 16 : kDurations[n.Below(12)];
        e.actualDuration = grace ? (n.Chance(70) ? 0 : 256) : e.duration;
        // A voice-2 run starts where the voice-1 entry before it started.
        if (!crowded && i > 0 && n.Chance(25)) {
          if (!inVoice2) {
            entries.back().flags |= kEntryVoice2Launch;
            voice2 = entries.back().position;
          }
          inVoice2 = true;
        } else {
          inVoice2 = false;
        }
        int32_t& cursor = inVoice2 ? voice2 : voice1;
        if (inVoice2) e.flags |= kEntryVoice2;
        e.position = n.Chance(5) ? n.Below(4096) : cursor;  // now and then out of order
        if (!grace) cursor = e.position + e.actualDuration;
        entries.push_back(e);
      }
      Hold(layer);
    }
  }
  MadeUpMeasure(const MadeUpMeasure&) = delete;
  MadeUpMeasure& operator=(const MadeUpMeasure&) = delete;
  const LayerFrames& frames() const { return loaded_; }

 private:
  void Hold(size_t layer) {
    std::vector<EXENTRY>& entries = entries_[layer];
    frames_[layer].layer = static_cast<int16_t>(layer);
    frames_[layer].entries = entries.empty() ? nullptr : entries.data();
    frames_[layer].entryCount = static_cast<int16_t>(entries.size());
    loaded_[layer] = &frames_[layer];
  }

  std::array<std::vector<EXENTRY>, 4> entries_;
  std::array<EXTGF2005a, 4> frames_{};
  LayerFrames loaded_{};
};

// The four layers of a slot and measure, freed when the scope ends.
struct Loaded {
  Loaded(int measure, int slot) { LoadLayers(0, measure, slot, frames, ""); }
  ~Loaded() { FreeLayers(frames); }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  LayerFrames frames{};
};

class TimeStepTablesTest : public ModelTest {
 protected:
  TNInfo table;
};

// The first field a fill for `StepsAndSlots` promises and leaves other than
// the full fill does ("" when none): the counts, every step with its slots
// (those after the end mark included), and no strands kept.
std::string FirstPromisedDifference(const TNInfo& full, const TNInfo& light) {
  if (light.stepCount != full.stepCount) return "step count";
  if (light.columnCount != full.columnCount) return "column count";
  if (!light.parts.empty()) return "strands kept";
  for (size_t s = 0; s < full.steps.size(); ++s) {
    const TStepDesc& a = full.steps[s];
    const TStepDesc& b = light.steps[s];
    const std::string at = " of step " + std::to_string(s);
    if (a.position != b.position) return "position" + at;
    if (a.slotCount != b.slotCount) return "slot count" + at;
    if (a.allRest != b.allRest) return "all-rest flag" + at;
    if (a.extractionRest != b.extractionRest) return "extraction-rest mark" + at;
    for (size_t k = 0; k < a.slots.size(); ++k) {
      const TStepSlot& x = a.slots[k];
      const TStepSlot& y = b.slots[k];
      if (x.entryIndex != y.entryIndex || x.voice2 != y.voice2 || x.layer != y.layer || x.noteIndex != y.noteIndex ||
          x.MarkedPart != y.MarkedPart || x.MarkedPlayers != y.MarkedPlayers)
        return "slot " + std::to_string(k) + at;
    }
  }
  return "";
}

// Every option on the measure, filled in full and for `StepsAndSlots`, each
// into a table reused from fill to fill; the number of fills that differ,
// the first one reported.
int LighterFillsThatDiffer(TNInfo& full, TNInfo& light, const LayerFrames& frames) {
  int differing = 0;
  for (std::string_view skip : kSkipTexts)
    for (const Span& span : kSpans)
      for (int flags = 0; flags < 16; ++flags) {
        const bool voicesApart = (flags & 1) != 0;
        const bool layersApart = (flags & 2) != 0;
        const bool dropColumns = (flags & 4) != 0;
        const bool skipFlagged = (flags & 8) != 0;
        const bool builtFull =
            FillNInfo(full, span.start, span.end, frames, skip, voicesApart, layersApart, dropColumns, skipFlagged);
        const bool builtLight = FillNInfo(light, span.start, span.end, frames, skip, voicesApart, layersApart,
                                          dropColumns, skipFlagged, TableUse::StepsAndSlots);
        std::string difference = builtFull != builtLight ? "result" : FirstPromisedDifference(full, light);
        if (difference.empty()) continue;
        if (differing++ == 0)
          ADD_FAILURE() << difference << " with skip text \"" << skip << "\", span " << span.start << "-"
                        << span.end << ", flags " << flags;
      }
  return differing;
}

TEST_F(TimeStepTablesTest, MadeUpMeasuresGiveTheTablesTheyGaveBefore) {
  struct Row {
    int firstSeed, lastSeed;
    uint64_t digest;
  } rows[] = {
      {0, 19, 0xc6aec905918dc368ull},  {20, 39, 0xbd08694b56b8c51bull}, {40, 59, 0x949e88cffca2ac9cull},
      {60, 79, 0x9205628bd74a61e5ull}, {80, 99, 0x6f8507139913516aull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("measures " + std::to_string(row.firstSeed) + " to " + std::to_string(row.lastSeed));
    Digest digest;
    for (int seed = row.firstSeed; seed <= row.lastSeed; ++seed) {
      const MadeUpMeasure measure(static_cast<uint64_t>(seed));
      AddEveryOption(digest, table, measure.frames());
    }
    EXPECT_EQ(digest.value(), row.digest) << std::hex << "0x" << digest.value();
  }
}

TEST_F(TimeStepTablesTest, AWrittenScoreGivesTheTablesItGaveBefore) {
  testkit::ScoreBuilder()
      .Measures(4)
      .Staff("Flute")
      .Layer(1, "c5/e@800000 d5/q 3:2(e5/e f5/e g5/e) r/q <c4 e4 g4>/q | c5/h {e4/q f4/q} g4/h"
                " | 3:2(c5/q d5/q e5/q) r/h | c5/w@8000")
      .Layer(2, "r/q. e5/e r/h | <d4 f4 a4 c5>/w@1 | 5:4(c4/s d4/s e4/s f4/s g4/s) r/e r/q r/h | r/w")
      .Staff("Piano")
      .Layer(1, "<c4 e4>/q d4/q@8000 <e4 g4 b4>/h | c4/q {e4/e f4/e} d4/q {g4/q} e4/h"
                " | c4/s@800000 d4/s@800000 e4/q r/q. f4/e g4/q | <c4 e4 g4 b4 d5 f5>/w")
      .Layer(2, "g5/h@1 a5/h@1 | r/w | 3:2(g5/q a5/q b5/q) c6/h | r/h@8000 c5/h")
      .Layer(4, "c3/w | c3/h d3/h | e3/q. f3/e g3/h | c3/w")
      .Staff("Cello", "bass")
      .Layer(1, "c3/q r/q c3/h | 3:2(c3/e d3/e e3/e) 3:2(f3/e g3/e a3/e) r/h | c3/h@1 {e2/h} | r/w")
      .Layer(3, "r/w | e3/e@800000 f3/w | r/h g2/h | <c2 g2>/w")
      .Build();
  struct Row {
    int slot;
    uint64_t digest;
  } rows[] = {{1, 0x4eb907f391a71bd9ull}, {2, 0x2cb70890434bd1afull}, {3, 0xc5fba567743c8f21ull}};
  for (const Row& row : rows) {
    SCOPED_TRACE("staff " + std::to_string(row.slot));
    Digest digest;
    for (int measure = 1; measure <= 4; ++measure) {
      const Loaded loaded(measure, row.slot);
      AddEveryOption(digest, table, loaded.frames);
    }
    EXPECT_EQ(digest.value(), row.digest) << std::hex << "0x" << digest.value();
  }
}

// A fill told that its caller reads only the steps and slots leaves them,
// and the counts, as the full fill does, over the made-up measures and the
// written score: voice-2 runs in one layer and across layers, hidden
// entries and grace notes, under every option.
TEST_F(TimeStepTablesTest, AFillForTheStepsAndSlotsLeavesThemAsTheFullFill) {
  TNInfo light;
  for (int seed = 0; seed < 100; ++seed) {
    SCOPED_TRACE("made-up measure " + std::to_string(seed));
    const MadeUpMeasure measure(static_cast<uint64_t>(seed));
    EXPECT_EQ(LighterFillsThatDiffer(table, light, measure.frames()), 0);
  }
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Flute")
      .Layer(1, "c5/e@800000 d5/q 3:2(e5/e f5/e g5/e) r/q <c4 e4 g4>/q | c5/h {e4/q f4/q} g4/h")
      .Layer(2, "r/q. e5/e r/h | <d4 f4 a4 c5>/w@1")
      .Staff("Cello", "bass")
      .Layer(1, "c3/q r/q c3/h | 3:2(c3/e d3/e e3/e) 3:2(f3/e g3/e a3/e) r/h")
      .Layer(3, "r/w | e3/e@800000 f3/w")
      .Build();
  for (int slot = 1; slot <= 2; ++slot)
    for (int m = 1; m <= 2; ++m) {
      SCOPED_TRACE("staff " + std::to_string(slot) + ", measure " + std::to_string(m));
      const Loaded loaded(m, slot);
      EXPECT_EQ(LighterFillsThatDiffer(table, light, loaded.frames), 0);
    }
}

}  // namespace
