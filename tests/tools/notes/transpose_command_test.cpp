// Transpose the way the user reaches it: the plug-in started in the stand-in
// Finale, a passage selected, "QD Transp&ose..." chosen from the Plug-ins menu,
// the options dialog filled in and "Go" pressed; then Ctrl+Z typed into
// Finale's main window. Also the batch utilities, which open no undo step.
#include <gtest/gtest.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/msg_dlg.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "menu_driver.h"

namespace {

class TransposeCommandTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BuildScore();
  }
  // Two staves; the passage is measure 2 of staff 1 only.
  static void BuildScore() {
    testkit::ScoreBuilder()
        .Measures(3)
        .Staff("Upper")
        .Layer(1, "c4/q e4/q g4/h | d4/h <f4 a4>/h | c5/w")
        .Staff("Lower")
        .Layer(1, "c3/w | g2/w | c3/w")
        .Build();
    Select(2, 0, 2, kEndOfMeasure, 1, 1);
  }
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Everything the passage and its neighbours sound, staff by staff.
  static std::vector<std::vector<int>> Music() {
    std::vector<std::vector<int>> music;
    for (int staff = 1; staff <= 2; ++staff)
      for (int measure = 1; measure <= 3; ++measure) music.push_back(Pitches(staff, measure));
    return music;
  }
  // Chooses Transpose, types the interval and the octaves and presses Go.
  void TransposeByMenu(const std::u16string& item, const char16_t* interval, const char16_t* octaves) {
    ASSERT_TRUE(ChooseMenuItem(item)) << "no menu item for Transpose";
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr) << "the options dialog did not open";
    EXPECT_TRUE(dialog->IsModeless);
    auto* intervalEdit = dynamic_cast<TCustomEdit*>(dialog->FieldControls[0]);
    auto* octavesEdit = dynamic_cast<TCustomEdit*>(dialog->FieldControls[1]);
    ASSERT_NE(intervalEdit, nullptr);
    ASSERT_NE(octavesEdit, nullptr);
    vcl_standin::UserType(intervalEdit, interval);
    vcl_standin::UserType(octavesEdit, octaves);
    vcl_standin::UserClick(dialog->OKBtn);
    win_standin::Pump();
  }
};

TEST_F(TransposeCommandTest, GoTransposesThePassageInOneUndoStepAndCtrlZRestoresIt) {
  struct Case {
    finale_standin::Language menu;
    std::u16string item;
    std::u16string title;
  } cases[] = {
      {finale_standin::Language::English, u"QD Transp&ose...", u"QD Transpose"},
      {finale_standin::Language::German, u"QD &Transponieren...", u"QD Transponieren"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title.begin(), c.title.end()));
    BuildScore();
    StartPluginIn(c.menu);
    const std::vector<std::vector<int>> original = Music();
    const size_t stepsBefore = finale_standin::UndoSteps().size();

    TransposeByMenu(c.item, u"+4", u"1");

    std::vector<std::vector<int>> expected = original;
    constexpr int kFourth = 5;
    constexpr int kOctave = 12;
    expected[1] = {62 + kFourth + kOctave, 65 + kFourth + kOctave, 69 + kFourth + kOctave};  // d4, f4 a4
    EXPECT_EQ(Music(), expected);
    EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
    const std::vector<std::u16string> steps = finale_standin::UndoSteps();
    ASSERT_EQ(steps.size(), stepsBefore + 1) << "exactly one undo step";
    EXPECT_EQ(steps.back(), c.title);

    // The user closes the dialog and types Ctrl+Z in Finale.
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog stays open after Go";
    dialog->Close();
    win_standin::Pump();
    EXPECT_EQ(ModelessOptionsDialog(), nullptr);
    TypeKey('Z', VK_CONTROL);
    EXPECT_EQ(Music(), original);
    EXPECT_EQ(finale_standin::DoneUndoSteps(), stepsBefore);

    StopPluginAndDialogs();
  }
}

// The dialog stays open after Go: the user types another interval and presses
// Go again, on the same run and its state. Each Go moves the passage by the
// interval and octaves it reads, each in its own undo step, and Ctrl+Z twice
// brings back the passage as it was.
TEST_F(TransposeCommandTest, GoAgainInTheSameDialogMovesByTheIntervalTypedSince) {
  struct Row {
    const char16_t* first;
    const char16_t* second;
    const char16_t* secondOctaves;
    std::vector<int> passage;  // measure 2 of the upper staff after both Gos (d4, then f4 a4)
  } rows[] = {
      {u"+4", u"-4", u"0", {62, 65, 69}},
      {u"+4", u"+4", u"0", {72, 75, 79}},       // a fourth up twice in C major: c5, then eb5 g5
      {u"maj3", u"-min3", u"0", {63, 66, 70}},  // four semitones up, three down
      {u"+4", u"", u"-1", {55, 58, 62}},        // the fourth up, then an octave down
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.first, row.first + std::char_traits<char16_t>::length(row.first)) + " then " +
                 std::string(row.second, row.second + std::char_traits<char16_t>::length(row.second)));
    BuildScore();
    StartPluginIn(finale_standin::Language::English);
    const std::vector<std::vector<int>> original = Music();
    const size_t stepsBefore = finale_standin::DoneUndoSteps();

    TransposeByMenu(u"QD Transp&ose...", row.first, u"0");
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog stays open after Go";
    vcl_standin::UserType(dynamic_cast<TCustomEdit*>(dialog->FieldControls[0]), row.second);
    vcl_standin::UserType(dynamic_cast<TCustomEdit*>(dialog->FieldControls[1]), row.secondOctaves);
    vcl_standin::UserClick(dialog->OKBtn);
    win_standin::Pump();

    std::vector<std::vector<int>> expected = original;
    expected[1] = row.passage;
    EXPECT_EQ(Music(), expected);
    EXPECT_EQ(finale_standin::DoneUndoSteps(), stepsBefore + 2) << "one undo step a Go";

    dialog->Close();
    win_standin::Pump();
    TypeKey('Z', VK_CONTROL);
    TypeKey('Z', VK_CONTROL);
    EXPECT_EQ(Music(), original);
    StopPluginAndDialogs();
  }
}

// An interval text that reads as no interval refuses the run and says why;
// one that reads but leaves the range of pitches the score can hold moves no
// note. Either way Go changes nothing, the octaves included, quickly.
TEST_F(TransposeCommandTest, AnIntervalNoNoteCanReachChangesNothing) {
  StartPluginIn(finale_standin::Language::English);
  const std::vector<std::vector<int>> original = Music();
  struct Row {
    const char16_t* interval;
    bool refused;  // with the message
  } rows[] = {{u"+100000", true},  {u"-100000", true},       {u"2147483647", true},
              {u"999999999", true}, {u"203120aug2220", true}, {u"maj4", true},
              {u"+40000", false},   {u"-40000", false}};
  for (const Row& row : rows) {
    const std::string text(row.interval, row.interval + std::char_traits<char16_t>::length(row.interval));
    SCOPED_TRACE(text);
    boxes_.clear();
    if (row.refused) AnswerBox(u"OkBtn");
    TransposeByMenu(u"QD Transp&ose...", row.interval, u"1");
    EXPECT_EQ(Music(), original);
    if (row.refused) {
      ASSERT_EQ(boxes_.size(), 1u);
      EXPECT_EQ(boxes_[0], u"The interval \"" + std::u16string(row.interval) +
                               u"\" cannot be used. Examples: -maj3, +dia3, +4, -aug5, +min7. Nothing was changed.");
    }
    EXPECT_EQ(vcl_standin::PendingModalCount(), 0) << "the message showed";
    for (QDForm* form : std::vector<QDForm*>(Plugin.ModelessForms)) delete form;
  }
}

// Answers the next modal form of a run: a message box with OK (recording its
// text), the options dialog with Cancel.
void AnswerNextForm(std::vector<std::u16string>& boxes) {
  vcl_standin::ExpectModal([&boxes](TForm& form) {
    if (auto* dialog = dynamic_cast<TDActOpt*>(&form)) {
      vcl_standin::UserClick(dialog->CancelBtn);
      return;
    }
    auto& box = dynamic_cast<TMsgDlg&>(form);
    boxes.push_back(box.Message->Caption().c_str());
    vcl_standin::UserClick(&testkit::Find<TLMDButton>(box, u"OkBtn"));
  });
}

TEST_F(TransposeCommandTest, BatchUtilitiesShowTheSaveWarningFirstAndOpenNoUndoStep) {
  StartPluginIn(finale_standin::Language::English);
  struct Case {
    int utility;
    int forms;  // print: the warning, then its options dialog (cancelled); save: the warning only
  } cases[] = {{kUtilityPrintFiles, 2}, {kUtilitySaveAudioFiles, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utility);
    std::vector<std::u16string> boxes;
    for (int i = 0; i < c.forms; ++i) AnswerNextForm(boxes);
    TFMisc run;
    EXPECT_EQ(run.CallUtility(c.utility, 1, nullptr, false, false, 0, true), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind(u"Please be sure that your current document is saved.", 0), 0u) << "shown first";
    EXPECT_EQ(Host.FinaleEditDepth, 0);
    EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
  }
  EXPECT_TRUE(finale_standin::CompletedEditBlocks().empty());
  EXPECT_TRUE(finale_standin::UndoSteps().empty());
}

}  // namespace
