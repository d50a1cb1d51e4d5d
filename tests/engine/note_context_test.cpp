// The note context of one voice: the two notes before and after a note
// across bar lines, the keys of the measures they stand in, and the caches
// that load the neighbouring measures once and let go of them.
#include "engine/note_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/score_builder.h>

#include "engine_fixture.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"

namespace {

constexpr uint16_t kC = 0;
constexpr uint16_t kG = 1;  // one sharp

class NoteContextTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // m1 C major, m2 and m3 G major.
    testkit::ScoreBuilder()
        .Measures(3).Key("G major", 2)
        .Staff("One").Layer(1, "c4/q d4/q r/q e4/q | f#4/q g4/q a4/q b4/q | <c5 e5 g5>/h r/h")
        .Build();
    Host._DocRegion = finale_standin::DocumentRegion();
  }
  // Midi of a found note read in the key of its measure.
  static int Midi(const EXNOTE* note, uint16_t key) {
    return note == nullptr ? -1 : FX_NoteToMidi(note, key, kVersionCurrent);
  }
  struct Found {
    int first, second;    // P1/N1 and P2/N2 as key numbers, -1 = none
    uint16_t k1, k2;      // the concert keys reported for them
  };
  static Found Back(TNoteContext& context, LoadedFrame& frame, int measure, int index, int note = 0,
                    bool includeRepeats = true) {
    uint16_t kA = 99, tkA = 99, kB = 99, tkB = 99;
    const uint16_t current = measure == 1 ? kC : kG;
    kA = kB = current;
    EXNOTE* p1 = nullptr;
    EXNOTE* p2 = context.GetPrevTwoNotesDP(*frame.get(), index, note, measure, kA, tkA, kB, tkB, includeRepeats, p1);
    return {Midi(p1, kA), Midi(p2, kB), kA, kB};
  }
  static Found Forward(TNoteContext& context, LoadedFrame& frame, int measure, int index, int note = 0) {
    const uint16_t current = measure == 1 ? kC : kG;
    uint16_t kC1 = current, tkC = current, kD = current, tkD = current;
    EXNOTE* n1 = nullptr;
    EXNOTE* n2 = context.GetNextTwoNotesDP(*frame.get(), index, note, measure, kC1, tkC, kD, tkD, n1);
    return {Midi(n1, kC1), Midi(n2, kD), kC1, kD};
  }
};

TEST_F(NoteContextTest, FindsTwoNotesEachWayAcrossBarLinesWithTheKeysOfTheirMeasures) {
  TNoteContext context(1, 0, 1, 0);
  LoadedFrame m1(0, 1, 1, 0, 1), m2(0, 1, 2, 0, 1);
  struct Case {
    const char* name;
    Found found, expected;
  } cases[] = {
      {"g4 back: f#4 here, e4 in C major", Back(context, m2, 2, 1), {66, 64, kG, kC}},
      {"f#4 back: over the rest to e4 and d4", Back(context, m2, 2, 0), {64, 62, kC, kC}},
      {"g4 forward: a4 b4 here", Forward(context, m2, 2, 1), {69, 71, kG, kG}},
      {"e4 forward: f#4 g4 in G major", Forward(context, m1, 1, 3), {66, 67, kG, kG}},
      {"b4 forward: c5 of the chord, then only a rest", Forward(context, m2, 2, 3), {72, -1, kG, kG}},
      {"c4 back: nothing before measure 1", Back(context, m1, 1, 0), {-1, -1, kC, kC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.found.first, c.expected.first);
    EXPECT_EQ(c.found.second, c.expected.second);
    if (c.expected.first >= 0) {
      EXPECT_EQ(c.found.k1, c.expected.k1);
    }
    if (c.expected.second >= 0) {
      EXPECT_EQ(c.found.k2, c.expected.k2);
    }
  }
}

TEST_F(NoteContextTest, OfAChordTheNoteOfTheSameIndexOrTheLastIsTaken) {
  TNoteContext context(1, 0, 1, 0);
  LoadedFrame m3(0, 1, 3, 0, 1);
  EXPECT_EQ(Back(context, m3, 3, 0, 0).first, 71) << "b4 for the chord's first note";
  EXPECT_EQ(Back(context, m3, 3, 0, 2).first, 71) << "a single note stands for every index";
  LoadedFrame m2(0, 1, 2, 0, 1);
  EXPECT_EQ(Forward(context, m2, 2, 3, 0).first, 72) << "c5, the chord's note 0";
  EXPECT_EQ(Forward(context, m2, 2, 3, 5).first, 79) << "g5, the chord's last note for a higher index";
}

TEST_F(NoteContextTest, AMeasureWhoseFrameDoesNotLoadHasNoNotes) {
  ASSERT_TRUE(finale_standin::DeleteRecord(kTagMeasureSpec, finale_standin::OtherKey(2)));
  TNoteContext context(1, 0, 1, 0);
  LoadedFrame m3(0, 1, 3, 0, 1);
  const Found found = Back(context, m3, 3, 0);
  EXPECT_EQ(found.first, 64) << "e4 of measure 1, past measure 2";
  EXPECT_EQ(found.second, 62);
  EXPECT_EQ(found.k1, kC);
}

TEST_F(NoteContextTest, RepeatedNotesCountBackOnlyWhenAskedAndNeverForward) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "e4/e e4/e d4/e d4/e c4/e c4/e d4/e e4/e").Build();
  TNoteContext context(1, 0, 1, 0);
  LoadedFrame m1(0, 1, 1, 0, 1);
  EXPECT_EQ(Back(context, m1, 1, 4, 0, true).second, 62) << "d4 d4 with repeats";
  EXPECT_EQ(Back(context, m1, 1, 4, 0, false).second, 64) << "d4 e4 without";
  const Found ahead = Forward(context, m1, 1, 4);
  EXPECT_EQ(ahead.first, 62) << "the second c4 repeats the current note";
  EXPECT_EQ(ahead.second, 64);
}

TEST_F(NoteContextTest, TheCachesKeepWhatLaterNotesNeedAndLetGoOfTheRest) {
  testkit::ScoreBuilder()
      .Measures(6)
      .Staff("One").Layer(1, "c4/w | d4/w | r/w | r/w | e4/w | f4/w")
      .Build();
  Host._DocRegion = finale_standin::DocumentRegion();
  TNoteContext context(1, 0, 1, 0);
  LoadedFrame m5(0, 1, 5, 0, 1), m6(0, 1, 6, 0, 1), m4(0, 1, 4, 0, 1);
  Back(context, m5, 5, 0);  // P1 d4 in m2, P2 c4 in m1
  EXPECT_EQ(context.LookBack().Count(), 2) << "measures 1 and 2, needed by the next note";
  EXPECT_EQ(context.LookBack().NotelessRuns(), 1) << "measures 3 and 4 hold no note: no frames kept";
  Back(context, m6, 6, 0);  // P1 e4 in m5, P2 d4 in m2
  EXPECT_EQ(context.LookBack().Count(), 2) << "measure 1 goes, 5 comes";
  EXPECT_EQ(context.LookBack().NotelessRuns(), 1);
  Forward(context, m4, 4, 0);
  EXPECT_EQ(context.LookForward().Count(), 2) << "measures 5 and 6";
  Forward(context, m5, 5, 0);
  EXPECT_EQ(context.LookForward().Count(), 1) << "measure 5 is the walk's now";
}

// The walk's own frames: the look-back cache keeps each frame the walk is
// done with until two note entries after it (a frame without notes only as a
// measure known to hold none), and the walk takes a frame the look-forward
// cache holds; a search then loads nothing it has.
TEST_F(NoteContextTest, TheWalkAndTheCachesShareTheFramesOfTheVoice) {
  testkit::ScoreBuilder()
      .Measures(6)
      .Staff("One").Layer(1, "c4/w | d4/w | r/w | r/w | e4/w | f4/w")
      .Build();
  Host._DocRegion = finale_standin::DocumentRegion();
  LogFrames();
  TNoteContext context(1, 0, 1, 0);
  // After measures 1..6: the frames from the second note entry back, and the
  // runs of measures between them that hold no note.
  const int keptAfter[] = {1, 2, 2, 2, 2, 2};
  const int runsAfter[] = {0, 0, 1, 1, 1, 0};
  for (int measure = 1; measure <= 6; ++measure) {
    SCOPED_TRACE(measure);
    EXTGF2005a* ahead = context.TakeAhead(measure);
    LoadedFrame frame(ahead != nullptr ? ahead : FX_LoadTGF(0, 1, static_cast<int16_t>(measure), 0, 1, kVersionCurrent));
    ASSERT_NE(frame.get(), nullptr);
    if (measure == 4) {
      Forward(context, frame, 4, 0);  // e4 and f4 ahead
      EXPECT_EQ(context.LookForward().Count(), 2);
    }
    if (measure == 5) {
      EXPECT_NE(ahead, nullptr) << "the walk takes measure 5 from the look-forward cache";
      EXPECT_EQ(context.LookForward().Count(), 1);
      const Found back = Back(context, frame, 5, 0);
      EXPECT_EQ(back.first, 62) << "d4 of measure 2, kept";
      EXPECT_EQ(back.second, 60);
    }
    context.KeepBehind(measure, frame.Release());
    EXPECT_EQ(context.LookBack().Count(), keptAfter[measure - 1]);
    EXPECT_EQ(context.LookBack().NotelessRuns(), runsAfter[measure - 1]);
  }
  EXPECT_EQ(Frames().loads.size(), 6u) << "each measure loaded once";
  EXPECT_EQ(context.TakeAhead(6), nullptr) << "taken already";
}

// The runs of measures known to hold no note: neighbours merge, a measure
// cached with its frame parts its run, and the measures below a point go;
// a search passes over every measure of a run.
TEST_F(NoteContextTest, RunsOfMeasuresWithoutNotesMergePartAndGo) {
  TMeasureContents cache(1, 0, 1, 0);
  struct Step {
    const char* what;
    std::function<void()> act;
    int runs, frames;
    std::vector<std::pair<int, int>> below;  // measure, NotNotelessAtOrBelow(measure)
  } steps[] = {
      {"3, 4 and 6", [&] { cache.KeepNoteless(3); cache.KeepNoteless(4); cache.KeepNoteless(6); }, 2, 0,
       {{6, 5}, {5, 5}, {4, 2}, {2, 2}}},
      {"5 joins them", [&] { cache.KeepNoteless(5); }, 1, 0, {{6, 2}, {7, 7}}},
      {"4 cached with a frame", [&] { cache.Adopt(4, FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent)); }, 2, 1,
       {{6, 4}, {3, 2}}},
      {"below 6 goes", [&] { cache.DisposeBelow(6); }, 1, 0, {{6, 5}, {3, 3}}},
      {"1, the first measure", [&] { cache.KeepNoteless(1); }, 2, 0, {{1, 0}, {6, 5}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(cache.NotelessRuns(), step.runs);
    EXPECT_EQ(cache.Count(), step.frames);
    for (const auto& [measure, expected] : step.below) EXPECT_EQ(cache.NotNotelessAtOrBelow(measure), expected) << measure;
  }
}

// Where a layer holds fewer than two notes, nothing ends the look back: the
// cache still keeps the one measure with a note and a run of measures known
// to hold none, however long the layer, and loads each measure once. A
// search back over that run finds what it would find measure by measure,
// with the keys of the measures it ends in.
TEST_F(NoteContextTest, ALayerOfFewerThanTwoNotesKeepsAFewMeasuresHoweverLong) {
  constexpr int kMeasures = 120;
  std::string first = "r/w | c4/w";
  for (int m = 3; m < kMeasures; ++m) first += " | r/w";
  first += " | d4/w";
  testkit::ScoreBuilder().Measures(kMeasures).Key("G major", 2).Staff("One").Layer(1, first).Build();
  Host._DocRegion = finale_standin::DocumentRegion();
  struct Row {
    const char* what;
    int layer;
  } rows[] = {{"one note among rests", 0}, {"an empty layer", 1}};
  LogFrames();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const size_t loadsBefore = Frames().loads.size();
    TNoteContext context(1, 0, 1, row.layer);
    int mostKept = 0, mostRuns = 0;
    for (int measure = 1; measure <= kMeasures; ++measure) {
      EXTGF2005a* ahead = context.TakeAhead(measure);
      LoadedFrame frame(ahead != nullptr ? ahead
                                         : FX_LoadTGF(0, 1, static_cast<int16_t>(measure),
                                                      static_cast<int16_t>(row.layer), 1, kVersionCurrent));
      ASSERT_NE(frame.get(), nullptr);
      if (measure == kMeasures && row.layer == 0) {
        const Found back = Back(context, frame, measure, 0);
        EXPECT_EQ(back.first, 60) << "c4 of measure 2";
        EXPECT_EQ(back.k1, kG);
        EXPECT_EQ(back.second, -1);
        EXPECT_EQ(back.k2, kC) << "the search ends at the start of measure 1, in C major";
      }
      context.KeepBehind(measure, frame.Release());
      mostKept = std::max(mostKept, context.LookBack().Count());
      mostRuns = std::max(mostRuns, context.LookBack().NotelessRuns());
    }
    EXPECT_LE(mostKept, 2);
    EXPECT_LE(mostRuns, 2);
    EXPECT_EQ(Frames().loads.size() - loadsBefore, static_cast<size_t>(kMeasures)) << "each measure loaded once";
  }
}

// After a voice's last notes a search for the notes that follow passes every
// later measure: the look-forward cache keeps the frames of the first few
// measures without a note, for the walk to take, and remembers the others
// only as holding none, however long the layer. The notes beyond a long run
// of rests are still found, with the keys of their measure, and their frame
// is the walk's when it comes there; a search that finds no second note
// leaves the keys of the last measure. A measure is loaded at most twice
// (by a search and by the walk), and the first rests after the notes and a
// measure with notes once.
TEST_F(NoteContextTest, RestsAfterTheLastNotesKeepAFewMeasuresAheadHoweverLong) {
  constexpr int kMeasures = 120;
  constexpr int kFewFrames = 3;
  std::string rests;
  for (int m = 2; m < kMeasures; ++m) rests += " | r/w";
  struct Row {
    const char* what;
    std::string last;  // the last measure
    Found fromSecond;  // a search forward from db4, the second note of measure 1
  } rows[] = {
      {"two sixteenths, then rests to the end", "r/w", {-1, -1, kG, kG}},
      {"two sixteenths, a long rest, the last two notes", "d4/h e4/h", {62, 64, kG, kG}},
  };
  LogFrames();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder()
        .Measures(kMeasures)
        .Key("G major", kMeasures)
        .Staff("One")
        .Layer(1, "c4/s db4/s r/s r/s r/q r/h" + rests + " | " + row.last)
        .Build();
    Host._DocRegion = finale_standin::DocumentRegion();
    Frames().loads.clear();
    TNoteContext context(1, 0, 1, 0);
    int mostKept = 0, mostRuns = 0;
    for (int measure = 1; measure <= kMeasures; ++measure) {
      SCOPED_TRACE(measure);
      EXTGF2005a* ahead = context.TakeAhead(measure);
      LoadedFrame frame(ahead != nullptr ? ahead
                                         : FX_LoadTGF(0, 1, static_cast<int16_t>(measure), 0, 1, kVersionCurrent));
      ASSERT_NE(frame.get(), nullptr);
      if (measure == kMeasures && row.fromSecond.first >= 0) {
        EXPECT_NE(ahead, nullptr) << "the walk takes the frame of the last notes from the look-forward cache";
      }
      // Each note looks ahead, as the walk's tool does.
      for (int i = 0; i < frame.get()->entryCount; ++i) {
        if ((frame.get()->entries[i].flags & kEntryHasNotes) == 0) continue;
        const Found found = Forward(context, frame, measure, i);
        if (measure == 1 && i == 1) {
          EXPECT_EQ(found.first, row.fromSecond.first);
          EXPECT_EQ(found.second, row.fromSecond.second);
          EXPECT_EQ(found.k1, row.fromSecond.k1);
          EXPECT_EQ(found.k2, row.fromSecond.k2);
        }
        mostKept = std::max(mostKept, context.LookForward().Count());
        mostRuns = std::max(mostRuns, context.LookForward().NotelessRuns());
      }
      context.KeepBehind(measure, frame.Release());
    }
    EXPECT_LE(mostKept, kFewFrames);
    EXPECT_LE(mostRuns, 1);
    std::vector<int> loads(kMeasures + 1, 0);
    for (const auto& [measure, slot, layer] : Frames().loads) ++loads[static_cast<size_t>(measure)];
    for (int measure = 1; measure <= kMeasures; ++measure) {
      SCOPED_TRACE(measure);
      EXPECT_LE(loads[static_cast<size_t>(measure)], 2);
    }
    EXPECT_EQ(loads[1], 1);
    EXPECT_EQ(loads[2], 1) << "the first rests after the notes: the walk takes them";
    EXPECT_EQ(loads[3], 1);
    if (row.fromSecond.first >= 0) {
      EXPECT_EQ(loads[kMeasures], 1);
    }
  }
}

}  // namespace
