// Edit blocks as undo steps, undone and redone by keys typed into Finale's
// main window.
#include "finale_test_support.h"

#include <testkit/keyboard.h>

namespace {

using namespace finale_standin;

// Each test starts from one whole note at displacement 0 and changes it inside edit blocks, so its
// displacement tells which blocks are in effect. Blocks are opened and closed through host
// functions; undo and redo arrive either as typed keys or as direct calls. The last tests cover
// the keys that select everything and those that are merely recorded.
class EditJournalTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    MakeScore(1, 1);
    SetCell(1, 1, 0, {MakeEntry(4096, {MakeNote(0)})});
    MainWindow();
  }
  PFX_StartFinaleEdit start = RequiredHostFunction<PFX_StartFinaleEdit>("FX_StartFinaleEdit");
  PFX_StartFinaleEdit_UTF16 start16 = RequiredHostFunction<PFX_StartFinaleEdit_UTF16>("FX_StartFinaleEdit_UTF16");
  PFX_EndFinaleEdit end = RequiredHostFunction<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
  PFX_LoadTGF loadTGF = RequiredHostFunction<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF saveTGF = RequiredHostFunction<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF freeTGF = RequiredHostFunction<PFX_FreeTGF>("FX_FreeTGF");
  PFX_SaveEData saveData = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");

  // Transposes the measure's note by `steps` through a frame.
  void TransposeNote(int16_t steps) {
    EXTGF2005a* frame = loadTGF(0, 1, 1, 0, 1, kVersionCurrent);
    // Adding two int16_t values gives an int, hence the cast back. The change lives in the loaded
    // frame until saveTGF stores it, so the save must come before the free.
    frame->entries[0].notes[0].displacement = static_cast<int16_t>(frame->entries[0].notes[0].displacement + steps);
    saveTGF(frame, kVersionCurrent);
    freeTGF(frame, kVersionCurrent);
  }
  // Reads the cell through the support code and not through a frame, so it shows what was really
  // stored. at(0) throws if the cell is empty.
  int16_t NoteNow() { return GetCell(1, 1, 0).at(0).notes[0].displacement; }
};

TEST_F(EditJournalTest, ControlZUndoesTheLastBlockAndControlYRedoesIt) {
  ASSERT_TRUE(start("QD Transpose", kVersionCurrent));
  TransposeNote(2);
  ASSERT_TRUE(end(kVersionCurrent));

  ASSERT_TRUE(start16(u"QD Smart Explosion", kVersionCurrent));
  TransposeNote(3);
  EDTOther12 rec{};
  rec.bytes[0] = 1;
  // Saved in the same block as the second transposition, so one undo must take back both the note
  // and this record.
  saveData(kTagEnclosure, K(OtherKey(4)), &rec, sizeof rec, kVersionCurrent);
  ASSERT_TRUE(end(kVersionCurrent));
  // 0 + 2 + 3: each block builds on the note the previous one left.
  ASSERT_EQ(NoteNow(), 5);
  EXPECT_EQ(UndoSteps(), (std::vector<std::u16string>{u"QD Transpose", u"QD Smart Explosion"}));

  testkit::TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(NoteNow(), 2) << "the music is back as after the first block";
  EXPECT_FALSE(GetRecord(kTagEnclosure, OtherKey(4)).has_value()) << "and so are the records";
  // Two steps are still listed but one is in effect; the other waits for redo.
  EXPECT_EQ(DoneUndoSteps(), 1u);

  testkit::TypeKey('Y', VK_CONTROL);
  EXPECT_EQ(NoteNow(), 5);
  EXPECT_TRUE(GetRecord(kTagEnclosure, OtherKey(4)).has_value());

  // From 5, the first undo gives 2 and the second gives 0.
  testkit::TypeKey('Z', VK_CONTROL);
  testkit::TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(NoteNow(), 0);
  testkit::TypeKey('Z', VK_CONTROL);  // nothing left to undo
  EXPECT_EQ(NoteNow(), 0);
  EXPECT_TRUE(MainWindowKeys().empty()) << "undo and redo are not recorded as other keys";
}

TEST_F(EditJournalTest, NestedBlocksMakeOneUndoStep) {
  start("Outer", kVersionCurrent);
  TransposeNote(1);
  start("Inner", kVersionCurrent);
  TransposeNote(1);
  end(kVersionCurrent);
  // The inner end lowers the depth from 2 to 1 and makes no undo step yet; the step comes when the
  // outer block closes, under the outer title.
  EXPECT_EQ(OpenEditDepth(), 1);
  end(kVersionCurrent);
  EXPECT_EQ(OpenEditDepth(), 0);
  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"Outer"});
  // Completed blocks are listed in the order they end, so Inner comes first, with depth 1 because
  // Outer was open around it.
  ASSERT_EQ(CompletedEditBlocks().size(), 2u);
  EXPECT_EQ(CompletedEditBlocks()[0].title, u"Inner");
  EXPECT_EQ(CompletedEditBlocks()[0].depth, 1);
  // One undo takes back both transpositions, 2 to 0.
  EXPECT_TRUE(Undo());
  EXPECT_EQ(NoteNow(), 0);
}

TEST_F(EditJournalTest, ANewBlockAfterAnUndoDropsTheRedo) {
  start("First", kVersionCurrent);
  TransposeNote(1);
  end(kVersionCurrent);
  ASSERT_TRUE(Undo());
  // First is already undone, so Second starts from 0 and ends at 4, not 5. Opening new work
  // discards First from the steps.
  start("Second", kVersionCurrent);
  TransposeNote(4);
  end(kVersionCurrent);
  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"Second"});
  EXPECT_FALSE(Redo());
  EXPECT_EQ(NoteNow(), 4);
}

TEST_F(EditJournalTest, EndingWithNoBlockOpenFails) { EXPECT_FALSE(end(kVersionCurrent)); }

TEST_F(EditJournalTest, ControlASelectsTheWholeDocument) {
  // Makes sure the selection does not already cover the document, or the comparison below would
  // prove nothing.
  ASSERT_EQ(Selection().start.measure, 0);
  testkit::TypeKey('A', VK_CONTROL);
  const EREGION all = DocumentRegion();
  const EREGION selected = Selection();
  EXPECT_EQ(std::memcmp(&selected, &all, sizeof all), 0);
}

TEST_F(EditJournalTest, OtherKeysAreRecorded) {
  // The same letter that selects everything with Control is an ordinary key without it. Press and
  // release together give one recorded entry.
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  testkit::TypeKey('Q', VK_CONTROL);
  // 0x10000 is added to the key code when Control was held.
  EXPECT_EQ(MainWindowKeys(), (std::vector<uint32_t>{'A', 0x10000 | 'Q'}));
}

}  // namespace
