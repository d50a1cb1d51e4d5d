// Recording a run's reads and writes (finale_run_recording.h): each piece
// once in the order first reached, every call counted, nothing while off.
#include <finale_run_recording.h>

#include "finale_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace finale_standin;

struct Calls {
  PFX_LoadTGF load = RequiredHostFunction<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF save = RequiredHostFunction<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF free = RequiredHostFunction<PFX_FreeTGF>("FX_FreeTGF");
  PFX_LoadEData loadData = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  PFX_SaveEData saveData = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_CreateEData createData = RequiredHostFunction<PFX_CreateEData>("FX_CreateEData");
  PFX_DeleteEData deleteData = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
  PFX_NextEData nextData = RequiredHostFunction<PFX_NextEData>("FX_NextEData");
  PFX_ExecuteMenuItem menu = RequiredHostFunction<PFX_ExecuteMenuItem>("FX_ExecuteMenuItem");
};

class RunRecordingTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    MakeScore(3, 2);
    SetCell(1, 1, 0, {MakeEntry(1024, {MakeNote(0)})});
    SetCell(2, 2, 0, {MakeEntry(1024, {MakeNote(2)})});
  }
  // Loads the frame of (slot, measure, layer 0), saves it when asked, frees it.
  void Frame(int16_t slot, int16_t measure, bool save = false) {
    EXTGF2005a* frame = fx.load(0, slot, measure, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    if (save) {
      ASSERT_TRUE(fx.save(frame, kVersionCurrent));
    }
    fx.free(frame, kVersionCurrent);
  }
  Calls fx;
};

TEST_F(RunRecordingTest, NotesEachFrameAndCellOnceInTheOrderFirstReached) {
  StartRecordingRun();
  Frame(2, 2);
  Frame(1, 1, true);
  Frame(2, 2, true);
  Frame(1, 1, true);
  const RunRecording run = StopRecordingRun();
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(run.frames[0].staff, 2);
  EXPECT_EQ(run.frames[0].measure, 2);
  EXPECT_EQ(run.frames[1].staff, 1);
  EXPECT_EQ(run.frames[1].slot, 1);
  ASSERT_EQ(run.savedCells.size(), 2u);
  EXPECT_EQ(run.savedCells[0].staff, 1);
  EXPECT_EQ(run.savedCells[1].staff, 2);
  EXPECT_EQ(run.frameLoads, 4);
  EXPECT_EQ(run.frameSaves, 3);
}

TEST_F(RunRecordingTest, NotesRecordsReadFoundByWalkingAndMissed) {
  const std::vector<uint8_t> body(8, 1);
  PutRecord(kTagMeasureLock, OtherKey(2), body);
  PutRecord(kTagMeasureLock, OtherKey(3), body);
  StartRecordingRun();
  std::vector<uint8_t> buffer(8);
  uint32_t size = 8;
  EXPECT_TRUE(fx.loadData(kTagMeasureLock, K(OtherKey(2)), buffer.data(), &size, kVersionCurrent));
  size = 0;
  EXPECT_TRUE(fx.loadData(kTagMeasureLock, K(OtherKey(2)), nullptr, &size, kVersionCurrent));  // the same record
  EDataID key = OtherKey(2);
  size = 8;
  EXPECT_TRUE(fx.nextData(kTagMeasureLock, &key, buffer.data(), &size, kVersionCurrent));  // finds 3
  EXPECT_FALSE(fx.nextData(kTagMeasureLock, &key, buffer.data(), &size, kVersionCurrent));  // none after 3
  size = 8;
  EXPECT_FALSE(fx.loadData(kTagMeasureLock, K(OtherKey(9)), buffer.data(), &size, kVersionCurrent));
  const RunRecording run = StopRecordingRun();
  ASSERT_EQ(run.records.size(), 4u);
  struct Row {
    uint16_t cmper;
    uint32_t capacity;
    bool missed;
  };
  const Row expected[] = {{2, 8, false}, {3, 8, false}, {3, 8, true}, {9, 8, false}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.records[i].tag, kTagMeasureLock);
    EXPECT_EQ(run.records[i].key.other.cmper, expected[i].cmper);
    EXPECT_EQ(run.records[i].capacity, expected[i].capacity);
    EXPECT_EQ(run.records[i].missed, expected[i].missed);
  }
  EXPECT_EQ(run.recordReads, 5);
}

TEST_F(RunRecordingTest, NotesRecordsWrittenAtTheKeysTheyGot) {
  const std::vector<uint8_t> body(8, 1);
  PutRecord(kTagMeasureLock, OtherKey(1), body);
  StartRecordingRun();
  EXPECT_TRUE(fx.saveData(kTagMeasureLock, K(OtherKey(1)), body.data(), 8, kVersionCurrent));
  EXPECT_TRUE(fx.saveData(kTagMeasureLock, K(OtherKey(1)), body.data(), 8, kVersionCurrent));
  EDataID made = OtherKey(0xFFFF);
  EXPECT_TRUE(fx.createData(kTagMeasureLock, &made, body.data(), 8, kVersionCurrent));
  EXPECT_TRUE(fx.deleteData(kTagMeasureLock, K(OtherKey(1)), kVersionCurrent));
  EXPECT_FALSE(fx.deleteData(kTagMeasureLock, K(OtherKey(7)), kVersionCurrent));  // none there: not a write
  const RunRecording run = StopRecordingRun();
  ASSERT_EQ(run.writtenRecords.size(), 2u);
  EXPECT_EQ(run.writtenRecords[0].key.other.cmper, 1);
  EXPECT_EQ(run.writtenRecords[1].key.other.cmper, made.other.cmper);
  EXPECT_EQ(run.recordWrites, 4);
}

TEST_F(RunRecordingTest, NothingIsNotedWhileOffOrAfterTheRecordingEnds) {
  Frame(1, 1);
  StartRecordingRun();
  Frame(1, 1);
  EXPECT_EQ(StopRecordingRun().frameLoads, 1);
  Frame(1, 1);
  const RunRecording none = StopRecordingRun();
  EXPECT_EQ(none.frameLoads, 0);
  EXPECT_TRUE(none.frames.empty());
}

TEST_F(RunRecordingTest, ResetEndsTheRecording) {
  StartRecordingRun();
  Reset();
  MakeScore(1, 1);
  Frame(1, 1);
  EXPECT_EQ(StopRecordingRun().frameLoads, 0);
}

}  // namespace

// A run that hands the document to Finale's spacing between two walks: the
// recording is cut there, each piece noting its own frames once, and the
// receiver's own look at the document is not noted.
TEST_F(RunRecordingTest, CutsWhereTheRunHandsTheDocumentToACommandThatChangesIt) {
  std::vector<RunRecording> pieces;
  StartRecordingRun([&](RunRecording piece) {
    Frame(2, 2);  // the receiver's look: not part of the run
    pieces.push_back(std::move(piece));
  });
  Frame(1, 1, true);
  Frame(2, 2);
  fx.menu(33005, kVersionCurrent);  // the Selection tool: no cut
  fx.menu(33000, kVersionCurrent);  // the layout update: cut
  fx.menu(12106, kVersionCurrent);  // the respacing: cut, nothing in between
  Frame(1, 1, true);
  Frame(1, 1);
  pieces.push_back(StopRecordingRun());
  ASSERT_EQ(pieces.size(), 3u);
  ASSERT_EQ(pieces[0].frames.size(), 2u);
  EXPECT_EQ(pieces[0].frames[0].staff, 1);
  EXPECT_EQ(pieces[0].frames[1].staff, 2);
  EXPECT_EQ(pieces[0].frameLoads, 2);
  EXPECT_EQ(pieces[0].savedCells.size(), 1u);
  EXPECT_TRUE(pieces[1].frames.empty());
  EXPECT_EQ(pieces[1].frameLoads, 0);
  ASSERT_EQ(pieces[2].frames.size(), 1u);
  EXPECT_EQ(pieces[2].frames[0].staff, 1);
  EXPECT_EQ(pieces[2].frameLoads, 2);
  ASSERT_EQ(pieces[2].savedCells.size(), 1u);
  EXPECT_EQ(pieces[2].frameSaves, 1);
  EXPECT_EQ(ExecutedMenuItems(), (std::vector<int32_t>{33005, 33000, 12106}));
}

TEST_F(RunRecordingTest, OnlyTheCommandsThatChangeTheDocumentCutAndOnlyWithAReceiver) {
  struct Row {
    int32_t command;
    bool cuts;
  };
  const Row rows[] = {{33017, true},  {33000, true},  {12106, true},  {16028, true},
                      {16021, true},  {33005, false}, {10601, false}, {10602, false}, {33019, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    int cuts = 0;
    StartRecordingRun([&cuts](const RunRecording&) { ++cuts; });
    Frame(1, 1);
    fx.menu(row.command, kVersionCurrent);
    Frame(1, 1);
    const RunRecording last = StopRecordingRun();
    EXPECT_EQ(cuts, row.cuts ? 1 : 0);
    EXPECT_EQ(last.frameLoads, row.cuts ? 1 : 2);
    StartRecordingRun();  // no receiver: the run is recorded whole
    Frame(1, 1);
    fx.menu(row.command, kVersionCurrent);
    Frame(1, 1);
    EXPECT_EQ(StopRecordingRun().frameLoads, 2);
  }
}

namespace {

// A plug-in whose invocations each take one step of a run: the step is a
// script of the run's calls (F: load the frame of slot 1, measure 1; H: hand
// the document to the layout update; S: send its own command to the main
// window, which invokes it again within this invocation, taking the next
// step there).
struct SteppingPlugin {
  std::vector<std::string> steps;
  size_t next = 0;
  std::function<void()> frame;
  std::function<void()> handOver;
};
SteppingPlugin* stepping = nullptr;

uint32_t StepVersion(uint32_t v) { return v; }
int32_t StepInit(HWND, uint32_t* result) {
  *result = 1;
  return 1;
}
int32_t StepEnumerate(void*, int16_t, void*) { return 0; }
int32_t StepEnumerate16(void*, int16_t index, FinaleItemRecord* item) {
  if (index != 0) return 0;
  const std::u16string text = u"QD &Steps...";
  text.copy(item->menuText, text.size());
  item->menuText[text.size()] = u'\0';
  return 1;
}
int32_t StepMenuStatus(int16_t) { return 1; }
int16_t StepInvoke(HWND main, int16_t, const EREGION*, const EREGION*) {
  if (stepping->next >= stepping->steps.size()) return 0;
  for (const char call : stepping->steps[stepping->next++]) {
    if (call == 'F') stepping->frame();
    if (call == 'H') stepping->handOver();
    if (call == 'S') SendMessageW(main, WM_COMMAND, MAKEWPARAM(PluginItems().front().commandId, 0), 0);
  }
  return 1;
}
void StepTerminate(void*) {}

}  // namespace

// Finale invokes the plug-in again only after its message loop has run, so
// a run taken in several invocations is cut where each one after the first
// begins; what the run does within one invocation (also where the plug-in
// invokes itself) stays one piece, and without a receiver nothing is cut.
TEST_F(RunRecordingTest, CutsWhereFinaleInvokesThePluginAgain) {
  struct Row {
    const char* what;
    std::vector<std::string> before;  // what the run does before its first invocation
    std::vector<std::string> steps;   // one a menu choice, each a step
    std::vector<long> loadsByPiece;
  };
  const Row rows[] = {
      {"one invocation is one piece", {}, {"FF"}, {2}},
      {"each invocation after the first starts a piece", {}, {"F", "FF", "F"}, {1, 2, 1}},
      {"an invocation the plug-in makes from within one does not cut", {}, {"FS", "F"}, {2}},
      {"the run's first step taken before any invocation is a piece", {"F"}, {"F", "F"}, {1, 1, 1}},
      {"an invocation with nothing recorded before it does not cut", {}, {"", "F", "", "F"}, {1, 1}},
      {"a hand-over within an invocation still cuts", {}, {"FHF", "F"}, {1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SteppingPlugin plugin;
    stepping = &plugin;
    plugin.frame = [this] { Frame(1, 1); };
    plugin.handOver = [this] { fx.menu(33000, kVersionCurrent); };
    LoadPlugin({&StepVersion, &StepInit, &StepEnumerate, &StepEnumerate16, &StepMenuStatus, &StepInvoke,
                &StepTerminate});
    StartPlugin();
    // The steps a menu choice runs: the nested one takes the step after its own.
    for (const std::string& step : row.steps) plugin.steps.push_back(step);
    std::vector<long> loads;
    StartRecordingRun([&loads](const RunRecording& piece) {
      EXPECT_EQ(piece.frames.size(), 1u) << "each piece notes its frame once";
      loads.push_back(piece.frameLoads);
    });
    for (const std::string& calls : row.before)
      for (const char call : calls)
        if (call == 'F') Frame(1, 1);
    while (plugin.next < plugin.steps.size()) ChoosePluginItem(0);
    const RunRecording last = StopRecordingRun();
    loads.push_back(last.frameLoads);
    EXPECT_EQ(loads, row.loadsByPiece);

    // Without a receiver the same run is recorded whole.
    plugin.next = 0;
    StartRecordingRun();
    for (const std::string& calls : row.before)
      for (const char call : calls)
        if (call == 'F') Frame(1, 1);
    while (plugin.next < plugin.steps.size()) ChoosePluginItem(0);
    long whole = 0;
    for (const long n : row.loadsByPiece) whole += n;
    EXPECT_EQ(StopRecordingRun().frameLoads, whole);

    StopPlugin();
    stepping = nullptr;
  }
}
