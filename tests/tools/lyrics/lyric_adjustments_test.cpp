// Adjustments, Baselines and Assignments from the menu: the reset of offsets
// and layout bits, the baselines of pages 2 and 3 (piece, staff and system
// baselines, older hosts' tags, clearing the staves' baselines, centring
// between staves, the push-down below low notes and ties) and the copies of
// verse syllables.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <win_standin.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/host_globals.h"
#include "lyric_test_support.h"
#include "menu_driver.h"
#include "tools/lyrics/lyric_baselines.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

// Fields of utility 56.
constexpr int kHorizontal = 0;
constexpr int kAlignment = 2;
constexpr int kSetPiece = 4;
constexpr int kClearStaff = 7;
constexpr int kSystemOffsets = 8;
constexpr int kScrollView = 11;
constexpr int kCentre = 12;
constexpr int kIgnoreTies = 19;
constexpr int kChoruses = 25;
// Fields of utility 88.
constexpr int kFirstTo = 1;
constexpr int kLastTo = 2;

class LyricAdjustmentsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static TDActOpt* Open(const std::u16string& item) {
    EXPECT_TRUE(ChooseMenuItem(item));
    return ModelessOptionsDialog();
  }
  static void Go(TDActOpt& dialog, int page) {
    ShowPage(dialog, page);
    ClickButton(dialog, u"Go");
  }
  // The baseline of lyric n of a kind (0 verse, 1 chorus, 2 section) at
  // (cmper1, cmper2) on a host of the year; nothing when there is none.
  static std::optional<int> Baseline(int kind, int n, int cmper1, int cmper2, int year = 2025) {
    const BaselinePlace place = BaselinePlaceOf(kind, n, year);
    const auto record = testkit::RecordAs<EDTLyricBaseline>(
        place.tag, fs::DetailKey(static_cast<uint16_t>(cmper1), static_cast<uint16_t>(cmper2),
                                 static_cast<int16_t>(place.index)));
    if (!record) return std::nullopt;
    EXPECT_EQ(record->lyric, n);
    return record->baseline;
  }
  static void PutBaseline(int kind, int n, int cmper1, int cmper2, int value) {
    const BaselinePlace place = BaselinePlaceOf(kind, n, 2025);
    EDTLyricBaseline record{};
    record.baseline = value;
    record.lyric = static_cast<int16_t>(n);
    testkit::PutRecordAs(place.tag,
                         fs::DetailKey(static_cast<uint16_t>(cmper1), static_cast<uint16_t>(cmper2),
                                       static_cast<int16_t>(place.index)),
                         record);
  }
};

// Only "Lyrics alignment settings": bits 8-9 of each 'edLE' word go, the
// offsets stay; with choruses off their syllables are not touched.
TEST_F(LyricAdjustmentsTest, ResetClearsOnlyWhatItsChecksNameOnTheChosenKinds) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c4/w@100000").Build();
  PutText(kTagRawTextVerse, 1, u"la");
  PutText(kTagRawTextChorus, 1, u"lo");
  EDTLyricAssign verse = Assignment(1, 1, 7);
  verse.vOffset = -3;
  PutAssignment(kTagVerseAssign, 1, 0, verse);
  PutAssignment(kTagChorusAssign, 1, 0, Assignment(1, 1, 9));
  EDTLyricEntryDetail layout{};
  layout.layout = 0x0302;
  testkit::PutRecordAs(kTagLyricEntryDetail, fs::EntryDetailKey(1, 0), layout);
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
  ASSERT_NE(dialog, nullptr);
  SetCheck(*dialog, kAlignment, true);
  Go(*dialog, 1);
  EXPECT_EQ(testkit::EntryDetailAs<EDTLyricEntryDetail>(kTagLyricEntryDetail, 1)->layout, 0x0002);
  EXPECT_EQ(Assignments(kTagVerseAssign, 1).at(0).hOffset, 7);
  EXPECT_EQ(Assignments(kTagVerseAssign, 1).at(0).vOffset, -3);

  SetCheck(*dialog, kAlignment, false);
  SetCheck(*dialog, kHorizontal, true);
  ShowPage(*dialog, 4);
  SetCheck(*dialog, kChoruses, false);
  Go(*dialog, 4);
  EXPECT_EQ(Assignments(kTagVerseAssign, 1).at(0).hOffset, 0);
  EXPECT_EQ(Assignments(kTagVerseAssign, 1).at(0).vOffset, -3);
  EXPECT_EQ(Assignments(kTagChorusAssign, 1).at(0).hOffset, 9) << "choruses off";
  EXPECT_EQ(fs::UndoSteps(), (std::vector<std::u16string>{u"QD Adjustments, Baselines", u"QD Adjustments, Baselines"}));
}

// Page 2 with "Set 'piece' baselines": -144, -198, -252 ... for lyric
// numbers 1 to 100 of every kind; older hosts keep them under tags of their
// own (before 2006 the lyric number in the tag, index 0).
TEST_F(LyricAdjustmentsTest, PieceBaselinesStepDownByTheDistanceBetweenLyrics) {
  struct Row {
    int year;
  } rows[] = {{2025}, {2006}, {2005}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.year);
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c4/w").Build();
    StartPluginIn(fs::Language::English);
    Host.FinaleVersion = row.year;
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 2);
    SetCheck(*dialog, kSetPiece, true);
    Go(*dialog, 2);
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(Baseline(kind, 1, 0, 0, row.year), -144);
      EXPECT_EQ(Baseline(kind, 2, 0, 0, row.year), -198);
      EXPECT_EQ(Baseline(kind, 3, 0, 0, row.year), -252);
      EXPECT_EQ(Baseline(kind, 100, 0, 0, row.year), -144 - 99 * 54);
      EXPECT_EQ(Baseline(kind, 101, 0, 0, row.year), std::nullopt);
    }
    StopPluginAndDialogs();
  }
}

// Page 2 with system offsets of 0 and 0: the region's system baselines go,
// every lyric number of them (deleting one leaves the others where they
// are), and with "Include scroll view, staff sets" those of systems 65500 to
// 65535; a system outside the region keeps its own.
TEST_F(LyricAdjustmentsTest, ZeroSystemOffsetsDeleteTheRegionsSystemBaselines) {
  fs::SetLayoutGeometry({480, 4});
  testkit::ScoreBuilder().Measures(4).Staff("Voice").Layer(1, "c4/w | c4/w | c4/w | c4/w").Build();
  FX_UpdateLayout(0, 0, kVersionCurrent);
  for (int n = 1; n <= 4; ++n)
    for (int system : {1, 2, 65500, 65535}) PutBaseline(0, n, system, 1, -10 * n);
  StartPluginIn(fs::Language::English);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 2);
  SetCheck(*dialog, kSystemOffsets, true);
  SetCheck(*dialog, kScrollView, true);
  Go(*dialog, 2);
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Baseline(0, n, 1, 1), std::nullopt);
    EXPECT_EQ(Baseline(0, n, 65500, 1), std::nullopt);
    EXPECT_EQ(Baseline(0, n, 65535, 1), std::nullopt);
    EXPECT_EQ(Baseline(0, n, 2, 1), -10 * n) << "system 2 lies outside the region";
  }
}

// Page 2 with "Clear main instrument-specific baseline": the baselines of the
// region's staves go, every lyric number of every kind; another staff's, the
// piece's and the systems' stay.
TEST_F(LyricAdjustmentsTest, ClearingStaffBaselinesTakesOnlyThoseOfTheRegionsStaves) {
  testkit::ScoreBuilder().Measures(1).Staff("Soprano").Layer(1, "c5/w").Staff("Alto").Layer(1, "a4/w").Build();
  FX_UpdateLayout(0, 0, kVersionCurrent);
  for (int kind = 0; kind < 3; ++kind)
    for (int n = 1; n <= 3; ++n) {
      PutBaseline(kind, n, 0, 1, -10 * n);
      PutBaseline(kind, n, 0, 2, -20 * n);
      PutBaseline(kind, n, 0, 0, -30 * n);
      PutBaseline(kind, n, 1, 1, -40 * n);
    }
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 2);
  SetCheck(*dialog, kClearStaff, true);
  Go(*dialog, 2);
  for (int kind = 0; kind < 3; ++kind)
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", lyric " + std::to_string(n));
      EXPECT_EQ(Baseline(kind, n, 0, 1), std::nullopt);
      EXPECT_EQ(Baseline(kind, n, 0, 2), -20 * n) << "the staff outside the region";
      EXPECT_EQ(Baseline(kind, n, 0, 0), -30 * n) << "the piece's";
      EXPECT_EQ(Baseline(kind, n, 1, 1), -40 * n) << "the system's";
    }
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Adjustments, Baselines"});
}

// Page 2 with "Vertically center lyrics between staves": the soprano's
// lowest item (c4, 120 below its top line) and the alto's highest (g5, its
// notehead reaching 36 above the top line, the staff's top line 300 lower)
// leave d = -264; the system baselines of the upper staff are
// (-120 - 264 + 46) / 2 + 144 = -25 for every lyric number, raised by half a
// verse distance per verse the upper staff's lyrics span; the staff's own
// baselines go. The last staff of the region gets none, nor does a staff
// whose next one lies 5000 or more below.
TEST_F(LyricAdjustmentsTest, CentringPutsTheLyricsBetweenAStaffAndTheNext) {
  struct Row {
    const char* what;
    int altoTop;  // the alto's top line in the system
    std::vector<int> verses;
    std::optional<int> baseline;
  } rows[] = {
      {"no lyrics", -300, {}, -25},
      {"one verse", -300, {1}, -25},
      {"verses 1 and 3: one distance higher", -300, {1, 3}, -25 + 54},
      {"the next staff 6000 below: none", -6000, {1}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Soprano").Layer(1, row.verses.empty() ? "c4/w" : "c4/w@100000")
        .Staff("Alto").Layer(1, "g5/w")
        .Build();
    EDTInstrumentUsed alto = testkit::OtherAs<EDTInstrumentUsed>(kTagInstrumentUsed, 0, 1).value();
    ASSERT_EQ(alto.staff, 2);
    alto.position = row.altoTop;
    testkit::PutRecordAs(kTagInstrumentUsed, fs::OtherKey(0, 1), alto);
    FX_UpdateLayout(0, 0, kVersionCurrent);
    for (size_t i = 0; i < row.verses.size(); ++i) {
      PutText(kTagRawTextVerse, row.verses[i], u"la");
      PutAssignment(kTagVerseAssign, 1, static_cast<int>(i), Assignment(row.verses[i], 1));
    }
    PutBaseline(0, 1, 0, 1, -77);
    PutBaseline(0, 1, 1, 2, -88);
    StartPluginIn(fs::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 2);
    SetCheck(*dialog, kCentre, true);
    Go(*dialog, 2);
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(Baseline(kind, 1, 1, 1), row.baseline);
      EXPECT_EQ(Baseline(kind, 100, 1, 1), row.baseline) << "the same for every lyric number";
    }
    EXPECT_EQ(Baseline(0, 1, 1, 2), -88) << "the region's last staff";
    EXPECT_EQ(Baseline(0, 1, 0, 1), std::nullopt) << "the staff's own baseline";
    StopPluginAndDialogs();
  }
}

// Page 3 with the defaults: a lowest note at -120 (two steps below the fifth
// line) pushes the system baselines to -24; a syllable in the "less space"
// list takes 5 off; the metrics' scale 0 counts as 1:1.
TEST_F(LyricAdjustmentsTest, LowNotesPushTheSystemBaselinesDown) {
  struct Row {
    const char* what;
    const char16_t* syllable;
    int32_t scale;
    int baseline;
  } rows[] = {
      {"a word", u"la", 10000, -24},
      {"a comma", u",", 10000, -19},
      {"scale 0", u"la", 0, -24},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c4/h@100000 g4/h").Build();
    fs::SetMetricsScale(row.scale);
    FX_UpdateLayout(0, 0, kVersionCurrent);
    PutText(kTagRawTextVerse, 1, row.syllable);
    PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
    StartPluginIn(fs::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
    ASSERT_NE(dialog, nullptr);
    Go(*dialog, 3);
    EXPECT_EQ(Baseline(0, 1, 1, 1), row.baseline);
    EXPECT_EQ(Baseline(1, 100, 1, 1), row.baseline);
    StopPluginAndDialogs();
  }
}

// A tied note below the tie limit: the baselines go below the tie, the entry
// is marked as having tie alterations, and the note's tie gets the default
// shape adjusted by the page's H, V and height; a tie record of another note
// of the entry stays where it is, the new one is added beside it.
TEST_F(LyricAdjustmentsTest, ATieUnderALowNoteGetsItsShapeBesideTheOtherNotesTies) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "<c4 g4>/h~ <c4 g4>/h").Build();
  FX_UpdateLayout(0, 0, kVersionCurrent);
  const EXENTRY tied = fs::GetCell(1, 1, 0).at(0);
  EDTTieMods other{};
  other.noteID = tied.notes[1].noteID;
  other.flags = 0x1234;
  testkit::PutRecordAs(kTagTieStart, fs::EntryDetailKey(tied.entryNumber, 0), other);
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Open(u"QD &Adjustments, Baselines...");
  ASSERT_NE(dialog, nullptr);
  Go(*dialog, 3);
  // Tie limit 12 above the fifth line: 12 + 120 - 96 = 36 below it, less 5
  // for a note without a syllable (it takes no room).
  EXPECT_EQ(Baseline(0, 1, 1, 1), -31);
  EXPECT_NE(fs::GetCell(1, 1, 0).at(0).flags & kEntryHasTieAlterations, 0u);
  const auto ties = testkit::EntryDetailsAs<EDTTieMods>(kTagTieStart, tied.entryNumber);
  ASSERT_EQ(ties.size(), 2u);
  EXPECT_EQ(ties[0].noteID, other.noteID);
  EXPECT_EQ(ties[0].flags, 0x1234) << "the other note's record is kept";
  int16_t words[15];
  std::memcpy(words, &ties[1], sizeof words);
  // Placement and contour preferences are zeros here: only the fixed words and
  // the page's corrections (H 6, V 4, height 4) show.
  EXPECT_EQ(std::vector<int16_t>(words, words + 15),
            (std::vector<int16_t>{tied.notes[0].noteID, 6, -6, 2, 1, 0, 4, 4, 0x5005, 0x5005, 0, -4, 0, -4, 0x4000}));

  // Without "Ignore previous tie adjustments" an existing record keeps its
  // shape and takes the corrections again.
  SetCheck(*dialog, kIgnoreTies, false);
  Go(*dialog, 3);
  const auto again = testkit::EntryDetailsAs<EDTTieMods>(kTagTieStart, tied.entryNumber);
  ASSERT_EQ(again.size(), 2u);
  std::memcpy(words, &again[1], sizeof words);
  EXPECT_EQ(words[1], 12);
  EXPECT_EQ(words[2], -12);
}

// Verse 1 copied to verses 2 to 4; a second run adds nothing; a range that
// ends before it starts copies nothing; verse numbers below 1 are passed over.
TEST_F(LyricAdjustmentsTest, AssignmentsCopyAVerseSyllableOnceToEachVerseOfTheRange) {
  testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, "c4/h@100000 d4/h@100000").Build();
  PutText(kTagRawTextVerse, 1, u"la li");
  PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1, 4, 30));
  PutAssignment(kTagVerseAssign, 2, 0, Assignment(3, 2));
  auto verses = [](int32_t entry) {
    std::vector<std::pair<int, int>> found;
    for (const EDTLyricAssign& record : Assignments(kTagVerseAssign, entry))
      found.emplace_back(record.lyric, record.syllable);
    return found;
  };
  StartPluginIn(fs::Language::English);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  TDActOpt* dialog = Open(u"QD Assignments...");
  ASSERT_NE(dialog, nullptr);
  using P = std::vector<std::pair<int, int>>;
  struct Row {
    const char* what;
    const char16_t *firstTo, *lastTo;
    P first;
  } rows[] = {
      {"the defaults", u"2", u"4", P{{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"again: nothing more", u"2", u"4", P{{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"a range ending before its start", u"6", u"5", P{{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"from verse 0", u"0", u"5", P{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetText(*dialog, kFirstTo, row.firstTo);
    SetText(*dialog, kLastTo, row.lastTo);
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(verses(1), row.first);
    EXPECT_EQ(verses(2), (P{{3, 2}})) << "an entry without verse 1";
  }
  const EDTLyricAssign copy = Assignments(kTagVerseAssign, 1).at(1);
  EXPECT_EQ(copy.hOffset, 4);
  EXPECT_EQ(copy.extension, 30);
  EXPECT_EQ(fs::UndoSteps().back(), u"QD Assignments");
}

}  // namespace
