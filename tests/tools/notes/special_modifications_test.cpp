// Special Modifications the way the user runs it: "QD &Special
// Modifications..." from the Plug-ins menu, a page chosen, its options set
// and Go pressed: notes and entries found and changed (page 1), smart shapes
// changed (page 2), durations made to look otherwise and beam groups
// bracketed (page 3).
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "saved_document.h"

namespace {

constexpr int kPageSearch = 1;
constexpr int kPageShapes = 2;
constexpr int kPageDurations = 3;
// Page 1.
constexpr int kPitch = 0;
constexpr int kNthFromTop = 1;
constexpr int kAllRests = 2;
constexpr int kHide = 6;
constexpr int kHeadSize = 8;
constexpr int kNotehead = 10;
constexpr int kErase = 11;
constexpr int kKeepOnly = 12;
// Page 2.
constexpr int kSearchType = 13;
constexpr int kReplaceType = 14;
constexpr int kPositionFactor = 17;
// Page 3.
constexpr int kLookLike = 18;
constexpr int kOnlyBeamed = 20;
constexpr int kBrackets = 22;

class SpecialModificationsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void Build(const std::string& music) {
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, music).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  // Opens the dialog (once), shows `page`, lets `set` fill in the options and
  // presses Go.
  static void Run(int page, const std::function<void(TDActOpt&)>& set) {
    if (ModelessOptionsDialog() == nullptr) {
      ASSERT_TRUE(ChooseMenuItem(u"QD &Special Modifications..."));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, page);
    // The dialog comes back with the options of the run before.
    vcl_standin::UserClick(dialog->DefaultBtn);
    set(*dialog);
    ClickButton(*dialog, u"Go");
  }
  static std::string Music() {
    const std::string dump = scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 1);
    const size_t at = dump.find("m1 L1  ");
    return at == std::string::npos ? dump : dump.substr(at + 7, dump.find('\n', at) - at - 7);
  }
  // What page 3 leaves, the measure timed by its tuplets: it keeps its length
  // (the last entry ends with it, the dump finds it neither over nor short),
  // and the document is saved and opens again as it was.
  static void ExpectSavedAndOpenedAgain(const scoredoc::ScoreDocument& edited) {
    const EXENTRY last = finale_standin::GetCell(1, 1, 0).back();
    EXPECT_EQ(last.position + last.actualDuration, 4096);
    const std::string dump = scoredoc::DumpMusic(edited, 1, 1);
    EXPECT_EQ(dump.find("EDU)"), std::string::npos) << dump;
    ExpectSavedAndReadBack(edited);
  }
  // Page 3 run twice on `music` with `set`: the music after each run (each
  // saved and opened again), then every run undone.
  struct DurationsRow {
    const char* what;
    std::string music;
    std::string once;   // the music after the first run
    std::string twice;  // and after the second
  };
  static void RunDurationsTwice(const DurationsRow& row, const std::function<void(TDActOpt&)>& set) {
    SCOPED_TRACE(row.what);
    Build(row.music);
    const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
    const size_t steps = finale_standin::DoneUndoSteps();
    StartPluginIn(finale_standin::Language::English);
    for (const std::string& expected : {row.once, row.twice}) {
      Run(kPageDurations, set);
      EXPECT_EQ(Music(), expected);
      ExpectSavedAndOpenedAgain(scoredoc::CaptureCurrentDocument(true));
    }
    const scoredoc::ScoreDocument edited = scoredoc::CaptureCurrentDocument(true);
    StopPluginAndDialogs();
    while (finale_standin::DoneUndoSteps() > steps) ASSERT_TRUE(finale_standin::Undo());
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "every run undone";
    ASSERT_NO_THROW(scoredoc::InstallScoreDocument(scoredoc::ReadScoreDocument(scoredoc::WriteScoreDocument(edited),
                                                                               "saved.json"),
                                                   "saved.json"));
    EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), edited) << "the saved document opens as it was saved";
  }
};

// Page 1: which entries the criteria take whole and what the actions do.
TEST_F(SpecialModificationsTest, SearchAndModify) {
  struct Row {
    const char* what;
    std::string music;
    std::function<void(TDActOpt&)> set;
    std::string after;
  } rows[] = {
      {"C4 hidden: only entries whose every note is C4", "c4/q <c4 e4>/q c4/q r/q",
       [](TDActOpt& d) {
         SetText(d, kPitch, u"C4");
         SetCheck(d, kHide, true);
       },
       "c4/q@8000 <c4 e4>/q c4/q@8000 r/q"},
      {"\"All rests\" hides the rests", "c4/q r/q c4/h",
       [](TDActOpt& d) {
         SetCheck(d, kAllRests, true);
         SetCheck(d, kHide, true);
       },
       "c4/q r/q@8000 c4/h"},
      {"keep only the middle note", "<c4 e4 g4>/h <d4 f4 a4>/h",
       [](TDActOpt& d) {
         SetText(d, kPitch, u"E4");
         SetCheck(d, kKeepOnly, true);
       },
       "e4/h r/h"},  // nothing to set on the kept note: no notehead record; the rest floats
      {"erase the top note of each chord", "<c4 e4 g4>/h d4/h",
       [](TDActOpt& d) {
         SetText(d, kNthFromTop, u"1");
         SetCheck(d, kErase, true);
       },
       "<c4 e4>/h r/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build(row.music);
    StartPluginIn(finale_standin::Language::English);
    Run(kPageSearch, row.set);
    EXPECT_EQ(Music(), row.after);
    StopPluginAndDialogs();
  }
}

// A note holds one notehead record, never an empty or zero-sized one: keep
// only writes none, a new character alone comes at full size, and a record
// there is updated.
TEST_F(SpecialModificationsTest, NoteheadRecordsAreOnePerNoteAndNeverEmpty) {
  struct Row {
    const char* what;
    bool existing;  // E4 has a record of size 80 before the run
    std::function<void(TDActOpt&)> set;
    int records;  // of the kept entry after the run
    int size;     // of E4's record
  } rows[] = {
      {"keep only", false, [](TDActOpt& d) { SetCheck(d, kKeepOnly, true); }, 0, 0},
      {"keep only, with a record", true, [](TDActOpt& d) { SetCheck(d, kKeepOnly, true); }, 1, 80},
      {"a notehead alone", false, [](TDActOpt& d) { SetText(d, kNotehead, u"5"); }, 1, 100},
      {"a notehead over a record", true, [](TDActOpt& d) { SetText(d, kNotehead, u"5"); }, 1, 80},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build("<c4 e4>/h r/h");
    const EXENTRY chord = finale_standin::GetCell(1, 1, 0)[0];
    const int16_t e4 = chord.notes[1].noteID;
    if (row.existing) {
      EDTNoteheadMods2002 record{};
      record.noteID = e4;
      record.sizePercent = 80;
      testkit::PutRecordAs(kTagNoteheadMods, finale_standin::EntryDetailKey(chord.entryNumber), record);
    }
    StartPluginIn(finale_standin::Language::English);
    Run(kPageSearch, [&row](TDActOpt& d) {
      SetText(d, kPitch, u"E4");
      row.set(d);
    });
    const std::vector<EDTNoteheadMods2002> records =
        testkit::EntryDetailsAs<EDTNoteheadMods2002>(kTagNoteheadMods, chord.entryNumber);
    ASSERT_EQ(static_cast<int>(records.size()), row.records);
    if (!records.empty()) {
      EXPECT_EQ(records[0].noteID, e4);
      EXPECT_EQ(+records[0].sizePercent, row.size);
    }
    StopPluginAndDialogs();
  }
}

// "Resize head" writes the selected note's notehead record; erasing marks the
// entry and those after it for an accidental check.
TEST_F(SpecialModificationsTest, ResizedHeadsAndErasedNotes) {
  Build("<c4 e4>/q d4/q r/h");
  StartPluginIn(finale_standin::Language::English);
  Run(kPageSearch, [](TDActOpt& d) {
    SetText(d, kPitch, u"E4");
    SetText(d, kHeadSize, u"70");
  });
  const std::vector<EXENTRY> m1 = finale_standin::GetCell(1, 1, 0);
  const auto head = testkit::EntryDetailAs<EDTNoteheadMods2002>(kTagNoteheadMods, m1[0].entryNumber);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(+head->noteID, m1[0].notes[1].noteID) << "E4, the upper note";
  EXPECT_EQ(+head->sizePercent, 70);
  EXPECT_EQ(m1[0].flags & kEntryHasNoteDetails, kEntryHasNoteDetails);
  EXPECT_EQ(m1[0].flags2 & kEntry2CheckAccidentals, 0) << "nothing erased";

  Run(kPageSearch, [](TDActOpt& d) {
    SetText(d, kPitch, u"E4");
    SetCheck(d, kErase, true);
  });
  const std::vector<EXENTRY> after = finale_standin::GetCell(1, 1, 0);
  EXPECT_EQ(+after[0].noteCount, 1);
  for (const EXENTRY& e : after) EXPECT_EQ(e.flags2 & kEntry2CheckAccidentals, kEntry2CheckAccidentals);
}

// Page 3: a quarter made to look like an eighth keeps its length through a
// tuplet, once; a beam group gets a bracket over it.
TEST_F(SpecialModificationsTest, DurationsLookOtherwiseAndBeamGroupsGetBrackets) {
  Build("c5/q d5/q r/h");
  StartPluginIn(finale_standin::Language::English);
  auto lookLikeEighths = [](TDActOpt& d) {
    SetText(d, kLookLike, u"512");
    SetCheck(d, kOnlyBeamed, false);
  };
  Run(kPageDurations, lookLikeEighths);
  const std::string once = Music();
  EXPECT_EQ(once, "1:1/q(c5/e) 1:1/q(d5/e) r/h");
  Run(kPageDurations, lookLikeEighths);
  EXPECT_EQ(Music(), once) << "a second run changes nothing";
  const int32_t first = finale_standin::GetCell(1, 1, 0)[0].entryNumber;
  EXPECT_FALSE(testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, first, 1).has_value());
  StopPluginAndDialogs();

  Build("c5/e@800 d5/e e5/e f5/e r/h");
  StartPluginIn(finale_standin::Language::English);
  Run(kPageDurations, [](TDActOpt& d) { SetCheck(d, kBrackets, true); });
  const auto bracket =
      testkit::EntryDetailAs<EDTTuplet2005>(kTagTuplet, finale_standin::GetCell(1, 1, 0)[0].entryNumber);
  ASSERT_TRUE(bracket.has_value());
  EXPECT_EQ((std::vector<int>{bracket->count, bracket->unit, bracket->inTheTimeOf, bracket->referenceUnit}),
            (std::vector<int>{1, 2048, 1, 2048}));
  EXPECT_EQ((std::vector<int>{bracket->hPos, bracket->vPos, bracket->flags, bracket->leftHook, bracket->rightHook}),
            (std::vector<int>{12, 100, 0x24B0, -20, -20}));
}

// Page 3 in measures with tuplets: a note made to look like an eighth gets a
// tuplet in the time of its written value, nested inside those it lies in.
// Finale nests the tuplets that start on one entry by the time they take, so
// the first note of a tuplet that plays its notes faster than written (two
// halves in the time of a quarter) keeps its look: a tuplet in the time of
// its half would be read around the quarter's. Nothing is left that could
// not be saved, and a second run changes nothing.
TEST_F(SpecialModificationsTest, WhatDurationsLeaveInTupletsIsSavedAndOpensAgain) {
  const DurationsRow rows[] = {
      {"no tuplet", "c5/q d5/q e5/h", "1:1/q(c5/e) 1:1/q(d5/e) 1:1/h(e5/e)", ""},
      {"a triplet", "3:2(c5/q d5/q e5/q) r/h", "3/q:2(1:1/q(c5/e) 1:1/q(d5/e) 1:1/q(e5/e)) r/h", ""},
      {"a triplet in a triplet", "3/q:2(3:2(c5/s d5/s e5/s) f5/q g5/q a5/e) r/h",
       "3/q:2(3/s:2(1:1/s(c5/e) 1:1/s(d5/e) 1:1/s(e5/e)) 1:1/q(f5/e) 1:1/q(g5/e) a5/e) r/h", ""},
      {"a duplet", "2:3(c5/q d5/q) r/q", "2/q:3(1:1/q(c5/e) 1:1/q(d5/e)) r/q", ""},
      {"two halves in the time of a quarter", "2:1/q(c5/h d5/h) r/q r/h", "2:1/q(c5/h 1:1/h(d5/e)) r/q r/h", ""},
      {"two quarters in the time of one", "2:1(c5/q d5/q) r/q r/h", "2/q:1(1:1/q(c5/e) 1:1/q(d5/e)) r/q r/h", ""},
      {"a faster tuplet in a triplet", "3/e:2(2:2/e(c5/q d5/q) e5/e) r/q r/h",
       "3:2(2/q:2/e(1:1/q(c5/e) 1:1/q(d5/e)) e5/e) r/q r/h", ""},
  };
  for (DurationsRow row : rows) {
    row.twice = row.once;
    RunDurationsTwice(row, [](TDActOpt& d) { SetCheck(d, kOnlyBeamed, false); });
  }
}

// A beam group's bracket is a tuplet of one note in the time of one, as long
// as the group sounds; it is made only where it closes with one of the
// group's notes. In a duplet of eighths the group sounds longer than it is
// written and no bracket fits; around a triplet, or where Finale reads it
// inside a triplet, it does. A second run brackets the group again. In a
// tuplet of two eighths in the time of one the bracket holds the first note
// alone; made to look like a sixteenth, that note takes the bracket as its
// tuplet, and the next run's bracket would no longer close.
TEST_F(SpecialModificationsTest, BracketsAreMadeOnlyWhereTheyClose) {
  const struct {
    DurationsRow row;
    const char16_t* lookLike;
  } rows[] = {
      {{"no tuplet", "c5/e@800 d5/e e5/e f5/e r/h", "1/h:1(c5/e@800 d5/e e5/e f5/e) r/h",
        "1/h:1(1/h:1(c5/e@800 d5/e e5/e f5/e)) r/h"},
       u"512"},
      {{"a group that ends in a triplet", "c5/e@800 3:2(d5/e e5/e f5/e) r/q r/q.",
        "1/q.:1(c5/e@800 3:2(d5/e e5/e f5/e)) r/q r/q.", "1/q.:1(1/q.:1(c5/e@800 3:2(d5/e e5/e f5/e))) r/q r/q."},
       u"512"},
      {{"a triplet", "3:2(c5/e@800 d5/e e5/e) r/q r/h", "3:2(1/q:1(c5/e@800 d5/e) e5/e) r/q r/h",
        "3:2(1/q:1(1/q:1(c5/e@800 d5/e)) e5/e) r/q r/h"},
       u"512"},
      {{"a duplet", "2:3/e(c5/e@800 d5/e) r/e r/h", "2:3(c5/e@800 d5/e) r/e r/h", "2:3(c5/e@800 d5/e) r/e r/h"},
       u"512"},
      {{"two eighths in the time of one, the first made to look like a sixteenth", "2:1(c5/e@800 d5/e) r/e r/q r/h",
        "2/e:1(1:1/e(c5/s@800) d5/e) r/e r/q r/h", "2/e:1(1:1/e(c5/s@800) d5/e) r/e r/q r/h"},
       u"256"},
  };
  for (const auto& [row, lookLike] : rows) {
    RunDurationsTwice(row, [lookLike](TDActOpt& d) {
      SetCheck(d, kBrackets, true);
      SetText(d, kLookLike, lookLike);
    });
  }
}

// Page 2: the formula scales the positions of measure-attached shapes that
// start in the region; entry-attached shapes keep theirs; a type is replaced.
TEST_F(SpecialModificationsTest, SmartShapesAreScaledAndRetyped) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Flute")
      .Layer(1, "c5/q d5/q e5/q f5/q | g5/w")
      .SmartShape({.number = 1, .type = 3, .start = {1, 1, 256}, .end = {1, 1, 1024}})
      .SmartShape({.number = 2, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 3}})
      .SmartShape({.number = 3, .type = 2, .start = {1, 2, 512}, .end = {1, 2, 1024}})
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  StartPluginIn(finale_standin::Language::English);
  Run(kPageShapes, [](TDActOpt& d) {
    SetText(d, kSearchType, u"3");
    SetText(d, kReplaceType, u"2");
    SetText(d, kPositionFactor, u"2");
  });
  const auto hairpin = testkit::ShapeRecord(1);
  const auto slur = testkit::ShapeRecord(2);
  const auto outside = testkit::ShapeRecord(3);
  ASSERT_TRUE(hairpin && slur && outside);
  EXPECT_EQ(+hairpin->type, 2) << "a crescendo becomes a decrescendo";
  EXPECT_EQ(+hairpin->start.endPoint.position, 512);
  EXPECT_EQ(+hairpin->end.endPoint.position, 2048);
  EXPECT_EQ(+slur->start.endPoint.position, 1) << "entries keep their numbers";
  EXPECT_EQ(+slur->end.endPoint.position, 3);
  EXPECT_EQ(+outside->start.endPoint.position, 512) << "starts outside the region";
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Special Modifications");
}

}  // namespace
