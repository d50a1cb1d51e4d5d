// Tuplets run through the engine's command entry (the tool has no menu item):
// neighbouring tuplets of one kind merge when their sums reduce, beams break
// at tuplet starts, and damaged records are left alone.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <optional>
#include <string>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "tools/notes/tuplets.h"

namespace {

// Reads an entry's tuplet record at index 0 and gives nullopt when the entry has none. The copy is
// limited to the shorter of the stored bytes and the struct, so a short record leaves the
// remaining fields zero.
std::optional<EDTTuplet2005> TupletOf(int32_t entry) {
  const auto bytes = finale_standin::GetRecord(kTagTuplet, finale_standin::EntryDetailKey(entry, 0));
  if (!bytes) return std::nullopt;
  EDTTuplet2005 tuplet{};
  std::memcpy(&tuplet, bytes->data(), std::min(bytes->size(), sizeof tuplet));
  return tuplet;
}

// The comparison covers these four fields only, so other differences between two records go
// unnoticed. RatioOf fills them by position, so their order matters.
struct Ratio {
  int count, unit, inTheTimeOf, referenceUnit;
  friend bool operator==(const Ratio&, const Ratio&) = default;
};
Ratio RatioOf(const EDTTuplet2005& t) { return {t.count, t.unit, t.inTheTimeOf, t.referenceUnit}; }

class TupletsTest : public EngineTest {};

TEST_F(TupletsTest, NeighbouringTupletsOfOneKindMergeWhenTheirSumsReduce) {
  struct Row {
    const char* what;
    const char* time;
    const char* music;
    // Entries are numbered from 1 in the order written: after a triplet's three entries the next
    // tuplet starts at 4.
    int second;                   // entry number of the second tuplet's first entry
    // The counts of both tuplets are added, then halved while the unit doubles. Two triplets of
    // eighths give 6:4 of 512, then 3:2 of 1024, while 3:2 and 6:4 give 9:6, whose 9 cannot be
    // halved. Two duplets of whole notes go from 4:4 of 4096 through 2:2 of 8192 to 1:1 of 16384;
    // starting from 8192, the same halving would reach 32768, and that pair stays unmerged.
    std::optional<Ratio> merged;  // the first tuplet afterwards; none: both stay as they were
  } rows[] = {
      {"two eighth triplets", "2/4", "3:2(c5/e d5/e e5/e) 3:2(f5/e g5/e a5/e)", 4, Ratio{3, 1024, 2, 1024}},
      {"two sixteenth quintuplets", "2/4", "5:4(c5/s d5/s e5/s f5/s g5/s) 5:4(c5/s d5/s e5/s f5/s g5/s)", 6,
       Ratio{5, 512, 4, 512}},
      {"3:2 then 6:4: equal ratios, odd sums", "3/4", "3:2(c5/e d5/e e5/e) 6:4(c5/e d5/e e5/e f5/e g5/e a5/e)", 4,
       std::nullopt},
      {"a triplet then a quintuplet", "2/4", "3:2(c5/e d5/e e5/e) 5:4(c5/s d5/s e5/s f5/s g5/s)", 4, std::nullopt},
      {"two duplets of double whole notes: merged, a unit would pass what a record holds", "16/1",
       "2/8192:2(c4/8192 d4/8192) 2/8192:2(e4/8192 f4/8192) r/16384 r/16384", 3, std::nullopt},
      {"two duplets of whole notes: merged, the units double to 16384", "8/1",
       "2/w:2(c4/w d4/w) 2/w:2(e4/w f4/w) r/16384", 3, Ratio{1, 16384, 1, 16384}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1, row.time).Staff("One").Layer(1, row.music).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    // Copied before the run, since a merge rewrites the first record and deletes the second. Each
    // row's music must put a tuplet on both entries, or the dereference has no value to read.
    const EDTTuplet2005 firstBefore = *TupletOf(1);
    const EDTTuplet2005 secondBefore = *TupletOf(row.second);
    const size_t steps = finale_standin::UndoSteps().size();
    TFMisc run;
    ASSERT_EQ(RunTool(run, TupletsOptionRows(), {{"merge", 1}, {"separate", 1}}, StartFrom::AsTheyStand), 1);
    FX_EndAllFinaleEdit();

    const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    const EXENTRY& first = cell[0];
    const EXENTRY& second = cell[static_cast<size_t>(row.second - 1)];
    EXPECT_NE(first.flags & kEntryBeamStart, 0u) << "a beam breaks before the tuplet";
    if (row.merged) {
      EXPECT_EQ(RatioOf(*TupletOf(1)), *row.merged);
      EXPECT_FALSE(TupletOf(row.second).has_value()) << "the second record is deleted";
      // Without its record the entry must not announce a tuplet, and a beam start left here would
      // split the merged group.
      EXPECT_EQ(second.flags & (kEntryHasTuplets | kEntryBeamStart), 0u);
    } else {
      EXPECT_EQ(RatioOf(*TupletOf(1)), RatioOf(firstBefore));
      EXPECT_EQ(RatioOf(*TupletOf(row.second)), RatioOf(secondBefore));
      EXPECT_NE(second.flags & kEntryHasTuplets, 0u);
      EXPECT_NE(second.flags & kEntryBeamStart, 0u) << "the entry right after the tuplet starts a beam";
    }
    // Merged or not, the run adds exactly one undo step, because separating beams is on in every
    // row.
    ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
    EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Tuplets");
  }
}

// Two damaged records of zero counts starting together (a voice-2 entry at
// the tuplet's own position): their sums would halve forever.
TEST_F(TupletsTest, RecordsWithZeroCountsAreNeverMerged) {
  testkit::ScoreBuilder().Measures(1, "2/4").Staff("One").Build();
  using finale_standin::MakeEntry;
  using finale_standin::MakeNote;
  // The voice-2 entry takes no time of its own, so 512 and 1536 fill the 2/4 measure of 2048 and
  // the first two entries share a position.
  finale_standin::SetCell(1, 1, 0,
                          {MakeEntry(512, {MakeNote(7)}, kEntryHasTuplets | kEntryVoice2Launch),
                           MakeEntry(512, {MakeNote(5)}, kEntryHasTuplets | kEntryVoice2),
                           MakeEntry(1536, {MakeNote(4)})});
  // Read back for the entry numbers and positions, which the record keys and the position check
  // below need.
  const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  const int32_t firstPosition = cell[0].position;
  const int32_t secondPosition = cell[1].position;
  ASSERT_EQ(secondPosition, firstPosition);
  // Value initialization leaves both counts at zero. The units are ordinary, so the zero counts
  // are what is tested.
  EDTTuplet2005 damaged{};
  damaged.unit = 512;
  damaged.referenceUnit = 512;
  std::vector<uint8_t> bytes(sizeof damaged);
  std::memcpy(bytes.data(), &damaged, sizeof damaged);
  for (const EXENTRY& entry : {cell[0], cell[1]})
    finale_standin::PutRecord(kTagTuplet, finale_standin::EntryDetailKey(entry.entryNumber, 0), bytes);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  TFMisc run;
  // Separating is off, so only merging could touch the records.
  ASSERT_EQ(RunTool(run, TupletsOptionRows(), {{"merge", 1}, {"separate", 0}}, StartFrom::AsTheyStand), 1);
  FX_EndAllFinaleEdit();
  EXPECT_EQ(RatioOf(*TupletOf(cell[0].entryNumber)), RatioOf(damaged));
  EXPECT_TRUE(TupletOf(cell[1].entryNumber).has_value()) << "the second record stays";
  // Fetched again because `cell` holds the entries as they were before the run.
  EXPECT_NE(finale_standin::GetCell(1, 1, 0)[1].flags & kEntryHasTuplets, 0u);
}

}  // namespace
