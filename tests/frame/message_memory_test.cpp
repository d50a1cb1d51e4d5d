// The message memory across a plug-in's life: written when Finale ends the
// plug-in and read back when it starts again.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>

#include "forms/message_memory.h"
#include "forms/messages.h"
#include "frame/globals.h"
#include "frame_fixture.h"
#include "message_box_driver.h"

namespace {

class MessageMemoryTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    SeenBoxes().clear();
  }
};

TEST_F(MessageMemoryTest, MemoryIsWrittenAtTerminateAndReadBackAtTheNextStart) {
  StartPlugin();
  AnswerBox(u"YesBtn", true);
  AQuestion(nullptr, 11, 5, 0, true, false, nullptr, 0);
  finale_standin::StopPlugin();
  EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3"), u"11111111110");
  EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"LastAnswersV3"), u"00000000006");

  Plugin.ShowMessages.clear();
  Plugin.LastAnswers.clear();
  StartPlugin();
  EXPECT_EQ(Plugin.ShowMessages, "11111111110");
  EXPECT_EQ(Plugin.LastAnswers, "00000000006");
  EXPECT_TRUE(AQuestion(nullptr, 11, 5, 0, true, false, nullptr, 0)) << "answered without a box";
}

// What another program or a damaged profile left in the memory falls back to
// the defaults as it is read: only the box's own answers are ever given, and
// the garbage is not written back.
TEST_F(MessageMemoryTest, GarbageInTheMemoryFallsBackToTheDefaults) {
  struct Case {
    std::u16string show, answers;
    std::string wantShow, wantAnswers;
  } cases[] = {
      {u"0x0", u"6M\u00e9", "011", "600"},  // 'M' would have answered 29; the third is shown again
      {u"1M", u"1M", "11", "10"},
      {u"000", u"7", "000", "7"},  // beyond the answers' end the answer is OK
      {u"11111111110", u"00000000006", "11111111110", "00000000006"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wantShow) + " / " + c.wantAnswers);
    Plugin.ShowMessages.clear();
    Plugin.LastAnswers.clear();
    win_standin::SetRegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3", c.show);
    win_standin::SetRegistryString(u"Software\\BRELIMOR", u"LastAnswersV3", c.answers);
    StartPlugin();
    EXPECT_EQ(Plugin.ShowMessages, c.wantShow);
    EXPECT_EQ(Plugin.LastAnswers, c.wantAnswers);
    for (int id = 1; id <= static_cast<int>(Plugin.ShowMessages.size()); ++id) {
      SCOPED_TRACE(id);
      if (!MemoryShows(id)) {
        EXPECT_NE(std::string("1267").find(static_cast<char>('0' + MemoryAnswer(id))), std::string::npos);
      }
    }
    finale_standin::StopPlugin();
    EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3"), win_standin::Widen(c.wantShow));
    EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"LastAnswersV3"), win_standin::Widen(c.wantAnswers));
  }
}

// A skipped question whose remembered answer was 'M' is asked again.
TEST_F(MessageMemoryTest, ASkippedQuestionWithoutAReadableAnswerIsAskedAgain) {
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3", u"11111111110");
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"LastAnswersV3", u"0000000000M");
  StartPlugin();
  AnswerBox(u"NoBtn");
  EXPECT_FALSE(AQuestion(nullptr, 11, 5, 0, true, false, nullptr, 0));
  EXPECT_EQ(SeenBoxes().size(), 1u) << "the question is shown";
}

TEST_F(MessageMemoryTest, AMissingSettingsKeyLeavesTheMemoryEmpty) {
  win_standin::SetRegistryFailure(5);
  StartPlugin();
  EXPECT_TRUE(Plugin.ShowMessages.empty());
  EXPECT_TRUE(Plugin.LastAnswers.empty());
  finale_standin::StopPlugin();
  win_standin::SetRegistryFailure(0);
  EXPECT_FALSE(win_standin::RegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3").has_value());
}

}  // namespace
