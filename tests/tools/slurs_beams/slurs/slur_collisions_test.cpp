// Slur collisions with articulations: slur ends lifted or lowered past the
// articulations on their side, articulations moved above the slur tip
// instead, the user's lists, the recognition table, and Finale without
// metrics for the staff.
#include "tools/slurs_beams/slurs/slur_collisions.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "tools/slurs_beams/slurs/modify_slurs.h"

namespace {

namespace fs = finale_standin;

// Options by field.

// Definitions: a staccato placed above a stem-down note, the same placed
// below, an accent, a staccato far from the note.
constexpr int kStaccato = 3;
// Has the same character as kStaccato but other flags, so the two rows of staccatos above and
// below differ in the side the articulation stands on.
constexpr int kStaccatoBelow = 4;
constexpr int kAccent = 5;
constexpr int kFarStaccato = 6;

// Writes the definition as the raw bytes of the struct, with the fields not set here left at zero.
// The number becomes the record's key. Assign stores the same number in an assignment, and the
// option lists name it too: "5" in a list means the accent.
void PutDefinition(int number, int character, uint16_t flags, int16_t above) {
  EDTArticulationDefinition2012 d{};
  d.mainChar = static_cast<uint32_t>(character);
  d.font = 0;  // Maestro
  d.size = 24;
  d.flags = flags;
  d.distanceAbove = above;
  std::vector<uint8_t> bytes(sizeof d);
  std::memcpy(bytes.data(), &d, sizeof d);
  fs::PutRecord(kTagArticulationDef, fs::OtherKey(static_cast<uint16_t>(number)), std::move(bytes));
}

// Attaches a definition to an entry. The inci is part of the key, so a second articulation on the
// same note needs an inci of its own, or both would be written under one key. A vOffset other than
// 0 stands for an articulation already moved before the run.
void Assign(int32_t entry, int16_t inci, int definition, int16_t vOffset = 0) {
  EDTArticulationAssign a{};
  a.definition = static_cast<int16_t>(definition);
  a.vOffset = vOffset;
  std::vector<uint8_t> bytes(sizeof a);
  std::memcpy(bytes.data(), &a, sizeof a);
  fs::PutRecord(kTagArticulationAssign, fs::EntryDetailKey(entry, inci), std::move(bytes));
}

// Reads the offset from the stored record, so it shows what the run left there. The assignment
// must exist, because the lookup's result is dereferenced without a test.
int16_t AssignedOffset(int32_t entry, int16_t inci) {
  EDTArticulationAssign a{};
  const auto bytes = fs::GetRecord(kTagArticulationAssign, fs::EntryDetailKey(entry, inci));
  std::memcpy(&a, bytes->data(), sizeof a);
  return a.vOffset;
}

// Compares the structs byte for byte, so the context has to match as well as the offsets.
bool Same(const SSENDPTADJ& a, const SSENDPTADJ& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A test calls Build, then Assign for each articulation, then Run, and reads the records back.
// Build puts the score and the definitions but no assignments, so the notes carry no articulations
// until the test adds them.
class SlurCollisionsTest : public EngineTest {
 protected:
  // Two notes with articulations, joined by a slur from entry 1 to entry 2,
  // whose start may have been placed by hand.
  void Build(const std::string& music, int16_t startOffset = 0) {
    scoredoc::SmartShape slur;
    slur.number = 1;
    slur.type = kShapeSlur;
    slur.entryAttached = true;
    slur.start = {1, 1, 1};
    slur.end = {1, 1, 2};
    // Shows up in the shape record as the start's vOffset with context 0: a startOffset of 5 that
    // the run leaves alone reads back as {0, 5, 0}.
    slur.startHeight = startOffset;
    testkit::ScoreBuilder().Measures(1).Staff("Violin").Layer(1, music).SmartShape(slur).Build();
    PutDefinition(kStaccato, '.', 0, 0);
    PutDefinition(kStaccatoBelow, '.', 3, 0);
    PutDefinition(kAccent, '>', 0, 0);
    // Differs from kStaccato only in its distance of 60, so the row that uses it tests distance
    // alone.
    PutDefinition(kFarStaccato, '.', 0, 60);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  int Run(const RowValues& lists = {}, bool ignorePlaced = true) {
    static const JoinedRows rows{ModifySlursOptionRows(), SlurCollisionOptionRows()};
    // The fixture's run_ serves all rows of a table, so the option values are emptied first.
    // Otherwise an aboveTip list from one row could still be set in the next, which passes no
    // list.
    for (TData& o : run_.OptionValues) o = TData{};
    // The expected numbers of the tests rest on these values: the 15 of smallAdjustment is the
    // clearance added in the sum 1 + 15 + 24 = 40 for a lifted end.
    RowValues all = {{"distancePercent", 100},
                     {"heightPercent", 100},
                     {"resolveCollisions", 1},
                     {"smallAdjustment", 15},
                     {"bigAdjustment", 25},
                     {"ignorePlaced", ignorePlaced ? 1 : 0},
                     {"recognize", 1},
                     {"offCenterCorrection", 15}};
    all.insert(all.end(), lists.begin(), lists.end());
    return RunTool(run_, rows, all, StartFrom::AsTheyStand);
  }
};

// Stem-down C5 quarters: the note's top 24 EVPU below the staff's top line;
// a staccato 12 above it stands at 0, 1 off centre: 1. A slur end would go 12
// above the note, so it is lifted to 1 + 15 - (-24) = 40.
TEST_F(SlurCollisionsTest, EndsAndArticulationsGetOutOfEachOthersWay) {
  // An expected start or end of {} means that the adjustment stays all zero. The "@200000" in the
  // music gives a note its articulation flag; the row without it has the same staccatos as the
  // first row and still expects no movement. In the "only upward" row the accent of entry 1
  // already stands at 30, above the 22 it would be moved to, so it keeps its 30.
  struct Row {
    const char* name;
    std::string music;
    std::vector<std::vector<std::pair<int, int16_t>>> articulations;  // per entry 1, 2: (definition, offset)
    RowValues lists;
    int16_t startOffset;
    bool ignorePlaced;
    SSENDPTADJ start;
    SSENDPTADJ end;
    std::vector<int16_t> offsetsAfter;  // the first articulation of entry 1, then of entry 2
  } rows[] = {
      {"staccatos under a slur above stem-down notes: both ends lifted past them",
       "c5/q@200000 c5/q@200000 r/h", {{{kStaccato, 0}}, {{kStaccato, 0}}}, {}, 0, true,
       {0, 40, 0x4201}, {0, 40, 0x4201}, {0, 0}},
      {"staccatos below a slur under stem-up notes: both ends lowered past them",
       "e4/q@200000 e4/q@200000 r/h", {{{kStaccatoBelow, 0}}, {{kStaccatoBelow, 0}}}, {}, 0, true,
       {0, -16, 0x4103}, {0, -16, 0x4103}, {0, 0}},
      {"a staccato out of the slur's way: nothing moves", "c5/q@200000 c5/q@200000 r/h",
       {{{kFarStaccato, 0}}, {{kFarStaccato, 0}}}, {}, 0, true, {}, {}, {0, 0}},
      {"notes without the articulation flag are not looked at", "c5/q c5/q r/h",
       {{{kStaccato, 0}}, {{kStaccato, 0}}}, {}, 0, true, {}, {}, {0, 0}},
      {"an accent listed to go above the tip moves instead of the slur", "c5/q@200000 c5/q@200000 r/h",
       {{{kAccent, 0}}, {{kAccent, 0}}}, {{"aboveTip", "5"}}, 0, true, {}, {}, {22, 22}},
      {"... only upward", "c5/q@200000 c5/q@200000 r/h", {{{kAccent, 30}}, {{kAccent, 0}}}, {{"aboveTip", "5"}}, 0,
       true, {}, {}, {30, 22}},
      {"the ignore list wins over the above-tip list", "c5/q@200000 c5/q@200000 r/h",
       {{{kAccent, 0}}, {{kAccent, 0}}}, {{"aboveTip", "5"}, {"ignored", "3;5"}}, 0, true, {}, {}, {0, 0}},
      {"a hand-placed start is left alone in the first pass, checked in the second",
       "c5/q@200000 c5/q@200000 r/h", {{{kStaccato, 0}, {kAccent, 0}}, {{kStaccato, 0}, {kAccent, 0}}},
       {{"aboveTip", "5"}}, 5, true, {0, 5, 0}, {0, 40, 0x4201}, {22, 0}},
      {"... and lifted with the other end when positioned slurs are not ignored", "c5/q@200000 c5/q@200000 r/h",
       {{{kStaccato, 0}}, {{kStaccato, 0}}}, {}, 5, false, {0, 40, 0x4201}, {0, 40, 0x4201}, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a newly built score, since the run before it may have changed both the
    // slur and the assignments.
    Build(row.music, row.startOffset);
    for (int32_t entry = 1; entry <= 2; ++entry) {
      int16_t inci = 0;
      // The inci counts up in the order of the row's list, so a staccato listed before an accent
      // gets 0 and the accent 1.
      for (auto [definition, offset] : row.articulations[static_cast<size_t>(entry - 1)])
        Assign(entry, inci++, definition, offset);
    }
    ASSERT_EQ(Run(row.lists, row.ignorePlaced), 1);
    const auto record = testkit::ShapeRecord(1);
    // Stops the test here if the slur's record is gone, because the checks below dereference it.
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(Same(record->start.endPointAdj, row.start))
        << +record->start.endPointAdj.vOffset << " " << +record->start.endPointAdj.context;
    EXPECT_TRUE(Same(record->end.endPointAdj, row.end))
        << +record->end.endPointAdj.vOffset << " " << +record->end.endPointAdj.context;
    // The last articulation of each note (the accent where there is one).
    for (int32_t entry = 1; entry <= 2; ++entry) {
      // The index of the last articulation is the list's size less one. In the row with a staccato
      // and an accent this is inci 1, so the expected 22 and 0 are the accents' offsets: the
      // accent moves over the hand-placed start, but stays where the other end was lifted.
      const auto last = static_cast<int16_t>(row.articulations[static_cast<size_t>(entry - 1)].size() - 1);
      EXPECT_EQ(AssignedOffset(entry, last), row.offsetsAfter[static_cast<size_t>(entry - 1)]) << "entry " << entry;
    }
  }
}

// Uses the music and staccatos of the first table row above, where both ends are lifted to 40. An
// unchanged slur therefore shows that the run moved nothing, not that there was nothing to move.
TEST_F(SlurCollisionsTest, WithoutMetricsTheSlurStaysAndTheUserIsToldOnce) {
  Build("c5/q@200000 c5/q@200000 r/h");
  Assign(1, 0, kStaccato);
  Assign(2, 0, kStaccato);
  fs::SetStaffHiddenInPageView(1, true);
  const EDTSmartShapeNative before = *testkit::ShapeRecord(1);
  AnswerBox(u"OkBtn");
  // The run still returns 1 when it gets no metrics, so the return value does not tell this case
  // from a successful one.
  ASSERT_EQ(Run(), 1);
  ASSERT_EQ(Run(), 1);  // a second box would be a modal nobody expects
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Failed to get metrics information for measure 1. Make sure the "
                                                u"staff is visible in page view. Please update layout and retry"});
  const EDTSmartShapeNative after = *testkit::ShapeRecord(1);
  // Compares the whole shape record, so a change to any part of the slur would fail, not just one
  // to its ends.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_TRUE(Tools.warnedEM);
}

// Semicolons, commas and spaces all separate items. A match inside a longer item must not end the
// search: in "112 12" the 12 within 112 is passed over and the second item is found, while "1212"
// holds no item 12 at all.
TEST(NumInString, FindsANumberOnlyAsAnItemOfItsOwn) {
  struct Row {
    int number;
    const char* list;
    bool found;
  } rows[] = {
      {12, "5;12", true},       {12, "112, 5", false}, {12, "112 12", true}, {12, "12", true},
      {12, "", false},          {12, "1212", false},   {12, "12a,12", true}, {5, "5;12", true},
      {12, "x12", false},       {12, "5 ,12 ,7", true}, {1, "10, 11", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.number) + " in '" + row.list + "'");
    EXPECT_EQ(NumInString(row.number, row.list), row.found);
  }
}

class RecognizeArticulationTest : public EngineTest {};

TEST_F(RecognizeArticulationTest, TheTableAndTheListsGiveSizeAndOffCentre) {
  testkit::ScoreBuilder().Measures(1).Staff("Violin").Build();  // the font table: 0 Maestro, 1 Times, 6 Petrucci
  // Packs the size into the high byte and the font number into the low one: size 24 with font 6
  // gives 24 * 256 + 6 = 6150. The font must stay below 256 or it would spill into the size.
  const auto word = [](int font, int size) { return static_cast<uint16_t>(size * 256 + font); };
  // The Petrucci rows show that the off-centre value grows with the size: 8 at 24 becomes 16 at
  // 48. A character known only from the small or big list gets an adjustment but an off-centre
  // value of 0, unless the off-centre list names it too.
  struct Row {
    const char* name;
    int character;
    int number;
    uint16_t fontWord;
    const char* smallList;
    const char* bigList;
    const char* offCenterList;
    bool recognize;
    bool result;
    int adjustment;
    int offCenter;
    bool aboveTip;
  } rows[] = {
      {"a staccato: small", '.', 1, word(0, 24), "", "", "", true, true, 15, 1, false},
      {"a Maestro accent", '>', 1, word(0, 24), "", "", "", true, true, 25, 15, false},
      {"a Petrucci accent at 24", '>', 1, word(6, 24), "", "", "", true, true, 25, 8, false},
      {"a Petrucci accent at 48", '>', 1, word(6, 48), "", "", "", true, true, 25, 16, false},
      {"an accent of another font", '>', 1, word(1, 24), "", "", "", true, true, 25, 10, false},
      {"a marcato", 39, 1, word(0, 24), "", "", "", true, true, 25, 7, false},
      {"a fermata goes above the tip", 178, 1, word(0, 24), "", "", "", true, true, 25, 12, true},
      {"a big one without off-centre", '+', 1, word(0, 24), "", "", "", true, true, 25, 0, false},
      {"an unknown character", 'q', 1, word(0, 24), "", "", "", true, false, 0, 0, false},
      {"... listed as small", 'q', 7, word(0, 24), "3, 7", "", "", true, true, 15, 0, false},
      {"... listed as big", 'q', 7, word(0, 24), "", "7", "", true, true, 25, 0, false},
      {"... listed as off-centre", 'q', 7, word(0, 48), "", "7", "7", true, true, 25, 30, false},
      {"without recognition a staccato is unknown", '.', 1, word(0, 24), "", "", "", false, false, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Only the three lists and the recognition switch are set; everything else is as a default
    // SlurCollisionOptions has it.
    SlurCollisionOptions o;
    o.smallOnes = row.smallList;
    o.bigOnes = row.bigList;
    o.offCenter = row.offCenterList;
    o.recognize = row.recognize;
    bool aboveTip = false;
    // Starts at -1, a value no row expects, so the rows that expect 0 prove that the function
    // writes the adjustment even when it returns false.
    int adjustment = -1;
    int offCenter = 0;
    EXPECT_EQ(RecognizeArticulation(row.character, row.number, row.fontWord, o, &aboveTip, &adjustment, &offCenter),
              row.result);
    EXPECT_EQ(adjustment, row.adjustment);
    EXPECT_EQ(offCenter, row.offCenter);
    EXPECT_EQ(aboveTip, row.aboveTip);
  }
}

}  // namespace
