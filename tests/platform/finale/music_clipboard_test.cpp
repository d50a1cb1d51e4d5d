// Finale's clear, copy and paste of music by keys: the pasted entries carry
// the detail records of the entries copied, and only theirs, take the time
// the copied ones took, and carry the smart shapes standing on copied
// entries alone; the clear takes what stands on the music it clears, and a
// paste clears what it replaces the same way; a paste past the score's end
// adds the measures it needs; a shape reaching outside the moved music
// stays on its notes where they go.
#include "finale_test_support.h"

#include <testkit/keyboard.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

#include <score_document.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace finale_standin;

// Measures first..last of the staff at `slot`.
void SelectMeasures(int16_t slot, int16_t first, int16_t last) {
  EREGION region{};
  region.start = {0, slot, first, 0};
  region.end = {0, slot, last, kEndOfMeasure};
  SetSelection(region);
}

// Measures first..last of the staves at slots firstSlot..lastSlot.
void SelectStaves(int16_t firstSlot, int16_t lastSlot, int16_t first, int16_t last) {
  EREGION region{};
  region.start = {0, firstSlot, first, 0};
  region.end = {0, lastSlot, last, kEndOfMeasure};
  SetSelection(region);
}

// The measure expressions of the current document as a score document
// lists them: by measure, then in their order there.
std::vector<scoredoc::MeasureExpression> Expressions() { return scoredoc::CaptureCurrentDocument(false).expressions; }

// The document as saved, with its measure expressions and shapes, which the
// tests compare, and its music.
std::string Saved() { return scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()); }

// The shapes stand as `shapes`, each on its entries; the document saved
// opens again as it was; every step undone gives back the document saved as
// `before`, and every step redone the one the keys left.
void ExpectShapesThroughSaveUndoAndRedo(const std::string& before, const std::vector<std::string>& shapes) {
  EXPECT_EQ(testkit::ShapePlaces(), shapes);
  EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
  const std::string after = Saved();
  const size_t steps = DoneUndoSteps();
  while (Undo()) {
  }
  EXPECT_EQ(Saved(), before) << "every step undone";
  for (size_t step = 0; step < steps; ++step) ASSERT_TRUE(Redo());
  EXPECT_EQ(Saved(), after) << "every step redone";
  scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(after, "saved"), "saved");
  EXPECT_EQ(testkit::ShapePlaces(), shapes) << "opened again";
  EXPECT_EQ(Saved(), after) << "opened and saved again";
}

// Three measures of 4/4: Violin `<c4 e4 g4>/h <d4 f4 a4>/h | c5/w | c5/w`
// (entries 1, 2, 3, 4), Cello `c3/h g2/h | c3/w | c3/w` (5, 6, 7, 8), Bass
// `r/w | r/w | c2/h c2/h` and an empty Tuba, holding `shapes`.
void BuildStrings(const std::vector<scoredoc::SmartShape>& shapes) {
  testkit::ScoreBuilder b;
  b.Measures(3, "4/4")
      .Staff("Violin")
      .Layer(1, "<c4 e4 g4>/h <d4 f4 a4>/h | c5/w | c5/w")
      .Staff("Cello", "bass")
      .Layer(1, "c3/h g2/h | c3/w | c3/w")
      .Staff("Bass", "bass")
      .Layer(1, "r/w | r/w | c2/h c2/h")
      .Staff("Tuba", "bass");
  for (const scoredoc::SmartShape& shape : shapes) b.SmartShape(shape);
  b.Build();
}

class MusicClipboardTest : public FinaleStandinTest {
 protected:
  // Ctrl+C over measure 1 of the staff at slot `from`, Ctrl+V over measure 1
  // of the staff at slot `to`.
  static void CopyAndPasteMeasureOne(int16_t from, int16_t to) {
    SelectMeasures(from, 1, 1);
    testkit::TypeKey('C', VK_CONTROL);
    SelectMeasures(to, 1, 1);
    testkit::TypeKey('V', VK_CONTROL);
  }
};

// The detail records of an entry, by tag and inci.
std::map<std::pair<EXTAG, int16_t>, std::vector<uint8_t>> DetailsOf(int32_t entry) {
  std::map<std::pair<EXTAG, int16_t>, std::vector<uint8_t>> details;
  for (EXTAG tag : {kTagStemLengths, kTagBeamExtensionUp, kTagPerformanceData})
    for (int16_t inci = 0; inci < 4; ++inci)
      if (auto bytes = GetRecord(tag, EntryDetailKey(entry, inci))) details[{tag, inci}] = *bytes;
  return details;
}

TEST_F(MusicClipboardTest, APasteCarriesTheDetailsOfTheCopiedEntriesAndNoOthers) {
  testkit::ScoreBuilder()
      .Measures(2, "4/4")
      .Staff("Violin", "treble")
      .Layer(1, "c4/q d4/q e4/q f4/q | g4/w")
      .Staff("Viola", "alto")
      .Build();
  MainWindow();
  const std::vector<EXENTRY> copied = GetCell(1, 1, 0);
  const int32_t outside = GetCell(1, 2, 0)[0].entryNumber;
  // Details on the first and third entries (two tags, two incis), and on the
  // entry of measure 2, which is not copied.
  PutRecord(kTagStemLengths, EntryDetailKey(copied[0].entryNumber, 0), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  PutRecord(kTagBeamExtensionUp, EntryDetailKey(copied[0].entryNumber, 0), {1, 0, 2, 0, 0, 0, 0, 0, 0, 0});
  PutRecord(kTagBeamExtensionUp, EntryDetailKey(copied[0].entryNumber, 1), {3, 0, 4, 0, 0, 0, 0, 0, 0, 0});
  PutRecord(kTagStemLengths, EntryDetailKey(copied[2].entryNumber, 0), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  PutRecord(kTagPerformanceData, EntryDetailKey(outside, 0), std::vector<uint8_t>(14, 7));
  CopyAndPasteMeasureOne(1, 2);

  const std::vector<EXENTRY> pasted = GetCell(2, 1, 0);
  ASSERT_EQ(pasted.size(), copied.size());
  for (size_t i = 0; i < pasted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(+pasted[i].entryNumber, +copied[i].entryNumber) << "a new entry";
    EXPECT_EQ(DetailsOf(pasted[i].entryNumber), DetailsOf(copied[i].entryNumber));
  }
  EXPECT_EQ(DetailsOf(pasted[0].entryNumber).size(), 3u);
  EXPECT_EQ(DetailsOf(pasted[1].entryNumber).size(), 0u);
  size_t performance = 0;
  for (const Record& r : AllRecords()) performance += r.tag == kTagPerformanceData ? 1 : 0;
  EXPECT_EQ(performance, 1u) << "the detail of the entry left out is not pasted";
}

// The entries of a pasted cell stand where the copied ones stood and last as
// long: the tuplets pasted with them time them, whether they are faster or
// slower than written, nested, or in voice 2.
TEST_F(MusicClipboardTest, PastedEntriesTakeTheTimeTheirTupletsGiveThem) {
  const char* rows[] = {
      "2:1/q(c5/h d5/h) r/q r/h",
      "2:3(c5/e d5/e) r/e r/h",
      "3:2(c5/q 3:2(d5/e e5/e f5/e) g5/q) r/h",
      "c5/h {3:2(e4/q f4/q g4/q)} r/h",
  };
  for (const char* music : rows) {
    SCOPED_TRACE(music);
    testkit::ScoreBuilder().Measures(1).Staff("Flutes").Layer(1, music).Staff("Flute 2").Build();
    MainWindow();
    CopyAndPasteMeasureOne(1, 2);
    const std::vector<EXENTRY> copied = GetCell(1, 1, 0);
    const std::vector<EXENTRY> pasted = GetCell(2, 1, 0);
    ASSERT_EQ(pasted.size(), copied.size());
    for (size_t i = 0; i < pasted.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(+pasted[i].position, +copied[i].position);
      EXPECT_EQ(+pasted[i].actualDuration, +copied[i].actualDuration);
    }
    EXPECT_EQ(testkit::MusicOf(2, 1), music);
  }
}

// A slur over three measures of the Violin (a center shape in the middle one,
// its bytes and those of a mark written by hand), a glissando from the
// Violin's chord to its third measure naming a note at each end, and a slur
// from the third measure past the copy. Ctrl+C over measures 1-3, Ctrl+V
// into the Viola again and again: each shape on the copied entries alone is
// made anew, with its assignments, center shapes and marks as copied; the
// one reaching past the copy stays where it is. A pasted shape takes the
// number of one a paste or Backspace took from the same staves and measures
// while no shape was read since, else one past the highest number a shape
// has held, never another that a shape held. Undo takes every step back.
TEST_F(MusicClipboardTest, APasteMakesTheShapesOnTheCopiedEntriesAloneAnew) {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(4, "4/4")
      .Staff("Violin")
      .Layer(1, "<c4 e4>/h d4/h | e4/w | f4/w | g4/w")
      .Staff("Viola", "alto")
      .SmartShape(S{.number = 3, .type = 15, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 3, 4}})
      .SmartShape(S{.number = 7, .type = 25, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 3, 4}})
      .SmartShape(S{.number = 9, .type = 15, .entryAttached = true, .start = {1, 3, 4}, .end = {1, 4, 5}})
      .Build();
  testkit::NameShapeNotes(7, 2, 1);
  PutRecord(kTagCenterShape, DetailKey(3, 1), std::vector<uint8_t>(30, 0x5c));
  PutRecord(kTagSmartShapeEntMark, EntryDetailKey(2, 0), {3, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0});
  const std::vector<std::string> built{"slur staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m3 entry 0",
                                       "glissando staff 1 layer 1 m1 entry 0 e4 .. staff 1 layer 1 m3 entry 0 f4",
                                       "slur staff 1 layer 1 m3 entry 0 .. staff 1 layer 1 m4 entry 0"};
  ASSERT_EQ(testkit::ShapePlaces(), built);
  MainWindow();
  SelectMeasures(1, 1, 3);
  testkit::TypeKey('C', VK_CONTROL);
  const std::vector<std::string> pasted{"slur staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m3 entry 0",
                                        "glissando staff 2 layer 1 m1 entry 0 e4 .. staff 2 layer 1 m3 entry 0 f4"};
  PFX_LoadEData load = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  struct Paste {
    const char* what;
    bool clearedFirst;  // Backspace over the Viola's measures 1-3 first
    bool readFirst;     // then the plug-in reads a shape's record
    int slur;           // the number the pasted slur takes, the glissando the next
  } pastes[] = {
      {"the first paste", false, false, 10},
      {"a paste over the first, whose shapes it takes where they stood", false, false, 10},
      {"a paste where Backspace took them", true, false, 10},
      {"a paste where Backspace took them, a shape read since", true, true, 12},
  };
  const size_t steps = DoneUndoSteps();
  for (const Paste& paste : pastes) {
    SCOPED_TRACE(paste.what);
    const int slur = paste.slur;
    if (paste.clearedFirst) {
      SelectMeasures(2, 1, 3);
      testkit::TypeKey(VK_BACK);
      ASSERT_EQ(testkit::ShapePlaces(), built);
    }
    if (paste.readFirst) {
      EDTSmartShapeNative record{};
      uint32_t size = sizeof record;
      EDataID key = OtherKey(3);
      ASSERT_TRUE(load(kTagSmartShape, &key, &record, &size, kVersionCurrent));
    }
    SelectMeasures(2, 1, 3);
    testkit::TypeKey('V', VK_CONTROL);
    // In number order.
    EXPECT_EQ(testkit::ShapePlaces(), (std::vector<std::string>{built[0], built[1], built[2], pasted[0], pasted[1]}));
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    const int32_t d4 = GetCell(2, 1, 0)[1].entryNumber;
    EXPECT_EQ(GetRecord(kTagSmartShapeEntMark, EntryDetailKey(d4, 0)),
              (std::vector<uint8_t>{static_cast<uint8_t>(slur), 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0}))
        << "the mark as copied, naming the new slur";
    EXPECT_EQ(testkit::MeasureAssignments(2),
              (std::vector<std::pair<int, int>>{{3, 1}, {7, 1}, {slur, 1}, {slur + 1, 1}}));
    EXPECT_EQ(testkit::CenterShapes(slur), std::vector<int>{1});
    EXPECT_EQ(GetRecord(kTagCenterShape, DetailKey(static_cast<uint16_t>(slur), 1)), std::vector<uint8_t>(30, 0x5c));
  }
  while (DoneUndoSteps() > steps) ASSERT_TRUE(Undo());
  EXPECT_EQ(testkit::ShapePlaces(), built);
  EXPECT_EQ(testkit::MeasureAssignments(2), (std::vector<std::pair<int, int>>{{3, 1}, {7, 1}}));
  for (int pasted = 10; pasted <= 13; ++pasted) EXPECT_TRUE(testkit::CenterShapes(pasted).empty()) << pasted;
}

// A Bassoon over a Horn, three measures, with what stands on them besides
// the notes: measure expressions on one staff alone and on all staves, and
// hairpins placed by position, one within measure 1 and one reaching into
// measure 3.
void BuildWindsWithMarkings() {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(3, "4/4")
      .Staff("Bassoon", "bass")
      .Layer(1, "c3/w | d3/w | e3/w")
      .Staff("Horn")
      .Layer(1, "c4/w | d4/w | e4/w")
      .Expression({.measure = 1, .position = 0, .staff = 1, .definition = 1})
      .Expression({.measure = 1, .position = 0, .staff = 0, .flags = 0, .definition = 2})
      .Expression({.measure = 1, .position = 1024, .staff = 2, .definition = 3})
      .Expression({.measure = 1, .position = 2048, .staff = 1, .definition = 4})
      .Expression({.measure = 2, .position = 0, .staff = 1, .definition = 5})
      .SmartShape(S{.number = 1, .type = 3, .start = {1, 1, 0}, .end = {1, 1, 3072}, .width = 36})
      .SmartShape(S{.number = 2, .type = 2, .start = {1, 2, 0}, .end = {1, 3, 2048}, .width = 36})
      .Build();
}

// Each row: keys typed over the winds, and the expressions (by definition,
// and the staff each stands on) and shapes they leave.
TEST_F(MusicClipboardTest, AClearTakesWhatStandsOnTheMusicItClearsAndAPasteClearsWhatItReplaces) {
  struct Row {
    const char* what;
    std::function<void()> keys;
    std::vector<std::pair<int, int>> expressions;  // (definition, staff; 0 for all staves)
    std::vector<std::string> shapes;
  };
  const auto clear = [](int16_t first, int16_t last) {
    SelectStaves(1, 1, first, last);
    testkit::TypeKey(VK_BACK);
  };
  const auto copy = [](int16_t slot, int16_t first, int16_t last) {
    SelectStaves(slot, slot, first, last);
    testkit::TypeKey('C', VK_CONTROL);
  };
  const auto paste = [](int16_t slot, int16_t first) {
    SelectStaves(slot, slot, first, first);
    testkit::TypeKey('V', VK_CONTROL);
  };
  const std::vector<std::pair<int, int>> all{{1, 1}, {2, 0}, {3, 2}, {4, 1}, {5, 1}};
  const std::vector<std::string> hairpins{"crescendo staff 1 m1 0 .. staff 1 m1 3072",
                                          "decrescendo staff 1 m2 0 .. staff 1 m3 2048"};
  const Row rows[] = {
      {"Backspace over the Bassoon's measures 1-2: what stands there alone goes, the hairpin reaching past stays",
       [&] { clear(1, 2); },
       {{2, 0}, {3, 2}},
       {"decrescendo staff 1 m2 0 .. staff 1 m3 2048"}},
      {"Backspace over measure 3: nothing stands there alone", [&] { clear(3, 3); }, all, hairpins},
      {"Ctrl+C and Ctrl+V of measures 1-2 onto themselves change nothing",
       [&] {
         copy(1, 1, 2);
         paste(1, 1);
       },
       all,
       hairpins},
      {"the Bassoon's measure 1 pasted over the Horn's: the Horn's expression gives way to the Bassoon's first, "
       "the second goes after the measure's last",
       [&] {
         copy(1, 1, 1);
         paste(2, 1);
       },
       {{1, 1}, {2, 0}, {1, 2}, {4, 1}, {4, 2}, {5, 1}},
       {"crescendo staff 1 m1 0 .. staff 1 m1 3072", "decrescendo staff 1 m2 0 .. staff 1 m3 2048",
        "crescendo staff 2 m1 0 .. staff 2 m1 3072"}},
      {"moved to the Horn by a paste, then cleared where it was",
       [&] {
         copy(1, 1, 1);
         paste(2, 1);
         clear(1, 1);
       },
       {{2, 0}, {1, 2}, {4, 2}, {5, 1}},
       {"decrescendo staff 1 m2 0 .. staff 1 m3 2048", "crescendo staff 2 m1 0 .. staff 2 m1 3072"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BuildWindsWithMarkings();
    MainWindow();
    const std::string before = Saved();
    const size_t steps = DoneUndoSteps();
    row.keys();
    std::vector<std::pair<int, int>> expressions;
    for (const scoredoc::MeasureExpression& e : Expressions()) expressions.emplace_back(e.definition, e.staff);
    EXPECT_EQ(expressions, row.expressions);
    EXPECT_EQ(testkit::ShapePlaces(), row.shapes);
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    while (DoneUndoSteps() > steps) ASSERT_TRUE(Undo());
    EXPECT_EQ(Saved(), before) << "every step undone";
    Reset();
  }
}

// Ctrl+C of measures 2-3 of two staves, Ctrl+V at measure 4 of a score of
// four: the score gets measure 5 (its time and key from measure 4) and the
// report names the measures pasted into; undo takes the measure away again.
TEST_F(MusicClipboardTest, APastePastTheLastMeasureAddsTheMeasuresItNeeds) {
  testkit::ScoreBuilder()
      .Measures(4, "3/4")
      .Key("G major")
      .Staff("Flute")
      .Layer(1, "c5/h. | d5/h. | e5/h. | f5/h.")
      .Staff("Oboe")
      .Layer(1, "c4/h. | d4/h. | e4/h. | f4/h.")
      .Build();
  MainWindow();
  const std::string before = Saved();
  SelectStaves(1, 2, 2, 3);
  testkit::TypeKey('C', VK_CONTROL);
  SelectStaves(1, 1, 4, 4);
  testkit::TypeKey('V', VK_CONTROL);
  EXPECT_EQ(MusicEdits().back(), "Finale pasted into measures 4-5, staves 1-2.");
  const scoredoc::ScoreDocument doc = scoredoc::CaptureCurrentDocument(false);
  ASSERT_EQ(doc.measures.size(), 5u);
  EXPECT_EQ(doc.measures[4].beats, 3);
  EXPECT_EQ(doc.measures[4].key, doc.measures[3].key);
  for (int16_t staff : {1, 2}) {
    SCOPED_TRACE(staff);
    ASSERT_EQ(GetCell(staff, 4, 0).size(), 1u);
    ASSERT_EQ(GetCell(staff, 5, 0).size(), 1u);
    EXPECT_EQ(GetCell(staff, 4, 0)[0].notes[0].displacement, GetCell(staff, 2, 0)[0].notes[0].displacement);
    EXPECT_EQ(GetCell(staff, 5, 0)[0].notes[0].displacement, GetCell(staff, 3, 0)[0].notes[0].displacement);
  }
  ASSERT_TRUE(Undo());
  EXPECT_EQ(Saved(), before) << "the paste undone, measure 5 with it";
}

// A pasted shape takes the lowest number no shape holds, below 0xFFFE (a
// number of its own); only where none is free is it left out, and the
// paste's report says how many were.
TEST_F(MusicClipboardTest, APastedShapeTakesAFreeNumberAndIsLeftOutOnlyWhereNoneIsFree) {
  using S = scoredoc::SmartShape;
  constexpr int kLastNumber = 0xFFFD;
  struct Row {
    const char* what;
    bool takeAll;              // every number from 1 to the last taken, but those of `free`
    std::vector<int> free;
    std::vector<int> numbers;  // the pasted slur's and glissando's, those pasted
    const char* report;
  } rows[] = {
      {"a document whose highest shape number is the last", false, {}, {1, 2},
       "Finale pasted into measures 1-1, staff 2."},
      {"one number free, the last", true, {kLastNumber}, {kLastNumber},
       "Finale pasted into measures 1-1, staff 2; 1 smart shape was left out: every smart shape number is taken."},
      {"every number taken", true, {}, {},
       "Finale pasted into measures 1-1, staff 2; 2 smart shapes were left out: every smart shape number is taken."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder b;
    b.Measures(2, "4/4")
        .Staff("Violin")
        .Layer(1, "c5/q d5/q e5/q f5/q | g5/w")
        .Staff("Viola", "alto")
        .SmartShape(S{.number = 3, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 4}})
        .SmartShape(S{.number = 4, .type = 25, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 3}});
    if (!row.takeAll) b.SmartShape(S{.number = kLastNumber, .type = 3, .start = {1, 2, 0}, .end = {1, 2, 2048}});
    b.Build();
    if (row.takeAll) {
      for (int number = 1; number <= kLastNumber; ++number) {
        const bool free = std::find(row.free.begin(), row.free.end(), number) != row.free.end();
        if (number != 3 && number != 4 && !free)
          PutRecord(kTagSmartShape, OtherKey(static_cast<uint16_t>(number)), std::vector<uint8_t>(92, 0));
      }
    }
    MainWindow();
    CopyAndPasteMeasureOne(1, 2);
    std::vector<int> pasted;
    for (const int number : {1, 2, kLastNumber})
      if (testkit::ShapeEnds(number).find("staff 2") != std::string::npos) pasted.push_back(number);
    EXPECT_EQ(pasted, row.numbers);
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    EXPECT_EQ(MusicEdits().back(), row.report);
    Reset();
  }
}

// Shapes with an end outside the music moved by the keys: a slur from the
// Violin to the Cello, a slur and a crescendo from the Cello's measure 1 into
// its measure 2. Moving the Cello's measure 1 (onto itself, once or twice;
// into a staff below and cleared where it was, after a paste onto itself
// too, or by way of a copy of the pasted copy) leaves each shape on its
// notes where they are: on the copy pasted last that stands; saved and
// opened again the same; every step undone gives the document back.
TEST_F(MusicClipboardTest, AShapeReachingOutsideTheMovedMusicFollowsItsNotes) {
  using S = scoredoc::SmartShape;
  // The shapes standing where the Cello's music stays, or has moved to the
  // Bass's measure 1.
  const std::vector<std::string> onTheCello{"slur staff 1 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1",
                                            "slur staff 2 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
                                            "crescendo staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0"};
  const std::vector<std::string> onTheBass{"slur staff 1 layer 1 m1 entry 0 .. staff 3 layer 1 m1 entry 1",
                                           "slur staff 3 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
                                           "crescendo staff 3 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0"};
  struct Row {
    const char* what;
    std::function<void()> keys;
    std::vector<std::string> shapes;
  } rows[] = {
      {"pasted onto itself",
       [] { CopyAndPasteMeasureOne(2, 2); },
       onTheCello},
      {"pasted below and cleared where it was",
       [] {
         CopyAndPasteMeasureOne(2, 3);
         SelectMeasures(2, 1, 1);
         testkit::TypeKey(VK_BACK);
       },
       onTheBass},
      {"pasted below twice, the second copy standing for it",
       [] {
         SelectMeasures(2, 1, 1);
         testkit::TypeKey('C', VK_CONTROL);
         SelectMeasures(3, 2, 2);
         testkit::TypeKey('V', VK_CONTROL);
         SelectMeasures(3, 1, 1);
         testkit::TypeKey('V', VK_CONTROL);
         SelectMeasures(2, 1, 1);
         testkit::TypeKey(VK_BACK);
       },
       onTheBass},
      {"pasted onto itself twice",
       [] {
         SelectMeasures(2, 1, 1);
         testkit::TypeKey('C', VK_CONTROL);
         testkit::TypeKey('V', VK_CONTROL);
         testkit::TypeKey('V', VK_CONTROL);
       },
       onTheCello},
      {"pasted onto itself, then below, and cleared where it was",
       [] {
         CopyAndPasteMeasureOne(2, 2);
         SelectMeasures(3, 1, 1);
         testkit::TypeKey('V', VK_CONTROL);
         SelectMeasures(2, 1, 1);
         testkit::TypeKey(VK_BACK);
       },
       onTheBass},
      {"pasted below, the copy copied and pasted below it, then both cleared where they were",
       [] {
         CopyAndPasteMeasureOne(2, 3);
         CopyAndPasteMeasureOne(3, 4);
         SelectStaves(2, 3, 1, 1);
         testkit::TypeKey(VK_BACK);
       },
       {"slur staff 1 layer 1 m1 entry 0 .. staff 4 layer 1 m1 entry 1",
        "slur staff 4 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
        "crescendo staff 4 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0"}},
      {"pasted into a later measure: a shape that would end before it starts goes",
       [] {
         SelectMeasures(2, 1, 1);
         testkit::TypeKey('C', VK_CONTROL);
         SelectMeasures(3, 3, 3);
         testkit::TypeKey('V', VK_CONTROL);
         SelectMeasures(2, 1, 1);
         testkit::TypeKey(VK_BACK);
       },
       {"slur staff 1 layer 1 m1 entry 0 .. staff 3 layer 1 m3 entry 1"}},
      {"a paste whose copy was undone stands for nothing",
       [] {
         CopyAndPasteMeasureOne(2, 3);
         ASSERT_TRUE(Undo());
         SelectMeasures(1, 3, 3);
         testkit::TypeKey('C', VK_CONTROL);
         SelectMeasures(3, 1, 1);
         testkit::TypeKey('V', VK_CONTROL);
         SelectMeasures(2, 1, 1);
         testkit::TypeKey(VK_BACK);
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BuildStrings({S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {2, 1, 6}},
                  S{.number = 2, .type = 15, .entryAttached = true, .start = {2, 1, 6}, .end = {2, 2, 7}},
                  S{.number = 3, .type = 3, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 2, 7}}});
    MainWindow();
    const std::string before = Saved();
    row.keys();
    ExpectShapesThroughSaveUndoAndRedo(before, row.shapes);
    Reset();
  }
}

// A shape and the shapes Ctrl+V made of it are one shape: where two of them
// would stand on the same entries one stays (on two copies of the music at
// two places, both stay); shapes the user wrote never merge, whatever their
// types. An end follows the copy pasted last among
// those that keep its shape running the way it ran. The score: the
// strings of `BuildStrings`; a Piano row has its own.
TEST_F(MusicClipboardTest, AShapeAndItsCopiesAreOneShapeAndShapesTheUserWroteNeverMerge) {
  using S = scoredoc::SmartShape;
  // On the Cello: two slurs from g2 to measure 2's c3, the second below; two
  // crescendos from c3 to it, the second wider.
  const std::vector<S> pairs{
      S{.number = 2, .type = 15, .entryAttached = true, .start = {2, 1, 6}, .end = {2, 2, 7}},
      S{.number = 3, .type = 3, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 2, 7}},
      S{.number = 4, .type = 15, .entryAttached = true, .start = {2, 1, 6}, .end = {2, 2, 7}, .startHeight = -40,
        .endHeight = -40},
      S{.number = 5, .type = 3, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 2, 7}, .startHeight = 60,
        .endHeight = 60}};
  const auto pairsOn = [](const std::string& start, const std::string& end) {
    return std::vector<std::string>{
        "slur " + start + " entry 1 .. " + end, "crescendo " + start + " entry 0 .. " + end,
        "slur " + start + " entry 1 .. " + end + " height -40", "crescendo " + start + " entry 0 .. " + end + " height 60"};
  };
  const auto strings = [](const std::vector<S>& shapes) {
    return [shapes] { BuildStrings(shapes); };
  };
  const auto copy = [](int16_t slot, int16_t first, int16_t last) {
    SelectMeasures(slot, first, last);
    testkit::TypeKey('C', VK_CONTROL);
  };
  const auto paste = [](int16_t slot, int16_t measure) {
    SelectMeasures(slot, measure, measure);
    testkit::TypeKey('V', VK_CONTROL);
  };
  const auto clear = [](int16_t slot, int16_t measure) {
    SelectMeasures(slot, measure, measure);
    testkit::TypeKey(VK_BACK);
  };
  const S backwards{.number = 1, .type = 15, .entryAttached = true, .start = {2, 1, 6}, .end = {1, 1, 1}};
  const S reaching{.number = 1, .type = 15, .entryAttached = true, .start = {2, 1, 6}, .end = {2, 2, 7}};
  const S swelling{.number = 2, .type = 3, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 2, 7}};
  const S within{.number = 1, .type = 15, .entryAttached = true, .start = {2, 1, 5}, .end = {2, 1, 6}};
  struct Row {
    const char* what;
    std::function<void()> build;
    std::function<void()> keys;
    std::vector<std::string> shapes;
  } rows[] = {
      {"two shapes of a kind on the same notes, pasted onto themselves", strings(pairs),
       [&] {
         copy(2, 1, 1);
         paste(2, 1);
       },
       pairsOn("staff 2 layer 1 m1", "staff 2 layer 1 m2 entry 0")},
      {"two shapes of a kind on the same notes, moved to the staff below", strings(pairs),
       [&] {
         copy(2, 1, 1);
         paste(3, 1);
         clear(2, 1);
       },
       pairsOn("staff 3 layer 1 m1", "staff 2 layer 1 m2 entry 0")},
      {"two measures pasted one measure on, over their second: the copies stand, and the shapes they were made of "
       "run on to the copy of their end, two copies of the music at two places",
       strings(pairs),
       [&] {
         copy(2, 1, 2);
         paste(2, 2);
       },
       [&] {
         std::vector<std::string> both = pairsOn("staff 2 layer 1 m1", "staff 2 layer 1 m3 entry 0");
         for (std::string& copied : pairsOn("staff 2 layer 1 m2", "staff 2 layer 1 m3 entry 0")) both.push_back(copied);
         return both;
       }()},
      {"a slur running back to the Violin, its start pasted onto itself", strings({backwards}),
       [&] {
         copy(2, 1, 1);
         paste(2, 1);
       },
       {"slur staff 2 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 0"}},
      {"a slur running back to the Violin, its end pasted onto itself", strings({backwards}),
       [&] {
         copy(1, 1, 1);
         paste(1, 1);
       },
       {"slur staff 2 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 0"}},
      {"a slur copied with the staff below, pasted a staff down, then back over itself and its copy: it stands once",
       strings({within}),
       [&] {
         SelectStaves(2, 3, 1, 1);
         testkit::TypeKey('C', VK_CONTROL);
         paste(3, 1);
         paste(2, 1);
       },
       {"slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m1 entry 1"}},
      {"an end pasted later, then earlier, and cleared: it follows the later copy, which keeps it running forward",
       strings({reaching, swelling}),
       [&] {
         copy(2, 2, 2);
         paste(3, 3);
         paste(4, 1);
         clear(2, 2);
       },
       {"slur staff 2 layer 1 m1 entry 1 .. staff 3 layer 1 m3 entry 0",
        "crescendo staff 2 layer 1 m1 entry 0 .. staff 3 layer 1 m3 entry 0"}},
      {"a line from the right hand to the left hand's next measure, its start moved to that measure",
       [] {
         // Right hand `c5/w` in each measure (entries 1-4), left hand `c3/w`
         // (5-8); the line from the right hand's measure 3 to the left
         // hand's measure 4.
         testkit::ScoreBuilder()
             .Measures(4, "4/4")
             .Staff("Piano RH")
             .Layer(1, "c5/w | c5/w | e5/w | c5/w")
             .Staff("Piano LH", "bass")
             .Layer(1, "c3/w | c3/w | c3/w | g2/w")
             .SmartShape(S{.number = 1, .type = 29, .entryAttached = true, .start = {1, 3, 3}, .end = {2, 4, 8}})
             .Build();
       },
       [&] {
         copy(1, 3, 3);
         paste(1, 4);
         clear(1, 3);
       },
       {"custom line staff 1 layer 1 m4 entry 0 .. staff 2 layer 1 m4 entry 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.build();
    MainWindow();
    const std::string before = Saved();
    row.keys();
    EXPECT_EQ(testkit::ShapePlacesAndHeights(), row.shapes);
    ExpectShapesThroughSaveUndoAndRedo(before, testkit::ShapePlaces());
    EXPECT_EQ(testkit::ShapePlacesAndHeights(), row.shapes) << "opened again";
    Reset();
  }
}

// A paste of music onto itself keeps the numbers of the shapes on it,
// whatever numbers are free below them: a slur within measure 1 (1), a
// hairpin placed by position there (65533) and a slur into measure 2 (4);
// the pasted entries hold their marks in the order the copied ones did.
TEST_F(MusicClipboardTest, APasteOntoItselfKeepsTheNumbersOfItsShapes) {
  using S = scoredoc::SmartShape;
  constexpr int kHairpin = 0xFFFD;
  testkit::ScoreBuilder()
      .Measures(2, "4/4")
      .Staff("Violin")
      .Layer(1, "c5/q d5/q e5/q f5/q | g5/w")
      .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 4}})
      .SmartShape(S{.number = 4, .type = 15, .entryAttached = true, .start = {1, 1, 4}, .end = {1, 2, 5}})
      .SmartShape(S{.number = kHairpin, .type = 3, .start = {1, 1, 0}, .end = {1, 1, 2048}, .width = 36})
      .Build();
  MainWindow();
  const std::string before = Saved();
  const std::vector<std::string> shapes = testkit::ShapePlaces();
  ASSERT_EQ(testkit::EntryAssignments(4), (std::vector<int>{1, 4}));
  CopyAndPasteMeasureOne(1, 1);
  std::vector<int> numbers;
  for (const int number : {1, 2, 3, 4, 5, 6, kHairpin})
    if (testkit::ShapeRecord(number)) numbers.push_back(number);
  EXPECT_EQ(numbers, (std::vector<int>{1, 4, kHairpin}));
  EXPECT_EQ(testkit::EntryAssignments(GetCell(1, 1, 0)[3].entryNumber), (std::vector<int>{1, 4}));
  ExpectShapesThroughSaveUndoAndRedo(before, shapes);
}

// A paste of music onto itself leaves the document as it was, whatever the
// keys did before: the save after it is the save before, byte for byte. A
// shape and its copy are one shape only where both would stand on the same
// entries, never on two copies of the music at two places; a pasted entry
// stands for the shapes its entry holds as it is pasted; a shape placed by
// position keeps its number and its place in each measure's list; an
// entry's link record keeps its bytes.
TEST_F(MusicClipboardTest, APasteOntoItselfChangesNothing) {
  using S = scoredoc::SmartShape;
  // Violin, Viola and Cello, `c5/w | d5/w | e5/w | f5/w` each: entries 1-4,
  // 5-8 and 9-12.
  const auto trio = [](std::vector<S> shapes) {
    return [shapes] {
      testkit::ScoreBuilder b;
      b.Measures(4, "4/4");
      for (const char* name : {"Violin", "Viola", "Cello"}) b.Staff(name).Layer(1, "c5/w | d5/w | e5/w | f5/w");
      for (const S& shape : shapes) b.SmartShape(shape);
      b.Build();
    };
  };
  // Twelve staves of twelve measures, a whole note in each; shapes 1-5
  // placed by position on staff 2, and a line placed by position from staff
  // 1 to staff 12 in measure 12, numbered 65534.
  const auto tutti = [] {
    testkit::ScoreBuilder b;
    b.Measures(12, "4/4");
    for (int staff = 1; staff <= 12; ++staff)
      b.Staff("Staff " + std::to_string(staff)).Layer(1, "c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | "
                                                        "c5/w | c5/w | c5/w | c5/w");
    for (int number = 1; number <= 5; ++number)
      b.SmartShape(S{.number = number, .type = 3, .start = {2, static_cast<int16_t>(number), 0},
                     .end = {2, static_cast<int16_t>(number), 2048}, .width = 36});
    b.SmartShape(S{.number = 0xFFFE, .type = 29, .start = {1, 12, 0}, .end = {12, 12, 2048}});
    b.Build();
  };
  const auto select = [](int16_t firstSlot, int16_t lastSlot, int16_t first, int16_t last) {
    return [=] { SelectStaves(firstSlot, lastSlot, first, last); };
  };
  const auto keys = [](std::vector<std::function<void()>> steps) {
    return [steps] {
      for (const auto& step : steps) step();
    };
  };
  const auto copy = [] { testkit::TypeKey('C', VK_CONTROL); };
  const auto paste = [] { testkit::TypeKey('V', VK_CONTROL); };
  const auto clear = [] { testkit::TypeKey(VK_BACK); };
  const auto undo = [] { testkit::TypeKey('Z', VK_CONTROL); };
  struct Row {
    const char* what;
    std::function<void()> build;
    std::function<void()> before;  // the keys before the paste onto itself
    std::function<void()> self;    // the paste onto itself
    std::vector<std::string> shapes;
  } rows[] = {
      {"a decrescendo whose music was pasted two measures on, its start's measure pasted onto itself",
       trio({S{.number = 1, .type = 2, .entryAttached = true, .start = {3, 2, 10}, .end = {3, 3, 11}}}),
       keys({select(2, 3, 2, 4), copy, select(2, 2, 4, 4), paste}),
       keys({select(1, 3, 2, 2), copy, paste}),
       {"decrescendo staff 3 layer 1 m2 entry 0 .. staff 3 layer 1 m3 entry 0",
        "decrescendo staff 3 layer 1 m4 entry 0 .. staff 3 layer 1 m5 entry 0"}},
      {"a slur whose music was pasted three measures on, its end's measures pasted onto themselves",
       trio({S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 2, 2}}}),
       keys({select(1, 1, 1, 3), copy, select(1, 1, 4, 4), paste}),
       keys({select(1, 1, 2, 3), copy, paste}),
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m2 entry 0",
        "slur staff 1 layer 1 m4 entry 0 .. staff 1 layer 1 m5 entry 0"}},
      {"a slur whose music was pasted into the Cello, both pasted onto themselves: each stays on its own staff",
       trio({S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 2, 2}}}),
       keys({select(1, 1, 1, 2), copy, select(3, 3, 1, 1), paste}),
       keys({select(1, 3, 1, 2), copy, paste}),
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m2 entry 0",
        "slur staff 3 layer 1 m1 entry 0 .. staff 3 layer 1 m2 entry 0"}},
      {"a line from the right hand to the left hand, its end copied while a clear had taken it, then undone",
       [] {
         // Right hand `c5/w` in each measure (entries 1-4), left hand
         // `c3/w` (5-8); the line from the right hand's measure 3 to the
         // left hand's measure 4.
         testkit::ScoreBuilder()
             .Measures(4, "4/4")
             .Staff("Piano RH")
             .Layer(1, "c5/w | c5/w | e5/w | c5/w")
             .Staff("Piano LH", "bass")
             .Layer(1, "c3/w | c3/w | c3/w | g2/w")
             .SmartShape(S{.number = 1, .type = 29, .entryAttached = true, .start = {1, 3, 3}, .end = {2, 4, 8}})
             .Build();
       },
       keys({select(1, 1, 3, 3), clear, select(2, 2, 4, 4), copy, undo}),
       paste,
       {"custom line staff 1 layer 1 m3 entry 0 .. staff 2 layer 1 m4 entry 0"}},
      {"a line placed by position from the first staff to the twelfth, numbered 65534, its measure pasted onto "
       "itself",
       tutti, [] {}, keys({select(1, 12, 12, 12), copy, paste}), {}},
      {"a hairpin placed by position within the measure beside one reaching into the next",
       trio({S{.number = 1, .type = 3, .start = {1, 1, 0}, .end = {1, 1, 2048}, .width = 36},
             S{.number = 2, .type = 2, .start = {1, 1, 2048}, .end = {1, 2, 1024}, .width = 36}}),
       [] {}, keys({select(1, 1, 1, 1), copy, paste}), {}},
      {"two hairpins placed by position within the measure, the higher number first in its list",
       trio({S{.number = 2, .type = 2, .start = {1, 1, 2048}, .end = {1, 1, 3072}, .width = 36},
             S{.number = 1, .type = 3, .start = {1, 1, 0}, .end = {1, 1, 2048}, .width = 36}}),
       [] {}, keys({select(1, 1, 1, 1), copy, paste}), {}},
      {"an entry whose link record is short, and one whose link record holds bytes of its own",
       [] {
         testkit::ScoreBuilder()
             .Measures(2, "4/4")
             .Staff("Violin")
             .Layer(1, "c5/h d5/h | e5/w")
             .Record("eteE", 1, 0, {1, 2, 3, 4, 5, 6})
             .Record("eteE", 2, 0, [] {
               std::vector<uint8_t> bytes(52, 0);
               bytes[0] = 7;
               bytes[4] = 1;  // the previous entry
               bytes[51] = 9;
               return bytes;
             }())
             .Build();
       },
       [] {}, keys({select(1, 1, 1, 1), copy, paste}), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.build();
    MainWindow();
    const std::string built = Saved();
    row.before();
    const std::string before = Saved();
    const std::vector<std::string> shapes = testkit::ShapePlaces();
    if (!row.shapes.empty()) {
      EXPECT_EQ(shapes, row.shapes) << "before the paste onto itself";
    }
    row.self();
    EXPECT_EQ(Saved(), before) << "the paste onto itself changed the document";
    ExpectShapesThroughSaveUndoAndRedo(built, shapes);
    Reset();
  }
}

// A Cello `c3/h g2/h | a2/q b2/q c3/h | c3/w` with `g2/h f2/h` in its second
// layer in measure 2: a slur from measure 2's c3 to measure 3's c3, and a
// crescendo from the second layer's g2 to it. The keys move the Cello's
// measure 2 into the Bass (Ctrl+C, Ctrl+V, Backspace where it was). Moved
// into the Bass's measure 3, the slur would run from beat 3 back to beat 1:
// it goes; the crescendo would run from the Bass's beat 1 to the Cello's, at
// the same time on another staff, which still runs forward: it follows.
// Moved into measure 2, both still run later and follow it.
TEST_F(MusicClipboardTest, AShapeThatWouldRunBackwardsOnceItsNotesMovedGoes) {
  using S = scoredoc::SmartShape;
  struct Row {
    const char* what;
    int16_t measure;  // of the Bass, pasted into
    std::vector<std::string> shapes;
  } rows[] = {
      {"moved into measure 3", 3, {"crescendo staff 2 layer 2 m3 entry 0 .. staff 1 layer 1 m3 entry 0"}},
      {"moved into measure 2",
       2,
       {"slur staff 2 layer 1 m2 entry 2 .. staff 1 layer 1 m3 entry 0",
        "crescendo staff 2 layer 2 m2 entry 0 .. staff 1 layer 1 m3 entry 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Entries as opened: c3 1, g2 2 in measure 1; a2 3, b2 4, c3 5, g2 6
    // and f2 7 in measure 2; c3 8 in measure 3.
    testkit::ScoreBuilder()
        .Measures(3, "4/4")
        .Staff("Cello", "bass")
        .Layer(1, "c3/h g2/h | a2/q b2/q c3/h | c3/w")
        .Layer(2, "g2/h f2/h", 2)
        .Staff("Bass", "bass")
        .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 2, 5}, .end = {1, 3, 8}})
        .SmartShape(S{.number = 2, .type = 3, .entryAttached = true, .start = {1, 2, 6}, .end = {1, 3, 8}})
        .Build();
    ASSERT_EQ(testkit::ShapePlaces(),
              (std::vector<std::string>{"slur staff 1 layer 1 m2 entry 2 .. staff 1 layer 1 m3 entry 0",
                                        "crescendo staff 1 layer 2 m2 entry 0 .. staff 1 layer 1 m3 entry 0"}));
    MainWindow();
    const std::string before = Saved();
    SelectMeasures(1, 2, 2);
    testkit::TypeKey('C', VK_CONTROL);
    SelectMeasures(2, row.measure, row.measure);
    testkit::TypeKey('V', VK_CONTROL);
    SelectMeasures(1, 2, 2);
    testkit::TypeKey(VK_BACK);
    ExpectShapesThroughSaveUndoAndRedo(before, row.shapes);
    Reset();
  }
}

// Edits that reach the last measure a score can have (32767) end there: a
// paste into it, a paste that appends it, a paste with a measure more than
// the score can hold (left out, and said so), a clear of it; a paste of two
// staves onto the last staff leaves the other out and says so. Each is one
// step that undo takes back.
TEST_F(MusicClipboardTest, EditsEndAtTheLastMeasureAndStaffAScoreCanHave) {
  constexpr int16_t kLast = INT16_MAX;
  const std::vector<EXENTRY> music{MakeEntry(2048, {MakeNote(0)}), MakeEntry(2048, {MakeNote(2)})};
  struct Row {
    const char* what;
    int16_t measures;                  // of the score
    int16_t copiedLast;                // Ctrl+C of measures 1..copiedLast of both staves
    int16_t pasteSlot, pasteMeasure;   // Ctrl+V there; Backspace there where pasteSlot is 0
    const char* line;
    int16_t measuresAfter;
  } rows[] = {
      {"a measure pasted into the last", kLast, 1, 1, kLast, "Finale pasted into measures 32767-32767, staves 1-2.",
       kLast},
      {"two measures pasted into the last but one, which adds the last", kLast - 1, 2, 1, kLast - 1,
       "Finale pasted into measures 32766-32767, staves 1-2.", kLast},
      {"two measures pasted into the last", kLast, 2, 1, kLast,
       "Finale pasted into measures 32767-32767, staves 1-2; measure 2 of the copy was left out: the score holds no "
       "more measures.",
       kLast},
      {"two staves pasted onto the last staff", kLast, 1, 2, kLast,
       "Finale pasted into measures 32767-32767, staff 2; staff 2 of the copy was left out: the score holds no more "
       "staves.",
       kLast},
      {"the last measure cleared", kLast, 1, 0, kLast, "Finale cleared measures 32767-32767, staves 1-2.", kLast},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NewDocument(u"Long");
    AddStaff({});
    AddStaff({});
    for (int m = 1; m <= row.measures; ++m) AddMeasure({});
    for (const int16_t staff : {int16_t{1}, int16_t{2}}) {
      SetCell(staff, 1, 0, music);
      SetCell(staff, 2, 0, music);
      SetCell(staff, row.measures, 0, {MakeEntry(4096, {MakeNote(-7)})});
    }
    MainWindow();
    SelectStaves(1, 2, 1, row.copiedLast);
    testkit::TypeKey('C', VK_CONTROL);
    if (row.pasteSlot == 0) {
      SelectStaves(1, 2, row.pasteMeasure, row.pasteMeasure);
      testkit::TypeKey(VK_BACK);
    } else {
      SelectStaves(row.pasteSlot, 2, row.pasteMeasure, row.pasteMeasure);
      testkit::TypeKey('V', VK_CONTROL);
    }
    EXPECT_EQ(MusicEdits().back(), row.line);
    EXPECT_EQ(MeasureCount(), row.measuresAfter);
    EXPECT_EQ(GetCell(2, kLast, 0).size(), row.pasteSlot == 0 ? 0u : 2u) << "the last measure's music";
    ASSERT_EQ(DoneUndoSteps(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(MeasureCount(), row.measures);
    EXPECT_EQ(GetCell(2, row.measures, 0).size(), 1u) << "undone";
    Reset();
  }
}

}  // namespace
