// The message memory across a plug-in's life: written when Finale ends the
// plug-in and read back when it starts again.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <win_standin.h>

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

  ShowMessages.clear();
  LastAnswers.clear();
  StartPlugin();
  EXPECT_EQ(ShowMessages, "11111111110");
  EXPECT_EQ(LastAnswers, "00000000006");
  EXPECT_TRUE(AQuestion(nullptr, 11, 5, 0, true, false, nullptr, 0)) << "answered without a box";
}

TEST_F(MessageMemoryTest, AMissingSettingsKeyLeavesTheMemoryEmpty) {
  win_standin::SetRegistryFailure(5);
  StartPlugin();
  EXPECT_TRUE(ShowMessages.empty());
  EXPECT_TRUE(LastAnswers.empty());
  finale_standin::StopPlugin();
  win_standin::SetRegistryFailure(0);
  EXPECT_FALSE(win_standin::RegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3").has_value());
}

}  // namespace
