// Finale's copy and paste of music by keys: the pasted entries carry the
// detail records of the entries copied, and only theirs, take the time the
// copied ones took, and carry the smart shapes standing on copied entries
// alone.
#include "finale_test_support.h"

#include <testkit/keyboard.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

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
// into the Viola, twice: each shape on the copied entries alone is made
// anew, at one past the highest number, with its assignments, center shapes
// and marks as copied; the one reaching past the copy stays where it is; the
// second paste's entries replace the first's, whose shapes go with them as
// the paste ends. Undo takes both pastes back.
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
  for (const int slur : {10, 12}) {
    SCOPED_TRACE("the slur pasted as shape " + std::to_string(slur));
    SelectMeasures(2, 1, 3);
    testkit::TypeKey('V', VK_CONTROL);
    std::vector<std::string> expected = built;
    expected.insert(expected.end(), pasted.begin(), pasted.end());
    EXPECT_EQ(testkit::ShapePlaces(), expected);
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
  ASSERT_TRUE(Undo());
  ASSERT_TRUE(Undo());
  EXPECT_EQ(testkit::ShapePlaces(), built);
  EXPECT_EQ(testkit::MeasureAssignments(2), (std::vector<std::pair<int, int>>{{3, 1}, {7, 1}}));
  EXPECT_TRUE(testkit::CenterShapes(10).empty());
  EXPECT_TRUE(testkit::CenterShapes(12).empty());
}

}  // namespace
