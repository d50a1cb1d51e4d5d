// The benchmarks' floor derived from a tool's run (bench/support/derived_floor.h):
// a run that hands the document to one of Finale's commands that change it is
// taken in pieces, each read and written once; a run without such a command
// is one piece, whatever it wrote on the way.
#include "support/derived_floor.h"

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

template <typename Pointer>
Pointer Published(const char* name) {
  auto* fn = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name)));
  if (fn == nullptr) throw std::logic_error(std::string("not published: ") + name);
  return fn;
}

// Finale's functions, as a tool reaches them.
struct Finale {
  PFX_LoadTGF load = Published<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF save = Published<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF free = Published<PFX_FreeTGF>("FX_FreeTGF");
  PFX_SaveEData saveData = Published<PFX_SaveEData>("FX_SaveEData");
  PFX_DeleteEData deleteData = Published<PFX_DeleteEData>("FX_DeleteEData");
  PFX_ExecuteMenuItem menu = Published<PFX_ExecuteMenuItem>("FX_ExecuteMenuItem");
  PFX_StartFinaleEdit_UTF16 startEdit = Published<PFX_StartFinaleEdit_UTF16>("FX_StartFinaleEdit_UTF16");
  PFX_EndFinaleEdit endEdit = Published<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
};

constexpr int32_t kRespace = 12106;
constexpr int32_t kSelectionTool = 33005;
constexpr int32_t kLastNote = 4;  // the measure's fourth quarter

EDataID TupletKey() {
  EDataID key{};
  key.entryDetail.entryNumber = kLastNote;
  key.entryDetail.inci = 0;
  return key;
}

class DerivedFloorTest : public QdTest {
 protected:
  void SetUp() override {
    QdTest::SetUp();
    testkit::ScoreBuilder().Measures(2).Staff("Voice").Layer(1, "c5/q d5/q e5/q f5/q | g5/w").Build();
  }

  // Loads the first measure's frame, lets `edit` change it, saves it.
  void EditFrame(const std::function<void(EXTGF2005a&)>& edit) const {
    EXTGF2005a* frame = finale.load(0, 1, 1, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    edit(*frame);
    finale.save(frame, kVersionCurrent);
    finale.free(frame, kVersionCurrent);
  }
  // Loads the second measure's frame and only looks at it.
  void ReadSecondMeasure() const {
    EXTGF2005a* frame = finale.load(0, 1, 2, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    finale.free(frame, kVersionCurrent);
  }

  Finale finale;
};

// A hidden note shown for Finale's command and hidden again after it: with
// the command between, the floor shows it and hides it (two pieces, each
// frame read and written in each); with a command that changes nothing
// (or none), the note ends as it began and the floor writes nothing.
TEST_F(DerivedFloorTest, APieceEndsWhereTheRunHandsTheDocumentToFinale) {
  struct Row {
    const char* name;
    int32_t command;  // 0: none
    int pieces;
    int framesRead;
    int framesWritten;
  };
  const Row rows[] = {
      {"respacing between", kRespace, 2, 4, 2},
      {"the Selection tool between", kSelectionTool, 1, 2, 0},
      {"no command", 0, 1, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto run = [&] {
      finale.startEdit(u"Run", kVersionCurrent);
      EditFrame([](EXTGF2005a& frame) { frame.entries[1].flags &= ~kEntryHidden; });
      ReadSecondMeasure();
      if (row.command != 0) finale.menu(row.command, kVersionCurrent);
      EditFrame([](EXTGF2005a& frame) { frame.entries[1].flags |= kEntryHidden; });
      ReadSecondMeasure();
      finale.endEdit(kVersionCurrent);
    };
    EditFrame([](EXTGF2005a& frame) { frame.entries[1].flags |= kEntryHidden; });
    const qdbench::DerivedFloor floor(run);
    EXPECT_EQ(floor.Pieces(), row.pieces);
    EXPECT_EQ(floor.FramesRead(), row.framesRead);
    EXPECT_EQ(floor.FramesWritten(), row.framesWritten);
    EXPECT_EQ(floor.Unlike(), 0);
    const std::vector<EXENTRY> after = finale_standin::GetCell(1, 1, 0);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NE(after[1].flags & kEntryHidden, 0u) << "the floor's runs are undone";
  }
}

// A temporary tuplet squeezes the last note before Finale's command and goes
// after it: Finale times a frame's entries by their tuplets when it stores
// the frame, so the floor writes the tuplet before the frame in the first
// piece and deletes it before the frame in the second, leaving each piece's
// frame timed as the run left it.
TEST_F(DerivedFloorTest, TheTupletsOfAPieceAreWrittenBeforeItsFrames) {
  const auto run = [&] {
    finale.startEdit(u"Run", kVersionCurrent);
    EDTTuplet2005 tuplet{};
    tuplet.count = 3;
    tuplet.unit = 1024;
    tuplet.inTheTimeOf = 2;
    tuplet.referenceUnit = 1024;
    EDataID key = TupletKey();
    finale.saveData(kTagTuplet, &key, &tuplet, sizeof tuplet, kVersionCurrent);
    EditFrame([](EXTGF2005a& frame) { frame.entries[3].flags |= kEntryHasTuplets; });
    finale.menu(kRespace, kVersionCurrent);
    key = TupletKey();
    finale.deleteData(kTagTuplet, &key, kVersionCurrent);
    EditFrame([](EXTGF2005a& frame) { frame.entries[3].flags &= ~kEntryHasTuplets; });
    finale.endEdit(kVersionCurrent);
  };
  const qdbench::DerivedFloor floor(run);
  EXPECT_EQ(floor.Pieces(), 2);
  EXPECT_EQ(floor.FramesWritten(), 2);
  EXPECT_EQ(floor.RecordsMade(), 1);
  EXPECT_EQ(floor.RecordsDeleted(), 1);
  EXPECT_EQ(floor.Unlike(), 0);
}

}  // namespace
