// Transpose and Replace Pitches run by the engine on small scores: the notes
// as the user hears them afterwards, and undo back to the original.
#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "named_options.h"
#include "tools/notes/replace_pitches.h"
#include "tools/notes/transpose.h"
#include "tools/seat_table.h"

namespace {

// Fixture that runs a note tool through the engine without its dialog. SetUp fills in the host
// values and registers the tool seats, a test builds a score, selects it and fills options_, and
// Run hands those rows to RunTool. Pitches then reads the score back as MIDI numbers, so the tests
// compare sounding pitch and not stored steps.
class PitchToolsRunTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    Host.language = 0;
    Host.FinVersion = 0x19000000;
    Host.FinaleVersion = 2014;
    Runs.selregioncanask = true;
    RegisterToolSeats(ToolSeatTable());
    Host.hMainWindow = finale_standin::MainWindow();
  }
  void TearDown() override {
    // Finale edits still open are ended before the base class takes its own state down.
    FX_EndAllFinaleEdit();
    QdTest::TearDown();
  }
  static void SelectAll() { finale_standin::SetSelection(finale_standin::DocumentRegion()); }
  // Reads staff 1 only. Chord notes are listed one after another in stored order and rests add
  // nothing, so four quarters can give four numbers even when one is a rest and another a two-note
  // chord.
  static std::vector<int> Pitches(int measure, int layer = 0) {
    // The key signature is needed for the conversion because a note is stored relative to its key.
    const uint16_t key = finale_standin::GetMeasure(static_cast<int16_t>(measure)).keySig;
    std::vector<int> pitches;
    for (const EXENTRY& e : finale_standin::GetCell(1, static_cast<int16_t>(measure), static_cast<int16_t>(layer)))
      for (int k = 0; (e.flags & kEntryHasNotes) != 0 && k < e.noteCount; ++k) pitches.push_back(FX_NoteToMidi(&e.notes[k], key, kVersionCurrent));
    return pitches;
  }
  // A new run with `options_` set, every other value 0 and every other text empty.
  int Run(const ToolOptionRows& rows) {
    // The TFMisc is new for each call, but options_ is not cleared: a test that runs twice must
    // append a replacing value or assign the whole list.
    TFMisc run;
    return RunTool(run, rows, options_, StartFrom::AsTheyStand);
  }
  RowValues options_;  // written in order: a later value of a row replaces an earlier one
};

TEST_F(PitchToolsRunTest, EmptyIntervalWithOneOctaveMovesEveryNoteUpAnOctaveAndUndoRestores) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q <e4 g4>/q r/q b3/q | f#4/w").Build();
  SelectAll();
  // No interval row is written, so the octave is the whole movement: 60 becomes 72 and 59 becomes
  // 71.
  options_.emplace_back("plusOctaves", 1);
  ASSERT_EQ(Run(TransposeOptionRows()), 1);
  EXPECT_EQ(Pitches(1), (std::vector<int>{72, 76, 79, 71}));
  EXPECT_EQ(Pitches(2), std::vector<int>{78});
  // A single Undo has to bring back both measures.
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_EQ(Pitches(1), (std::vector<int>{60, 64, 67, 59}));
  EXPECT_EQ(Pitches(2), std::vector<int>{66});
}

// Transposes up and then down by the same interval and expects the original pitches. The interval
// is chromatic in both modes: maj3 adds 4 semitones (67 to 71) and min6 adds 8 (69 to 77).
TEST_F(PitchToolsRunTest, UpAndBackDownInMajorAndMinorKeys) {
  struct Case {
    const char* key;
    const char* music;
    const char* up;
    const char* down;
    std::vector<int> original, transposed;
  } cases[] = {
      {"G major", "g4/q b4/q d5/q f#5/q", "maj3", "-maj3", {67, 71, 74, 78}, {71, 75, 78, 82}},
      {"A minor", "a4/q c5/q e5/q g5/q", "maj3", "-maj3", {69, 72, 76, 79}, {73, 76, 80, 83}},
      {"A minor", "a4/q c5/q f5/q g#5/q", "min6", "-min6", {69, 72, 77, 80}, {77, 80, 85, 88}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.up);
    testkit::ScoreBuilder().Measures(1).Key(c.key).Staff("One").Layer(1, c.music).Build();
    SelectAll();
    ASSERT_EQ(Pitches(1), c.original);
    // MIDI numbers cannot tell G# from Ab, both 68 in octave 4, so the alterations are kept as
    // well. Reading notes[0] is enough because the music has no chords.
    std::vector<int> spelled;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) spelled.push_back(e.notes[0].alteration);
    options_.emplace_back("interval", c.up);
    ASSERT_EQ(Run(TransposeOptionRows()), 1);
    EXPECT_EQ(Pitches(1), c.transposed);
    // The upward interval is still in the list; this later value of the same row replaces it. The
    // next case appends its own interval in the same way.
    options_.emplace_back("interval", c.down);
    ASSERT_EQ(Run(TransposeOptionRows()), 1);
    EXPECT_EQ(Pitches(1), c.original);
    std::vector<int> respelled;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) respelled.push_back(e.notes[0].alteration);
    EXPECT_EQ(respelled, spelled) << "spelled as before";
  }
}

// Every note of a score in several keys, one staff a key and the key changing
// from measure to measure, each moved as MoveByInterval moves it on its own:
// notes near middle C and far beyond it, stored alterations 8..15, double
// sharps and flats the interval cannot carry, chords, rests and grace notes;
// with and without quarter-tone correction, which only an editable key uses.
TEST_F(PitchToolsRunTest, EveryNoteMovesAsTheIntervalMovesItAloneInEveryKey) {
  // In these signatures the low byte is a signed count of sharps, 0xFD being -3 for the three
  // flats of E flat major, and 0x0100 marks minor.
  constexpr uint16_t kAMinor = 0x0100;
  constexpr uint16_t kEFlatMajor = 0x00FD;
  constexpr uint16_t kEditable = 0x4000;
  constexpr uint16_t kBMinor = 0x0102;
  const uint16_t keys[] = {0, kAMinor, kEFlatMajor, kEditable, kBMinor};
  finale_standin::NewDocument(u"Keys");
  finale_standin::AddStaff({});
  finale_standin::AddStaff({});
  // Measure m carries keys[m - 1], which the comparison below relies on.
  for (const uint16_t key : keys) finale_standin::AddMeasure({.keySig = key});
  // The values sit on both sides of 63/64 and -64/-65 and reach the limits of int16_t, where a
  // further step up or down no longer fits.
  const int16_t steps[] = {0, 3, -4, 63, -64, 64, -65, 700, -700, 32767, -32768};
  const int16_t alterations[] = {0, 1, -1, 2, -2, 5, 9, 15, 7, -8};
  for (int16_t staff = 1; staff <= 2; ++staff)
    for (int16_t measure = 1; measure <= static_cast<int16_t>(std::size(keys)); ++measure) {
      std::vector<EXENTRY> entries;
      for (size_t i = 0; i < std::size(steps); ++i) {
        // The offset of staff plus measure turns the table, so a step meets different alterations
        // in different cells: step 0 gets -1 in staff 1, measure 1, and 2 in the next measure.
        // Eleven steps over ten alterations use the whole table in a cell.
        const auto alteration = alterations[(i + static_cast<size_t>(staff + measure)) % std::size(alterations)];
        // The second note lies at half the step plus one, which cannot overflow: 32767 gives
        // 16384. It is below the first for 63 (32) but above it for -4 (-1), so the notes are not
        // handed over in a fixed order.
        entries.push_back(finale_standin::MakeEntry(
            256, {finale_standin::MakeNote(steps[i], alteration),
                  finale_standin::MakeNote(static_cast<int16_t>(steps[i] / 2 + 1), alterations[i % 4])},
            i == 3 ? kEntryGraceNote : 0));
        if (i % 4 == 0) entries.push_back(finale_standin::MakeRest(256));
      }
      finale_standin::SetCell(staff, measure, 0, entries);
    }
  SelectAll();
  struct Case {
    const char* interval;
    int octaves;
    bool fixQuartertones;
  } cases[] = {{"maj3", 0, false}, {"-min6", 1, false}, {"+dia3", -1, false}, {"aug4", 0, true}, {"-dim5", 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interval) + " plus " + std::to_string(c.octaves) +
                 (c.fixQuartertones ? " octaves, quarter tones fixed" : " octaves"));
    const std::optional<TInterval> interval = ReadInterval(c.interval);
    ASSERT_TRUE(interval.has_value());
    // The score is not rebuilt between cases, so a case starts from what the previous one left and
    // needs its own snapshot. The cells are stored staff by staff, and the counter cell below
    // walks them in the same order: staff 2, measure 1 is index 5.
    std::vector<std::vector<EXENTRY>> before;
    for (int16_t staff = 1; staff <= 2; ++staff)
      for (int16_t measure = 1; measure <= static_cast<int16_t>(std::size(keys)); ++measure)
        before.push_back(finale_standin::GetCell(staff, measure, 0));
    // Assigning the whole list drops the rows of the previous case.
    options_ = {{"interval", c.interval}, {"plusOctaves", c.octaves}, {"fixQuartertones", c.fixQuartertones ? 1 : 0}};
    ASSERT_EQ(Run(TransposeOptionRows()), 1);
    size_t cell = 0;
    for (int16_t staff = 1; staff <= 2; ++staff)
      for (int16_t measure = 1; measure <= static_cast<int16_t>(std::size(keys)); ++measure, ++cell) {
        const uint16_t key = keys[measure - 1];
        const bool minor = key == kAMinor || key == kBMinor;
        const int factor = key == kEditable && c.fixQuartertones ? 2 : 1;
        const std::vector<EXENTRY> after = finale_standin::GetCell(staff, measure, 0);
        ASSERT_EQ(after.size(), before[cell].size());
        for (size_t e = 0; e < after.size(); ++e)
          for (int k = 0; k < before[cell][e].noteCount; ++k) {
            const EXNOTE& old = before[cell][e].notes[k];
            // Finale keeps an entry's notes lowest first: the note moved is
            // found by its ID.
            const EXNOTE* const notes = after[e].notes;
            const EXNOTE* const moved = std::find_if(notes, notes + after[e].noteCount,
                                                     [&old](const EXNOTE& n) { return n.noteID == old.noteID; });
            ASSERT_NE(moved, notes + after[e].noteCount);
            const EXNOTE& now = *moved;
            SCOPED_TRACE("staff " + std::to_string(staff) + ", measure " + std::to_string(measure) + ", entry " +
                         std::to_string(e) + ", note " + std::to_string(k));
            if ((before[cell][e].flags & kEntryHasNotes) == 0) {
              EXPECT_EQ(now.displacement, old.displacement) << "a rest";
              continue;
            }
            int step = old.displacement;
            // Reads the stored value as four-bit two's complement: 9 becomes -7 and 15 becomes -1.
            int alteration = old.alteration > 7 ? old.alteration - 16 : old.alteration;
            // MoveByInterval changes step and alteration in place and reports whether the note can
            // move. Its result is the expected value, so the test checks the run over the score
            // against the function applied to one note.
            bool moves = MoveByInterval(step, alteration, *interval, false, factor, minor);
            // An octave is 7 steps. A step of 32762 plus one octave would be 32769, beyond
            // int16_t, and such a note is expected to stay.
            moves = moves && step + 7 * c.octaves >= INT16_MIN && step + 7 * c.octaves <= INT16_MAX;
            EXPECT_EQ(now.displacement, moves ? step + 7 * c.octaves : old.displacement) ;
            // A note that stays keeps its raw alteration, not the signed reading made above.
            EXPECT_EQ(now.alteration, moves ? alteration : old.alteration);
          }
      }
  }
}

// Seven notes doubled would be fourteen. With a limit of twelve there is room for five copies, so
// a4 and b4 (69 and 71) are replaced by 81 and 83 and the other originals remain.
TEST_F(PitchToolsRunTest, PreserveOriginalNotesFillsTheChordUpToTwelve) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "<c4 d4 e4 f4 g4 a4 b4>/w").Build();
  SelectAll();
  options_ = {{"plusOctaves", 1}, {"preserveOriginal", 1}};
  ASSERT_EQ(Run(TransposeOptionRows()), 1);
  std::vector<int> pitches = Pitches(1);
  // Sorted because the test is about which notes are present, not their order in the entry.
  std::sort(pitches.begin(), pitches.end());
  // Five copies of the five lowest notes an octave up; the last two notes moved in place.
  EXPECT_EQ(pitches, (std::vector<int>{60, 62, 64, 65, 67, 72, 74, 76, 77, 79, 81, 83}));
}

// A name matches in any octave but only in its own spelling: G into G# takes 55 to 56 and 67 to 68
// and leaves 68 alone. B into C goes up to the nearer C, 71 to 72. With two pairs a note is
// replaced once, so G4 ends at 68 and not at 69.
TEST_F(PitchToolsRunTest, ReplacePitchesByShownName) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* music;
    std::vector<int> want;
  } cases[] = {
      {"G into G# in every octave, G sharp left alone", "G", "G#", "g3/q g4/q g#4/q a4/q", {56, 68, 68, 69}},
      {"B into C lands on the C above", "B", "C", "b4/h b3/h", {72, 60}},
      {"no chaining: G into G# and G# into A", "G", "G#", "g4/h g#4/h", {68, 69}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, c.music).Build();
    SelectAll();
    options_ = {{"from1", c.from}, {"to1", c.to}};
    // The case's name decides whether the second pair is added, so the word "chaining" must stay
    // in it.
    if (std::string(c.name).find("chaining") != std::string::npos) {
      options_.emplace_back("from2", "G#");
      options_.emplace_back("to2", "A");
    }
    ASSERT_EQ(Run(ReplacePitchesOptionRows()), 1);
    EXPECT_EQ(Pitches(1), c.want);
  }
}

}  // namespace
