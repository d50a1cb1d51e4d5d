// Smart Split Point and the smart shapes on a note it moves to the staff
// below: the tool saves the measure's frames, then hands the shapes of the
// entry the note left to the entry the note joined. The rest the note leaves
// is joined to the note before it and leaves the document at that save; the
// shapes still follow the note, as the entries leaving take theirs only when
// the run ends. And the shapes and articulations on the rests that a note
// moved from the other staff fills, one or several: they stand on that note.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>
#include <win_standin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "saved_document.h"

namespace {

namespace fs = finale_standin;

// A shape of a row, drawn to the notes given of its first and last entry
// (by their IDs; 0: the entry itself).
struct DrawnShape {
  scoredoc::SmartShape shape;
  int16_t startNote = 0, endNote = 0;
};

// An articulation of a row on an entry (by the number loading gives it),
// placed `vOffset` EVPU off where its definition puts it.
struct PlacedArticulation {
  int32_t entry = 0;
  int16_t definition = 0;
  int16_t vOffset = 0;
};

// A row: a piano's right hand over its left for three measures, layer 2 of
// the right hand in measure 1 where given, shapes and articulations standing
// on rests of the right hand's measure 1, syllables of verse 1 where given,
// and where the shapes, syllables and articulations stand before and after
// the run, which moves the left hand's b5 up into the rests' time.
struct RestMarksRow {
  const char* what;
  const char* upper;
  const char* upperLayer2;
  const char* lower;
  std::vector<DrawnShape> shapes;
  std::vector<scoredoc::Syllable> syllables;
  std::vector<std::string> before;
  const char* split;  // measure 1 of both staves after the run
  std::vector<std::string> after;
  std::vector<std::string> syllablesBefore{}, syllablesAfter{};
  std::vector<PlacedArticulation> articulations{};
  std::vector<std::string> articulationsBefore{}, articulationsAfter{};
};

// A syllable of verse 1 on an entry of layer 1 (from 1 in its cell).
scoredoc::Syllable SyllableOn(int staff, int entry, int syllable) {
  return {.staff = staff, .measure = 1, .entry = entry, .text = 1, .syllable = syllable};
}

// Every syllable: its entry's place and its number.
std::vector<std::string> Syllables() { return testkit::RecordPlaces(kTagVerseAssign, false, 2); }

// Every entry's articulations in the order it holds them, by their
// definitions ("staff 1 layer 1 m1 entry 1: 4 1 2", "(not shown)" where the
// entry's flag does not announce them), then each articulation under a
// number no cell holds.
std::vector<std::string> Articulations() {
  std::vector<std::string> lines;
  for (int16_t staff = 1; staff <= 2; ++staff)
    for (int16_t measure = 1; measure <= fs::MeasureCount(); ++measure)
      for (int16_t layer = 0; layer < 4; ++layer)
        for (const EXENTRY& e : fs::GetCell(staff, measure, layer)) {
          const int32_t number = e.entryNumber;  // copied out: the field may be misaligned
          const std::vector<EDTArticulationAssign> held =
              testkit::EntryDetailsAs<EDTArticulationAssign>(kTagArticulationAssign, number);
          if (held.empty()) continue;
          std::string line = testkit::EntryPlace(number) + ":";
          for (const EDTArticulationAssign& a : held) line += " " + std::to_string(a.definition);
          if ((e.flags & kEntryHasArticulations) == 0) line += " (not shown)";
          lines.push_back(line);
        }
  for (const std::string& place : testkit::RecordPlaces(kTagArticulationAssign, false, 0))
    if (place.starts_with("no entry")) lines.push_back(place);
  return lines;
}

class SmartSplitPointShapesTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }

  // The row's score split through the menu, the dialog and Go as the row
  // says, twice (the second run finds nothing to change), saved and opened
  // again the same; every step undone gives the document back, and redone
  // the split again.
  void SplitsAsTheRowSays(const RestMarksRow& row);

  // The plug-in started, measure 1 of both staves selected and Smart Split
  // Point chosen from the menu: its dialog, or null where none opened.
  static TDActOpt* ChooseSplitPointOverMeasure1() {
    StartPluginIn(fs::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    EXPECT_TRUE(ChooseMenuItem(u"QD &Smart Split Point..."));
    return ModelessOptionsDialog();
  }
};

void SmartSplitPointShapesTest::SplitsAsTheRowSays(const RestMarksRow& row) {
  testkit::ScoreBuilder builder;
  builder.Measures(3).Staff("Right hand").Layer(1, row.upper);
  if (*row.upperLayer2 != '\0') builder.Layer(2, row.upperLayer2);
  builder.Staff("Left hand").Layer(1, row.lower);
  for (const DrawnShape& drawn : row.shapes) builder.SmartShape(drawn.shape);
  std::vector<int32_t> marked;  // the entries given articulations so far, for their incis
  for (const PlacedArticulation& a : row.articulations) {
    EDTArticulationAssign assign{};
    assign.definition = a.definition;
    assign.vOffset = a.vOffset;
    std::vector<uint8_t> bytes(sizeof assign);
    std::memcpy(bytes.data(), &assign, sizeof assign);
    builder.Record("edIM", a.entry, static_cast<int>(std::ranges::count(marked, a.entry)), std::move(bytes));
    marked.push_back(a.entry);
  }
  scoredoc::ScoreDocument document = builder.Document();
  if (!row.syllables.empty()) document.lyrics = {{{.number = 1, .text = "la-la-la-la-la"}}, row.syllables};
  scoredoc::InstallScoreDocument(document, "Piano");
  for (const DrawnShape& drawn : row.shapes)
    testkit::NameShapeNotes(drawn.shape.number, drawn.startNote, drawn.endNote);
  ASSERT_EQ(testkit::ShapePlaces(), row.before);
  ASSERT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
  ASSERT_EQ(Syllables(), row.syllablesBefore);
  ASSERT_EQ(Articulations(), row.articulationsBefore);
  const std::vector<std::vector<std::pair<int, int>>> assignments{
      testkit::MeasureAssignments(1), testkit::MeasureAssignments(2), testkit::MeasureAssignments(3)};
  auto centers = [&row] {
    std::vector<std::vector<int>> each;
    for (const DrawnShape& drawn : row.shapes) each.push_back(testkit::CenterShapes(drawn.shape.number));
    return each;
  };
  const std::vector<std::vector<int>> centersBefore = centers();
  auto expectSplit = [&] {
    EXPECT_EQ(testkit::ShapePlaces(), row.after);
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    EXPECT_EQ((std::vector<std::vector<std::pair<int, int>>>{
                  testkit::MeasureAssignments(1), testkit::MeasureAssignments(2), testkit::MeasureAssignments(3)}),
              assignments);
    EXPECT_EQ(centers(), centersBefore);
    EXPECT_EQ(Syllables(), row.syllablesAfter);
    EXPECT_EQ(Articulations(), row.articulationsAfter);
  };
  std::vector<std::string> texts{SavedText()};
  const size_t steps = fs::DoneUndoSteps();
  TDActOpt* dialog = ChooseSplitPointOverMeasure1();
  ASSERT_NE(dialog, nullptr);
  for (const char* run : {"first run", "run again"}) {
    SCOPED_TRACE(run);
    ClickButton(*dialog, u"Go");
    ASSERT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(2, 1), row.split);
    ExpectTheSameOnceSavedAndOpened(expectSplit);
    texts.push_back(SavedText());
  }
  EXPECT_EQ(fs::DoneUndoSteps(), steps + 1) << "the second run found nothing to change";
  EXPECT_EQ(texts[2], texts[1]);
  const size_t done = fs::DoneUndoSteps();
  while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(SavedText(), texts[0]) << "undone";
  EXPECT_EQ(testkit::ShapePlaces(), row.before) << "undone";
  EXPECT_EQ(Syllables(), row.syllablesBefore) << "undone";
  EXPECT_EQ(Articulations(), row.articulationsBefore) << "undone";
  while (fs::DoneUndoSteps() < done) ASSERT_TRUE(fs::Redo());
  SCOPED_TRACE("redone");
  EXPECT_EQ(SavedText(), texts[1]);
  expectSplit();
}

// The Flute's e4 goes down into the Voice's c4, whose chord it joins; g5
// takes the Flute's rest over. A slur from e4 to a5 naming no note, and a
// glissando drawn from the note e4 to the note a5, follow e4 to the Voice.
TEST_F(SmartSplitPointShapesTest, TheShapesOfAMovedNoteFollowItWhereTheRestItLeavesIsJoined) {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute")
      .Layer(1, "g5/q e4/q a5/h")
      .Staff("Voice")
      .Layer(1, "c4/q c4/q c4/h")
      .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 3}})
      .SmartShape(S{.number = 2, .type = 25, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 3}})
      .Build();
  testkit::NameShapeNotes(2, 1, 1);
  const std::vector<std::string> before{"slur staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 2",
                                        "glissando staff 1 layer 1 m1 entry 1 e4 .. staff 1 layer 1 m1 entry 2 a5"};
  ASSERT_EQ(testkit::ShapePlaces(), before);
  const std::string original = SavedText();
  const size_t steps = fs::DoneUndoSteps();
  TDActOpt* dialog = ChooseSplitPointOverMeasure1();
  ASSERT_NE(dialog, nullptr);
  for (const char* run : {"first run", "run again"}) {
    SCOPED_TRACE(run);
    ClickButton(*dialog, u"Go");
    ASSERT_EQ(testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(2, 1), "g5/h a5/h | c4/q <c4 e4>/q c4/h");
    ExpectTheSameOnceSavedAndOpened([] {
      EXPECT_EQ(testkit::ShapePlaces(),
                (std::vector<std::string>{"slur staff 2 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 1",
                                          "glissando staff 2 layer 1 m1 entry 1 e4 .. staff 1 layer 1 m1 entry 1 a5"}));
      EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    });
  }
  while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(SavedText(), original) << "undone";
  EXPECT_EQ(testkit::ShapePlaces(), before) << "undone";
}

// The rests of the right hand's measure 1 are filled by the left hand's b5:
// every shape that stood on a rest, ending or starting there, from a note of
// the same layer or of layer 2, within the measure or reaching into the
// measures after it, stands on b5, its marks on the entries it names and its
// assignments to the measures it spans as before. The tidy before the move
// joins a rest after a note to that note, and b5 comes in cut off it: where
// the rest started, inside it, or covering two rests; a rest at the start of
// the measure, which the note fills where it stands, keeps its shapes so
// too. b5 keeps its own syllable, and no rest's of the same verse. Go twice
// (the second run finds nothing to change), saved and opened again the same,
// every step undone gives the document back, and redone the split.
TEST_F(SmartSplitPointShapesTest, TheShapesOnARestStandOnTheMovedNoteThatFillsIt) {
  using S = scoredoc::SmartShape;
  const RestMarksRow rows[] = {
      {"a slur from a note to the rest", "c5/h r/h | r/w | c5/w", "", "e4/h b5/h | c4/h e5/h | c4/w",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}, 1, 0}}, {},
       {"slur staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1"}, "c5/h b5/h | e4/w",
       {"slur staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1"}},
      {"a decrescendo ending on the rest", "c5/h r/h | r/w | c5/w", "", "e4/h b5/h | c4/h e5/h | c4/w",
       {{S{.number = 1, .type = 2, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}}}, {},
       {"decrescendo staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1"}, "c5/h b5/h | e4/w",
       {"decrescendo staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1"}},
      {"a crescendo from a note of layer 2 to the rest", "c5/h r/h | r/w | c5/w", "g5/w",
       "e4/h b5/h | c4/h e5/h | c4/w",
       {{S{.number = 1, .type = 3, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 1, 2}}}}, {},
       {"crescendo staff 1 layer 2 m1 entry 0 .. staff 1 layer 1 m1 entry 1"}, "c5/h b5/h | e4/w",
       {"crescendo staff 1 layer 2 m1 entry 0 .. staff 1 layer 1 m1 entry 1"}},
      {"a glissando starting on the rest, two measures long", "c5/h r/h | r/w | c5/w", "",
       "e4/h b5/h | c4/h e5/h | c4/w",
       {{S{.number = 1, .type = 25, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 3, 4}}, 0, 1}}, {},
       {"glissando staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m3 entry 0 c5"}, "c5/h b5/h | e4/w",
       {"glissando staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m3 entry 0 c5"}},
      {"a slur from the rest at the start of the measure", "r/h c5/h | r/w | c5/w", "",
       "b5/h e4/h | c4/h e5/h | c4/w",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}, 0, 1}}, {},
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1 c5"}, "b5/h c5/h | r/h e4/h",
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1 c5"}},
      {"a note filling two rests: slurs to each, a crescendo from the second into measure 2",
       "c5/q r/q r/h | c5/w | r/w", "", "e4/q b5/h. | c4/w | c4/w",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}, 1, 0},
        {S{.number = 2, .type = 1, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 3}}, 1, 0},
        {S{.number = 3, .type = 3, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 2, 4}}}},
       {},
       {"slur staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1",
        "slur above staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 2",
        "crescendo staff 1 layer 1 m1 entry 2 .. staff 1 layer 1 m2 entry 0"},
       "c5/q b5/h. | e4/w",
       {"slur staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1",
        "slur above staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1",
        "crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0"}},
      {"a note coming in inside the rest: a slur to it, a crescendo from it into measure 2",
       "c5/h r/h | c5/w | r/w", "", "e4/h e4/q b5/q | c4/w | c4/w",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}, 1, 0},
        {S{.number = 2, .type = 3, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 2, 3}}}},
       {},
       {"slur staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1",
        "crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0"},
       "c5/h. b5/q | e4/h e4/h",
       {"slur staff 1 layer 1 m1 entry 0 c5 .. staff 1 layer 1 m1 entry 1",
        "crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0"}},
      {"a note with a syllable filling two rests with one each", "c5/q r/q r/h | c5/w | r/w", "",
       "e4/q b5/h. | c4/w | c4/w",
       {{S{.number = 1, .type = 2, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 2, 4}}}},
       {SyllableOn(1, 1, 1), SyllableOn(1, 2, 2), SyllableOn(1, 3, 3), SyllableOn(2, 2, 4)},
       {"decrescendo staff 1 layer 1 m1 entry 2 .. staff 1 layer 1 m2 entry 0"},
       "c5/q b5/h. | e4/w",
       {"decrescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 1 layer 1 m1 entry 2 =03",
        "staff 2 layer 1 m1 entry 1 =04"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =04"}},
      {"a note with a syllable filling the rest at the start of the measure, which has one",
       "r/h c5/h | r/w | c5/w", "", "b5/h e4/h | c4/h e5/h | c4/w",
       {{S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}}, 0, 1}},
       {SyllableOn(1, 1, 1), SyllableOn(1, 2, 2), SyllableOn(2, 1, 3), SyllableOn(2, 2, 4)},
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1 c5"}, "b5/h c5/h | r/h e4/h",
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1 c5"},
       {"staff 1 layer 1 m1 entry 0 =01", "staff 1 layer 1 m1 entry 1 =02", "staff 2 layer 1 m1 entry 0 =03",
        "staff 2 layer 1 m1 entry 1 =04"},
       {"staff 1 layer 1 m1 entry 0 =03", "staff 1 layer 1 m1 entry 1 =02", "staff 2 layer 1 m1 entry 1 =04"}},
  };
  for (const RestMarksRow& row : rows) {
    SCOPED_TRACE(row.what);
    SplitsAsTheRowSays(row);
    StopPluginAndDialogs();
  }
}

// The articulations of the rests of the right hand's measure 1 that the left
// hand's b5 fills stand on b5: of every rest it fills, in the order the rests
// held them, with the flag of its entry that shows them. The articulations b5
// brings stand first, nearest to it, those of the rests after them; b5 shows
// an articulation once where two rests hold it, placed alike or not, and no
// rest's stays behind under a number no entry holds.
TEST_F(SmartSplitPointShapesTest, TheArticulationsOfEveryRestStandOnTheMovedNoteThatFillsIt) {
  // Entries 1-3 the right hand's measure 1, 6 and 7 the left hand's.
  const RestMarksRow rows[] = {
      {"b5 filling two rests, the first with articulation 1, the second with 2",
       "c5/q r/q@200000 r/h@200000 | c5/w | r/w", "", "e4/q b5/h. | c4/w | c4/w", {}, {}, {},
       "c5/q b5/h.@200000 | e4/w", {}, {}, {},
       {{2, 1}, {3, 2}},
       {"staff 1 layer 1 m1 entry 1: 1", "staff 1 layer 1 m1 entry 2: 2"},
       {"staff 1 layer 1 m1 entry 1: 1 2"}},
      {"the first rest without any, the second with one", "c5/q r/q r/h@200000 | c5/w | r/w", "",
       "e4/q b5/h. | c4/w | c4/w", {}, {}, {}, "c5/q b5/h.@200000 | e4/w", {}, {}, {},
       {{3, 2}},
       {"staff 1 layer 1 m1 entry 2: 2"},
       {"staff 1 layer 1 m1 entry 1: 2"}},
      {"both rests with articulation 2, the second placed higher and with 3 besides",
       "c5/q r/q@200000 r/h@200000 | c5/w | r/w", "", "e4/q b5/h. | c4/w | c4/w", {}, {}, {},
       "c5/q b5/h.@200000 | e4/w", {}, {}, {},
       {{2, 2}, {3, 2, 24}, {3, 3}},
       {"staff 1 layer 1 m1 entry 1: 2", "staff 1 layer 1 m1 entry 2: 2 3"},
       {"staff 1 layer 1 m1 entry 1: 2 3"}},
      {"b5 with articulation 4 of its own filling two rests with 1 and 2",
       "c5/q r/q@200000 r/h@200000 | c5/w | r/w", "", "e4/q b5/h.@200000 | c4/w | c4/w", {}, {}, {},
       "c5/q b5/h.@200000 | e4/w", {}, {}, {},
       {{2, 1}, {3, 2}, {7, 4}},
       {"staff 1 layer 1 m1 entry 1: 1", "staff 1 layer 1 m1 entry 2: 2", "staff 2 layer 1 m1 entry 1: 4"},
       {"staff 1 layer 1 m1 entry 1: 4 1 2"}},
      {"b5 with articulation 4 filling the rest at the start of the measure, which has 2, where it stands",
       "r/h@200000 c5/h | r/w | c5/w", "", "b5/h@200000 e4/h | c4/h e5/h | c4/w", {}, {}, {},
       "b5/h@200000 c5/h | r/h e4/h", {}, {}, {},
       {{1, 2}, {5, 4}},
       {"staff 1 layer 1 m1 entry 0: 2", "staff 2 layer 1 m1 entry 0: 4"},
       {"staff 1 layer 1 m1 entry 0: 4 2"}},
  };
  for (const RestMarksRow& row : rows) {
    SCOPED_TRACE(row.what);
    SplitsAsTheRowSays(row);
    StopPluginAndDialogs();
  }
}

}  // namespace
