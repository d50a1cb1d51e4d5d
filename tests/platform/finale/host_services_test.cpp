// Regions, mass edits, alerts, view requests and documents through Finale's functions.
#include "finale_test_support.h"

namespace {

using namespace finale_standin;

// Every test here starts on a score of five measures and two staves, and the expected numbers rest
// on that: the whole document ends at measure 5 and slot 2.
class HostServicesTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    MakeScore(5, 2);
  }
};

TEST_F(HostServicesTest, RegionsReportTheSelectionAndTheWholeDocument) {
  auto get = RequiredHostFunction<PFX_GetCurERegions>("FX_GetCurERegions");
  auto set = RequiredHostFunction<PFX_SetCurERegion>("FX_SetCurERegion");
  EREGION selection{}, document{};
  ASSERT_TRUE(get(&selection, &document, kVersionCurrent));
  // The unary plus passes a promoted copy of the field. EXPECT_EQ takes its arguments by
  // reference, which a compiler may refuse for a member of a packed struct.
  EXPECT_EQ(+selection.start.measure, 0) << "nothing selected";
  EXPECT_EQ(+document.start.measure, 1);
  EXPECT_EQ(+document.end.measure, 5);
  EXPECT_EQ(+document.end.slot, 2);

  EREGION chosen{};
  chosen.start = {0, 1, 2, 0};
  chosen.end = {0, 2, 4, 1024};
  ASSERT_TRUE(set(&chosen, kVersionCurrent));
  // Either region pointer may be null when the caller wants just the other one; the next test
  // leaves out the selection instead.
  ASSERT_TRUE(get(&selection, nullptr, kVersionCurrent));
  // Comparing the raw bytes checks all the fields of both ends at once, so the selection must come
  // back exactly as it was set.
  EXPECT_EQ(std::memcmp(&selection, &chosen, sizeof chosen), 0);
}

TEST_F(HostServicesTest, AShownStaffSetAndAShownPartAreWhatTheViewReports) {
  auto get = RequiredHostFunction<PFX_GetCurERegions>("FX_GetCurERegions");
  auto part = RequiredHostFunction<PFX_GetCurrentPartID>("FX_GetCurrentPartID");
  EXPECT_EQ(part(kVersionCurrent), 0) << "the score";
  // Staff set 4 holds just staff 2. With it shown, the document's last slot drops from the score's
  // 2 to 1.
  SetStaffList(4, {2});
  SetShownStaffList(4);
  SetCurrentPartID(2);
  EREGION document{};
  ASSERT_TRUE(get(nullptr, &document, kVersionCurrent));
  EXPECT_EQ(+document.start.staffList, 4);
  EXPECT_EQ(+document.end.staffList, 4);
  EXPECT_EQ(+document.end.slot, 1) << "the slots of the staff set";
  EXPECT_EQ(part(kVersionCurrent), 2);
  // The test helper and the host function must describe the same region, byte for byte, while a
  // staff set is shown.
  const EREGION shown = DocumentRegion();
  EXPECT_EQ(std::memcmp(&document, &shown, sizeof document), 0);
  // The new document becomes the current one. Part 2 was chosen in the earlier document, so the
  // answer here is back to 0.
  NewDocument(u"Another");
  EXPECT_EQ(part(kVersionCurrent), 0) << "each document has its own view";
}

TEST_F(HostServicesTest, AMassEditIsCancelledAtTheChosenProgressCall) {
  auto start = RequiredHostFunction<PFX_StartMassEdit>("FX_StartMassEdit");
  auto progress = RequiredHostFunction<PFX_MassEditProgress>("FX_MassEditProgress");
  auto end = RequiredHostFunction<PFX_EndMassEdit>("FX_EndMassEdit");
  // Calls count from 1, so the third progress call is the first to answer 0. The request has to be
  // in place before the calls it counts.
  CancelMassEditAtProgressCall(3);
  FXMASSEDIT bar = start(nullptr, 100, kVersionCurrent);
  ASSERT_NE(bar, nullptr);
  std::vector<int> answers;
  // Each call reports 10 more steps. The loop goes on after the cancel, and those calls still add
  // up: 5 x 10 gives the 50 expected below, out of 100.
  for (int i = 0; i < 5; ++i) answers.push_back(progress(bar, 10, 0, static_cast<int16_t>(i + 1), -1, kVersionCurrent));
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 0, 0, 0}));
  // The 1 ends the edit as cancelled, recorded as endedCancelled. That is kept apart from
  // userCancelled, which comes from the progress answer.
  end(bar, 1, kVersionCurrent);
  ASSERT_EQ(MassEdits().size(), 1u);
  EXPECT_EQ(MassEdits()[0].steps, 100);
  EXPECT_EQ(MassEdits()[0].progress, 50);
  EXPECT_TRUE(MassEdits()[0].userCancelled);
  EXPECT_TRUE(MassEdits()[0].endedCancelled);
  // The first end uses the handle up, so a second one throws instead of adding to the record.
  EXPECT_THROW(end(bar, 0, kVersionCurrent), std::logic_error) << "ended twice";

  SetProgressBarAvailable(false);
  EXPECT_EQ(start(nullptr, 100, kVersionCurrent), nullptr);
  // Zero means cancelled, so a null bar has to answer non-zero. Otherwise a job that got no bar
  // would stop at its first step.
  EXPECT_TRUE(progress(nullptr, 1, 0, 0, -1, kVersionCurrent)) << "without a bar the job goes on";
}

TEST_F(HostServicesTest, AlertsAreRecordedAndAnsweredFromTheQueue) {
  auto alert = RequiredHostFunction<PFX_AlertMessage>("FX_AlertMessage");
  auto alert16 = RequiredHostFunction<PFX_AlertMessage_UTF16>("FX_AlertMessage_UTF16");
  // One queued answer serves one alert. The first call below uses it up, and the three in the loop
  // fall back to the default for their buttons.
  QueueAlertAnswer(kAlertAnswerNo);
  EXPECT_EQ(alert(MainWindow(), kAlertQuestionYesNo, 0, "Delete it?", kVersionCurrent), kAlertAnswerNo);
  struct Case {
    uint32_t flags;
    int16_t answer;
  };
  const Case defaults[] = {{kAlertExclamationOk, kAlertAnswerOk},
                           {kAlertQuestionYesNo, kAlertAnswerYes},
                           {kAlertQuestionYesNoCancel, kAlertAnswerYes}};
  for (const Case& c : defaults) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(alert16(nullptr, c.flags, 0, u"Sure?", kVersionCurrent), c.answer);
  }
  // One narrow alert and three UTF-16 ones share a single list, in the order they were shown.
  ASSERT_EQ(Alerts().size(), 4u);
  // Narrow text is recorded as UTF-16 too, so the utf16 flag is what tells which of the two
  // functions was called.
  EXPECT_EQ(Alerts()[0].text, u"Delete it?");
  EXPECT_EQ(Alerts()[0].owner, MainWindow());
  EXPECT_FALSE(Alerts()[0].utf16);
  EXPECT_TRUE(Alerts()[1].utf16);
}

TEST_F(HostServicesTest, ViewRequestsAreRecorded) {
  auto layout = RequiredHostFunction<PFX_UpdateLayout>("FX_UpdateLayout");
  auto redraw = RequiredHostFunction<PFX_RedrawMusic>("FX_RedrawMusic");
  auto scroll = RequiredHostFunction<PFX_ScrollTo>("FX_ScrollTo");
  EREGION region{};
  region.start.measure = 3;
  layout(1, 0, kVersionCurrent);
  redraw(&region, kVersionCurrent);
  // A null region is a request of its own. It is recorded with hasRegion false, not dropped or
  // merged with the one before.
  redraw(nullptr, kVersionCurrent);
  scroll(4, 1, kVersionCurrent);
  ASSERT_EQ(LayoutRequests().size(), 1u);
  EXPECT_EQ(LayoutRequests()[0].page, 1);
  ASSERT_EQ(RedrawRequests().size(), 2u);
  EXPECT_TRUE(RedrawRequests()[0].hasRegion);
  EXPECT_EQ(+RedrawRequests()[0].region.start.measure, 3);
  EXPECT_FALSE(RedrawRequests()[1].hasRegion);
  ASSERT_EQ(ScrollRequests().size(), 1u);
  EXPECT_EQ(ScrollRequests()[0].measure, 4);
}

TEST_F(HostServicesTest, OpenDocumentGoesThroughTheOpener) {
  auto open = RequiredHostFunction<PFX_OpenDocument>("FX_OpenDocument");
  auto count = RequiredHostFunction<PFX_GetWindowCount>("FX_GetWindowCount");
  // The struct starts zeroed because copy writes no terminator; the zeros after the text end the
  // path.
  FinPathSpec25 path{};
  std::u16string(u"C:\\Scores\\Suite.mus").copy(path.path, 259);
  EXPECT_FALSE(open(&path, 0, 0, 0, 0, 1, kVersionCurrent)) << "no opener installed";
  // The opener stands for loading the file. Its NewDocument call is what raises the window count
  // from 1 to 2 below.
  SetDocumentOpener([](const std::u16string& p) {
    if (p != u"C:\\Scores\\Suite.mus") return false;
    NewDocument(u"Suite");
    return true;
  });
  ASSERT_TRUE(open(&path, 0, 0, 0, 0, 1, kVersionCurrent));
  EXPECT_EQ(count(kVersionCurrent), 2);
  EXPECT_EQ(DocumentName(*CurrentDocument()), u"Suite");

  // With the 2004 version the same function reads the older struct with a narrow path, so struct
  // and version must be changed together.
  FinPathSpec old{};
  std::string("C:\\Scores\\Missing.mus").copy(old.path, 259);
  EXPECT_FALSE(open(&old, 0, 0, 0, 0, 1, kVersion2004));
  // The request is logged as UTF-16 even though the opener turned it down.
  EXPECT_EQ(OpenDocumentRequests().back(), u"C:\\Scores\\Missing.mus");

  EXDocWindow25 info{};
  SetPageView(true, 3);
  ASSERT_TRUE(RequiredHostFunction<PFX_GetCurrentWindowInfo>("FX_GetCurrentWindowInfo")(&info, kVersionCurrent));
  EXPECT_TRUE(IsWindow(info.window));
  EXPECT_EQ(+info.pageView, 1);
  EXPECT_EQ(+info.currentPage, 3);
}

TEST_F(HostServicesTest, HiddenLayersAreReported) {
  auto shown = RequiredHostFunction<PFX_GetShowLayer>("FX_GetShowLayer");
  // Layers count from 0, so 2 hides the third one, and just the third entry of the expected list
  // is false.
  SetShowLayer(2, false);
  std::vector<bool> layers;
  for (int16_t layer = 0; layer < 4; ++layer) layers.push_back(shown(layer, kVersionCurrent) != 0);
  EXPECT_EQ(layers, (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(RequiredHostFunction<PFX_GetMaxLayers>("FX_GetMaxLayers")(kVersionCurrent), 4);
}

}  // namespace
