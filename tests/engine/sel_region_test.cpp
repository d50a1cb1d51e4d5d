// The region a run works on: the selection, or the whole document after a
// question, or nothing.
#include "engine/sel_region.h"

#include <gtest/gtest.h>

#include "forms/message_memory.h"
#include "host/host_globals.h"
#include "library_state.h"
#include "message_box_driver.h"

namespace {

// Checks which region pointer SelRegion returns for a given selection: the document's, the
// selection's own or null. Region sets the two measures and leaves the other fields zero, and
// measures 0 to 0 stand for no selection. SetUp empties the list of seen boxes and makes the
// document measures 1 to 40, so a test can tell from the list whether anything was shown. An
// answer must be given with AnswerBox before the call that shows the box.
EREGION Region(int16_t startMeasure, int16_t endMeasure) {
  EREGION region{};
  region.start.measure = startMeasure;
  region.end.measure = endMeasure;
  return region;
}

class SelRegionTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    SeenBoxes().clear();
    Host.Immediate_DocRegion = Region(1, 40);
  }
};

TEST_F(SelRegionTest, WithoutSelectionItAsksOrAlerts) {
  struct Case {
    const char* name;
    bool mayAsk;
    const char16_t* button;  // answer of the box, if one comes
    bool wholeDocument;
    std::u16string text;
  };
  const Case cases[] = {
      {"yes", true, u"YesBtn", true, u"No region selected. Process the whole document?"},
      {"no", true, u"NoBtn", false, u"No region selected. Process the whole document?"},
      {"alert", false, u"OkBtn", false,
       u"Please select a region with the Selection tool before using this command."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves all rows, so without this the second row would count two boxes.
    SeenBoxes().clear();
    Host.Immediate_SelRegion = Region(0, 0);
    AnswerBox(c.button);
    EREGION* region = SelRegion(c.mayAsk, 0);
    ASSERT_EQ(SeenBoxes().size(), 1u);
    EXPECT_EQ(SeenBoxes()[0].text, c.text);
    if (c.wholeDocument) {
      // An assertion that ends the test, because the next line reads through the pointer.
      ASSERT_EQ(region, Host.DocRegion);
      EXPECT_EQ(region->end.measure, 40);
    } else {
      EXPECT_EQ(region, nullptr);
    }
  }
}

TEST_F(SelRegionTest, ASkippedQuestionGivesTheRememberedAnswer) {
  // The eleventh character matters in both strings: the 0 here skips the question, and the 6 below
  // is the remembered answer that yields the document.
  Plugin.ShowMessages = "11111111110";
  Plugin.LastAnswers = "00000000006";
  Host.Immediate_SelRegion = Region(0, 0);
  EXPECT_EQ(SelRegion(true, 0), Host.DocRegion);
  EXPECT_TRUE(SeenBoxes().empty());
}

TEST_F(SelRegionTest, ASelectionIsUsedWithoutAsking) {
  Host.Immediate_SelRegion = Region(7, 9);
  EREGION* region = SelRegion(true, 0);
  // The pointers are compared, so a copy of the selection would not pass.
  ASSERT_EQ(region, &Host._SelRegion);
  EXPECT_EQ(region->start.measure, 7);
  EXPECT_TRUE(SeenBoxes().empty());
}

TEST_F(SelRegionTest, WhenTheEngineSwitchedAskingOffMayAskGivesTheDocument) {
  Runs.selregioncanask = false;
  Host.PSelRegion = nullptr;
  // With asking off, false gives null without an alert and true gives the document without a
  // question.
  EXPECT_EQ(SelRegion(false, 0), nullptr);
  EXPECT_EQ(SelRegion(true, 0), Host.DocRegion);
  EXPECT_TRUE(SeenBoxes().empty());
}

TEST_F(SelRegionTest, OtherQuestionNumbersAreAsked) {
  Host.Immediate_SelRegion = Region(0, 0);
  AnswerBox(u"YesBtn");
  // The second argument picks the wording of the question; a yes still yields the document region.
  EXPECT_EQ(SelRegion(true, 24), Host.DocRegion);
  EXPECT_EQ(SeenBoxes()[0].text, u"No region selected. Would you like to scale all staves?");
}

}  // namespace
