// Undo steps keep only what their edit changed, and undo and redo bring back
// each state exactly: the score document, every record, every entry as the
// host stores it, the fonts.
#include "finale_test_support.h"

#include "standin_state.h"

#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace {

using namespace finale_standin;

template <typename T>
std::string Hex(const T* data, size_t size) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// The current document as lines that name each part: the score document as
// saved, then every record, every cell's entries and the font table.
std::vector<std::string> DocumentState() {
  std::vector<std::string> lines{scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument())};
  for (const Record& r : AllRecords())
    lines.push_back("record " + Hex(&r.tag, sizeof r.tag) + " " + Hex(&r.key, sizeof r.key) + " " +
                    Hex(r.bytes.data(), r.bytes.size()));
  for (int16_t staff : Staves())
    for (int16_t m = 1; m <= MeasureCount(); ++m)
      for (int16_t layer = 0; layer < 4; ++layer) {
        const std::vector<EXENTRY> cell = GetCell(staff, m, layer);
        lines.push_back("cell " + std::to_string(staff) + "/" + std::to_string(m) + "/" + std::to_string(layer) +
                        " " + Hex(cell.data(), cell.size() * sizeof(EXENTRY)));
      }
  for (const std::u16string& font : FontTable()) lines.push_back("font " + Hex(font.data(), font.size() * 2));
  return lines;
}

// "" when equal, else the first line that differs.
std::string FirstDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string e = i < expected.size() ? expected[i] : "(none)";
    const std::string a = i < actual.size() ? actual[i] : "(none)";
    if (e != a) return "line " + std::to_string(i) + ":\n expected " + e + "\n actual   " + a;
  }
  return "";
}

// A hundred measures, three staves, music in two layers, entry details on
// some entries.
void BuildHundredMeasures() {
  std::string violin;
  std::string cello;
  for (int m = 1; m <= 100; ++m) {
    violin += std::string(m > 1 ? " | " : "") + "g4/q a4/q <b4 d5>/q r/q";
    cello += std::string(m > 1 ? " | " : "") + "c3/h g2/h";
  }
  testkit::ScoreBuilder()
      .Measures(100, "4/4")
      .Staff("Violin", "treble")
      .Layer(1, violin)
      .Layer(2, "e5/w | f5/w", 10)
      .Staff("Viola", "alto")
      .Layer(1, violin)
      .Staff("Cello", "bass")
      .Layer(1, cello)
      .Build();
}

class UndoStepTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    BuildHundredMeasures();
  }
  PFX_StartFinaleEdit_UTF16 start = RequiredHostFunction<PFX_StartFinaleEdit_UTF16>("FX_StartFinaleEdit_UTF16");
  PFX_EndFinaleEdit end = RequiredHostFunction<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
  PFX_LoadTGF loadTGF = RequiredHostFunction<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF saveTGF = RequiredHostFunction<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF freeTGF = RequiredHostFunction<PFX_FreeTGF>("FX_FreeTGF");
  PFX_InsertEXENTRY insertEntries = RequiredHostFunction<PFX_InsertEXENTRY>("FX_InsertEXENTRY");
  PFX_DeleteEXENTRY deleteEntries = RequiredHostFunction<PFX_DeleteEXENTRY>("FX_DeleteEXENTRY");
  PFX_SaveEData saveData = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_DeleteEData deleteData = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
  PFX_FontNameToNum_UTF16 fontNumber = RequiredHostFunction<PFX_FontNameToNum_UTF16>("FX_FontNameToNum_UTF16");
  PFX_StartMassEdit startMassEdit = RequiredHostFunction<PFX_StartMassEdit>("FX_StartMassEdit");
  PFX_MassEditProgress massEditProgress = RequiredHostFunction<PFX_MassEditProgress>("FX_MassEditProgress");
  PFX_EndMassEdit endMassEdit = RequiredHostFunction<PFX_EndMassEdit>("FX_EndMassEdit");

  // Loads a frame (staff = slot here), lets `change` edit it, saves and frees it.
  template <typename Change>
  void EditFrame(int16_t staff, int16_t measure, int16_t layer, Change change) {
    EXTGF2005a* frame = loadTGF(0, staff, measure, layer, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    change(frame);
    ASSERT_TRUE(saveTGF(frame, kVersionCurrent));
    freeTGF(frame, kVersionCurrent);
  }
  void RaiseEveryNote(EXTGF2005a* frame) {
    for (int i = 0; i < frame->entryCount; ++i)
      for (int n = 0; n < frame->entries[i].noteCount; ++n)
        frame->entries[i].notes[n].displacement = static_cast<int16_t>(frame->entries[i].notes[n].displacement + 1);
  }

  // What a tool does to three frames: raises the notes of one (leaving bytes
  // in a slot beyond its note count), replaces an entry of another (new
  // number, new links, its detail record goes), fills an empty layer of a
  // third; with a record saved and a font added.
  void ChangeThreeFrames() {
    EditFrame(1, 10, 0, [&](EXTGF2005a* frame) {
      RaiseEveryNote(frame);
      frame->entries[0].notes[kMaxNotesPerEntry - 1].flags = kNoteTiedForward;  // beyond the note count
    });
    EditFrame(2, 50, 0, [&](EXTGF2005a* frame) {
      ASSERT_TRUE(deleteEntries(frame, 1, 1, kVersionCurrent));
      ASSERT_TRUE(insertEntries(frame, 2, 1, kVersionCurrent));
      frame->entries[2] = MakeEntry(1024, {MakeNote(3, 1)});
    });
    EditFrame(3, 99, 2, [&](EXTGF2005a* frame) {
      ASSERT_TRUE(insertEntries(frame, 0, 1, kVersionCurrent));
      frame->entries[0] = MakeEntry(4096, {MakeNote(-7)});
    });
    EDTOther12 enclosure{};
    enclosure.bytes[0] = 7;
    ASSERT_TRUE(saveData(kTagEnclosure, K(OtherKey(4)), &enclosure, sizeof enclosure, kVersionCurrent));
    fontNumber(u"Golden Age", kVersionCurrent);
  }

  // Every frame loaded and saved as it is, every record saved with its bytes.
  void ResaveEverything() {
    for (int16_t staff = 1; staff <= 3; ++staff)
      for (int16_t m = 1; m <= 100; ++m)
        for (int16_t layer = 0; layer < 4; ++layer) EditFrame(staff, m, layer, [](EXTGF2005a*) {});
    for (const Record& r : AllRecords()) {
      if (r.tag == kTagStaffSpecAt) continue;
      ASSERT_TRUE(saveData(r.tag, &r.key, r.bytes.data(), static_cast<uint32_t>(r.bytes.size()), kVersionCurrent));
    }
  }
};

TEST_F(UndoStepTest, UndoAndRedoOfAToolThatChangedThreeFramesRestoreBothStates) {
  // The replaced entry carries a detail record, which leaves with it.
  const int32_t replaced = GetCell(2, 50, 0).at(1).entryNumber;
  PutRecord(kTagEntrySize, EntryDetailKey(replaced), std::vector<uint8_t>(sizeof(EDTEntrySize), 1));
  const std::vector<std::string> before = DocumentState();

  ASSERT_TRUE(start(u"QD Tool", kVersionCurrent));
  ChangeThreeFrames();
  ASSERT_TRUE(end(kVersionCurrent));
  const std::vector<std::string> after = DocumentState();
  ASSERT_NE(FirstDifference(before, after), "");
  ASSERT_FALSE(GetRecord(kTagEntrySize, EntryDetailKey(replaced)).has_value());

  EXPECT_GT(UndoStepBytes(0), 0u);
  EXPECT_LT(UndoStepBytes(0), 3 * 1024u) << "the step keeps three frames' worth, not the document";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(FirstDifference(before, DocumentState()), "");
    ASSERT_TRUE(Redo());
    EXPECT_EQ(FirstDifference(after, DocumentState()), "");
  }

  // The entry numbers handed out come back with the undo: a new entry saved
  // after it gets the first number the undone step gave.
  const int32_t numberInStep = GetCell(2, 50, 0).at(2).entryNumber;
  ASSERT_TRUE(Undo());
  EditFrame(3, 99, 2, [&](EXTGF2005a* frame) {
    ASSERT_TRUE(insertEntries(frame, 0, 1, kVersionCurrent));
    frame->entries[0] = MakeEntry(4096, {MakeNote(0)});
  });
  EXPECT_EQ(GetCell(3, 99, 2).at(0).entryNumber, numberInStep);
}

// A cell's block goes to the step whole: an entry that moves to another
// cell, a cell saved twice in the step and a cell emptied all come back with
// undo, each entry found in its own cell again, and go again with redo.
TEST_F(UndoStepTest, EntriesMovedBetweenCellsAndCellsSavedTwiceComeBackWithUndoAndRedo) {
  const int32_t moved = GetCell(2, 30, 0).at(1).entryNumber;
  const int32_t emptied = GetCell(3, 31, 0).at(0).entryNumber;
  const std::vector<std::string> before = DocumentState();

  ASSERT_TRUE(start(u"QD Move", kVersionCurrent));
  EditFrame(1, 30, 0, [&](EXTGF2005a* frame) {
    ASSERT_TRUE(insertEntries(frame, 0, 1, kVersionCurrent));
    frame->entries[0] = GetCell(2, 30, 0).at(1);  // its number: it moves here
  });
  EditFrame(1, 30, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  EditFrame(3, 31, 0, [&](EXTGF2005a* frame) { frame->entryCount = 0; });
  ASSERT_TRUE(end(kVersionCurrent));
  const std::vector<std::string> after = DocumentState();
  ASSERT_EQ(GetCell(2, 30, 0).size(), 3u);
  ASSERT_EQ(GetCell(1, 30, 0).at(0).entryNumber, moved);

  struct Place {
    int32_t entry;
    std::optional<std::tuple<int16_t, int16_t, int16_t>> before, after;
  };
  const Place places[] = {{moved, std::tuple<int16_t, int16_t, int16_t>{2, 30, 0}, std::tuple<int16_t, int16_t, int16_t>{1, 30, 0}},
                          {emptied, std::tuple<int16_t, int16_t, int16_t>{3, 31, 0}, std::nullopt}};
  auto where = [](int32_t entry) -> std::optional<std::tuple<int16_t, int16_t, int16_t>> {
    const std::optional<CellAddress> at = FindEntry(entry);
    if (!at) return std::nullopt;
    return std::tuple<int16_t, int16_t, int16_t>{at->staff, at->measure, at->layer};
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(FirstDifference(before, DocumentState()), "");
    for (const Place& p : places) EXPECT_EQ(where(p.entry), p.before) << "entry " << p.entry;
    ASSERT_TRUE(Redo());
    EXPECT_EQ(FirstDifference(after, DocumentState()), "");
    for (const Place& p : places) EXPECT_EQ(where(p.entry), p.after) << "entry " << p.entry;
  }
}

// A block whose edits leave every record and entry as it found them leaves no
// step: the user's undo list holds only steps that undo something, and the
// step undone before it stays ready for redo.
TEST_F(UndoStepTest, ABlockThatLeavesTheDocumentAsItWasLeavesNoStep) {
  const std::optional<std::vector<uint8_t>> measureBytes = GetRecord(kTagMeasureSpec, OtherKey(7));
  ASSERT_TRUE(measureBytes.has_value());
  const Record measure{kTagMeasureSpec, OtherKey(7), *measureBytes};
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const std::vector<Case> cases{
      {"every frame and record saved as it is", [&] { ResaveEverything(); }},
      {"a record made and deleted again",
       [&] {
         EDTOther12 enclosure{};
         ASSERT_TRUE(saveData(kTagEnclosure, K(OtherKey(60)), &enclosure, sizeof enclosure, kVersionCurrent));
         ASSERT_TRUE(deleteData(kTagEnclosure, K(OtherKey(60)), kVersionCurrent));
       }},
      {"a record changed and changed back",
       [&] {
         std::vector<uint8_t> changed = measure.bytes;
         changed[0] ^= 0xFF;
         ASSERT_TRUE(saveData(measure.tag, K(measure.key), changed.data(), static_cast<uint32_t>(changed.size()),
                              kVersionCurrent));
         ASSERT_TRUE(saveData(measure.tag, K(measure.key), measure.bytes.data(),
                              static_cast<uint32_t>(measure.bytes.size()), kVersionCurrent));
       }},
      {"an entry added and deleted again",
       [&] {
         EditFrame(2, 7, 0, [&](EXTGF2005a* frame) {
           ASSERT_TRUE(insertEntries(frame, 1, 1, kVersionCurrent));
           frame->entries[1] = MakeEntry(1024, {MakeNote(2)});
         });
         EditFrame(2, 7, 0, [&](EXTGF2005a* frame) { ASSERT_TRUE(deleteEntries(frame, 1, 1, kVersionCurrent)); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(start(u"QD First", kVersionCurrent));
    EditFrame(1, 3, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
    ASSERT_TRUE(end(kVersionCurrent));
    const std::vector<std::string> afterFirst = DocumentState();
    ASSERT_TRUE(Undo());
    const std::vector<std::string> before = DocumentState();

    ASSERT_TRUE(start(u"QD Nothing", kVersionCurrent));
    c.edit();
    ASSERT_TRUE(end(kVersionCurrent));

    EXPECT_EQ(FirstDifference(before, DocumentState()), "");
    EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"QD First"}) << "no step for the block";
    EXPECT_EQ(DoneUndoSteps(), 0u);
    ASSERT_TRUE(Redo()) << "the undone step is still there";
    EXPECT_EQ(FirstDifference(afterFirst, DocumentState()), "");
    ASSERT_TRUE(Undo());
  }
  EXPECT_EQ(CompletedEditBlocks().size(), 2 * cases.size()) << "the blocks themselves are logged";
}

// A step keeps only what it left changed: saving everything as it is, making
// a record and deleting it again, and adding an entry and taking it out
// again, along with one change, cost the step no more than the change alone
// and the next entry number, which the entry made moved on.
TEST_F(UndoStepTest, AStepKeepsOnlyThePiecesItLeftChanged) {
  const std::vector<std::string> before = DocumentState();
  ASSERT_TRUE(start(u"QD Alone", kVersionCurrent));
  EditFrame(3, 40, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(end(kVersionCurrent));
  const std::vector<std::string> after = DocumentState();
  const size_t alone = UndoStepBytes(0);
  ASSERT_GT(alone, 0u);
  ASSERT_TRUE(Undo());

  ASSERT_TRUE(start(u"QD With everything saved", kVersionCurrent));
  ResaveEverything();
  EDTOther12 enclosure{};
  ASSERT_TRUE(saveData(kTagEnclosure, K(OtherKey(60)), &enclosure, sizeof enclosure, kVersionCurrent));
  ASSERT_TRUE(deleteData(kTagEnclosure, K(OtherKey(60)), kVersionCurrent));
  EditFrame(2, 7, 0, [&](EXTGF2005a* frame) {
    ASSERT_TRUE(insertEntries(frame, 1, 1, kVersionCurrent));
    frame->entries[1] = MakeEntry(1024, {MakeNote(2)});
  });
  EditFrame(2, 7, 0, [&](EXTGF2005a* frame) { ASSERT_TRUE(deleteEntries(frame, 1, 1, kVersionCurrent)); });
  EditFrame(3, 40, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(end(kVersionCurrent));

  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"QD With everything saved"});
  EXPECT_EQ(UndoStepBytes(0), alone + sizeof(int32_t));
  EXPECT_EQ(FirstDifference(after, DocumentState()), "");
  ASSERT_TRUE(Undo());
  EXPECT_EQ(FirstDifference(before, DocumentState()), "");
  ASSERT_TRUE(Redo());
  EXPECT_EQ(FirstDifference(after, DocumentState()), "");
}

// A link record is kept by its entry number whatever its length: in a step
// that saves some shorter or longer than usual, brings one back to the usual
// length, saves one twice, deletes one and makes two, undo brings back every
// record as it was and redo every record as the step left it.
TEST_F(UndoStepTest, LinkRecordsOfEveryLengthComeBackWithUndoAndRedo) {
  const std::vector<EXENTRY> cell = GetCell(1, 40, 0);
  ASSERT_EQ(cell.size(), 4u);
  const int32_t n[] = {cell[0].entryNumber, cell[1].entryNumber, cell[2].entryNumber, cell[3].entryNumber};
  const int32_t unused = 60000;  // no entry has it
  PutRecord(kTagEntry, EntryKey(n[3]), std::vector<uint8_t>(20, 0x33));
  const std::vector<std::string> before = DocumentState();

  struct Change {
    int32_t number;
    std::optional<std::vector<uint8_t>> bytes;  // none: deleted
  };
  const Change changes[] = {
      {n[0], std::vector<uint8_t>(20, 0x11)},               // shorter
      {n[1], std::vector<uint8_t>(60, 0x22)},               // longer,
      {n[1], std::vector<uint8_t>(sizeof(EDTEntry), 0x23)},  // then the usual length again
      {n[2], std::nullopt},                                  // deleted
      {n[3], std::vector<uint8_t>(sizeof(EDTEntry), 0x44)},  // from 20 bytes to the usual length
      {unused, std::vector<uint8_t>(sizeof(EDTEntry), 0x55)},
      {unused + 1, std::vector<uint8_t>(1, 0x66)},
  };
  ASSERT_TRUE(start(u"QD Links", kVersionCurrent));
  for (const Change& c : changes) {
    if (c.bytes)
      ASSERT_TRUE(saveData(kTagEntry, K(EntryKey(c.number)), c.bytes->data(), static_cast<uint32_t>(c.bytes->size()),
                           kVersionCurrent));
    else
      ASSERT_TRUE(deleteData(kTagEntry, K(EntryKey(c.number)), kVersionCurrent));
  }
  ASSERT_TRUE(end(kVersionCurrent));
  const std::vector<std::string> after = DocumentState();

  // The last change of each number is what the record holds after the step.
  auto expectLastChanges = [&] {
    for (const Change& c : changes) {
      if (c.number == n[1] && c.bytes && c.bytes->size() != sizeof(EDTEntry)) continue;  // saved again later
      SCOPED_TRACE("entry " + std::to_string(c.number));
      EXPECT_EQ(GetRecord(kTagEntry, EntryKey(c.number)), c.bytes);
    }
  };
  expectLastChanges();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(FirstDifference(before, DocumentState()), "");
    EXPECT_EQ(GetRecord(kTagEntry, EntryKey(n[3])), std::vector<uint8_t>(20, 0x33));
    EXPECT_FALSE(GetRecord(kTagEntry, EntryKey(unused)).has_value());
    ASSERT_TRUE(Redo());
    EXPECT_EQ(FirstDifference(after, DocumentState()), "");
    expectLastChanges();
  }
}

TEST_F(UndoStepTest, ADeletionRelinksItsNeighbourAndKeepsTheOtherBytesOfTheLinkRecords) {
  const std::vector<EXENTRY> cell = GetCell(1, 20, 0);
  ASSERT_EQ(cell.size(), 4u);
  // Other bytes of the link records stay as saved.
  for (const EXENTRY& e : cell) {
    auto bytes = GetRecord(kTagEntry, EntryKey(e.entryNumber)).value();
    bytes[20] = 0x5A;
    PutRecord(kTagEntry, EntryKey(e.entryNumber), bytes);
  }
  ASSERT_TRUE(start(u"QD Delete", kVersionCurrent));
  EditFrame(1, 20, 0, [&](EXTGF2005a* frame) { ASSERT_TRUE(deleteEntries(frame, 3, 1, kVersionCurrent)); });
  ASSERT_TRUE(end(kVersionCurrent));

  // The step keeps the deleted entry, its link record, the cell's order and
  // the one link that changed.
  EXPECT_LT(UndoStepBytes(0), sizeof(EXENTRY) + 2 * sizeof(EDTEntry) + 256);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EDTEntry rec{};
    const auto bytes = GetRecord(kTagEntry, EntryKey(cell[i].entryNumber)).value();
    std::memcpy(&rec, bytes.data(), sizeof rec);
    EXPECT_EQ(rec.previous, i > 0 ? cell[i - 1].entryNumber : 0);
    EXPECT_EQ(rec.next, i < 2 ? cell[i + 1].entryNumber : 0);
    EXPECT_EQ(bytes[20], 0x5A);
  }
  EXPECT_FALSE(GetRecord(kTagEntry, EntryKey(cell[3].entryNumber)).has_value());
}

TEST_F(UndoStepTest, NestedBlocksMakeOneStepThatUndoesThemAll) {
  const std::vector<std::string> before = DocumentState();
  ASSERT_TRUE(start(u"QD Outer", kVersionCurrent));
  EditFrame(1, 1, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(start(u"QD Inner", kVersionCurrent));
  EditFrame(1, 1, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  EditFrame(3, 100, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(end(kVersionCurrent));
  ASSERT_TRUE(end(kVersionCurrent));
  const std::vector<std::string> after = DocumentState();

  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"QD Outer"});
  ASSERT_TRUE(Undo());
  EXPECT_EQ(FirstDifference(before, DocumentState()), "");
  ASSERT_TRUE(Redo());
  EXPECT_EQ(FirstDifference(after, DocumentState()), "");
}

TEST_F(UndoStepTest, ACancelledMassEditIsOneStepThatUndoesWhatWasDoneBeforeTheCancel) {
  const std::vector<std::string> before = DocumentState();
  CancelMassEditAtProgressCall(4);
  ASSERT_TRUE(start(u"QD Mass", kVersionCurrent));
  FXMASSEDIT bar = startMassEdit(nullptr, 100, kVersionCurrent);
  int16_t measure = 1;
  for (; measure <= 100; ++measure) {
    EditFrame(1, measure, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
    if (!massEditProgress(bar, 1, 1, measure, 0, kVersionCurrent)) break;
  }
  endMassEdit(bar, 1, kVersionCurrent);
  ASSERT_TRUE(end(kVersionCurrent));
  ASSERT_EQ(measure, 4) << "cancelled at the fourth measure";
  const std::vector<std::string> cancelled = DocumentState();

  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"QD Mass"});
  ASSERT_TRUE(Undo());
  EXPECT_EQ(FirstDifference(before, DocumentState()), "");
  ASSERT_TRUE(Redo());
  EXPECT_EQ(FirstDifference(cancelled, DocumentState()), "");
}

TEST_F(UndoStepTest, AStepKeepsOnlyItsOwnDocumentWhenTheToolSwitchesDocuments) {
  const DocumentId first = *CurrentDocument();
  const std::vector<std::string> firstBefore = DocumentState();
  const DocumentId second = NewDocument(u"Second");
  AddMeasure();
  AddStaff();
  SetCell(1, 1, 0, {MakeEntry(4096, {MakeNote(0)})});
  SetCurrentDocument(first);

  ASSERT_TRUE(start(u"QD Batch", kVersionCurrent));
  EditFrame(1, 1, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  SetCurrentDocument(second);
  EditFrame(1, 1, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  SetCurrentDocument(first);
  EditFrame(2, 2, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(end(kVersionCurrent));

  ASSERT_TRUE(Undo());
  EXPECT_EQ(FirstDifference(firstBefore, DocumentState()), "");
  SetCurrentDocument(second);
  EXPECT_TRUE(UndoSteps().empty()) << "the other document's change is no step of its own";
  EXPECT_EQ(GetCell(1, 1, 0).at(0).notes[0].displacement, 1) << "and the first document's undo leaves it";
}

TEST_F(UndoStepTest, AnUndoInsideAnOpenBlockBelongsToThatBlocksStep) {
  const std::vector<std::string> before = DocumentState();
  ASSERT_TRUE(start(u"QD First", kVersionCurrent));
  EditFrame(1, 5, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(end(kVersionCurrent));
  const std::vector<std::string> afterFirst = DocumentState();

  ASSERT_TRUE(start(u"QD Second", kVersionCurrent));
  ASSERT_TRUE(Undo());
  EditFrame(2, 6, 0, [&](EXTGF2005a* frame) { RaiseEveryNote(frame); });
  ASSERT_TRUE(end(kVersionCurrent));

  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"QD Second"}) << "the undone step was dropped";
  ASSERT_TRUE(Undo());
  EXPECT_EQ(FirstDifference(afterFirst, DocumentState()), "");
  EXPECT_NE(FirstDifference(before, DocumentState()), "");
}

// Finale's own edits by keys are undo steps of their own, named as Finale's
// undo list names them: clearing and pasting music over a staff, with the
// entries' new numbers and the measure expressions the paste appends, come
// back exactly with undo and redo. Copying changes nothing and is no step.
TEST_F(UndoStepTest, ClearAndPasteByKeysAreUndoStepsOfTheirOwn) {
  EDTScoreExpression2009 expression{};
  expression.definition = 3;
  expression.staff = 1;
  expression.flags = kExprOneStaff;
  PutRecord(kTagScoreExpression, OtherKey(10), Bytes(expression));
  MainWindow();
  const auto select = [](int16_t slot) {
    EREGION region{};
    region.start = {0, slot, 9, 0};
    region.end = {0, slot, 11, kEndOfMeasure};
    SetSelection(region);
  };
  const std::vector<std::string> before = DocumentState();

  select(2);
  testkit::TypeKey(VK_BACK);
  const std::vector<std::string> cleared = DocumentState();
  select(1);
  testkit::TypeKey('C', VK_CONTROL);
  select(2);
  testkit::TypeKey('V', VK_CONTROL);
  const std::vector<std::string> pasted = DocumentState();
  ASSERT_EQ(MusicEdits().size(), 3u);
  ASSERT_EQ(GetCell(2, 10, 1).size(), 1u) << "the paste brought the second layer";
  ASSERT_TRUE(GetRecord(kTagScoreExpression, OtherKey(10, 1)).has_value()) << "and the measure expression";

  EXPECT_EQ(UndoSteps(), (std::vector<std::u16string>{u"Clear", u"Paste"}));
  EXPECT_TRUE(CompletedEditBlocks().empty()) << "Finale's own edits are no blocks of the plug-in";
  testkit::TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(FirstDifference(cleared, DocumentState()), "");
  testkit::TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(FirstDifference(before, DocumentState()), "");
  testkit::TypeKey('Y', VK_CONTROL);
  testkit::TypeKey('Y', VK_CONTROL);
  EXPECT_EQ(FirstDifference(pasted, DocumentState()), "");

  // Typed while a block of the plug-in is open, they are part of its step;
  // a clear of measures already empty is no step at all.
  ASSERT_TRUE(start(u"QD Run", kVersionCurrent));
  select(1);
  testkit::TypeKey(VK_BACK);
  ASSERT_TRUE(end(kVersionCurrent));
  select(1);
  testkit::TypeKey(VK_BACK);
  EXPECT_EQ(UndoSteps(), (std::vector<std::u16string>{u"Clear", u"Paste", u"QD Run"}));
  testkit::TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(FirstDifference(pasted, DocumentState()), "");
}

// A step that moves many records of a list at once keeps the list once,
// from the first record it moves on (from further up where a later removal
// starts there): what the step wrote to the list one record at a time,
// before and after, comes back with undo as it was before the step and with
// redo as the step left it; a list the step leaves as it found it leaves no
// step.
TEST_F(UndoStepTest, AListKeptWholeComesBackWithItsRecordsWrittenOneByOne) {
  detail::RecordStore& records = detail::Current().data.records;
  const auto put = [&records](int64_t measure, int64_t index, uint8_t shape) {
    records.Put(kTagSmartShapeMeasMark, {measure, 0, index}, detail::RecordStore::Bytes{shape, 0, 0, 0, 0, 0, 0, 0});
  };
  const auto naming = [](std::initializer_list<uint8_t> shapes) {
    return [shapes](detail::RecordBytes bytes) {
      return std::find(shapes.begin(), shapes.end(), bytes[0]) != shapes.end();
    };
  };
  for (int64_t index = 0; index < 6; ++index) put(7, index, static_cast<uint8_t>(index + 1));
  put(7, 9, 10);  // past a gap: not in the list's run
  const std::vector<std::string> before = DocumentState();

  ASSERT_TRUE(start(u"QD Moves", kVersionCurrent));
  put(7, 1, 20);
  EXPECT_EQ(records.RemoveFromList(kTagSmartShapeMeasMark, 7, 0, naming({3, 5, 10})), 2);
  put(7, 4, 30);
  // Another removal from before the first: the list is kept from there.
  EXPECT_EQ(records.RemoveFromList(kTagSmartShapeMeasMark, 7, 0, naming({20})), 1);
  put(8, 0, 40);
  ASSERT_TRUE(end(kVersionCurrent));
  std::vector<uint8_t> list;
  records.ForEachInList(kTagSmartShapeMeasMark, 7, 0, [&list](detail::RecordBytes bytes) {
    list.push_back(bytes[0]);
    return true;
  });
  EXPECT_EQ(list, (std::vector<uint8_t>{1, 4, 6, 30}));
  EXPECT_TRUE(GetRecord(kTagSmartShapeMeasMark, OtherKey(7, 9)).has_value()) << "the record past the gap stays";
  const std::vector<std::string> after = DocumentState();

  ASSERT_TRUE(Undo());
  EXPECT_EQ(FirstDifference(before, DocumentState()), "");
  ASSERT_TRUE(Redo());
  EXPECT_EQ(FirstDifference(after, DocumentState()), "");

  ASSERT_TRUE(start(u"QD Puts it back", kVersionCurrent));
  EXPECT_EQ(records.RemoveFromList(kTagSmartShapeMeasMark, 7, 0, naming({30})), 1);
  put(7, 3, 30);
  ASSERT_TRUE(end(kVersionCurrent));
  EXPECT_EQ(UndoSteps(), std::vector<std::u16string>{u"QD Moves"});
}

// A step that only takes records from a list keeps the records that went,
// at their indexes, not the later ones that moved down: undo puts them back,
// redo takes them out again, as often as asked. Where anything else of the
// list changes after, it is kept whole from the first record that went, and
// comes back all the same. The list: 40 records naming shapes 1-40, and one
// past a gap.
TEST_F(UndoStepTest, AStepThatTakesRecordsFromAListKeepsWhatWent) {
  // The current document's records: each row builds its own document.
  const auto records = []() -> detail::RecordStore& { return detail::Current().data.records; };
  const auto put = [&records](int64_t index, uint8_t shape) {
    records().Put(kTagSmartShapeMeasMark, {7, 0, index}, detail::RecordStore::Bytes{shape, 0, 0, 0, 0, 0, 0, 0});
  };
  const auto remove = [&records](std::initializer_list<uint8_t> shapes) {
    return records().RemoveFromList(kTagSmartShapeMeasMark, 7, 0, [shapes](detail::RecordBytes bytes) {
      return std::find(shapes.begin(), shapes.end(), bytes[0]) != shapes.end();
    });
  };
  constexpr size_t kRecordBytes = 8;
  struct Row {
    const char* what;
    std::function<void()> edit;
    std::vector<uint8_t> after;  // the list's first records after the edit
    bool small;                  // the step keeps no more than what went
  } rows[] = {
      {"two removals, the second below the first",
       [&] {
         EXPECT_EQ(remove({3, 5}), 2);
         EXPECT_EQ(remove({1}), 1);
       },
       {2, 4, 6, 7},
       true},
      {"a removal, then a record of the list written above it",
       [&] {
         EXPECT_EQ(remove({2}), 1);
         put(5, 90);
       },
       {1, 3, 4, 5, 6, 90, 8},
       false},
      {"a removal, then one appended to the list",
       [&] {
         EXPECT_EQ(remove({4}), 1);
         records().Append(kTagSmartShapeMeasMark, 7, 0, detail::RecordStore::Bytes{91, 0, 0, 0, 0, 0, 0, 0});
       },
       {1, 2, 3, 5},
       false},
      {"a record written, then a removal below it",
       [&] {
         put(10, 92);
         EXPECT_EQ(remove({2, 3}), 2);
       },
       {1, 4, 5, 6, 7, 8, 9, 10, 92},
       false},
      {"a removal, then a record below it written",
       [&] {
         EXPECT_EQ(remove({6}), 1);
         put(0, 93);
       },
       {93, 2, 3, 4, 5, 7},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (int64_t index = 0; index < 40; ++index) put(index, static_cast<uint8_t>(index + 1));
    put(45, 99);  // past a gap: not in the list's run
    const std::vector<std::string> before = DocumentState();
    ASSERT_TRUE(start(u"QD Takes", kVersionCurrent));
    row.edit();
    ASSERT_TRUE(end(kVersionCurrent));
    std::vector<uint8_t> list;
    records().ForEachInList(kTagSmartShapeMeasMark, 7, 0, [&list](detail::RecordBytes bytes) {
      list.push_back(bytes[0]);
      return true;
    });
    list.resize(std::min(list.size(), row.after.size()));
    EXPECT_EQ(list, row.after);
    if (row.small) {
      EXPECT_LE(UndoStepBytes(DoneUndoSteps() - 1), 3 * (kRecordBytes + sizeof(int64_t)) + 64);
    }
    const std::vector<std::string> after = DocumentState();
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(Undo());
      EXPECT_EQ(FirstDifference(before, DocumentState()), "");
      ASSERT_TRUE(Redo());
      EXPECT_EQ(FirstDifference(after, DocumentState()), "");
    }
    Reset();
    BuildHundredMeasures();
  }
}

}  // namespace
