// Finding entries by number and by nearest position, with their stem side.
#include "host/entry_lookup.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <cstring>

#include "host/fx_records.h"

namespace {

constexpr int kByNumber = static_cast<int>(FindEntryMode::ByNumber);
constexpr int kNearest = static_cast<int>(FindEntryMode::NearestPosition);

// Gathers the outputs of one lookup so that a test can check any of them. The layer starts at -1,
// which is no valid index, so a layer that was never written can't pass for layer 0.
struct Found {
  bool found = false;
  alignas(8) EXENTRY entry{};  // packed: keep its fields aligned
  int layer = -1;
  bool other = false;
  bool stemUp = false;
  bool beamed = false;
};

// Wraps FindEntry for staff 1 in read mode: the first false keeps the entry from being stored, and
// f.entry receives what was found. WriteModeStoresTheCallersEntry passes true in that place.
Found Find(int measure, int32_t target, int mode) {
  Found f;
  f.found = FindEntry(0, 1, measure, target, f.entry, &f.layer, &f.other, false, &f.stemUp, 1, 0, &f.beamed, mode,
                      false, 0);
  return f;
}

class EntryLookupTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    // The layer preferences are global and can fix a stem side, so values left by an earlier test
    // would override the notes in the stem tests.
    std::memset(Host.LayerPrefs, 0, sizeof Host.LayerPrefs);
  }
};

TEST_F(EntryLookupTest, NearestPositionPrefersTheLaterEntryOnATie) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/q f4/q").Build();
  const auto cell = finale_standin::GetCell(1, 1, 0);
  struct Case {
    int32_t target;
    int index;
  };
  // A quarter lasts 1024, so the entries start at 0, 1024, 2048 and 3072. Target 512 is equally
  // far from 0 and 1024 and yields index 1; 2560 lies midway between 2048 and 3072 and yields
  // index 3. Targets before the first or behind the last entry yield that entry.
  const Case cases[] = {{-500, 0}, {400, 0}, {512, 1}, {600, 1}, {2560, 3}, {9999, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Found f = Find(1, c.target, kNearest);
    ASSERT_TRUE(f.found);
    EXPECT_EQ(+f.entry.entryNumber, +cell[c.index].entryNumber);
    EXPECT_EQ(+f.layer, 0);
  }
}

TEST_F(EntryLookupTest, NearestPositionPassesOverGraceNotesButNotAtTheEnd) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/h f4/e").Build();
  // Make the first and the last entries grace notes (no time): a saved
  // frame takes a grace note's duration from its flag.
  auto cell = finale_standin::GetCell(1, 1, 0);
  EXTGF2005a* frame = FX_LoadTGF(0, 1, 1, 0, 0, kVersionCurrent);
  ASSERT_NE(frame, nullptr);
  // The flag goes on the loaded frame and takes effect for the lookup through the save below; the
  // frame is freed afterwards in either case of its content.
  frame->entries[0].flags |= kEntryGraceNote;
  frame->entries[3].flags |= kEntryGraceNote;
  ASSERT_TRUE(FX_SaveTGF(frame, kVersionCurrent));
  FX_FreeTGF(frame, kVersionCurrent);

  // Index 0 is a grace note now, so a target before the measure yields index 1. Past the end the
  // last entry is taken although it is a grace note too.
  EXPECT_EQ(Find(1, -100, kNearest).entry.entryNumber, +cell[1].entryNumber);
  EXPECT_EQ(Find(1, 99999, kNearest).entry.entryNumber, +cell[3].entryNumber);
}

TEST_F(EntryLookupTest, ByNumberSearchesEveryLayerAndReportsOtherMusic) {
  testkit::ScoreBuilder().Measures(2).Staff("Piano").Layer(1, "c4/w | d4/w").Layer(3, "e5/w | r/w").Build();
  const auto third = finale_standin::GetCell(1, 1, 2);
  const Found f = Find(1, third[0].entryNumber, kByNumber);
  ASSERT_TRUE(f.found);
  // Layers are counted from 0 here, so the builder's layer 3 is index 2.
  EXPECT_EQ(+f.layer, 2);
  EXPECT_TRUE(f.other);
  // An unused entry number fails, and so does mode 2 with target 0, although the measure has
  // entries at that position.
  EXPECT_FALSE(Find(1, 987654, kByNumber).found);
  EXPECT_FALSE(Find(1, 0, 2).found);

  const auto first = finale_standin::GetCell(1, 2, 0);
  const Found alone = Find(2, first[0].entryNumber, kByNumber);
  ASSERT_TRUE(alone.found);
  EXPECT_TRUE(alone.other);  // layer 3 holds a rest in measure 2
}

TEST_F(EntryLookupTest, StemSideFromFlagsOrFromTheMiddleLine) {
  struct Case {
    const char* music;
    bool stemUp;
  };
  // Steps are counted from the middle line, b4. The chord <a3 d5> reaches 8 below and 2 above, so
  // its stem goes up; <c4 c6> reaches 6 below and 8 above, so it goes down. Voice 2 and frozen
  // stems follow their flags instead.
  const Case cases[] = {
      {"b4/w", false},           // on the middle line
      {"a4/w", true},            // below it
      {"c6/w", false},
      {"c6/w@10000001", true},   // voice 2 with its up bit, whatever the notes
      {"c4/w@10000000", false},  // voice 2, up bit clear
      {"c6/w@101", true},        // frozen stem
      {"<c4 c6>/w", false},      // equally far: the lower note decides nothing
      {"<a3 d5>/w", true},       // further below than above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, c.music).Build();
    const Found f = Find(1, 0, kNearest);
    ASSERT_TRUE(f.found);
    EXPECT_EQ(+f.stemUp, +c.stemUp);
  }
}

TEST_F(EntryLookupTest, BeamGroupDecidesTheStemSideTogether) {
  // e5 alone would point down... with a3 in its beam group the group goes up.
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "a3/e c5/e r/h.").Build();
  // Position 512 is the second eighth, c5, one step above the middle line. The a3 in its group
  // lies 8 steps below and outweighs it.
  const Found f = Find(1, 512, kNearest);
  ASSERT_TRUE(f.found);
  EXPECT_TRUE(f.stemUp);
  EXPECT_TRUE(f.beamed);
  const Found rest = Find(1, 1024, kNearest);
  EXPECT_FALSE(rest.beamed);  // a dotted half
}

TEST_F(EntryLookupTest, LayerPreferencesFixTheStemSide) {
  struct Case {
    const char* name;
    uint16_t prefs;
    bool withSecondLayer;
    bool stemUp;
  };
  // The c6 alone asks for a stem down, so each expected up comes from the preferences. The up bit
  // counts only together with the fixed bit, and kLayerStemsFixedWithOthers makes both wait for
  // music in another layer.
  const Case cases[] = {
      {"fixed up", kLayerStemsFixed | kLayerStemsUp, false, true},
      {"fixed down", kLayerStemsFixed, false, false},
      {"fixed up only with others, alone", kLayerStemsFixed | kLayerStemsUp | kLayerStemsFixedWithOthers, false, false},
      {"fixed up only with others, with others", kLayerStemsFixed | kLayerStemsUp | kLayerStemsFixedWithOthers, true,
       true},
      {"not fixed", kLayerStemsUp, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder builder;
    builder.Measures(1).Staff("Piano").Layer(1, "c6/w");
    if (c.withSecondLayer) builder.Layer(2, "c4/w");
    builder.Build();
    EDTLayerPrefs prefs{};
    prefs.flags = c.prefs;
    // The record is saved first because LoadLayerPrefs fills Host.LayerPrefs from the stored
    // preferences.
    ASSERT_TRUE(fx_saveglobal(kTagLayerPrefs, 0, &prefs, sizeof prefs));
    LoadLayerPrefs();
    EXPECT_EQ(+Host.LayerPrefs[0].flags, +c.prefs);
    const Found f = Find(1, 0, kNearest);
    ASSERT_TRUE(f.found);
    EXPECT_EQ(+f.stemUp, +c.stemUp);
  }
}

TEST_F(EntryLookupTest, WriteModeStoresTheCallersEntry) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h d4/h").Build();
  Found f = Find(1, 2048, kNearest);
  ASSERT_TRUE(f.found);
  f.entry.notes[0].alteration = 1;
  // With the write flag set, the entry argument is the source rather than the result. The outputs
  // that are not wanted may be null.
  ASSERT_TRUE(FindEntry(0, 1, 1, f.entry.entryNumber, f.entry, nullptr, nullptr, true, nullptr, 1, 0, nullptr,
                        kByNumber, false, 0));
  EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[1].notes[0].alteration, 1);
}

}  // namespace
