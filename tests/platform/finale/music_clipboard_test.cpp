// Finale's copy and paste of music by keys: the pasted entries carry the
// detail records of the entries copied, and only theirs, and take the time
// the copied ones took.
#include "finale_test_support.h"

#include <testkit/keyboard.h>
#include <testkit/score_builder.h>

#include <map>
#include <tuple>
#include <vector>

namespace {

using namespace finale_standin;

class MusicClipboardTest : public FinaleStandinTest {
 protected:
  // Ctrl+C over measure 1 of the staff at slot `from`, Ctrl+V over measure 1
  // of the staff at slot `to`.
  static void CopyAndPasteMeasureOne(int16_t from, int16_t to) {
    const auto select = [](int16_t slot) {
      EREGION region{};
      region.start = {0, slot, 1, 0};
      region.end = {0, slot, 1, kEndOfMeasure};
      SetSelection(region);
    };
    select(from);
    testkit::TypeKey('C', VK_CONTROL);
    select(to);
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

}  // namespace
