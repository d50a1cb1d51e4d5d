// The call layer: Finale's functions resolved by name on first use and kept,
// a missing name as a failed call, and the accounting of edit blocks.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <win_standin.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_delete_entries.h"
#include "replaced_export.h"

namespace {

// Counts the calls that reach Finale's FX_EndFinaleEdit when a test puts this
// in its place.
int gHostEndCalls = 0;
FXBOOL CountingEndFinaleEdit(EVERSION /*ver*/) {
  ++gHostEndCalls;
  return 1;
}

class FxCallsTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    // The depth and the layout flag are global. A depth left above 0 would make a later
    // FX_EndFinaleEdit call Finale for a block that isn't open.
    Host.FinaleEditDepth = 0;
    Host.GAvoidUpdateLayout = false;
    gHostEndCalls = 0;
    finale_standin::NewDocument(u"Calls");
    // The calls below work on measure 1 and staff 1, which have to exist for them to answer.
    finale_standin::AddMeasure();
    finale_standin::AddStaff();
  }
  void TearDown() override {
    Host.FinaleEditDepth = 0;
    Host.GAvoidUpdateLayout = false;
    QdTest::TearDown();
  }
};

// A call of one FX_ function, its answer as a number (null pointer = 0).
struct HostCall {
  const char* name;
  std::function<long long()> call;
};

// Each row must answer nonzero while Finale offers its function and 0 without it. Loaded frames
// are freed inside the call, so a row can run several times in one test.
std::vector<HostCall> SomeHostCalls() {
  return {
      {"FX_LoadEData",
       [] {
         EDataID key{};
         key.other.cmper = 1;
         uint32_t size = sizeof(EDTMeasureSpec2014);
         EDTMeasureSpec2014 spec{};
         return static_cast<long long>(FX_LoadEData(kTagMeasureSpec, &key, &spec, &size, kVersionCurrent));
       }},
      {"FX_GetMeasureDuration", [] { return static_cast<long long>(FX_GetMeasureDuration(0, 1, kVersionCurrent)); }},
      {"FX_LoadTGF",
       [] {
         EXTGF2005a* frame = FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent);
         const bool loaded = frame != nullptr;
         if (loaded) FX_FreeTGF(frame, kVersionCurrent);
         return static_cast<long long>(loaded);
       }},
      // The four layers loaded with the function found once: how many came.
      {"FX_LoadTGF",
       [] {
         std::array<EXTGF2005a*, 4> frames{};
         // Uses the same export as the row above, so withdrawing that one name brings the count
         // from four to 0.
         LoadTGFLayers(0, 1, 1, 0, frames);
         const auto loaded = std::count_if(frames.begin(), frames.end(), [](EXTGF2005a* f) { return f != nullptr; });
         FreeTGFLayers(frames);
         return static_cast<long long>(loaded);
       }},
      {"FX_GetMaxLayers", [] { return static_cast<long long>(FX_GetMaxLayers(kVersionCurrent)); }},
      {"FX_FontNameToNum_UTF16",
       [] { return static_cast<long long>(FX_FontNameToNum_UTF16(u"Arial", kVersionCurrent)); }},
  };
}

TEST_F(FxCallsTest, AWithdrawnNameFailsAndARestoredOneWorksAgain) {
  for (const HostCall& row : SomeHostCalls()) {
    SCOPED_TRACE(row.name);
    const long long answer = row.call();
    EXPECT_NE(answer, 0) << "Finale answers while it offers the function";

    // The address was already resolved by the call above. The withdrawal has to make the call
    // layer forget it, or the old address would still answer.
    finale_standin::WithdrawFunction(row.name);
    EXPECT_EQ(row.call(), 0) << "a function Finale lacks counts as a failed call";

    finale_standin::RestoreFunctions();
    EXPECT_EQ(row.call(), answer) << "the name resolves again once Finale offers it";
  }
}

TEST_F(FxCallsTest, ANameWithdrawnBeforeItsFirstUseFailsUntilRestored) {
  for (const HostCall& row : SomeHostCalls()) {
    SCOPED_TRACE(row.name);
    // Withdrawn before the row's first call, so this covers a failed lookup rather than a dropped
    // address. RestoreFunctions at the end of the row keeps the withdrawal from reaching the next
    // one.
    finale_standin::WithdrawFunction(row.name);
    EXPECT_EQ(row.call(), 0) << "never resolved: a failed call";
    EXPECT_EQ(row.call(), 0) << "the missing name is kept as missing";

    finale_standin::RestoreFunctions();
    EXPECT_NE(row.call(), 0) << "resolved once Finale offers it";
  }
}

// Finale's exports stay as they are while it runs, so a resolved address is
// kept; only a change of the export table makes the call layer look again.
TEST_F(FxCallsTest, AResolvedAddressIsKeptUntilTheExportsAreSaidToHaveChanged) {
  // Puts the listener back when the test ends, also when an ASSERT leaves early. Without it later
  // tests would keep stale addresses after a withdrawal.
  struct ListenAgain {
    ~ListenAgain() { win_standin::SetExportsChangedListener(&ForgetHostFunctions); }
  } listenAgain;
  const int layers = FX_GetMaxLayers(kVersionCurrent);
  ASSERT_NE(layers, 0);

  // With no listener, the withdrawal below goes unnoticed by the call layer and the kept address
  // goes on working.
  win_standin::SetExportsChangedListener(nullptr);
  finale_standin::WithdrawFunction("FX_GetMaxLayers");
  EXPECT_EQ(FX_GetMaxLayers(kVersionCurrent), layers) << "the address resolved at the first call";

  ForgetHostFunctions();
  EXPECT_EQ(FX_GetMaxLayers(kVersionCurrent), 0) << "resolved again: the name is withdrawn";

  finale_standin::RestoreFunctions();
  // A failed lookup is kept just like an address, so a restored function stays missing until
  // ForgetHostFunctions is called.
  EXPECT_EQ(FX_GetMaxLayers(kVersionCurrent), 0) << "nobody said the table changed";
  ForgetHostFunctions();
  EXPECT_EQ(FX_GetMaxLayers(kVersionCurrent), layers);
}

TEST_F(FxCallsTest, AFunctionReplacedAfterUseIsTheReplacementAtTheNextCall) {
  FX_StartFinaleEdit("Real", kVersionCurrent);
  EXPECT_EQ(FX_EndFinaleEdit(kVersionCurrent), 1);
  ASSERT_EQ(finale_standin::CompletedEditBlocks().size(), 1u);

  ReplacedExport counting("FX_EndFinaleEdit", &CountingEndFinaleEdit);
  ASSERT_NE(counting.Original<PFX_EndFinaleEdit>(), nullptr);
  // At depth 0 FX_EndFinaleEdit answers 1 without calling Finale, and the replacement would never
  // be reached.
  Host.FinaleEditDepth = 1;  // a block to close, without opening one in the stand-in
  FX_EndFinaleEdit(kVersionCurrent);
  EXPECT_EQ(gHostEndCalls, 1) << "the replacement answered";

  counting.Restore();
  FX_StartFinaleEdit("Again", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
  EXPECT_EQ(gHostEndCalls, 1) << "the replacement was not called again";
  // The first block and "Again" make two; the call answered by the replacement adds none.
  ASSERT_EQ(finale_standin::CompletedEditBlocks().size(), 2u) << "the real one closed the block";
  EXPECT_EQ(finale_standin::CompletedEditBlocks()[1].title, u"Again");
}

TEST_F(FxCallsTest, AFunctionWithoutResultIsSkippedWhenMissing) {
  finale_standin::WithdrawFunction("FX_RedrawMusic");
  const EREGION region = finale_standin::DocumentRegion();
  FX_RedrawMusic(&region, kVersionCurrent);
  EXPECT_TRUE(finale_standin::RedrawRequests().empty());

  finale_standin::RestoreFunctions();
  FX_RedrawMusic(&region, kVersionCurrent);
  EXPECT_EQ(finale_standin::RedrawRequests().size(), 1u);
}

// ---- A measure's four layer frames --------------------------------------------------------

TEST_F(FxCallsTest, LayerFramesLoadForEditingEveryLayerNotSkipped) {
  struct Row {
    uint32_t skipped;
    std::array<bool, 4> loaded;
  };
  // Bit n skips layer n, counted from 0: 0b0101 skips layers 0 and 2 and loads 1 and 3.
  const Row rows[] = {
      {0b0000, {true, true, true, true}},
      {0b0101, {false, true, false, true}},
      {0b1110, {true, false, false, false}},
      {0b1111, {false, false, false, false}},
  };
  // SetUp made one measure and one staff; these are the second ones, loaded below as measure 2 and
  // slot 2.
  finale_standin::AddMeasure();
  finale_standin::AddStaff();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "skipped " << row.skipped);
    std::array<EXTGF2005a*, 4> frames{};
    LoadTGFLayers(0, 2, 2, row.skipped, frames);
    for (int layer = 0; layer < 4; ++layer) {
      SCOPED_TRACE(testing::Message() << "layer " << layer);
      const EXTGF2005a* frame = frames[static_cast<size_t>(layer)];
      // An assertion, because the fields are read next. Skipped layers must stay null.
      ASSERT_EQ(frame != nullptr, row.loaded[static_cast<size_t>(layer)]);
      if (frame == nullptr) continue;
      EXPECT_EQ(frame->layer, layer);
      EXPECT_EQ(frame->slot, 2);
      EXPECT_EQ(frame->measure, 2);
      EXPECT_EQ(frame->staffList, 0);
      EXPECT_EQ(frame->loadOption, 1) << "loaded for editing";
    }
    FreeTGFLayers(frames);
    EXPECT_EQ(frames, (std::array<EXTGF2005a*, 4>{}));
  }

  // Layers load in order from 0, so the second load call belongs to layer 1. Its failure must not
  // stop layers 2 and 3.
  finale_standin::FailFrameLoadAtCall(2);
  std::array<EXTGF2005a*, 4> frames{};
  LoadTGFLayers(0, 1, 1, 0, frames);
  EXPECT_EQ(frames[1], nullptr) << "the layer Finale does not give";
  EXPECT_NE(frames[2], nullptr) << "the layers after it load all the same";
  EXPECT_NE(frames[3], nullptr);
  FreeTGFLayers(frames);
}

// Counts the frames that reach Finale's FX_FreeTGF and passes them on.
int gHostFreeCalls = 0;
// A plain function can't capture anything, so the real address is kept here for CountingFreeTGF.
PFX_FreeTGF gRealFreeTGF = nullptr;
void CountingFreeTGF(EXTGF2005a* frame, EVERSION ver) {
  ++gHostFreeCalls;
  gRealFreeTGF(frame, ver);
}

TEST_F(FxCallsTest, LayerFramesAreEachFreedOnceAndForgotten) {
  gHostFreeCalls = 0;
  // Optional, so that the replacement can be ended in the middle of the test.
  std::optional<ReplacedExport> counting;
  counting.emplace("FX_FreeTGF", &CountingFreeTGF);
  // Has to be set before the first frame is freed, as CountingFreeTGF calls through it without a
  // check.
  gRealFreeTGF = counting->Original<PFX_FreeTGF>();
  ASSERT_NE(gRealFreeTGF, nullptr);

  std::array<EXTGF2005a*, 4> frames{};
  // 0b0110 skips layers 1 and 2, which leaves layers 0 and 3 to be freed.
  LoadTGFLayers(0, 1, 1, 0b0110, frames);
  FreeTGFLayers(frames);
  EXPECT_EQ(gHostFreeCalls, 2) << "the two loaded layers; the skipped ones are not Finale's to free";
  EXPECT_EQ(frames, (std::array<EXTGF2005a*, 4>{}));
  // The first call set the pointers to null, and null entries are passed over, so a repeated call
  // does no harm.
  FreeTGFLayers(frames);
  EXPECT_EQ(gHostFreeCalls, 2) << "nothing freed twice";

  // The replacement ends before the name is withdrawn, so the count must stay at 2 from here on.
  counting.reset();
  finale_standin::WithdrawFunction("FX_FreeTGF");
  LoadTGFLayers(0, 1, 1, 0, frames);
  FreeTGFLayers(frames);
  EXPECT_EQ(gHostFreeCalls, 2);
  EXPECT_EQ(frames, (std::array<EXTGF2005a*, 4>{})) << "the frames are let go even when Finale cannot free them";
}

TEST_F(FxCallsTest, EndAllClosesEveryNestedBlock) {
  FX_StartFinaleEdit("Outer", kVersionCurrent);
  // Both start functions, 8-bit and UTF-16, raise the same depth.
  FX_StartFinaleEdit_UTF16(u"Inner", kVersionCurrent);
  EXPECT_EQ(Host.FinaleEditDepth, 2);
  EXPECT_EQ(finale_standin::OpenEditDepth(), 2);

  FX_EndAllFinaleEdit();

  EXPECT_EQ(Host.FinaleEditDepth, 0);
  EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
  ASSERT_EQ(finale_standin::CompletedEditBlocks().size(), 2u) << "two host end calls";
  // Blocks close from the inside out, so the inner title completes first.
  EXPECT_EQ(finale_standin::CompletedEditBlocks()[0].title, u"Inner");
  EXPECT_EQ(finale_standin::CompletedEditBlocks()[1].title, u"Outer");
}

TEST_F(FxCallsTest, EndAllCallsTheHostOncePerOpenBlock) {
  const ReplacedExport counting("FX_EndFinaleEdit", &CountingEndFinaleEdit);
  FX_StartFinaleEdit("One", kVersionCurrent);
  FX_StartFinaleEdit("Two", kVersionCurrent);

  FX_EndAllFinaleEdit();
  EXPECT_EQ(gHostEndCalls, 2);
  EXPECT_EQ(Host.FinaleEditDepth, 0);

  FX_EndAllFinaleEdit();
  EXPECT_EQ(gHostEndCalls, 2) << "nothing open, nothing to close";
}

TEST_F(FxCallsTest, EndingWithNothingOpenAnswersOneWithoutAskingFinale) {
  // The replacement is in place to prove that Finale isn't called; an answer of 1 alone would not
  // tell, since the replacement answers 1 too.
  const ReplacedExport counting("FX_EndFinaleEdit", &CountingEndFinaleEdit);
  EXPECT_EQ(FX_EndFinaleEdit(kVersionCurrent), 1);
  EXPECT_EQ(gHostEndCalls, 0);
  EXPECT_EQ(Host.FinaleEditDepth, 0) << "the depth never goes below 0";
}

TEST_F(FxCallsTest, StartCountsTheBlockEvenWhenFinaleLacksTheFunction) {
  finale_standin::WithdrawFunction("FX_StartFinaleEdit");
  // The answer is 0 but the depth still rises, so a caller that pairs each start with an end
  // leaves the count balanced.
  EXPECT_EQ(FX_StartFinaleEdit("Lost", kVersionCurrent), 0);
  EXPECT_EQ(Host.FinaleEditDepth, 1);

  finale_standin::WithdrawFunction("FX_EndFinaleEdit");
  EXPECT_EQ(FX_EndFinaleEdit(kVersionCurrent), 0) << "the host's end is missing: a failed call";
  EXPECT_EQ(Host.FinaleEditDepth, 0) << "the block is counted closed all the same";
}

TEST_F(FxCallsTest, LayoutUpdatesAreDroppedWhileTheStaffListManagerRuns) {
  Host.GAvoidUpdateLayout = true;
  // The flag makes the call answer 0 before Finale sees a request. Dropped requests are not made
  // up for later: after the flag is cleared only the new one arrives.
  EXPECT_EQ(FX_UpdateLayout(1, 0, kVersionCurrent), 0);
  EXPECT_TRUE(finale_standin::LayoutRequests().empty());

  Host.GAvoidUpdateLayout = false;
  EXPECT_NE(FX_UpdateLayout(1, 0, kVersionCurrent), 0);
  ASSERT_EQ(finale_standin::LayoutRequests().size(), 1u);
  EXPECT_EQ(finale_standin::LayoutRequests()[0].page, 1);
}

// ---- Deleting entries while keeping the spelling ---------------------------------------

// A frame the test owns, and a Finale that deletes like the real one: it
// closes the gap and respells notes of the entries that remain.
std::vector<EXENTRY> gFrameEntries;
// The answer given by the replacement below, which deletes whatever this says.
FXBOOL gDeleteAnswer = 1;
// With the values from BuildFrame, the first note goes from alteration 1 to -1 and one level up,
// and the second goes from -1 to 0 at its level. The range must lie inside the vector, as it is
// not checked.
FXBOOL RespellingDeleteEXENTRY(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION /*ver*/) {
  gFrameEntries.erase(gFrameEntries.begin() + first, gFrameEntries.begin() + first + count);
  for (EXENTRY& entry : gFrameEntries) {
    // The first note is respelled enharmonically (level and alteration), the
    // second only gets another alteration.
    entry.notes[0].displacement = static_cast<int16_t>(entry.notes[0].displacement + 1);
    entry.notes[0].alteration = static_cast<int16_t>(entry.notes[0].alteration - 2);
    entry.notes[1].alteration = static_cast<int16_t>(entry.notes[1].alteration + 1);
  }
  // The array moves, as Finale's may.
  gFrameEntries.shrink_to_fit();
  // The frame gets the new address and count. Code that kept the old entries pointer across the
  // delete would read memory that may be gone.
  frame->entries = gFrameEntries.data();
  frame->entryCount = static_cast<int16_t>(gFrameEntries.size());
  return gDeleteAnswer;
}

class DeletePreservingEnharmonicsTest : public FxCallsTest {
 protected:
  void SetUp() override {
    FxCallsTest::SetUp();
    // The replacement goes in before a test can delete anything, and TearDown removes it before
    // the base fixture cleans up.
    respellingDelete.emplace("FX_DeleteEXENTRY", &RespellingDeleteEXENTRY);
    BuildFrame();
  }
  void TearDown() override {
    respellingDelete.reset();
    FxCallsTest::TearDown();
  }
  // Five two-note entries, numbered 100 to 104; entry i has levels i and i + 2.
  void BuildFrame() {
    // Called again for each table row, since a delete shortens the shared vector and respells what
    // remains.
    gDeleteAnswer = 1;
    gFrameEntries.clear();
    for (int16_t i = 0; i < 5; ++i) {
      EXENTRY entry{};
      entry.entryNumber = 100 + i;
      entry.noteCount = 2;
      entry.notes[0].displacement = i;
      entry.notes[0].alteration = 1;
      entry.notes[1].displacement = static_cast<int16_t>(i + 2);
      entry.notes[1].alteration = -1;
      gFrameEntries.push_back(entry);
    }
    // Taken after the last push_back, because a growing vector can move its entries.
    frame.entries = gFrameEntries.data();
    frame.entryCount = static_cast<int16_t>(gFrameEntries.size());
  }
  EXTGF2005a frame{};
  std::optional<ReplacedExport> respellingDelete;
};

TEST_F(DeletePreservingEnharmonicsTest, RemainingNotesKeepTheirSpelling) {
  struct Row {
    int first;
    int count;
    std::vector<int32_t> remaining;
  };
  // The first index counts from 0: deleting 2 from 1 removes entries 101 and 102. The rows cover
  // the middle, the start and the end of the frame.
  const Row rows[] = {{1, 2, {100, 103, 104}}, {0, 1, {101, 102, 103, 104}}, {3, 2, {100, 101, 102}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "delete " << row.count << " from " << row.first);
    BuildFrame();
    // Entries behind the gap move forward, so spellings saved by the old index must be matched to
    // the new one. After deleting 2 from 1, entry 103 moves from index 3 to index 1.
    EXPECT_TRUE(FX_DeleteEXENTRY_PreservingEnharmonics(&frame, row.first, row.count));
    const int count = frame.entryCount;
    ASSERT_EQ(count, static_cast<int>(row.remaining.size()));
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE(k);
      // Packed host fields are copied out before they are compared.
      const EXENTRY entry = frame.entries[k];
      const int number = entry.entryNumber;
      const int firstLevel = entry.notes[0].displacement;
      const int firstAlteration = entry.notes[0].alteration;
      const int secondLevel = entry.notes[1].displacement;
      const int secondAlteration = entry.notes[1].alteration;
      // The number tells which entry this was when built. Entry 103 gives 3, so its levels must be
      // 3 and 5, although the delete had raised the first to 4.
      const int original = row.remaining[k] - 100;
      EXPECT_EQ(number, row.remaining[k]);
      EXPECT_EQ(firstLevel, original) << "a respelled note gets its level back";
      EXPECT_EQ(firstAlteration, 1) << "... and its alteration";
      EXPECT_EQ(secondLevel, original + 2);
      EXPECT_EQ(secondAlteration, 0) << "a note whose level Finale kept keeps Finale's alteration";
    }
  }
}

TEST_F(DeletePreservingEnharmonicsTest, ReportsFinalesAnswer) {
  gDeleteAnswer = 0;
  EXPECT_FALSE(FX_DeleteEXENTRY_PreservingEnharmonics(&frame, 0, 1));
  finale_standin::WithdrawFunction("FX_DeleteEXENTRY");
  EXPECT_FALSE(FX_DeleteEXENTRY_PreservingEnharmonics(&frame, 0, 1));
  const int count = frame.entryCount;
  // The first call deletes one of the five entries even though it reports failure; the second has
  // no function to call and leaves four.
  EXPECT_EQ(count, 4) << "nothing more deleted";
}

}  // namespace
