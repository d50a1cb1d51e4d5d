// The Beam Breaker's kernel: where secondary and primary beams are broken in
// small measures (a table of passages and settings), what a secondary break
// holds, the partial selection, and utility 8, which runs a kernel of its own
// from its options.
#include "tools/slurs_beams/beam_breaker/sbb_kernel.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "tools/slurs_beams/beam_breaker/beam_breaker.h"

namespace {

namespace fs = finale_standin;

// The breaks a run stored, by entry number: the ten bytes of 'edsB'.
std::map<int32_t, std::vector<uint8_t>> SecondaryBreaks() {
  // Breaks are compared as a whole map, so a break on an unexpected entry fails a test just as a
  // missing one does. A second record for the same entry would replace the first here.
  std::map<int32_t, std::vector<uint8_t>> breaks;
  for (const fs::Record& r : fs::AllRecords())
    if (r.tag == kTagSecBeamBreak) breaks[r.key.entryDetail.entryNumber] = r.bytes;
  return breaks;
}

// Each byte stands for one beam level, the 16th beam first, and 1 breaks that beam. A break in
// kAllBeams therefore leaves only the primary beam running through, while kAllBut16ths, with 0 in
// front, leaves the 16th beam joined as well.
const std::vector<uint8_t> kAllBeams = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const std::vector<uint8_t> kAllBut16ths = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Go takes no arguments, so the passage reaches the kernel through Host. A test calls Build first,
// then adjusts the settings from Kernel() and runs it.
class SBBKernelTest : public EngineTest {
 protected:
  // One measure of 4/4 for one staff, selected from `from` (EDU) on.
  static void Build(const std::string& music, int32_t from = 0) {
    testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, music).Build();
    Select(1, from, 1, kEndOfMeasure, 1, 1);
    // This has to follow Select, because it copies the selection just made into the two regions in
    // Host.
    FX_GetCurERegions(&Host.Immediate_SelRegion, &Host.Immediate_DocRegion, kVersionCurrent);
  }
  // A kernel as the dialog builds it: secondary beams on, groups in two.
  static TSBBKernel Kernel() {
    TSBBKernel k;
    k.Secondary = true;
    k.Simplify = true;
    k.in_4 = k.in_8 = k.in_16 = k.in_32 = 2;
    // Times are in EDU, 1024 to a quarter, so the primary beat is a quarter note.
    k.PrimaryBeat = 1024;
    k.BPonlywhen = true;
    // The limit is exclusive. With 512 a beat of eighths does not count as holding short notes,
    // but one with a 16th (256) does.
    k.BPonlywhenEDUs = 512;
    return k;
  }
};

// In the music strings @800 marks an entry that begins a beam and @400 one that carries a
// secondary break. The keys of the expected breaks are entry numbers counted from 1, rests
// included: in "r/s c5/s d5/s e5/s" key 3 is d5, where the second half of the four 16ths begins.
TEST_F(SBBKernelTest, SecondaryBeamsBreakIntoMusicalParts) {
  struct Row {
    const char* name;
    std::string music;
    std::function<void(TSBBKernel&)> settings;
    std::string after;
    std::map<int32_t, std::vector<uint8_t>> breaks;
  } rows[] = {
      {"eight 16ths: at the beat, every secondary beam", "c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/h", nullptr,
       "c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s c6/s d6/h", {{5, kAllBeams}}},
      {"eight 32nds in a quarter: in the middle, the 16th beam kept",
       "c5/t@800 d5/t e5/t f5/t g5/t a5/t b5/t c6/t d6/h.", nullptr,
       "c5/t@800 d5/t e5/t f5/t g5/t@400 a5/t b5/t c6/t d6/h.", {{5, kAllBut16ths}}},
      {"four equal 16ths stay together", "c5/s@800 d5/s e5/s f5/s r/q r/h", nullptr,
       "c5/s@800 d5/s e5/s f5/s r/q r/h", {}},
      {"... unless groups of four break in two", "c5/s@800 d5/s e5/s f5/s r/q r/h",
       [](TSBBKernel& k) { k.break4 = true; }, "c5/s@800 d5/s e5/s@400 f5/s r/q r/h", {{3, kAllBeams}}},
      {"three 16ths after a 16th rest take it in: four break in two", "r/s c5/s@800 d5/s e5/s g5/q r/h",
       [](TSBBKernel& k) { k.break4 = true; }, "r/s c5/s@800 d5/s@400 e5/s g5/q r/h", {{3, kAllBeams}}},
      {"... but not a note before them: three stay together", "c5/s d5/s@800 e5/s f5/s g5/q r/h",
       [](TSBBKernel& k) { k.break4 = true; }, "c5/s d5/s@800 e5/s f5/s g5/q r/h", {}},
      {"four unequal notes break in two", "c5/s.@800 d5/t e5/s f5/s r/q r/h", nullptr,
       "c5/s.@800 d5/t e5/s@400 f5/s r/q r/h", {{3, kAllBeams}}},
      {"all secondary beams in each case", "c5/t@800 d5/t e5/t f5/t g5/t a5/t b5/t c6/t d6/h.",
       [](TSBBKernel& k) { k.BreakAll = true; }, "c5/t@800 d5/t e5/t f5/t g5/t@400 a5/t b5/t c6/t d6/h.",
       {{5, kAllBeams}}},
      {"a 9-tuplet in a half note breaks in three: before notes 4 and 7",
       "9:8(c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/s) d6/h", nullptr,
       "9:8(c5/s@800 d5/s e5/s f5/s@400 g5/s a5/s b5/s@400 c6/s d6/s) d6/h", {{4, kAllBeams}, {7, kAllBeams}}},
      {"a 7-tuplet with the partition 4 + 3: before note 5",
       "7:4(c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s) r/q r/h",
       [](TSBBKernel& k) {
         // The parts 4 and 3 fill the seven notes of the tuplet, and the places left over stay
         // zero. The second part begins at note 4 + 1 = 5, which is the entry expected to hold the
         // break.
         k.rule2Parts = {4, 3, 0, 0, 0};
         k.tupletTable[7] = -2;
       },
       "7:4(c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s) r/q r/h", {{5, kAllBeams}}},
      {"secondary beams off: nothing", "c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/h",
       [](TSBBKernel& k) { k.Secondary = false; }, "c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/h", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(row.music);
    // Each row gets a new score and a new kernel, so neither breaks nor settings carry over from
    // the row before.
    TSBBKernel k = Kernel();
    // Rows that run on the plain settings hold an empty function, and calling one would throw.
    if (row.settings) row.settings(k);
    k.Go();
    EXPECT_EQ(testkit::MusicOf(1, 1), row.after);
    // A break lives in two places, the flag in the entry and the record with its ten bytes, so
    // both are compared.
    EXPECT_EQ(SecondaryBreaks(), row.breaks);
    EXPECT_TRUE(k.message.empty());
  }
}

// Setting a beat apart takes two breaks. The 16ths begin beat 2 at 1024, so e5 starts a beam
// there, and a5 starts another at 2048 where the beat ends. Beat 4 holds only eighths and stays
// joined to beat 3 unless a setting widens the rule.
TEST_F(SBBKernelTest, PrimaryBeamsBreakOnBeats) {
  // Beat 2 holds 16ths; the others eighths.
  const std::string music = "c5/e@800 d5/e e5/s f5/s g5/e a5/e b5/e c6/e d6/e";
  struct Row {
    const char* name;
    std::function<void(TSBBKernel&)> settings;
    std::string after;
  } rows[] = {
      {"a beat holding a 16th is beamed on its own",
       [](TSBBKernel& k) { k.BreakPrimary = true; },
       "c5/e@800 d5/e e5/s@800 f5/s g5/e a5/e@800 b5/e c6/e d6/e"},
      {"with BreakWhole every beat of that measure",
       [](TSBBKernel& k) {
         k.BreakPrimary = true;
         // The 16ths in beat 2 now decide for the whole measure, so c6 at 3072 starts a beam as
         // well.
         k.BreakWhole = true;
       },
       "c5/e@800 d5/e e5/s@800 f5/s g5/e a5/e@800 b5/e c6/e@800 d6/e"},
      {"on every beat when neither note values nor rests are asked about",
       [](TSBBKernel& k) {
         k.BreakPrimary = true;
         // Without the condition the note values no longer matter, and the beam breaks at 1024,
         // 2048 and 3072.
         k.BPonlywhen = false;
       },
       "c5/e@800 d5/e e5/s@800 f5/s g5/e a5/e@800 b5/e c6/e@800 d6/e"},
      {"a beat of 0 EDU counts as a quarter", [](TSBBKernel& k) {
         k.BreakPrimary = true;
         k.PrimaryBeat = 0;
       },
       "c5/e@800 d5/e e5/s@800 f5/s g5/e a5/e@800 b5/e c6/e d6/e"},
      {"... and so does a negative one", [](TSBBKernel& k) {
         k.BreakPrimary = true;
         // The sign is not simply dropped. On beats of 512, e5 and f5 would fill one beat alone
         // and g5 would begin a new beam, but g5 stays joined here.
         k.PrimaryBeat = -512;
       },
       "c5/e@800 d5/e e5/s@800 f5/s g5/e a5/e@800 b5/e c6/e d6/e"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(music);
    TSBBKernel k = Kernel();
    k.Secondary = false;
    // No null check is needed, since every row of this table has settings.
    row.settings(k);
    k.Go();
    EXPECT_EQ(testkit::MusicOf(1, 1), row.after);
  }
}

TEST_F(SBBKernelTest, RestsStandAloneWhenAllRestsAreUnbeamed) {
  Build("c5/e@800 r/e d5/e e5/e r/e f5/e g5/q");
  TSBBKernel k = Kernel();
  k.Secondary = false;
  // The test does not set BreakPrimary. Each rest starts a beam and so does the note after it,
  // which cuts the beam on both sides, while d5 and e5, with no rest between them, stay together.
  k.SimpleBreakAllRests = true;
  k.Go();
  EXPECT_EQ(testkit::MusicOf(1, 1), "c5/e@800 r/e@800 d5/e@800 e5/e r/e@800 f5/e@800 g5/q");
}

TEST_F(SBBKernelTest, APartialSelectionBreaksPrimaryBeamsInTheWholeMeasureSecondaryOnlyInside) {
  const std::string groups = "c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s";
  // The two groups of eight 16ths last 2048 each, so the selection starts exactly at the second.
  // Its fifth entry is 8 + 5 = 13, and entry 5 in the first group must stay without a break.
  Build(groups, 2048);
  TSBBKernel secondary = Kernel();
  secondary.Go();
  EXPECT_EQ(SecondaryBreaks(), (std::map<int32_t, std::vector<uint8_t>>{{13, kAllBeams}}))
      << "only the selected beats' group";

  // The score is built again so that the first kernel's break at entry 13 is gone before primary
  // beams are tested.
  Build(groups, 2048);
  TSBBKernel primary = Kernel();
  primary.Secondary = false;
  primary.BreakPrimary = true;
  primary.BPonlywhen = false;
  primary.Go();
  // The first group lies before the selection, yet its second beat starts a beam too.
  EXPECT_EQ(testkit::MusicOf(1, 1),
            "c5/s@800 d5/s e5/s f5/s g5/s@800 a5/s b5/s c6/s c5/s@800 d5/s e5/s f5/s g5/s@800 a5/s b5/s c6/s");
}

TEST_F(SBBKernelTest, OverWriteRemovesTheOldBreaksOfTheEntriesItVisits) {
  Build("c5/s@800 d5/s e5/s@400 f5/s g5/s a5/s b5/s@400 c6/s d6/h");
  // The @400 flags in the music come without records, so these are stored by hand to make entries
  // 3 and 7 complete old breaks.
  for (int32_t entry : {3, 7}) fs::PutRecord(kTagSecBeamBreak, fs::EntryDetailKey(entry, 0), kAllBeams);
  TSBBKernel k = Kernel();
  k.OverWrite = true;
  k.Go();
  // Entries 3 and 7 must lose both flag and record, and the only break left is the new one at the
  // beat, on entry 5.
  EXPECT_EQ(testkit::MusicOf(1, 1), "c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s c6/s d6/h");
  EXPECT_EQ(SecondaryBreaks(), (std::map<int32_t, std::vector<uint8_t>>{{5, kAllBeams}}));
}

TEST_F(SBBKernelTest, UtilityEightRunsAKernelFromItsOptions) {
  Build("c5/t@800 d5/t e5/t f5/t g5/t a5/t b5/t c6/t d6/h.");
  // The same settings as in Kernel() are given here by option name. BreakAll is not among them,
  // which is why the expected break keeps the 16th beam.
  ASSERT_TRUE(SetRows(run_.OptionValues, BeamBreakerOptionRows(),
                      {{"PrimaryBeat", 1024},
                       {"BPonlywhenEDUs", 512},
                       {"Secondary", 1},
                       {"quarterGroupsInto", 2},  // quarter notes in two
                       {"eighthGroupsInto", 2},
                       {"Simplify", 1}}));
  ASSERT_EQ(run_.Engine(kUtilityBeamBreaker, 1, 0, true, true), 1);
  EXPECT_EQ(SecondaryBreaks(), (std::map<int32_t, std::vector<uint8_t>>{{5, kAllBut16ths}}));
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Beam Breaker"});
  EXPECT_EQ(fs::MassEdits().size(), 1u) << "the kernel's own progress, one step a measure";
  EXPECT_EQ(fs::MassEdits().back().steps, 1);
}

// Every cell of a score whose layers hold by turns 16ths, eighths in pairs,
// quarters and 32nds with a rest, after one run of utility 8 over the whole
// score (primary beams broken on beats holding 32nds, secondary beams too):
// what each cell is left holding, and every break stored.
TEST_F(SBBKernelTest, AWholeRunLeavesEveryCellBeamedByItsOwnMusic) {
  const std::string sixteenths = "c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/h";
  const std::string eighths = "c5/e@800 d5/e e5/e@800 f5/e g5/e@800 a5/e b5/e@800 c6/e";
  const std::string quarters = "<c5 e5>/q <d5 f5>/q <e5 g5>/q <f5 a5>/q";
  const std::string thirtySeconds = "c5/t@800 d5/t e5/t f5/t g5/e r/q d6/h";
  const auto measures = [](std::initializer_list<std::string> cells) {
    std::string music;
    for (const std::string& cell : cells) music += (music.empty() ? "" : " | ") + cell;
    return music;
  };
  // Cells of 16ths, 32nds, eighths and quarters hold 9, 7, 8 and 4 entries. Staff 1 takes entries
  // 1 to 56 and staff 2 the rest. The 16ths in measure 2, layer 2 follow 9 + 7 + 8 = 24 entries,
  // so their fifth is 29; changing any passage shifts these numbers.
  testkit::ScoreBuilder()
      .Measures(4)
      .Staff("Flute")
      .Layer(1, measures({sixteenths, eighths, quarters, thirtySeconds}))
      .Layer(2, measures({thirtySeconds, sixteenths, eighths, quarters}))
      .Staff("Oboe")
      .Layer(1, measures({eighths, quarters, thirtySeconds, sixteenths}))
      .Layer(2, measures({quarters, thirtySeconds, sixteenths, eighths}))
      .Build();
  Select(1, 0, 4, kEndOfMeasure, 1, 2);
  // The limit of 256 leaves beats of 16ths alone and catches only the 32nds (128). The 16th groups
  // thus keep their primary beam across the beat and get a secondary break instead.
  ASSERT_TRUE(SetRows(run_.OptionValues, BeamBreakerOptionRows(),
                      {{"BreakPrimary", 1},
                       {"PrimaryBeat", 1024},
                       {"BPonlywhen", 1},
                       {"BPonlywhenEDUs", 256},
                       {"Secondary", 1},
                       {"quarterGroupsInto", 2},
                       {"eighthGroupsInto", 2},
                       {"Simplify", 1}}));
  ASSERT_EQ(run_.Engine(kUtilityBeamBreaker, 1, 1, true, true), 1);

  const std::string sixteenthsAfter = "c5/s@800 d5/s e5/s f5/s g5/s@400 a5/s b5/s c6/s d6/h";
  // Four 32nds and an eighth fill 4 * 128 + 512 = 1024, so the beat ends at the quarter rest, and
  // the rest carries the beam start that closes it off.
  const std::string thirtySecondsAfter = "c5/t@800 d5/t e5/t f5/t g5/e r/q@800 d6/h";
  const std::map<std::pair<int, int>, std::vector<std::string>> after = {
      {{1, 1}, {sixteenthsAfter, thirtySecondsAfter}}, {{1, 2}, {eighths, sixteenthsAfter}},
      {{1, 3}, {quarters, eighths}},                   {{1, 4}, {thirtySecondsAfter, quarters}},
      {{2, 1}, {eighths, quarters}},                   {{2, 2}, {quarters, thirtySecondsAfter}},
      {{2, 3}, {thirtySecondsAfter, sixteenthsAfter}}, {{2, 4}, {sixteenthsAfter, eighths}}};
  for (const auto& [cell, layers] : after)
    for (int layer = 1; layer <= 2; ++layer) {
      SCOPED_TRACE("staff " + std::to_string(cell.first) + ", measure " + std::to_string(cell.second) + ", layer " +
                   std::to_string(layer));
      // Layers count from 1 and the vector from 0.
      EXPECT_EQ(testkit::MusicOf(cell.first, cell.second, layer), layers[static_cast<size_t>(layer - 1)]);
    }
  // At the beat in every group of eight 16ths (their fifth entry; entries
  // numbered staff by staff, measure by measure, layer by layer); the four
  // equal 32nds stay together.
  EXPECT_EQ(SecondaryBreaks(),
            (std::map<int32_t, std::vector<uint8_t>>{{5, kAllBeams}, {29, kAllBeams}, {91, kAllBeams}, {100, kAllBeams}}));
  // Both staves, both layers and all four measures make up a single undo step.
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Beam Breaker"});
}

TEST_F(SBBKernelTest, AGroupOutsideItsFrameIsReportedNotBroken) {
  Build("c5/s@800 d5/s e5/s f5/s g5/s a5/s b5/s c6/s d6/h");
  // The layer counts from 0 in this call, so 0 is the layer that Build fills as 1.
  EXTGF2005a* frame = FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent);
  ASSERT_NE(frame, nullptr);
  TSBBKernel k = Kernel();
  // The frame's nine entries have indexes 0 to 8, so a beam start at 9 is already outside.
  EXPECT_FALSE(k.dobreak(frame, 9, 5, 256, 256, 0));
  // Here the start at 4 is inside the frame, but six entries from there would run to index 9, so
  // the group's end is refused.
  EXPECT_FALSE(k.dobreak(frame, 4, 6, 256, 256, 0));
  // The test owns the frame it loaded. The EXPECT checks above do not leave the test on failure,
  // so it is freed in either case.
  FX_FreeTGF(frame, kVersionCurrent);
  // Messages add up in the kernel, one line for each failed call. Go was not run on this kernel,
  // and the texts name measure 0 and an empty instrument.
  EXPECT_EQ(k.message,
            "Error processing measure 0, instrument  (lastbeamstart invalid in TSBBKernel::dobreak).\n"
            "Error processing measure 0, instrument  (d.lastentry invalid in TSBBKernel::calcellduras).\n");
  EXPECT_TRUE(SecondaryBreaks().empty());
}

}  // namespace
