// New Spacing from the menu. On Finale 2004 and later Go runs both steps
// and Finale's spacing between them as one undo step, the Go caption never
// changes and the sub-runs leave no undo step of their own. On older hosts
// the Go caption shows the step due, the messages 15 and 16 open and close
// the run, Finale's note spacing is typed through its menus, and the timer
// presses Go for the second step.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/plugin_state.h"
#include "frame/now_timer.h"
#include "host/host_globals.h"
#include "menu_driver.h"
#include "message_box_driver.h"

namespace {

namespace fs = finale_standin;

constexpr int kOlderHost = 2003;
constexpr int kHiddenAsVisible = 13;
const std::u16string kNewSpacing = u"QD &New Spacing...";

class NewSpacingMenuTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // A hidden note and an overflowing last note; the first staff's music.
  static void Build() {
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("Voice")
        .Layer(1, "c5/q d5/q@8000 e5/h | r/h. c5/h")
        .Build();
  }
  static std::string Music() { return testkit::MusicOf(1, 1) + " | " + testkit::MusicOf(1, 2); }
  static TDActOpt* Open() {
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    EXPECT_TRUE(ChooseMenuItem(kNewSpacing));
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog != nullptr) SetCheck(*dialog, kHiddenAsVisible, true);
    return dialog;
  }
};

TEST_F(NewSpacingMenuTest, OnNewerHostsGoRunsBothStepsAndFinalesSpacingAsOneUndoStep) {
  Build();
  const std::string before = Music();
  StartPluginIn(fs::Language::English);
  TDActOpt* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(fs::ExecutedMenuItems(), (std::vector<int32_t>{33005, 33000, 12106}));
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD New Spacing"});
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Go"));
  EXPECT_TRUE(dialog->OKBtn->Enabled());
  EXPECT_EQ(Music(), before) << "hidden notes and tuplets as they were";
  EXPECT_EQ(Plugin.SelfInvoke, 0);
}

TEST_F(NewSpacingMenuTest, OnOlderHostsTheTimerPressesGoForTheSecondStep) {
  Build();
  const std::string before = Music();
  StartPluginIn(fs::Language::English);
  // The stand-in's version word names years from 2025 on: an older Finale
  // is the year the plug-in read at its start, set back.
  Host.FinaleVersion = kOlderHost;
  SeenBoxes().clear();
  TDActOpt* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ::AnswerBox(u"OkBtn");  // message 15
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Step 3"));
  EXPECT_TRUE(dialog->OKBtn->Enabled());
  EXPECT_EQ(Plugin.SelfInvoke, 120);
  EXPECT_EQ(Plugin.NextOkDAO, dialog);
  EXPECT_NE(Music(), before) << "the hidden note shows while Finale spaces";

  ::AnswerBox(u"OkBtn");  // message 16
  win_standin::Advance(kReentryMs);
  win_standin::Pump();
  EXPECT_EQ(Plugin.SelfInvoke, 0);
  EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Go"));
  EXPECT_EQ(Music(), before);
  ASSERT_EQ(SeenBoxes().size(), 2u);
  EXPECT_NE(SeenBoxes()[0].text.find(u"will now be started"), std::u16string::npos);
  EXPECT_TRUE(SeenBoxes()[0].skipVisible);
  EXPECT_NE(SeenBoxes()[1].text.find(u"has successfully terminated"), std::u16string::npos);
  EXPECT_TRUE(SeenBoxes()[1].skipVisible);
}

}  // namespace
