// Shift by its pages: the Notes page moves whole notes, centres whole-measure
// notes and moves single grace notes; the Glissandi page moves the ends of
// glissandi before accidentals; the Accis page places the accidentals of
// chords; the Widths and Sixths pages change nothing.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "tools/notes/shift.h"

namespace {

using finale_standin::MakeEntry;
using finale_standin::MakeNote;

// The argument is passed by value, so EXPECT_EQ, which takes its operands by reference, binds to a
// copy and not to a field inside the record.
template <typename T>
T V(T value) {
  return value;
}

// Options of Shift by field.

class ShiftTest : public EngineTest {
 protected:
  // Runs Shift on `page` with every option at 0 but these; Engine answers
  // `result` (0: refused before the run).
  static void Run(int page, const RowValues& options, int result = 1) {
    TFMisc run;
    // The page travels in Mode, not among the options, so the same option rows can be given to any
    // page.
    run.Mode = page;
    // A fatal assertion needs a void function, so the expected answer is passed in and checked
    // here. A failure leaves Run only; the calling test goes on.
    ASSERT_EQ(RunTool(run, ShiftOptionRows(), options, StartFrom::AsTheyStand), result);
    FX_EndAllFinaleEdit();
  }
  // One system over measure 1 with this scale (hundredths of a percent).
  static void OneSystem(int16_t scale) {
    EDTStaffSystemSpec2005 system{};
    system.startMeasure = 1;
    // The end is exclusive: 2 means that the system stops before measure 2.
    system.endMeasure = 2;
    system.scaling = scale;
    std::vector<uint8_t> bytes(sizeof system);
    std::memcpy(bytes.data(), &system, sizeof system);
    finale_standin::PutRecord(MakeExtag('S', 'O', 'S', 'S'), finale_standin::OtherKey(1), bytes);
  }
  // One number per entry in cell order, grace notes included, so the expected lists need a place
  // for entries that stay put.
  static std::vector<int> Offsets() {
    std::vector<int> offsets;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) offsets.push_back(e.hOffset);
    return offsets;
  }
  // The accidental records of an entry: note ID -> horizontal offset.
  static std::map<int, int> Accidentals(int32_t entry) {
    // Records are read by rising inci from 0 until one is not found, so the numbering has to be
    // without gaps. An entry with no records gives an empty map, which is how the tests say
    // "nothing was placed".
    std::map<int, int> offsets;
    for (int16_t inci = 0;; ++inci) {
      const auto bytes = finale_standin::GetRecord(kTagAccidentalMods, finale_standin::EntryDetailKey(entry, inci));
      if (!bytes) break;
      EDTAccidentalMods2012 mod{};
      std::memcpy(&mod, bytes->data(), sizeof mod);
      offsets[mod.noteID] = mod.hOffset;
    }
    return offsets;
  }
};

// In the first row the result is 240 * 10000 / 20000 - 44 = 76, with neither the -8 nor the
// earlier offset of 4 left in it, so centring has the last word. In the second, 37500 - 44 passes
// the 16-bit limit and 32767 is stored. In 5/4 the whole note does not fill the measure: -8
// replaces the 4, or with "relative" gives 4 - 8 = -4.
TEST_F(ShiftTest, NotesPageMovesWholeNotesCentresAndMovesSingleGraceNotes) {
  struct Row {
    const char* what;
    const char* time;
    std::vector<EXENTRY> entries;
    RowValues options;
    std::vector<int> offsets;
    int width = 240;
    int16_t scaling = 10000;
  } rows[] = {
      {"a whole note filling 4/4, options 0 and 1: centred last", "4/4", {MakeEntry(4096, {MakeNote(0)})},
       {{"centre", 1}, {"wholeShift", -8}}, {240 * 10000 / 20000 - 44}},
      {"centred in 30000 EVPU at 250 %: the offset stops at the field's end", "4/4", {MakeEntry(4096, {MakeNote(0)})},
       {{"centre", 1}, {"wholeShift", -8}}, {32767}, 30000, 25000},
      {"a whole note in 5/4 by option 1", "5/4", {MakeEntry(4096, {MakeNote(0)}), MakeEntry(1024, {MakeNote(1)})},
       {{"wholeShift", -8}}, {-8, 0}},
      {"the same, relative to an offset of 4", "5/4",
       {MakeEntry(4096, {MakeNote(0)}), MakeEntry(1024, {MakeNote(1)})}, {{"wholeShift", -8}, {"relative", 1}}, {-4, 0}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1, row.time).Width(row.width).Staff("One").Build();
    // Each row starts from an offset of 4 on its first entry, so replacing an offset and adding to
    // it give different results.
    row.entries[0].hOffset = 4;
    finale_standin::SetCell(1, 1, 0, row.entries);
    OneSystem(row.scaling);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Run(1, row.options);
    EXPECT_EQ(Offsets(), row.offsets);
  }

  // Grace notes: two next to each other stay; a single slashed one moves.
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  // Entries 0 and 1 are the neighbouring grace notes and entry 3 is the single one, between two
  // half notes that fill the 4/4 measure.
  std::vector<EXENTRY> graces = {MakeEntry(512, {MakeNote(0)}, kEntryGraceNote), MakeEntry(512, {MakeNote(1)}, kEntryGraceNote),
                                 MakeEntry(2048, {MakeNote(2)}), MakeEntry(512, {MakeNote(3)}, kEntryGraceNote),
                                 MakeEntry(2048, {MakeNote(4)})};
  // The half notes get the slash flag too, and must still stay at 0: the flag alone does not make
  // an entry a grace note.
  for (EXENTRY& e : graces) e.flags2 = kEntry2SlashedGrace;
  finale_standin::SetCell(1, 1, 0, graces);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Run(1, {{"slashedGraceShift", 6}, {"wholeShift", 0}});
  EXPECT_EQ(Offsets(), (std::vector<int>{0, 0, 0, 6, 0}));
  // Checked first because back() on an empty vector is undefined.
  ASSERT_FALSE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Shift");
}

// Offsets add up leftwards from the chord. The E flat, note 2, stands at -21 - 8 = -29; the C
// sharp, note 1, goes a further 23 + 8 to -60. On ledger lines the single C sharp gets -23 - 8 and
// the ledgerShift of -2, so -33. Three accidentals are left alone even in calibration mode.
TEST_F(ShiftTest, AccisPagePlacesTheAccidentalsOfChordsWithAtMostTwo) {
  struct Row {
    const char* what;
    std::vector<EXNOTE> notes;
    RowValues options;
    std::map<int, int> accidentals;  // note ID -> offset
  } rows[] = {
      {"C sharp and E flat, a third with no ledger line: nothing", {MakeNote(0, 1), MakeNote(2, -1)},
       {{"ledgerShift", -2}, {"fourthCloser", 2}, {"fifthCloser", 7}, {"sixthCloser", 10}}, {}},
      {"the same in calibration mode: both from the widths", {MakeNote(0, 1), MakeNote(2, -1)},
       {{"calibrate", 1}}, {{2, -21 - 8}, {1, -21 - 8 - 23 - 8}}},
      {"a single C sharp 6 on ledger lines", {MakeNote(14, 1)}, {{"ledgerShift", -2}}, {{1, -23 - 8 - 2}}},
      {"a single C sharp 5 in the staff", {MakeNote(7, 1)}, {{"ledgerShift", -2}}, {}},
      {"a triad with three accidentals", {MakeNote(0, 1), MakeNote(2, -1), MakeNote(4, 1)}, {{"calibrate", 1}}, {}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    finale_standin::SetCell(1, 1, 0, {MakeEntry(4096, row.notes)});
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    // The widths are given here with the defaults off, so the expected offsets rest on these
    // numbers: 21 for a flat and 23 for a sharp.
    row.options.emplace_back("defaultWidths", 0);
    for (const RowValue& width : RowValues{{"naturalWidth", 19}, {"flatWidth", 21}, {"sharpWidth", 23},
                                           {"doubleFlatWidth", 40}, {"doubleSharpWidth", 22}})
      row.options.push_back(width);
    Run(3, row.options);
    // Accidental records are keyed by entry number, which is taken from the cell as it stands
    // after the run.
    EXPECT_EQ(Accidentals(finale_standin::GetCell(1, 1, 0)[0].entryNumber), row.accidentals);
  }
}

// The expected code depends on the shape type and, for a line between notes of the same letter, on
// which end sounds higher. The distance is the same in all rows.
TEST_F(ShiftTest, GlissandiPageMovesTheEndsBeforeAccidentalsWithTheirConnectionCodes) {
  struct Row {
    const char* what;
    int type;
    const char* music;
    uint16_t code;
  } rows[] = {
      {"a glissando", kShapeGlissando, "c4/h d#4/h", 16396},
      {"a glissando line from the same letter below", kShapeGlissandoLine, "d4/h d#4/h", 16392},
      {"a glissando line from the same letter above", kShapeGlissandoLine, "d#4/h d4/h", 16395},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("One")
        .Layer(1, row.music)
        .SmartShape({.number = 1, .type = row.type, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}})
        .Build();
    // The shape is tied to single notes as well as entries: each entry has one note, so both IDs
    // are 1.
    EDTSmartShapeNative shape = testkit::ShapeRecord(1).value();
    shape.startNoteID = 1;
    shape.endNoteID = 1;
    testkit::PutShapeRecord(1, shape);
    std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    // The end entry is marked as carrying a smart shape and its note as showing an accidental. The
    // second mark matters for the last row, where the end is a plain d4 after d#4.
    cell[1].flags2 |= kEntry2HasSmartShapes;
    cell[1].notes[0].flags |= kNoteShowAccidental;
    finale_standin::SetCell(1, 1, 0, cell);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Run(2, {{"glissandoShift", 32}});
    const EDTSmartShapeNative after = testkit::ShapeRecord(1).value();
    // The option is a positive distance and the end moves left by it, hence the minus sign.
    EXPECT_EQ(V(after.end.endPointAdj.hOffset), -32);
    EXPECT_EQ(V(after.end.endPointAdj.context), row.code);
  }
}

// The options given would act on other pages: centring and the whole-note shift on page 1,
// calibration on page 3 for this chord of a sharp and a flat. The page alone must keep them from
// taking effect.
TEST_F(ShiftTest, GoOnTheWidthsOrSixthsPageChangesNothing) {
  for (const int page : {4, 5}) {
    SCOPED_TRACE(page);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "<c#4 eb4>/w").Build();
    const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
    const std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Run(page, {{"centre", 1}, {"wholeShift", -8}, {"calibrate", 1}});
    const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
    // The counts have to agree before the records are compared by index.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
    EXPECT_EQ(finale_standin::GetCell(1, 1, 0)[0].hOffset, cell[0].hOffset);
  }
}

// The sixth page rotates music (the parts tools' seat) instead of walking;
// while that seat is empty the user is told so and nothing runs.
TEST_F(ShiftTest, TheRotatePageRunsRotateMusicInsteadOfTheWalk) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "c4/w").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  LogFrames();
  // The answer is set up before the run, because the message box opens inside it.
  AnswerBox(u"OkBtn");
  // Result 0 stands for the refusal, which Run asserts.
  Run(6, {}, 0);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"This tool is not available in this version.");
  EXPECT_TRUE(finale_standin::MassEdits().empty()) << "refused before anything opens";

  // A static can be used in the lambda without a capture. It is set to 0 again on the next line
  // because its initialiser runs only once, even if the test is repeated in one process.
  static int rotations = 0;
  rotations = 0;
  RegisterLaterSubsystems({.RotateMusic = [](TMiscKernel&) { return ++rotations > 0; }});
  Run(6, {});
  // The seat is emptied before the checks, so the next test does not find this lambda still
  // registered.
  RegisterLaterSubsystems({});
  EXPECT_EQ(rotations, 1);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
  // The frame log was started before the refused run, so this covers both runs.
  EXPECT_TRUE(Frames().loads.empty()) << "no walk on the sixth page";
}

}  // namespace
