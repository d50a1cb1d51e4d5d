// The lyric moves from the menu: Move long syllables on beat 1 to the right,
// Left-align melisma syllables (newer hosts), Move melisma syllables to the
// right (older hosts) and Shift Lyrics; each run one undo step named after
// its command, undone by Ctrl+Z.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/linked_plugin.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/host_globals.h"
#include "lyric_test_support.h"
#include "menu_driver.h"
#include "tools/lyrics/shift_lyrics.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

constexpr int kIgnorePrevious = 2;  // utility 5
constexpr uint32_t kOlderHost = 0x03000000;

class LyricMovesTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Chooses the command and presses Go on the page; the dialog.
  static TDActOpt* Run(const std::u16string& item, int page = 1) {
    EXPECT_TRUE(ChooseMenuItem(item));
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog == nullptr) return nullptr;
    if (page > 1) ShowPage(*dialog, page);
    ClickButton(*dialog, u"Go");
    return dialog;
  }
  static void Undo() {
    SetFocus(fs::MainWindow());
    TypeKey('Z', VK_CONTROL);
  }
  static std::vector<int> Offsets(EXTAG tag, const std::vector<int32_t>& entries) {
    std::vector<int> offsets;
    for (int32_t entry : entries)
      for (const EDTLyricAssign& record : Assignments(tag, entry)) offsets.push_back(record.hOffset);
    return offsets;
  }
  static int Layout(int32_t entry) {
    const auto layout = testkit::EntryDetailAs<EDTLyricEntryDetail>(kTagLyricEntryDetail, entry);
    return layout ? layout->layout : -1;
  }
};

// Widths 24, 16 and 80 beyond the minimum 17: 5, nothing, 47; a syllable
// away from beat 1 stays, and so does an offset the syllable had.
TEST_F(LyricMovesTest, LongSyllablesOnBeatOneMoveRightByTheirExcessWidth) {
  testkit::ScoreBuilder()
      .Measures(3)
      .Staff("Voice")
      .Layer(1, "c4/h@100000 d4/h@100000 | c4/w@100000 | c4/w@100000")
      .Build();
  PutText(kTagRawTextVerse, 1, u"abc abcdefghij de abcdefghij");
  PutText(kTagRawTextChorus, 1, u"abc");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  PutAssignment(kTagChorusAssign, 1, 0, Assignment(1, 1, 3));
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 2));
  PutAssignment(kTagVerseAssign, 3, 0, Assignment(1, 3));
  PutAssignment(kTagVerseAssign, 4, 0, Assignment(1, 4));
  StartPluginIn(fs::Language::English);
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Run(u"QD &Move long syllables on beat 1 to the right...");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 2, 3, 4}), (std::vector<int>{5, 0, 0, 47}));
  EXPECT_EQ(Offsets(kTagChorusAssign, {1}), std::vector<int>{3}) << "an earlier offset stays";
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Move long syllables on beat 1 to the right"});

  SetCheck(*dialog, kIgnorePrevious, true);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(Offsets(kTagChorusAssign, {1}), std::vector<int>{5}) << "unless previous adjustments are ignored";
  Undo();
  Undo();
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 2, 3, 4}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Offsets(kTagChorusAssign, {1}), std::vector<int>{3});
}

// Verse "Ah , la so ti": "Ah" goes on over the "," (tolerated punctuation);
// "la" is followed by a rest; "so" by "ti" of the same verse; "ti", the last
// of its measure, by a note without lyrics in the next measure.
void BuildMelismas() {
  testkit::ScoreBuilder()
      .Measures(3)
      .Staff("Voice")
      .Layer(1, "c4/q@100000 d4/q@100000 e4/q@100000 r/q | f4/h@100000 g4/h@100000 | a4/w")
      .Build();
  PutText(kTagRawTextVerse, 1, u"Ah , la so ti");
  const int32_t entries[] = {1, 2, 3, 5, 6};
  for (int i = 0; i < 5; ++i) PutAssignment(kTagVerseAssign, entries[i], 0, Assignment(1, i + 1));
  EDTLyricEntryDetail layout{};
  layout.layout = 0x0D0D;
  testkit::PutRecordAs(kTagLyricEntryDetail, fs::EntryDetailKey(1, 0), layout);
}

TEST_F(LyricMovesTest, MelismaStartsAreLeftAlignedOnNewerHosts) {
  BuildMelismas();
  StartPluginIn(fs::Language::English);
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  ASSERT_NE(Run(u"QD &Left-align melisma syllables..."), nullptr);
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 2, 3, 5, 6}), (std::vector<int>{-5, 0, 0, 0, -5}));
  EXPECT_EQ(Layout(1), (0x0D0D & 0xFCFC) | 0x0202);
  EXPECT_EQ(Layout(6), 0x0202) << "made when missing";
  EXPECT_EQ(Layout(2), -1);
  EXPECT_EQ(Layout(3), -1) << "a rest ends the melisma search";
  EXPECT_EQ(Layout(5), -1) << "the next note carries the same verse";
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Left-align melisma syllables"});
  Undo();
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 2, 3, 5, 6}), (std::vector<int>(5, 0)));
  EXPECT_EQ(Layout(1), 0x0D0D);
  EXPECT_EQ(Layout(6), -1);
}

// The command of older hosts handles every melisma start and moves it by its
// width (16 EVPU for two letters at the defaults); it tolerates no
// punctuation: "Ah" before "," starts no melisma there.
TEST_F(LyricMovesTest, MelismaStartsMoveRightOnOlderHosts) {
  BuildMelismas();
  fs::SetLanguage(fs::Language::English);
  testkit::StartLinkedPlugin(kOlderHost);
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  ASSERT_NE(Run(u"QD &Move melisma syllables to the right..."), nullptr);
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 2, 3, 5, 6}), (std::vector<int>{0, 0, 0, 0, 12}));
  EXPECT_EQ(Layout(6), -1) << "no left alignment";
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Move melisma syllables to the right"});
}

// Page 1 from 4096 to 8192 EDU: a half note none, a whole 5, a double whole
// 14, a dotted whole (counted as a whole) 5 plus 10 for its dot.
TEST_F(LyricMovesTest, ShiftLyricsMovesSyllablesByTheirNotesDurations) {
  testkit::ScoreBuilder()
      .Measures(2, "4/4")
      .Measures(1, "8/4")
      .Measures(1, "6/4")
      .Staff("Voice")
      .Layer(1, "c4/h@100000 r/h | c4/w@100000 | c4/8192@100000 | c4/w.@100000")
      .Build();
  PutText(kTagRawTextVerse, 1, u"la la la la");
  const int32_t entries[] = {1, 3, 4, 5};
  for (int i = 0; i < 4; ++i) PutAssignment(kTagVerseAssign, entries[i], 0, Assignment(1, i + 1));
  StartPluginIn(fs::Language::English);
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  ASSERT_NE(Run(u"QD &Shift Lyrics..."), nullptr);
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 3, 4, 5}), (std::vector<int>{0, 5, 14, 15}));
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Shift Lyrics"});
  Undo();
  EXPECT_EQ(Offsets(kTagVerseAssign, {1, 3, 4, 5}), (std::vector<int>(4, 0)));
}

// Page 3: a centred syllable containing "<" moves by option 10 and its word
// extension shortens by as much; one of one character, one of two with a
// punctuation mark, and a left-aligned one stay.
TEST_F(LyricMovesTest, OtherShiftingMovesCentredSyllablesContainingTheText) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Voice")
      .Layer(1, "c4/q@100000 d4/q@100000 e4/q@100000 f4/q@100000")
      .Build();
  EDTLyricOptions options{};
  options.alignment = kLyricAlignCentred;
  testkit::PutRecordAs(kTagLyricOptions, fs::OtherKey(0xFFFE, 0), options);
  PutText(kTagRawTextVerse, 1, u"<ah < <, <ah");
  for (int i = 1; i <= 4; ++i) PutAssignment(kTagVerseAssign, i, 0, Assignment(1, i, 0, 40));
  PutLyricDetail(4, 2, kLyricAlignLeft);
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Shift Lyrics..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 3);
  SetText(*dialog, RowField(ShiftLyricsOptionRows(), "centredShift1"), u"-7");
  ClickButton(*dialog, u"Go");
  std::vector<std::pair<int, int>> moved;
  for (int32_t entry = 1; entry <= 4; ++entry) {
    const EDTLyricAssign record = Assignments(kTagVerseAssign, entry).at(0);
    moved.emplace_back(record.hOffset, record.extension);
  }
  EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{-7, 47}, {0, 40}, {0, 40}, {0, 40}}));
}

// Equal shortest and longest durations (or a longest below the shortest,
// which counts as the shortest): the one duration that qualifies gets the
// shortest notes' shift instead of a division by zero.
TEST_F(LyricMovesTest, ShiftLyricsWithOneDurationGivesItTheShortestShift) {
  testkit::ScoreBuilder().Measures(2).Staff("Voice").Layer(1, "c4/w@100000 | c4/h@100000 r/h").Build();
  PutText(kTagRawTextVerse, 1, u"la la");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 2));
  StartPluginIn(fs::Language::English);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Shift Lyrics..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  struct Row {
    const char16_t* longest;
    std::vector<int> offsets;
  } rows[] = {{u"4096", {5, 0}}, {u"2048", {10, 0}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.longest, row.longest + 4));
    SetText(*dialog, RowField(ShiftLyricsOptionRows(), "shortest"), u"4096");
    SetText(*dialog, RowField(ShiftLyricsOptionRows(), "longest"), row.longest);
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(Offsets(kTagVerseAssign, {1, 2}), row.offsets);
    // the second run shifts the shifted syllable again
    SetCheck(*dialog, RowField(ShiftLyricsOptionRows(), "modifyAdjusted"), true);
  }
}

// A document with choruses only: the chorus syllables move, and a 'dtLE'
// that is there still keeps its left-aligned syllable from the centred
// syllables' shift.
TEST_F(LyricMovesTest, ShiftLyricsFindsTheKindsAndDetailsTheDocumentHolds) {
  struct Row {
    const char* name;
    bool leftAligned;
    std::vector<int> offsets;
  } rows[] = {{"no 'dtLE'", false, {3, 3, 3, 3}}, {"the second left-aligned", true, {3, 0, 3, 3}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Voice")
        .Layer(1, "c4/q@100000 d4/q@100000 e4/q@100000 f4/q@100000")
        .Build();
    PutText(kTagRawTextChorus, 1, u"la la la la");
    for (int i = 1; i <= 4; ++i) PutAssignment(kTagChorusAssign, i, 0, Assignment(1, i));
    if (row.leftAligned) PutLyricDetail(2, 0, kLyricAlignLeft);
    StartPluginIn(fs::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(u"QD &Shift Lyrics..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    // quarters fall below the shortest: the centred syllables' shift
    SetText(*dialog, RowField(ShiftLyricsOptionRows(), "shortest"), u"4096");
    SetText(*dialog, RowField(ShiftLyricsOptionRows(), "plainShift"), u"3");
    for (const char* row : {"verses", "chorus", "section"})
      SetCheck(*dialog, RowField(ShiftLyricsOptionRows(), row), true);
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(Offsets(kTagChorusAssign, {1, 2, 3, 4}), row.offsets);
    StopPluginAndDialogs();
  }
}

}  // namespace
