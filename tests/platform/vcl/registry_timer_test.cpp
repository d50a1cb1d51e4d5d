// TRegistry over the stand-in registry, TTimer on the virtual clock,
// the clipboard.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <vcl.h>
#include <win_standin.h>

#include <vector>

namespace {

// Drives the VCL registry, timer and clipboard wrappers against a simulated Windows whose state
// the tests can read and set from the other side. What a wrapper writes is compared with the
// simulated store, and what is put into the store is read back through the wrapper. Time moves
// only when a test advances it, so ticks are compared as exact milliseconds. The expected tick
// times and value counts hold only if a test begins with the clock at zero and no leftover values.
class RegistryTimerTest : public QdTest {};

TEST_F(RegistryTimerTest, StringsAndIntegersRoundTripThroughTheRegistry) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"Software\\BRELIMOR", true));
    reg.WriteString(u"LastAnswersV3", u"1,2,\u00e4");
    reg.WriteInteger(u"Count", -5);
    reg.CloseKey();
  }
  EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"LastAnswersV3"), std::u16string(u"1,2,\u00e4"));
  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.ValueExists(u"Count")) << "no key open";
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\BRELIMOR"));
  EXPECT_TRUE(reg.ValueExists(u"LastAnswersV3"));
  EXPECT_EQ(reg.ReadString(u"LastAnswersV3"), UnicodeString(u"1,2,\u00e4"));
  EXPECT_EQ(reg.ReadInteger(u"Count"), -5);
  // A missing string reads as empty text, but a missing integer throws, as does reading an integer
  // value as a string.
  EXPECT_EQ(reg.ReadString(u"Missing"), UnicodeString());
  EXPECT_THROW(reg.ReadInteger(u"Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadString(u"Count"), ERegistryException);
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(names.Count(), 2);
}

TEST_F(RegistryTimerTest, OpenKeyIsRelativeToTheOpenKeyUnlessAbsolute) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"Software", true));
  ASSERT_TRUE(reg.OpenKey(u"Quodeck\\Sub", true));
  EXPECT_EQ(reg.CurrentPath(), UnicodeString(u"Software\\Quodeck\\Sub"));
  EXPECT_TRUE(win_standin::RegistryKeyExists(u"Software\\Quodeck\\Sub"));
  // The leading backslash starts again at the root; without it the name would be looked up below
  // Software\Quodeck\Sub.
  ASSERT_TRUE(reg.OpenKey(u"\\Software", false));
  EXPECT_EQ(reg.CurrentPath(), UnicodeString(u"Software"));
  EXPECT_FALSE(reg.OpenKey(u"\\Nowhere", false));
  EXPECT_EQ(reg.CurrentPath(), UnicodeString(u"Software")) << "a failed open keeps the open key";
}

TEST_F(RegistryTimerTest, RegistryFailuresAreReportedNotHidden) {
  win_standin::SetRegistryFailure(ERROR_ACCESS_DENIED);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(u"Software\\BRELIMOR", true));
  EXPECT_THROW(reg.WriteString(u"x", u"y"), ERegistryException);
}

TEST_F(RegistryTimerTest, TimerFiresOnTheVirtualClockWhileEnabled) {
  TComponent owner(nullptr);
  auto* timer = new TTimer(&owner);
  timer->SetInterval(500);
  std::vector<uint64_t> ticks;
  timer->OnTimer = [&](TObject*) { ticks.push_back(win_standin::ClockMs()); };
  win_standin::Advance(1200);
  // 1200 ms cover the ticks at 500 and 1000; the next would be due at 1500.
  EXPECT_EQ(ticks, (std::vector<uint64_t>{500, 1000}));
  timer->SetEnabled(false);
  win_standin::Advance(1000);
  EXPECT_EQ(ticks.size(), 2u);
  timer->SetInterval(50);
  timer->SetEnabled(true);  // restarts the count from now
  win_standin::Advance(60);
  // The clock stood at 1200 + 1000 = 2200 when the timer was enabled again, so the 50 ms tick
  // falls at 2250, inside the 60 ms advance.
  EXPECT_EQ(ticks.back(), 2250u);
}

TEST_F(RegistryTimerTest, DestroyedTimerStopsTicking) {
  int ticks = 0;
  {
    TComponent owner(nullptr);
    auto* timer = new TTimer(&owner);
    timer->SetInterval(100);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    win_standin::Advance(100);
  }
  // The owner has left its scope and deleted the timer with it, so five more intervals must leave
  // the count at 1.
  win_standin::Advance(500);
  EXPECT_EQ(ticks, 1);
}

TEST_F(RegistryTimerTest, ClipboardTextIsTheStandinClipboard) {
  Clipboard()->SetAsText(u"Finale Maestro\r\nMaestro Percussion");
  EXPECT_EQ(win_standin::ClipboardText(), std::u16string(u"Finale Maestro\r\nMaestro Percussion"));
  win_standin::SetClipboardText(u"other");
  EXPECT_EQ(Clipboard()->AsText(), UnicodeString(u"other"));
}

}  // namespace
