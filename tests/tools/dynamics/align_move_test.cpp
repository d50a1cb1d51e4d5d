// Align/Move (utility 29) through Engine and from the menu: the alignment
// modes on a staff of two dynamics, the sides, the groups of measures, the
// straightening of hairpins, the staves it leaves alone and the keypad
// presets that run it without a dialog.
#include "tools/dynamics/align_move.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <vcl.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"
#include "model/smart_shape_records.h"
#include "model/text_expression_layouts.h"

namespace {

constexpr int kNearest = 0;
constexpr int kFarthest = 1;
constexpr int kAverage = 2;
constexpr int kToValue = 3;

constexpr uint16_t kPercussion = 0x2000;

struct Dynamic {
  std::string text;
  int measure;
  int vOffset;
};

class AlignMoveTest : public EngineTest {
 protected:
  // The vertical offsets of a measure's expressions, in their order.
  static std::vector<int> Heights(int measure) {
    std::vector<int> found;
    for (const EDTScoreExpression2009& record : Expressions(measure)) found.push_back(record.vOffset);
    return found;
  }
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // One staff of `measures` whole notes with these dynamics at position 0,
  // each its own definition in "Maestro" of category "Dynamics", placement
  // mode 2; the whole score selected.
  static void Build(int measures, const std::vector<Dynamic>& dynamics, uint16_t notationStyle = 0,
                    std::vector<scoredoc::SmartShape> shapes = {}) {
    testkit::ScoreBuilder b;
    std::string music = "c5/w";
    for (int m = 2; m <= measures; ++m) music += " | c5/w";
    b.Measures(measures).Staff("Flute").NotationStyle(notationStyle).Layer(1, music);
    int number = 0;
    for (const Dynamic& d : dynamics) {
      b.TextExpression({.text = d.text, .font = "Maestro", .size = 24, .category = 1, .placement = 2});
      b.Expression({.measure = d.measure, .staff = 1, .vOffset = d.vOffset, .definition = ++number});
    }
    for (scoredoc::SmartShape& shape : shapes) b.SmartShape(std::move(shape));
    b.Build();
    PutDynamicsCategory();
    Select(1, 0, measures, kEndOfMeasure, 1, 1);
  }
  // The defaults of the options table, with `changes` over them.
  int Run(const RowValues& changes) { return RunTool(run_, AlignMoveOptionRows(), changes); }
  // The field of Align/Move's row of that name in its dialog.
  static int Field(const char* row) { return RowField(AlignMoveOptionRows(), row); }
  // "p" at -80 in measure 1 and "f" at -120 in measure 2.
  static void TwoDynamics() { Build(2, {{"p", 1, -80}, {"f", 2, -120}}); }
};

TEST_F(AlignMoveTest, EachModeTakesBothDynamicsToOneHeight) {
  struct Row {
    const char* what;
    RowValues options;
    int expected;
  } rows[] = {
      {"to the average", {{"mode", kAverage}, {"avoidCollisions", 0}}, -100},
      {"to the nearest element", {{"mode", kNearest}, {"avoidCollisions", 0}}, -80},
      {"to the farthest element", {{"mode", kFarthest}, {"avoidCollisions", 0}}, -120},
      {"to the value on the right, 12 above the limit", {{"mode", kToValue}, {"move", 12}, {"avoidCollisions", 0}},
       -144},
      {"the average, kept off the staff lines", {{"mode", kAverage}, {"avoidCollisions", 1}}, -156},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TwoDynamics();
    ASSERT_EQ(Run(row.options), 1);
    EXPECT_EQ(Heights(1), std::vector<int>{row.expected});
    EXPECT_EQ(Heights(2), std::vector<int>{row.expected});
  }
}

TEST_F(AlignMoveTest, FromTheMenuOneUndoStepInEitherLanguageThatUndoTakesBack) {
  struct Case {
    finale_standin::Language menu;
    std::u16string item, go, title, avoidLabel;
  } cases[] = {{finale_standin::Language::English, u"QD &Align/Move...", u"Go", u"QD Align/Move",
                u"Avoid collisions with staff lines?"},
               {finale_standin::Language::German, u"QD &Ausrichten...", u"&Start", u"QD Ausrichten",
                u"Kollisionen mit dem Notensystem vermeiden?"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title.begin(), c.title.end()));
    TwoDynamics();
    StartPluginIn(c.menu);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(c.item));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 4);
    EXPECT_EQ(dialog->FieldLabels[Field("avoidCollisions")]->Caption(), UnicodeString(c.avoidLabel));
    SetCheck(*dialog, Field("avoidCollisions"), false);
    ClickButton(*dialog, c.go);
    EXPECT_EQ(Heights(1), std::vector<int>{-100});
    EXPECT_EQ(Heights(2), std::vector<int>{-100});
    EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{c.title});
    ASSERT_TRUE(finale_standin::Undo());
    EXPECT_EQ(Heights(1), std::vector<int>{-80});
    EXPECT_EQ(Heights(2), std::vector<int>{-120});
    StopPluginAndDialogs();
  }
}

// Alt with keypad "*" runs the saved options to the farthest element with no
// move; "+" and "-" move that far by the align step on top.
TEST_F(AlignMoveTest, TheKeypadPresetsRunTheSavedOptionsToTheFarthestElement) {
  struct Row {
    bool avoidCollisions;
    unsigned char key;
    int expected;
  } rows[] = {{false, VK_MULTIPLY, -120}, {true, VK_MULTIPLY, -156}, {false, VK_ADD, -120 + 15},
              {false, VK_SUBTRACT, -120 - 15}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.avoidCollisions) + " " + std::to_string(row.key));
    TwoDynamics();
    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    // Saving the options: a Go through the dialog, taken back.
    ASSERT_TRUE(ChooseMenuItem(u"QD &Align/Move..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 4);
    SetCheck(*dialog, Field("avoidCollisions"), row.avoidCollisions);
    ClickButton(*dialog, u"Go");
    ASSERT_TRUE(finale_standin::Undo());
    ASSERT_EQ(Heights(2), std::vector<int>{-120});
    StopPluginAndDialogs();

    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    TypeKey(row.key, VK_MENU);
    EXPECT_EQ(ModelessOptionsDialog(), nullptr) << "no dialog";
    EXPECT_EQ(Heights(1), std::vector<int>{row.expected});
    EXPECT_EQ(Heights(2), std::vector<int>{row.expected});
    StopPluginAndDialogs();
  }
}

TEST_F(AlignMoveTest, OnlyOneSideAlignedSwitchesSeparateSidesOn) {
  struct Row {
    bool below, above, separately, switchedOn;
  } rows[] = {{false, true, false, true}, {true, false, false, true}, {true, true, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.below) + std::to_string(row.above));
    TwoDynamics();
    TOptionValues values;
    ASSERT_TRUE(SetRows(values, AlignMoveOptionRows(), {{"alignBelow", row.below},
                                                         {"alignAbove", row.above},
                                                         {"aboveBelowSeparately", row.separately},
                                                         {"restartAfter", 4}}));
    EREGION region{};
    region.start = {0, 1, 1, 0};
    region.end = {0, 1, 2, kEndOfMeasure};
    ASSERT_TRUE(AlignDynamics(region, values, true, nullptr, nullptr, nullptr, -1));
    EXPECT_EQ(values[Field("aboveBelowSeparately")].Value != 0, row.switchedOn);
  }
}

// Above and below the staff: one group without option 8, where avoiding
// collisions does nothing; with it, the group above stays at 20 or higher.
TEST_F(AlignMoveTest, TheSidesOfTheStaffFormOneGroupOrTwo) {
  Build(2, {{"p", 1, 40}, {"f", 2, -80}});
  ASSERT_EQ(Run({{"alignAbove", 1}, {"aboveBelowSeparately", 0}, {"mode", kAverage}, {"avoidCollisions", 1}}), 1);
  EXPECT_EQ(Heights(1), std::vector<int>{-20}) << "one group, counted below";
  EXPECT_EQ(Heights(2), std::vector<int>{-20});

  Build(2, {{"p", 1, 40}, {"f", 2, -80}});
  ASSERT_EQ(Run({{"alignAbove", 1}, {"alignBelow", 0}, {"mode", kToValue}, {"move", 12}, {"avoidCollisions", 1}}), 1);
  EXPECT_EQ(Heights(1), std::vector<int>{20}) << "12 - 156 raised off the staff";
  EXPECT_EQ(Heights(2), std::vector<int>{-80}) << "below is not aligned";
}

// Measure 2 holds no dynamic: with a restart after one empty measure the
// dynamics of measures 1 and 3 are aligned apart; a group of three measures
// is shorter than four and never split.
TEST_F(AlignMoveTest, EmptyMeasuresSplitOnlyAGroupAsLongAsTheRestart) {
  struct Row {
    int restartAfter;
    int first, third;
  } rows[] = {{1, -80, -120}, {4, -100, -100}, {2, -100, -100}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.restartAfter);
    Build(3, {{"p", 1, -80}, {"f", 3, -120}});
    ASSERT_EQ(Run({{"mode", kAverage}, {"avoidCollisions", 0}, {"restartAfter", row.restartAfter}}), 1);
    EXPECT_EQ(Heights(1), std::vector<int>{row.first});
    EXPECT_EQ(Heights(3), std::vector<int>{row.third});
  }
}

// Where a group ends decides only which dynamics share it, so the run reads
// the frames of a measure only where a run of empty measures could complete
// between two of the staff's items (measure expressions or cached shapes):
// not before the first nor after the last on a staff without shapes, and not
// in a gap shorter than the restart. A note expression in a measure keeps a
// run from completing. Twelve measures, "p" at -80 and "f" at -120 averaged
// apart or together; the measures whose frames the run loaded.
TEST_F(AlignMoveTest, GroupsEndWhereEmptyRunsCompleteAndOnlyThoseFramesAreRead) {
  scoredoc::SmartShape hairpin{.number = 1,
                               .type = 3,
                               .start = {.staff = 1, .measure = 6, .position = 0},
                               .end = {.staff = 1, .measure = 7, .position = 0},
                               .startHeight = -60,
                               .endHeight = -60,
                               .width = 36,
                               .flags = 0x8200};
  struct Row {
    const char* name;
    int p, f;                          // measures of the two dynamics, 0: none
    std::vector<int> noteExpressions;  // measures whose note carries one
    int restartAfter;
    bool withHairpin;
    int pAfter, fAfter;
    std::set<int> framesRead;
  } rows[] = {
      {"an empty run between them splits", 1, 12, {}, 4, false, -80, -120, {2, 3, 4, 5}},
      {"note expressions keep every run short", 1, 12, {3, 6, 9}, 4, false, -100, -100,
       {2, 3, 4, 5, 6, 7, 8, 9}},
      {"a gap shorter than the restart is not read", 1, 5, {}, 4, false, -100, -100, {}},
      {"nothing read before the first item nor after the last", 3, 9, {1, 5, 7}, 2, false, -100, -100,
       {4, 5, 6, 7}},
      {"a group with shapes is scanned from its start to its end", 1, 12, {}, 2, true, -80, -120,
       {2, 3, 4, 5, 8, 9}},
      {"a staff without dynamics reads no frame", 0, 0, {1, 5}, 2, false, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Dynamic> dynamics;
    if (row.p != 0) dynamics.push_back({"p", row.p, -80});
    if (row.f != 0) dynamics.push_back({"f", row.f, -120});
    Build(12, dynamics, 0, row.withHairpin ? std::vector<scoredoc::SmartShape>{hairpin} : std::vector<scoredoc::SmartShape>{});
    for (const int m : row.noteExpressions) {
      std::vector<EXENTRY> cell = finale_standin::GetCell(1, static_cast<int16_t>(m), 0);
      ASSERT_FALSE(cell.empty());
      cell[0].flags2 |= kEntry2HasNoteExpressions;
      finale_standin::SetCell(1, static_cast<int16_t>(m), 0, cell);
    }
    LogFrames();
    Frames() = FrameLog{};
    ASSERT_EQ(Run({{"mode", kAverage}, {"avoidCollisions", 0}, {"restartAfter", row.restartAfter}}), 1);
    std::set<int> read;
    for (const auto& [measure, slot, layer] : Frames().loads) read.insert(measure);
    EXPECT_EQ(read, row.framesRead);
    if (row.p != 0) {
      EXPECT_EQ(Heights(row.p), std::vector<int>{row.pAfter});
    }
    if (row.f != 0) {
      EXPECT_EQ(Heights(row.f), std::vector<int>{row.fAfter});
    }
  }
}

TEST_F(AlignMoveTest, StraighteningOnlyEvensTheHairpinAndKeepsTheTexts) {
  scoredoc::SmartShape hairpin{.number = 1,
                               .type = 3,
                               .start = {.staff = 1, .measure = 1, .position = 256},
                               .end = {.staff = 1, .measure = 2, .position = 0},
                               .startHeight = -60,
                               .endHeight = -90,
                               .width = 36,
                               .flags = 0x8200};
  Build(2, {{"p", 1, -80}, {"f", 2, -120}}, 0, {hairpin});
  ASSERT_EQ(Run({{"straightenOnly", 1}, {"mode", kAverage}, {"avoidCollisions", 0}}), 1);
  EXPECT_EQ(Heights(1), std::vector<int>{-80});
  EXPECT_EQ(Heights(2), std::vector<int>{-120});
  EDTSmartShapeNative shape{};
  ASSERT_TRUE(fx_loadsmartshape(1, shape));
  EXPECT_EQ(shape.start.endPointAdj.vOffset, -75);
  EXPECT_EQ(shape.end.endPointAdj.vOffset, -75);
}

// The staff's attributes are read at the region's first measure (the run
// sets no current measure of its own); a percussion staff is left alone and
// said so once while the library is loaded.
TEST_F(AlignMoveTest, APercussionStaffIsSkippedWithOneMessagePerLibraryLife) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Build(2, {{"p", 1, -80}, {"f", 2, -120}}, kPercussion);
    if (run == 0) AnswerBox(u"OkBtn");
    ASSERT_EQ(Run({{"mode", kAverage}}), 1);
    EXPECT_EQ(Heights(1), std::vector<int>{-80});
    EXPECT_EQ(Heights(2), std::vector<int>{-120});
  }
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"The Align/Move plug-in does not support staves using percussion maps"});
  Select(2, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run({{"mode", kAverage}}), 1);
  EXPECT_EQ(Heights(2), std::vector<int>{-120}) << "from a later measure too";
}

// A cancel in the progress ends the staff loop: the first staff stays
// aligned, the second is not reached, and the utility fails (its mass edit
// ends as cancelled).
TEST_F(AlignMoveTest, ACancelEndsTheRunAfterTheStavesDone) {
  testkit::ScoreBuilder b;
  b.Measures(2);
  b.TextExpression({.text = "p", .font = "Maestro", .size = 24, .category = 1, .placement = 2});
  b.TextExpression({.text = "f", .font = "Maestro", .size = 24, .category = 1, .placement = 2});
  for (int staff = 1; staff <= 2; ++staff) {
    b.Staff("Staff " + std::to_string(staff)).Layer(1, "c5/w | c5/w");
    b.Expression({.measure = 1, .staff = staff, .vOffset = -80, .definition = 1});
    b.Expression({.measure = 2, .staff = staff, .vOffset = -120, .definition = 2});
  }
  b.Build();
  PutDynamicsCategory();
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  finale_standin::CancelMassEditAtProgressCall(2);
  Run({{"avoidCollisions", 0}});
  EXPECT_EQ(Heights(1), (std::vector<int>{-100, -80}));
  EXPECT_EQ(Heights(2), (std::vector<int>{-100, -120}));
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().ended);
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "the utility failed";
}

TEST_F(AlignMoveTest, ArticulationDynamicsAreAnnouncedOnceAndTheRunGoesOn) {
  TwoDynamics();
  AnswerBox(u"OkBtn");
  ASSERT_EQ(Run({{"articulationDynamics", 1}, {"mode", kAverage}, {"avoidCollisions", 0}}), 1);
  EXPECT_EQ(Heights(1), std::vector<int>{-100});
  TwoDynamics();
  ASSERT_EQ(Run({{"articulationDynamics", 1}, {"mode", kFarthest}, {"avoidCollisions", 0}}), 1);
  EXPECT_EQ(Heights(1), std::vector<int>{-120});
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Converting dynamics articulations is currently not implemented."});
}

}  // namespace

// Three staves over eight measures, their expressions stored measure by
// measure with the staves interleaved (so a staff's incis in a measure are
// not contiguous): dynamics at several positions and heights on both sides,
// a non-dynamic text that follows its nearest dynamic by time (one of them
// late in its measure, nearer the next measure's), an expression
// on all staves that no staff walk takes, an independent 3/4 on staff 2 in
// measure 3 (its positions are scaled by its own length), and measures 5-6
// empty on staff 1 (a restart of two splits its groups). Each row runs once;
// every expression of the score as the run leaves it, as measure, inci,
// staff, position, horizontal and vertical offset.
TEST_F(AlignMoveTest, EveryExpressionOfAThreeStaffScoreEndsWhereItDid) {
  struct Row {
    const char* what;
    RowValues options;
    std::vector<std::vector<int>> expected;
  } rows[] = {
      {"both sides apart, to the average",
       {{"alignAbove", 1}, {"restartAfter", 2}, {"avoidCollisions", 0}},
       {
          {1, 0, 3, 0, 4, -98}, {1, 1, 2, 2048, 0, -98}, {1, 2, 2, 1024, 0, -28}, {1, 3, 1, 1024, 16, 36},
          {2, 0, 3, 0, 16, -98}, {2, 1, 3, 512, 0, -59}, {2, 2, 2, 2048, 12, 42}, {2, 3, 1, 1024, 8, -97},
          {3, 0, 3, 0, 8, 30}, {3, 1, 2, 2048, 4, -98}, {3, 2, 1, 1024, 0, -97}, {4, 0, 3, 0, 0, -98},
          {4, 1, 2, 2048, 16, -98}, {4, 2, 1, 1024, 12, -97}, {4, 3, 1, 768, 0, -26}, {4, 4, 0, 0, 0, 24},
          {5, 0, 3, 0, 12, -98}, {5, 1, 2, 2048, 8, -98}, {5, 2, 2, 1024, 0, -58}, {6, 0, 3, 0, 4, -98},
          {6, 1, 3, 512, 0, -89}, {6, 2, 2, 2048, 0, 42}, {7, 0, 3, 0, 16, 30}, {7, 1, 2, 2048, 12, -98},
          {7, 2, 1, 1024, 8, -92}, {7, 3, 1, 3584, 0, -36},
          {8, 0, 3, 0, 8, -98}, {8, 1, 2, 2048, 4, -98}, {8, 2, 1, 1024, 0, -92},
          {8, 3, 1, 768, 0, -51}}},
      {"one group, to the farthest, off the lines, snapped",
       {{"aboveBelowSeparately", 0}, {"mode", kFarthest}, {"move", -6}, {"snapDynamics", 1}},
       {
          {1, 0, 3, 0, -14, -156}, {1, 1, 2, 2048, -14, -156}, {1, 2, 2, 1024, 0, -86}, {1, 3, 1, 1024, -14, 36},
          {2, 0, 3, 0, -14, -156}, {2, 1, 3, 512, 0, -117}, {2, 2, 2, 2048, -14, 42}, {2, 3, 1, 1024, -14, -156},
          {3, 0, 3, 0, -14, 30}, {3, 1, 2, 2048, -14, -156}, {3, 2, 1, 1024, -14, -156}, {4, 0, 3, 0, -14, -156},
          {4, 1, 2, 2048, -14, -156}, {4, 2, 1, 1024, -14, -156}, {4, 3, 1, 768, 0, -85}, {4, 4, 0, 0, 0, 24},
          {5, 0, 3, 0, -14, -156}, {5, 1, 2, 2048, -14, -156}, {5, 2, 2, 1024, 0, -116}, {6, 0, 3, 0, -14, -156},
          {6, 1, 3, 512, 0, -147}, {6, 2, 2, 2048, -14, 42}, {7, 0, 3, 0, -14, 30}, {7, 1, 2, 2048, -14, -156},
          {7, 2, 1, 1024, -14, -156}, {7, 3, 1, 3584, 0, -100},
          {8, 0, 3, 0, -14, -156}, {8, 1, 2, 2048, -14, -156},
          {8, 2, 1, 1024, -14, -156}, {8, 3, 1, 768, 0, -115}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder b;
    std::string music = "c5/w";
    for (int m = 2; m <= 8; ++m) music += " | c5/w";
    b.Measures(8).Staff("Flute").Layer(1, music).Staff("Oboe").Layer(1, music).Staff("Horn").Layer(1, music);
    const char* texts[] = {"p", "f", "mf", "espr."};
    for (int d = 0; d < 4; ++d)
      b.TextExpression({.text = texts[d], .font = "Maestro", .size = 24, .category = d < 3 ? 1 : 0, .placement = 2});
    for (int m = 1; m <= 8; ++m) {
      for (int staff = 3; staff >= 1; --staff) {
        if (staff == 1 && (m == 5 || m == 6)) continue;
        const int k = m * 3 + staff;
        b.Expression({.measure = m, .position = 1024 * (k % 3), .staff = staff, .hOffset = 4 * (k % 5),
                      .vOffset = k % 4 == 0 ? 30 + 6 * (k % 3) : -70 - 9 * (k % 7), .definition = 1 + k % 3});
        if (k % 4 == 1)
          b.Expression({.measure = m, .position = 512 + 256 * (k % 3), .staff = staff, .vOffset = -40 - k,
                        .definition = 4});
      }
      if (m == 4) b.Expression({.measure = m, .staff = 0, .flags = 0, .vOffset = 24, .definition = 2});
      // Late in measure 7: by time nearer the dynamic of measure 8 than that of its own measure.
      if (m == 7) b.Expression({.measure = m, .position = 3584, .staff = 1, .vOffset = -50, .definition = 4});
    }
    b.Build();
    PutDynamicsCategory();
    finale_standin::SetStaffTimeSignature(2, 3, 3, 1024);
    Select(1, 0, 8, kEndOfMeasure, 1, 3);
    ASSERT_EQ(Run(row.options), 1);
    std::vector<std::vector<int>> found;
    for (int m = 1; m <= 8; ++m) {
      const std::vector<EDTScoreExpression2009> records = Expressions(m);
      for (size_t inci = 0; inci < records.size(); ++inci) {
        const EDTScoreExpression2009& r = records[inci];
        found.push_back({m, static_cast<int>(inci), r.staff, r.position, r.hOffset, r.vOffset});
      }
    }
    EXPECT_EQ(found, row.expected);
  }
}
