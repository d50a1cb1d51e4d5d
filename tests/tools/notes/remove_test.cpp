// Remove the way the user runs it: "QD Re&move..." from the Plug-ins menu,
// one of its pages chosen, its options set and Go pressed; and the chance
// with which notes turn into rests across the region.
#include "tools/notes/remove.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"

namespace {

constexpr int kPageAdjustments = 1;
constexpr int kPageNotes = 2;
constexpr int kPageStemsOrRests = 3;
constexpr int kFloatRests = 0;
constexpr int kHorizontalOffsets = 1;
constexpr int kStemAlterations = 2;
constexpr int kBeamAlterations = 3;
constexpr int kConvertNotes = 4;
constexpr int kLeftPercentage = 5;
constexpr int kRightPercentage = 6;
constexpr int kRemoveStems = 7;
constexpr int kUnbeam = 8;
constexpr int kHiddenRests = 9;

std::u16string Digits(int n) {
  const std::string s = std::to_string(n);
  return {s.begin(), s.end()};
}

class RemoveTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void Build(const std::string& music, int measures = 1) {
    testkit::ScoreBuilder().Measures(measures).Staff("Piano").Layer(1, music).Build();
    Select(1, 0, measures, kEndOfMeasure, 1, 1);
  }
  // Opens Remove, shows `page`, lets `set` fill in the options and presses Go.
  static void Run(int page, const std::function<void(TDActOpt&)>& set) {
    ASSERT_TRUE(ChooseMenuItem(u"QD Re&move..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, page);
    set(*dialog);
    ClickButton(*dialog, u"Go");
    StopPluginAndDialogs();
    StartPluginIn(finale_standin::Language::English);
  }
  static std::vector<EXENTRY> Cell(int measure = 1) {
    return finale_standin::GetCell(1, static_cast<int16_t>(measure), 0);
  }
  static bool HasRecord(EXTAG tag, int32_t entry) {
    return finale_standin::GetRecord(tag, finale_standin::EntryDetailKey(entry)).has_value();
  }
};

TEST_F(RemoveTest, TheChanceRampsFromTheLeftToTheRightPercentage) {
  struct Row {
    int left, right, measure, first, last, percent;
  } rows[] = {
      {100, 0, 1, 1, 11, 100}, {100, 0, 6, 1, 11, 50}, {100, 0, 11, 1, 11, 0}, {0, 100, 4, 1, 11, 30},
      {100, 0, 5, 5, 5, 50},   {30, 71, 9, 9, 9, 50},  {0, 0, 3, 1, 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.left << ".." << r.right << " at " << r.measure << " of " << r.first << "-"
                                    << r.last);
    EXPECT_EQ(RemovePercentage(r.left, r.right, r.measure, r.first, r.last), r.percent);
  }
}

// Page 2: 0 % keeps every note, 100 % converts every one; over a ramp the
// first measure loses all its notes, the last keeps all.
TEST_F(RemoveTest, ConvertingNotesToRestsFollowsThePercentages) {
  struct Row {
    const char* what;
    int left, right;
    std::vector<int> notesLeft;  // note entries left per measure
  } rows[] = {
      {"0 % everywhere", 0, 0, {4, 4, 4}},
      {"100 % everywhere", 100, 100, {0, 0, 0}},
      {"from 100 % down to 0 %", 100, 0, {0, -1, 4}},  // -1: chance
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build("c4/q d4/q e4/q f4/q | g4/q a4/q b4/q c5/q | d5/q e5/q f5/q g5/q", 3);
    StartPluginIn(finale_standin::Language::English);
    Run(kPageNotes, [&row](TDActOpt& dialog) {
      SetCheck(dialog, kConvertNotes, true);
      SetText(dialog, kLeftPercentage, Digits(row.left));
      SetText(dialog, kRightPercentage, Digits(row.right));
    });
    for (int m = 1; m <= 3; ++m) {
      if (row.notesLeft[static_cast<size_t>(m - 1)] < 0) continue;
      int notes = 0;
      for (const EXENTRY& e : Cell(m)) {
        if ((e.flags & kEntryHasNotes) != 0) {
          ++notes;
        } else {
          EXPECT_LE(+e.noteCount, 1) << "at most the record the call layer gives a rest";
        }
      }
      EXPECT_EQ(notes, row.notesLeft[static_cast<size_t>(m - 1)]) << "measure " << m;
    }
    StopPluginAndDialogs();
  }
}

// Page 1, one option at a time, on a placed rest, an entry moved aside and
// entries with stem and beam alterations.
TEST_F(RemoveTest, EachAdjustmentGoesOnItsOwn) {
  struct Row {
    const char* what;
    int option;
    bool floating;       // the rest floats again
    bool offsetZero;     // the note's horizontal offset is 0
    bool stemGone;       // 'edST' of the entry with stem details is gone
    bool beamsGone;      // its 'edBH' and 'edBL' are gone
  } rows[] = {
      {"vertical displacements of rests", kFloatRests, true, false, false, false},
      {"horizontal displacements", kHorizontalOffsets, false, true, false, false},
      {"stem alterations", kStemAlterations, false, false, true, false},
      {"beam alterations", kBeamAlterations, false, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build("c4/q d4/q r/h");
    std::vector<EXENTRY> m1 = Cell();
    m1[0].hOffset = 30;
    m1[0].flags |= kEntryHasStemDetails;
    m1[2].flags &= ~kEntryFloatingRest;
    m1[2].noteCount = 1;
    m1[2].notes[0] = finale_standin::MakeNote(2);
    m1 = finale_standin::SetCell(1, 1, 0, m1);
    // The same alterations on an entry that does not say it has them.
    for (const EXENTRY& e : {m1[0], m1[1]})
      for (EXTAG tag : {kTagStemAlteration, kTagBeamAlterationUp, kTagBeamAlterationDown})
        finale_standin::PutRecord(tag, finale_standin::EntryDetailKey(e.entryNumber), std::vector<uint8_t>(10, 1));
    StartPluginIn(finale_standin::Language::English);
    // The dialog comes back with the options of the run before.
    Run(kPageAdjustments, [&row](TDActOpt& dialog) {
      for (int option : {kFloatRests, kHorizontalOffsets, kStemAlterations, kBeamAlterations})
        SetCheck(dialog, option, option == row.option);
    });

    const std::vector<EXENTRY> after = Cell();
    EXPECT_EQ((after[2].flags & kEntryFloatingRest) != 0, row.floating);
    // A floating rest holds the record the call layer gives it, at height 0.
    EXPECT_EQ(+after[2].noteCount, 1);
    if (row.floating) {
      EXPECT_EQ(+after[2].notes[0].displacement, 0);
    }
    EXPECT_EQ(+after[0].hOffset, row.offsetZero ? 0 : 30);
    EXPECT_EQ(HasRecord(kTagStemAlteration, after[0].entryNumber), !row.stemGone);
    EXPECT_EQ(HasRecord(kTagBeamAlterationUp, after[0].entryNumber), !row.beamsGone);
    EXPECT_EQ(HasRecord(kTagBeamAlterationDown, after[0].entryNumber), !row.beamsGone);
    for (EXTAG tag : {kTagStemAlteration, kTagBeamAlterationUp, kTagBeamAlterationDown})
      EXPECT_TRUE(HasRecord(tag, after[1].entryNumber)) << "no stem details: its records stay";
    StopPluginAndDialogs();
  }
}

// Page 3: hidden rests go and nothing else; stems go, and with them the
// beams between the entries.
TEST_F(RemoveTest, StemsOrRestsPage) {
  Build("c4/e d4/e r/q@8000 r/q e4/q");
  StartPluginIn(finale_standin::Language::English);
  Run(kPageStemsOrRests, [](TDActOpt& dialog) {
    SetCheck(dialog, kHiddenRests, true);
    SetCheck(dialog, kUnbeam, false);
  });
  const std::vector<EXENTRY> m1 = Cell();
  ASSERT_EQ(m1.size(), 4u) << "only the hidden rest is gone";
  EXPECT_EQ(m1[2].flags & kEntryHidden, 0u);
  EXPECT_EQ(m1[0].flags & kEntryBeamStart, 0u) << "nothing else changes";

  Run(kPageStemsOrRests, [](TDActOpt& dialog) {
    SetCheck(dialog, kRemoveStems, true);
    SetCheck(dialog, kUnbeam, true);
  });
  for (const EXENTRY& e : Cell()) {
    if ((e.flags & kEntryHasNotes) == 0) continue;
    EXPECT_EQ(e.flags & (kEntryHasStemDetails | kEntryBeamStart), kEntryHasStemDetails | kEntryBeamStart);
    for (EXTAG tag : {kTagStemUpCustom, kTagStemDownCustom}) {
      const auto custom = testkit::EntryDetailAs<EDTStemCustom>(tag, e.entryNumber);
      ASSERT_TRUE(custom.has_value());
      EXPECT_EQ(+custom->customFlag, 0);
    }
  }
  EXPECT_EQ(Cell()[2].flags & kEntryBeamStart, kEntryBeamStart) << "the entry after a note starts a beam";
}

}  // namespace
