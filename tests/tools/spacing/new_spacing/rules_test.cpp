// New Spacing's rules that need no score: the complementary rhythm of a
// measure, the offset of its first accidental, the keys that start Finale's
// note spacing on older hosts and the tool that moves melisma syllables first.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/keystrokes.h"
#include "forms/utility_ids.h"
#include "tools/spacing/new_spacing/steps.h"
#include "tools/spacing/new_spacing/walk.h"

namespace {

// Two staves of a 2/4 measure (2048 EDU) with entries at 0, 512, 1024 and at
// 0, 768. Option 17 is the nearest a note may start after the one before;
// with option 18 a gap that no plain or dotted value spells is merged into
// the next.
TEST(NewSpacingRulesTest, TheComplementaryRhythmFillsTheGapsBetweenTheStavesEntries) {
  struct Row {
    const char* what;
    std::vector<int32_t> positions;
    int32_t minimum;
    bool plainOnly;
    std::vector<ComplementaryNote> rhythm;
  } rows[] = {
      {"every gap of a sixteenth or more", {0, 512, 1024, 0, 768}, 256, true,
       {{0, 512}, {512, 256}, {768, 256}, {1024, 1024}}},
      {"a gap below an eighth passes the entry over", {0, 512, 1024, 0, 768}, 512, true,
       {{0, 512}, {512, 512}, {1024, 1024}}},
      {"a quintuplet's gap merges into the next", {0, 410, 1024}, 256, true, {{0, 1024}, {1024, 1024}}},
      {"without option 18 it stays", {0, 410, 1024}, 256, false, {{0, 410}, {410, 614}, {1024, 1024}}},
      {"a dotted gap is a value; a last gap no value spells is left out", {0, 768}, 256, true, {{0, 768}}},
      {"without option 18 the last gap is a note too", {0, 768}, 256, false, {{0, 768}, {768, 1280}}},
      {"no entries: one note for the measure", {}, 256, true, {{0, 2048}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ComplementaryRhythm(row.positions, 2048, row.minimum, row.plainOnly), row.rhythm);
  }
}

// A measure of eight or more whole notes: a gap longer than an entry holds
// (32767 EDU) becomes double whole notes, the last holding what is left.
TEST(NewSpacingRulesTest, AGapLongerThanAnEntryHoldsBecomesSeveralNotes) {
  struct Row {
    const char* what;
    std::vector<int32_t> positions;
    int32_t measure;
    bool plainOnly;
    std::vector<ComplementaryNote> rhythm;
  } rows[] = {
      {"8/1 with one entry: four double wholes", {0}, 32768, true,
       {{0, 8192}, {8192, 8192}, {16384, 8192}, {24576, 8192}}},
      {"a gap of 32767 is one note", {0}, 32767, false, {{0, 32767}}},
      {"40/4 after a quarter, without option 18", {0, 1024}, 40960, false,
       {{0, 1024}, {1024, 8192}, {9216, 8192}, {17408, 8192}, {25600, 8192}, {33792, 7168}}},
      {"40/4 after a quarter: the gap is no value, with option 18 merged", {0, 1024}, 40960, true, {{0, 1024}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ComplementaryRhythm(row.positions, row.measure, 256, row.plainOnly), row.rhythm);
  }
}

// Option 20 places the accidental, option 21 (20) moves it further by the
// measure's estimate in tenths: away from the note on either side, or from
// the default position when option 20 is 0.
TEST(NewSpacingRulesTest, TheFirstAccidentalMovesByTheMeasuresEstimate) {
  struct Row {
    int position;
    int estimate;
    int offset;
  } rows[] = {
      {5, 0, 5},    {5, 10, 25},   {5, 20, 45},   {-28, 0, -28}, {-28, 10, -48},
      {-28, 20, -68}, {0, 0, 0},   {0, 10, -40},  {0, 20, -60},  {1, 10, 21},
      {-1, 10, -21},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "option 20 = " << row.position << ", estimate " << row.estimate);
    EXPECT_EQ(ComplementaryAccidentalOffset(row.position, 20, row.estimate), row.offset);
  }
}

TEST(NewSpacingRulesTest, FinalesNoteSpacingIsTypedThroughTheMenusOfItsLanguage) {
  using K = SpacingKey::Kind;
  const SpacingKey plus{K::Virtual, kVkNumpadPlus};
  struct Row {
    const char* what;
    bool italian, french, german;
    int year;
    std::vector<SpacingKey> keys;
  } rows[] = {
      {"Italian", true, false, false, 2003, {{K::Menu, 's'}, {K::Character, 'z'}, {K::Character, 'f'}, plus}},
      {"French", false, true, false, 2003,
       {{K::Menu, 't'}, {K::Virtual, kVkRight}, {K::Character, 'p'}, {K::Character, 'n'}, plus}},
      {"German 2001", false, false, true, 2001, {{K::Menu, 'e'}, {K::Character, 'm'}, {K::Character, 'n'}, plus}},
      {"German 2000", false, false, true, 2000, {{K::Menu, 0xE4}, {K::Character, 's'}, {K::Character, 'n'}, plus}},
      {"English 2001", false, false, false, 2001, {{K::Menu, 'm'}, {K::Character, 's'}, {K::Character, 'n'}, plus}},
      {"English 2000", false, false, false, 2000, {{K::Menu, 's'}, {K::Character, 's'}, {K::Character, 'n'}, plus}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(NoteSpacingKeys(row.italian, row.french, row.german, row.year), row.keys);
  }
}

TEST(NewSpacingRulesTest, MelismaSyllablesAreLeftAlignedFirstOnNewerHosts) {
  EXPECT_EQ(MelismaSubRun(kMelismaLeftAlignHost), (UtilityVariant{kUtilityLeftAlignMelismas, 1}));
  EXPECT_EQ(MelismaSubRun(kMelismaLeftAlignHost - 1), (UtilityVariant{kUtilityMoveSyllables, 2}));
}

}  // namespace
