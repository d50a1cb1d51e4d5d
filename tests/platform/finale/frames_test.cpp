// Entry frames as the plug-in reaches them: FX_LoadTGF, FX_SaveTGF,
// FX_FreeTGF, FX_InsertEXENTRY, FX_DeleteEXENTRY, FX_GetTGFDuration,
// FX_ReduceEntries; what an entry that leaves takes along.
#include "finale_test_support.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

namespace {

using namespace finale_standin;

struct FrameHost {
  PFX_LoadTGF load = RequiredHostFunction<PFX_LoadTGF>("FX_LoadTGF");
  PFX_SaveTGF save = RequiredHostFunction<PFX_SaveTGF>("FX_SaveTGF");
  PFX_FreeTGF free = RequiredHostFunction<PFX_FreeTGF>("FX_FreeTGF");
  PFX_InsertEXENTRY insert = RequiredHostFunction<PFX_InsertEXENTRY>("FX_InsertEXENTRY");
  PFX_DeleteEXENTRY remove = RequiredHostFunction<PFX_DeleteEXENTRY>("FX_DeleteEXENTRY");
  PFX_GetTGFDuration duration = RequiredHostFunction<PFX_GetTGFDuration>("FX_GetTGFDuration");
  PFX_LoadEData loadData = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  PFX_SaveEData saveData = RequiredHostFunction<PFX_SaveEData>("FX_SaveEData");
  PFX_DeleteEData deleteData = RequiredHostFunction<PFX_DeleteEData>("FX_DeleteEData");
  PFX_StartFinaleEdit_UTF16 start = RequiredHostFunction<PFX_StartFinaleEdit_UTF16>("FX_StartFinaleEdit_UTF16");
  PFX_EndFinaleEdit end = RequiredHostFunction<PFX_EndFinaleEdit>("FX_EndFinaleEdit");
};

// The frame's entries as the plug-in reads them (array pointer at byte 14,
// count at byte 22).
std::vector<EXENTRY> EntriesOf(const EXTGF2005a* frame) {
  EXENTRY* array = nullptr;
  int16_t count = 0;
  std::memcpy(&array, reinterpret_cast<const uint8_t*>(frame) + 14, sizeof array);
  std::memcpy(&count, reinterpret_cast<const uint8_t*>(frame) + 22, sizeof count);
  return std::vector<EXENTRY>(array, array + count);
}

std::vector<int32_t> NumbersOf(const std::vector<EXENTRY>& entries) {
  std::vector<int32_t> numbers;
  for (const EXENTRY& e : entries) numbers.push_back(+e.entryNumber);
  return numbers;
}

EDTEntry EntryRecord(const FrameHost& fx, int32_t number) {
  EDTEntry rec{};
  uint32_t size = sizeof rec;
  EXPECT_TRUE(fx.loadData(kTagEntry, K(EntryKey(number)), &rec, &size, kVersionCurrent)) << "entry " << number;
  return rec;
}

// Staff 2's first entry of measure 1 saved holding `notes` (a rest's note
// records when `rest`): the entry as the caller's frame shows it after the
// save, and as the frame loaded again holds it.
struct SavedEntry {
  EXENTRY shown;
  EXENTRY loaded;
};
SavedEntry SaveFirstEntryOfStaff2(const FrameHost& fx, bool rest, const std::vector<EXNOTE>& notes) {
  SavedEntry saved{};
  EXTGF2005a* frame = fx.load(0, 2, 1, 0, 1, kVersionCurrent);
  EXPECT_NE(frame, nullptr);
  if (frame == nullptr) return saved;
  EXENTRY& entry = frame->entries[0];
  if (rest) entry.flags &= ~kEntryHasNotes;
  entry.noteCount = static_cast<int16_t>(notes.size());
  std::copy(notes.begin(), notes.end(), entry.notes);
  EXPECT_TRUE(fx.save(frame, kVersionCurrent));
  saved.shown = frame->entries[0];
  fx.free(frame, kVersionCurrent);
  frame = fx.load(0, 2, 1, 0, 1, kVersionCurrent);
  EXPECT_NE(frame, nullptr);
  if (frame == nullptr) return saved;
  saved.loaded = frame->entries[0];
  fx.free(frame, kVersionCurrent);
  return saved;
}

class FramesTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    MakeScore(2, 2);
    // Staff 1, measure 1, layer 0: C, E, G quarters and a half rest.
    stored = SetCell(1, 1, 0, {MakeEntry(1024, {MakeNote(0)}), MakeEntry(1024, {MakeNote(2)}),
                               MakeEntry(1024, {MakeNote(4), MakeNote(7)}), MakeRest(1024)});
  }
  FrameHost fx;
  std::vector<EXENTRY> stored;
};

TEST_F(FramesTest, InsertedEntryGetsAFreshNumberAndLinksOnSave) {
  EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(NumbersOf(EntriesOf(frame)), NumbersOf(stored));

  ASSERT_TRUE(fx.insert(frame, 1, 1, kVersionCurrent));
  std::vector<EXENTRY> now = EntriesOf(frame);
  ASSERT_EQ(now.size(), 5u);
  const EXENTRY blank{};
  EXPECT_EQ(std::memcmp(&now[1], &blank, sizeof blank), 0) << "inserted entries start zero-filled";
  EXPECT_EQ(+now[2].entryNumber, +stored[1].entryNumber) << "later entries move up";

  // Fill the new entry the way the program does: an eighth D, note ID 0.
  EXENTRY* array = frame->entries;
  array[1] = MakeEntry(512, {MakeNote(1)});
  ASSERT_TRUE(fx.save(frame, kVersionCurrent));
  fx.free(frame, kVersionCurrent);

  EXTGF2005a* reloaded = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  ASSERT_NE(reloaded, nullptr);
  const std::vector<EXENTRY> after = EntriesOf(reloaded);
  fx.free(reloaded, kVersionCurrent);
  ASSERT_EQ(after.size(), 5u);
  const int32_t fresh = after[1].entryNumber;
  for (const EXENTRY& old : stored) EXPECT_NE(fresh, +old.entryNumber);
  EXPECT_GT(fresh, 0);
  EXPECT_GT(+after[1].notes[0].noteID, 0) << "the new note is numbered";
  EXPECT_EQ(+after[1].position, 1024);
  EXPECT_EQ(+after[2].position, 1536) << "the entries after it start later";

  // The stored entry records link the cell in frame order.
  const std::vector<int32_t> order = NumbersOf(after);
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    const EDTEntry rec = EntryRecord(fx, order[i]);
    EXPECT_EQ(+rec.previous, i > 0 ? order[i - 1] : 0);
    EXPECT_EQ(+rec.next, i + 1 < order.size() ? order[i + 1] : 0);
  }
}

TEST_F(FramesTest, TwoLoadsOfOneFrameAreIndependentCopies) {
  EXTGF2005a* a = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  EXTGF2005a* b = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXENTRY* arrayA = a->entries;
  EXENTRY* arrayB = b->entries;
  ASSERT_NE(arrayA, arrayB);
  a->entries[0].notes[0].displacement = 5;
  ASSERT_TRUE(fx.remove(a, 0, 1, kVersionCurrent));
  EXPECT_EQ(+b->entryCount, 4);
  EXPECT_EQ(+b->entries[0].notes[0].displacement, 0);
  // Until saved, the document is unchanged.
  EXPECT_EQ(GetCell(1, 1, 0).size(), 4u);
  fx.free(a, kVersionCurrent);
  fx.free(b, kVersionCurrent);
}

TEST_F(FramesTest, LoadAnswersNullOnlyForMissingStavesAndMeasures) {
  struct Case {
    const char* what;
    int16_t slot, measure, layer;
    bool exists;
    size_t entries;
  };
  const Case cases[] = {
      {"filled layer", 1, 1, 0, true, 4},
      {"empty layer of an existing cell", 1, 1, 3, true, 0},
      {"another staff", 2, 2, 0, true, 0},
      {"slot beyond the staff list", 3, 1, 0, false, 0},
      {"measure beyond the score", 1, 3, 0, false, 0},
      {"measure 0", 1, 0, 0, false, 0},
      {"layer 4", 1, 1, 4, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXTGF2005a* frame = fx.load(0, c.slot, c.measure, c.layer, 1, kVersionCurrent);
    EXPECT_EQ(frame != nullptr, c.exists);
    if (!frame) continue;
    EXPECT_EQ(EntriesOf(frame).size(), c.entries);
    fx.free(frame, kVersionCurrent);
  }
}

TEST_F(FramesTest, WithdrawingLoadTGFHidesItFromThePlugin) {
  WithdrawFunction("FX_LoadTGF");
  EXPECT_EQ(HostFunction<PFX_LoadTGF>("FX_LoadTGF"), nullptr);
  EXPECT_NE(HostFunction<PFX_SaveTGF>("FX_SaveTGF"), nullptr) << "only that name is hidden";
  RestoreFunctions();
  EXPECT_NE(HostFunction<PFX_LoadTGF>("FX_LoadTGF"), nullptr);
}

TEST_F(FramesTest, SavingACountOfZeroEmptiesTheLayerAndDropsItsEntriesRecords) {
  // The first entry announces its tuplet, so that the tuplet leaves with it.
  stored = SetCell(1, 1, 0, {MakeEntry(1024, {MakeNote(0)}, kEntryHasTuplets), MakeEntry(1024, {MakeNote(2)}),
                             MakeEntry(1024, {MakeNote(4), MakeNote(7)}), MakeRest(1024)});
  const int32_t first = stored[0].entryNumber;
  EDTTuplet2005 tuplet{};
  tuplet.count = 3;
  PutRecord(kTagTuplet, EntryDetailKey(first, 0), Bytes(tuplet));
  const int32_t otherCell = SetCell(2, 1, 0, {MakeRest(4096)})[0].entryNumber;
  PutRecord(kTagTuplet, EntryDetailKey(otherCell, 0), Bytes(tuplet));

  EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  frame->entryCount = 0;
  ASSERT_TRUE(fx.save(frame, kVersionCurrent));
  fx.free(frame, kVersionCurrent);

  EXPECT_TRUE(GetCell(1, 1, 0).empty());
  EXPECT_FALSE(FindEntry(first).has_value());
  EXPECT_FALSE(GetRecord(kTagTuplet, EntryDetailKey(first, 0)).has_value());
  EXPECT_FALSE(GetRecord(kTagEntry, EntryKey(first)).has_value());
  EXPECT_TRUE(GetRecord(kTagTuplet, EntryDetailKey(otherCell, 0)).has_value());
}

// An entry that leaves its cell takes the details its flags announce, by
// the flags it had when it left the frame; the details of a clear flag stay
// under its number, and a tag no flag announces always goes.
TEST_F(FramesTest, ALeavingEntryTakesTheDetailsItsFlagsAnnounce) {
  struct Row {
    const char* what;
    EXTAG tag;
    uint32_t flag;
    uint16_t flag2;
    bool clearedBeforeDelete;
    bool stays;
  } rows[] = {
      {"notehead announced", kTagNoteheadMods, kEntryHasNoteDetails, 0, false, false},
      {"notehead not announced", kTagNoteheadMods, 0, 0, false, true},
      {"articulation announced", kTagArticulationAssign, kEntryHasArticulations, 0, false, false},
      {"articulation flag cleared in the frame", kTagArticulationAssign, kEntryHasArticulations, 0, true, true},
      {"verse announced", kTagVerseAssign, kEntryHasLyrics, 0, false, false},
      {"tuplet not announced", kTagTuplet, 0, 0, false, true},
      {"performance data announced", kTagPerformanceData, kEntryHasPerformanceData, 0, false, false},
      {"beam extension not announced", kTagBeamExtensionUp, 0, 0, false, true},
      {"stem announced", kTagStemUpCustom, kEntryHasStemDetails, 0, false, false},
      {"smart shape mark announced", kTagSmartShapeEntMark, 0, kEntry2HasSmartShapes, false, false},
      {"smart shape mark flag cleared", kTagSmartShapeEntMark, 0, kEntry2HasSmartShapes, true, true},
      {"a tie goes without a flag", kTagTieStart, 0, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXENTRY announced = MakeEntry(1024, {MakeNote(0)}, row.flag);
    announced.flags2 = row.flag2;
    stored = SetCell(1, 1, 0, {MakeEntry(1024, {MakeNote(0)}), announced});
    const int32_t number = stored[1].entryNumber;
    PutRecord(row.tag, EntryDetailKey(number, 0), std::vector<uint8_t>(8, 1));
    EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
    if (row.clearedBeforeDelete) {
      frame->entries[1].flags &= ~row.flag;
      frame->entries[1].flags2 = static_cast<uint16_t>(frame->entries[1].flags2 & ~row.flag2);
    }
    ASSERT_TRUE(fx.remove(frame, 1, 1, kVersionCurrent));
    ASSERT_TRUE(fx.save(frame, kVersionCurrent));
    fx.free(frame, kVersionCurrent);
    EXPECT_FALSE(FindEntry(number).has_value());
    EXPECT_EQ(GetRecord(row.tag, EntryDetailKey(number, 0)).has_value(), row.stays);
  }
}

// An entry that leaves, announcing every kind of detail, takes them all with
// it, and leaves the records of other kinds and of other entries where they are.
TEST_F(FramesTest, AnEntryLeavingTakesItsDetailsOfEveryKindAndNothingElse) {
  const int32_t leaving = stored[0].entryNumber;
  const int32_t staying = stored[1].entryNumber;
  struct Kind {
    EXTAG tag;
    bool detail;  // keyed by entry number: leaves with the entry
  };
  const Kind kinds[] = {
      {kTagEntrySize, true},        {kTagPerformanceData, true},          {kTagNoteheadMods, true},
      {kTagTuplet, true},           {MakeExtag('S', 'd', 'z', 'z'), true}, {MakeExtag('e', 'e', 'A', 'S'), false},
      {MakeExtag('E', '\x04', 'T', 'P'), false}, {MakeExtag('S', 'e', 'z', 'z'), false},
  };
  auto keyOf = [](const Kind& kind, int32_t entry, int16_t inci) {
    return kind.detail ? EntryDetailKey(entry, inci) : OtherKey(static_cast<uint16_t>(entry), inci);
  };
  for (const Kind& kind : kinds)
    for (int32_t entry : {leaving, staying})
      for (int16_t inci : {0, 1}) PutRecord(kind.tag, keyOf(kind, entry, inci), std::vector<uint8_t>(8, 1));

  EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  frame->entries[0].flags |= kEntryHasNoteDetails | kEntryHasTuplets | kEntryHasPerformanceData;
  ASSERT_TRUE(fx.save(frame, kVersionCurrent));
  fx.free(frame, kVersionCurrent);

  frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  frame->entries[0].entryNumber = 0;  // a new entry takes the place of the first
  ASSERT_TRUE(fx.save(frame, kVersionCurrent));
  fx.free(frame, kVersionCurrent);
  ASSERT_FALSE(FindEntry(leaving).has_value());

  for (const Kind& kind : kinds) {
    SCOPED_TRACE(std::to_string(kind.tag));
    for (int16_t inci : {0, 1}) {
      EXPECT_EQ(GetRecord(kind.tag, keyOf(kind, leaving, inci)).has_value(), !kind.detail) << "inci " << inci;
      EXPECT_TRUE(GetRecord(kind.tag, keyOf(kind, staying, inci)).has_value()) << "inci " << inci;
    }
  }
}

TEST_F(FramesTest, AnEntryCopiedToAnotherLayerKeepsItsNumberAndDetails) {
  const EXENTRY moving = stored[3];
  EDTTuplet2005 tuplet{};
  tuplet.count = 3;
  PutRecord(kTagTuplet, EntryDetailKey(moving.entryNumber, 0), Bytes(tuplet));

  // As a layer optimisation does it: both frames loaded, the entry copied to
  // the other layer and deleted from its own, then both saved.
  EXTGF2005a* target = fx.load(0, 1, 1, 1, 1, kVersionCurrent);
  EXTGF2005a* source = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  ASSERT_TRUE(fx.insert(target, 0, 1, kVersionCurrent));
  std::memcpy(&target->entries[0], &moving, sizeof moving);  // 146 bytes, entry number included
  ASSERT_TRUE(fx.remove(source, 3, 1, kVersionCurrent));
  ASSERT_TRUE(fx.save(target, kVersionCurrent));
  ASSERT_TRUE(fx.save(source, kVersionCurrent));
  fx.free(target, kVersionCurrent);
  fx.free(source, kVersionCurrent);

  ASSERT_TRUE(FindEntry(moving.entryNumber).has_value());
  EXPECT_EQ(FindEntry(moving.entryNumber)->layer, 1);
  EXPECT_TRUE(GetRecord(kTagTuplet, EntryDetailKey(moving.entryNumber, 0)).has_value());
  EXPECT_EQ(+EntryRecord(fx, stored[2].entryNumber).next, 0) << "the source cell now ends before it";
}

TEST_F(FramesTest, BadIndexesAndCountsAreRefused) {
  EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  struct Case {
    const char* what;
    bool insert;
    int16_t index, count;
  };
  const Case cases[] = {
      {"insert past the end", true, 5, 1},  {"insert at a negative index", true, -1, 1},
      {"negative count", true, 0, -2},       {"delete past the end", false, 3, 2},
      {"delete at a negative index", false, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FXBOOL ok = c.insert ? fx.insert(frame, c.index, c.count, kVersionCurrent)
                               : fx.remove(frame, c.index, c.count, kVersionCurrent);
    EXPECT_FALSE(ok);
    EXPECT_EQ(+frame->entryCount, 4);
  }
  // A count raised above the array is the caller's fault: the save refuses it.
  frame->entryCount = 9;
  EXPECT_FALSE(fx.save(frame, kVersionCurrent));
  fx.free(frame, kVersionCurrent);
  EXPECT_THROW(fx.free(frame, kVersionCurrent), std::logic_error) << "a frame freed twice";
}

TEST_F(FramesTest, ABuiltCellKeepsItsNumbersButASavedFrameDoesNotInventAny) {
  EXENTRY numbered = MakeRest(4096);
  numbered.entryNumber = 500;
  ASSERT_EQ(+SetCell(2, 1, 0, {numbered})[0].entryNumber, 500) << "a document loads back with its numbers";
  EXPECT_EQ(+SetCell(2, 2, 0, {MakeRest(4096)})[0].entryNumber, 501) << "new numbers go above it";

  // A frame saved with a number the host never handed out gets a fresh one.
  EXTGF2005a* frame = fx.load(0, 2, 1, 1, 1, kVersionCurrent);
  ASSERT_TRUE(fx.insert(frame, 0, 1, kVersionCurrent));
  frame->entries[0] = MakeRest(4096);
  frame->entries[0].entryNumber = 9000;
  ASSERT_TRUE(fx.save(frame, kVersionCurrent));
  EXPECT_EQ(+frame->entries[0].entryNumber, 502) << "the saved frame shows the number given";
  fx.free(frame, kVersionCurrent);
}

TEST_F(FramesTest, DurationCountsVoiceOneOnly) {
  // A voice-2 run under the second quarter must not lengthen the frame.
  std::vector<EXENTRY> music = {MakeEntry(2048, {MakeNote(0)}, kEntryVoice2Launch),
                                MakeEntry(1024, {MakeNote(-3)}, kEntryVoice2),
                                MakeEntry(1024, {MakeNote(-2)}, kEntryVoice2), MakeRest(2048)};
  const auto cell = SetCell(2, 2, 0, music);
  EXPECT_EQ(+cell[2].position, 1024) << "voice 2 runs from its launching entry";
  EXPECT_EQ(+cell[3].position, 2048);
  EXTGF2005a* frame = fx.load(0, 2, 2, 0, 1, kVersionCurrent);
  EXPECT_EQ(fx.duration(frame, kVersionCurrent), 4096);
  fx.free(frame, kVersionCurrent);
}

// Finale keeps an entry's notes lowest first: by sound, then by letter, in
// the measure's key. A frame saved with a chord in another order is stored
// in that order, and the caller's frame shows it (as it shows the numbers and
// note IDs given). Each note keeps its ID, so that the detail records of each
// note, which name it by its ID, stay with it; a new note (ID 0) is numbered
// in the order the caller gave. A rest's note records stay as they are.
TEST_F(FramesTest, SavingKeepsAnEntrysNotesLowestFirstEachWithItsDetails) {
  const auto note = [](int16_t displacement, int16_t alteration, int16_t id) {
    EXNOTE n = MakeNote(displacement, alteration);
    n.noteID = id;
    return n;
  };
  constexpr uint16_t kAMinor = 0x0100;
  struct Row {
    const char* what;
    uint16_t key;
    bool rest;
    std::vector<EXNOTE> given;   // as the frame holds them when saved
    std::vector<size_t> stored;  // the given notes in the order stored
  };
  const Row rows[] = {
      {"a chord highest first", 0, false, {note(4, 0, 1), note(2, 0, 2), note(0, 0, 3)}, {2, 1, 0}},
      {"a copy an octave below added after its note", 0, false, {note(2, 0, 1), note(0, 0, 2), note(-7, 0, 0)},
       {2, 1, 0}},
      {"the sound first: C double sharp above D double flat", 0, false, {note(0, 2, 1), note(1, -2, 2)}, {1, 0}},
      {"one sound: the lower letter first (B sharp, C)", 0, false, {note(0, 0, 1), note(-1, 1, 2)}, {1, 0}},
      {"one pitch twice: in the order given", 0, false, {note(2, 0, 5), note(0, 0, 2), note(2, 0, 7)}, {1, 0, 2}},
      {"in C major E sharp sounds above F flat", 0, false, {note(2, 1, 1), note(3, -1, 2)}, {1, 0}},
      {"in A minor the same notes are C sharp and D flat, one sound", kAMinor, false, {note(2, 1, 1), note(3, -1, 2)},
       {0, 1}},
      {"a rest's note records", 0, true, {note(4, 0, 1), note(0, 0, 2)}, {0, 1}},
  };
  // The kinds of detail records that belong to one note (its ID at byte 0).
  const EXTAG noteTags[] = {kTagNoteheadMods, kTagAccidentalMods, kTagTieStart,
                            kTagTieEnd,       kTagPerformanceData, kTagCrossStaffDetail};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetMeasure(1, {4, 1024, row.key, 240});
    const int32_t number = SetCell(2, 1, 0, {MakeEntry(1024, {MakeNote(0)})})[0].entryNumber;
    // Each given note with an ID gets a record of every kind, in the given
    // order (inci = the note's index), holding the ID and the index.
    for (const EXTAG tag : noteTags) {
      for (size_t i = 0; i < row.given.size(); ++i) {
        if (row.given[i].noteID == 0) continue;
        const int16_t detail[] = {row.given[i].noteID, static_cast<int16_t>(i), 0, 0, 0};
        ASSERT_TRUE(fx.saveData(tag, K(EntryDetailKey(number, static_cast<int16_t>(i))), detail, sizeof detail,
                                kVersionCurrent));
      }
    }
    const auto [shown, loaded] = SaveFirstEntryOfStaff2(fx, row.rest, row.given);

    for (const EXENTRY* e : {&shown, &loaded}) {
      SCOPED_TRACE(e == &shown ? "the caller's frame after the save" : "the frame loaded again");
      ASSERT_EQ(+e->noteCount, static_cast<int16_t>(row.given.size()));
      std::vector<int16_t> ids;
      for (size_t k = 0; k < row.stored.size(); ++k) {
        const EXNOTE& want = row.given[row.stored[k]];
        const EXNOTE& got = e->notes[k];
        EXPECT_EQ(+got.displacement, +want.displacement) << "note " << k;
        EXPECT_EQ(+got.alteration, +want.alteration) << "note " << k;
        if (want.noteID != 0) {
          EXPECT_EQ(+got.noteID, +want.noteID) << "note " << k;
        }
        ids.push_back(got.noteID);
      }
      std::sort(ids.begin(), ids.end());
      EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "note IDs are unique";
    }
    // Each detail record still names, by its ID, the note it was made for.
    for (const EXTAG tag : noteTags) {
      for (size_t i = 0; i < row.given.size(); ++i) {
        if (row.given[i].noteID == 0) continue;
        int16_t detail[5] = {};
        uint32_t size = sizeof detail;
        ASSERT_TRUE(fx.loadData(tag, K(EntryDetailKey(number, static_cast<int16_t>(i))), detail, &size,
                                kVersionCurrent));
        const EXNOTE* owner = std::find_if(loaded.notes, loaded.notes + loaded.noteCount,
                                           [&](const EXNOTE& n) { return n.noteID == detail[0]; });
        ASSERT_NE(owner, loaded.notes + loaded.noteCount) << "no note " << detail[0];
        const EXNOTE& madeFor = row.given[static_cast<size_t>(detail[1])];
        EXPECT_EQ(+owner->displacement, +madeFor.displacement);
        EXPECT_EQ(+owner->alteration, +madeFor.alteration);
      }
    }
  }
}

// A note that leaves a chord may leave its detail records behind under the
// entry's number (a tool that does not drop them, a flag that hides them).
// A new note of that entry (ID 0, or the ID of an earlier note) takes one
// past the highest ID its notes hold and its note-detail records name, of
// every kind that names a note, so that no such record comes back on it; a
// record of another entry, or of a kind that names no note, counts for
// nothing. Where the records name the largest ID, the new note takes the
// lowest ID nothing holds. Notes that keep their IDs keep them.
TEST_F(FramesTest, ANewNoteTakesNoIdThatARecordOfItsEntryStillNames) {
  const auto note = [](int16_t displacement, int16_t id) {
    EXNOTE n = MakeNote(displacement);
    n.noteID = id;
    return n;
  };
  struct Named {
    EXTAG tag;
    int16_t id;
    bool otherEntry = false;  // under the next entry's number
  };
  struct Row {
    const char* what;
    bool rest;
    std::vector<EXNOTE> given;  // lowest first, as saved
    std::vector<Named> records;
    std::vector<int16_t> ids;  // the IDs stored, lowest note first
  };
  const Row rows[] = {
      {"a notehead of a note gone", false, {note(0, 1), note(2, 2), note(7, 0)}, {{kTagNoteheadMods, 3}}, {1, 2, 4}},
      {"an accidental change of a note gone", false, {note(0, 1), note(7, 0)}, {{kTagAccidentalMods, 5}}, {1, 6}},
      {"a tie start of a note gone", false, {note(0, 1), note(7, 0)}, {{kTagTieStart, 2}}, {1, 3}},
      {"a tie end of a note gone", false, {note(0, 1), note(7, 0)}, {{kTagTieEnd, 2}}, {1, 3}},
      {"playback data of a note gone", false, {note(0, 1), note(7, 0)}, {{kTagPerformanceData, 4}}, {1, 5}},
      {"a cross-staff detail of a note gone", false, {note(0, 1), note(7, 0)}, {{kTagCrossStaffDetail, 2}}, {1, 3}},
      {"two new notes after the highest of several kinds", false, {note(0, 0), note(2, 1), note(4, 0)},
       {{kTagNoteheadMods, 2}, {kTagPerformanceData, 6}, {kTagTieEnd, 3}}, {7, 1, 8}},
      {"a repeated ID", false, {note(0, 1), note(2, 1)}, {{kTagNoteheadMods, 2}}, {1, 3}},
      {"a record naming a note the entry holds", false, {note(0, 1), note(2, 4), note(7, 0)},
       {{kTagNoteheadMods, 4}}, {1, 4, 5}},
      {"the notes keep their IDs whatever the records name", false, {note(0, 1), note(2, 2)},
       {{kTagNoteheadMods, 9}}, {1, 2}},
      {"a record of another entry", false, {note(0, 1), note(7, 0)}, {{kTagNoteheadMods, 9, true}}, {1, 2}},
      {"a record of a kind that names no note", false, {note(0, 1), note(7, 0)}, {{kTagArticulationAssign, 9}},
       {1, 2}},
      {"a rest's new note record", true, {note(0, 0)}, {{kTagNoteheadMods, 1}, {kTagNoteheadMods, 3}}, {4}},
      {"the largest ID named: the lowest free one", false, {note(0, 1), note(2, 3), note(7, 0)},
       {{kTagNoteheadMods, 4}, {kTagNoteheadMods, INT16_MAX}}, {1, 3, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<EXENTRY> cell =
        SetCell(2, 1, 0, {MakeEntry(1024, {MakeNote(0)}), MakeEntry(1024, {MakeNote(0)})});
    const int32_t number = cell[0].entryNumber;
    std::vector<int16_t> incis(2, 0);
    for (const Named& named : row.records) {
      const size_t which = named.otherEntry ? 1 : 0;
      const int16_t detail[] = {named.id, 0, 0, 0, 0};
      ASSERT_TRUE(fx.saveData(named.tag, K(EntryDetailKey(cell[which].entryNumber, incis[which]++)), detail,
                              sizeof detail, kVersionCurrent));
    }
    const EXENTRY stored = SaveFirstEntryOfStaff2(fx, row.rest, row.given).loaded;
    EXPECT_EQ(+stored.entryNumber, number);
    std::vector<int16_t> ids;
    for (int n = 0; n < stored.noteCount; ++n) ids.push_back(stored.notes[n].noteID);
    EXPECT_EQ(ids, row.ids);
  }
}

}  // namespace

namespace {

// Deleting respells the raised notes after the deleted ones on the next
// letter up, at the same pitch, in the measure's key; notes before them and
// notes that are not raised stay as they were.
TEST_F(FramesTest, DeleteRespellsRaisedNotesThatFollowAtTheSamePitch) {
  // C major: C#, E#, D and Bb after a first entry holding C# too.
  SetCell(1, 2, 0, {MakeEntry(1024, {MakeNote(0, 1)}), MakeEntry(1024, {MakeNote(0, 1), MakeNote(2, 1)}),
                    MakeEntry(1024, {MakeNote(1)}), MakeEntry(1024, {MakeNote(6, -1)})});
  PFX_NoteToMidi toMidi = RequiredHostFunction<PFX_NoteToMidi>("FX_NoteToMidi");
  EXTGF2005a* frame = fx.load(0, 1, 2, 0, 1, kVersionCurrent);
  ASSERT_NE(frame, nullptr);
  const std::vector<EXENTRY> before = EntriesOf(frame);

  ASSERT_TRUE(fx.remove(frame, 0, 1, kVersionCurrent));

  const std::vector<EXENTRY> after = EntriesOf(frame);
  ASSERT_EQ(after.size(), 3u);
  struct Row {
    int entry, note, displacement, alteration;
  } rows[] = {
      {0, 0, 1, -1},  // C sharp becomes D flat
      {0, 1, 3, 0},   // E sharp becomes F natural
      {1, 0, 1, 0},   // D stays
      {2, 0, 6, -1},  // B flat stays
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("entry " + std::to_string(row.entry) + " note " + std::to_string(row.note));
    const EXNOTE& now = after[static_cast<size_t>(row.entry)].notes[row.note];
    const EXNOTE& was = before[static_cast<size_t>(row.entry) + 1].notes[row.note];
    EXPECT_EQ(+now.displacement, row.displacement);
    EXPECT_EQ(+now.alteration, row.alteration);
    EXPECT_EQ(toMidi(&now, 0, kVersionCurrent), toMidi(&was, 0, kVersionCurrent));
  }
  fx.free(frame, kVersionCurrent);
}

// Finale's rhythm simplification by its one rule: neighbouring rests of one
// voice and one plain value merge, again and again; each call is logged.
TEST_F(FramesTest, ReducingMergesNeighbouringRestsOfOnePlainValue) {
  FrameHost fx;
  const auto reduce = RequiredHostFunction<PFX_ReduceEntries>("FX_ReduceEntries");
  struct Row {
    const char* what;
    std::vector<EXENTRY> entries;
    std::vector<int> durations;  // afterwards; negative: a note
  } rows[] = {
      {"four quarter rests: a whole", {MakeRest(1024), MakeRest(1024), MakeRest(1024), MakeRest(1024)}, {4096}},
      {"a note between them", {MakeRest(1024), MakeEntry(1024, {MakeNote(0)}), MakeRest(1024), MakeRest(1024)},
       {1024, -1024, 2048}},
      {"an eighth and a quarter stay", {MakeRest(512), MakeRest(1024), MakeRest(512)}, {512, 1024, 512}},
      {"a quarter before two eighths", {MakeRest(1024), MakeRest(512), MakeRest(512)}, {2048}},
      {"a dotted quarter stays", {MakeRest(1536), MakeRest(1536), MakeRest(1024)}, {1536, 1536, 1024}},
      {"hidden rests stay", {MakeRest(1024, kEntryHidden), MakeRest(1024, kEntryHidden)}, {1024, 1024}},
  };
  const size_t logged = ReducedFrames().size();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetCell(2, 1, 0, row.entries);
    EXTGF2005a* frame = fx.load(0, 2, 1, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(reduce(frame, 0, kVersionCurrent));
    std::vector<int> durations;
    for (const EXENTRY& e : EntriesOf(frame))
      durations.push_back((e.flags & kEntryHasNotes) != 0 ? -e.duration : +e.duration);
    EXPECT_EQ(durations, row.durations);
    const ReducedFrame& log = ReducedFrames().back();
    EXPECT_EQ(log.staff, 2);
    EXPECT_EQ(log.entriesBefore, static_cast<int>(row.entries.size()));
    EXPECT_EQ(log.entriesAfter, static_cast<int>(row.durations.size()));
    fx.free(frame, kVersionCurrent);
  }
  EXPECT_EQ(ReducedFrames().size(), logged + std::size(rows));
}

}  // namespace

namespace {

// A test can have one chosen later load fail, once: the loads before and
// after it hand out frames as usual.
TEST_F(FramesTest, AChosenLaterLoadFailsOnce) {
  FailFrameLoadAtCall(2);
  std::vector<bool> loaded;
  for (int k = 0; k < 4; ++k) {
    EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
    loaded.push_back(frame != nullptr);
    if (frame != nullptr) fx.free(frame, kVersionCurrent);
  }
  EXPECT_EQ(loaded, (std::vector<bool>{true, false, true, true}));
  FailFrameLoadAtCall(1);
  Reset();
  MakeScore(1, 1);
  EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
  EXPECT_NE(frame, nullptr) << "Reset forgets the failure still to come";
  if (frame != nullptr) fx.free(frame, kVersionCurrent);
}

}  // namespace

namespace {

// A saved frame's actual durations follow from its notated durations and the
// tuplets that govern them, whatever the frame held, each tuplet ending
// exactly where the one around it says; positions follow from the order. Of
// the tuplets that start on one entry, the one that takes the longest time
// holds the others, whatever their incis.
TEST_F(FramesTest, SavingDerivesActualDurationsFromTheTuplets) {
  struct Tuplet {
    int entryIndex;
    int16_t inci;
    int16_t count, unit, inTheTimeOf, referenceUnit;
  };
  struct Row {
    const char* what;
    std::vector<EXENTRY> music;
    std::vector<Tuplet> tuplets;
    std::vector<std::pair<int32_t, int32_t>> expected;  // position, actual duration
  } rows[] = {
      {"plain: the notated durations",
       {MakeEntry(1024, {MakeNote(0)}), MakeEntry(1024, {MakeNote(1)}), MakeEntry(2048, {MakeNote(2)})},
       {},
       {{0, 1024}, {1024, 1024}, {2048, 2048}}},
      {"a triplet governs its three eighths, not the quarter after them; the last takes the rounding",
       {MakeEntry(512, {MakeNote(0)}), MakeEntry(512, {MakeNote(1)}), MakeEntry(512, {MakeNote(2)}),
        MakeEntry(1024, {MakeNote(3)})},
       {{0, 0, 3, 512, 2, 512}},
       {{0, 341}, {341, 341}, {682, 342}, {1024, 1024}}},
      {"nested: two eighths in the time of one inside a triplet; the inner one fills an eighth of the triplet and "
       "ends where the triplet says",
       {MakeEntry(512, {MakeNote(0)}), MakeEntry(512, {MakeNote(1)}), MakeEntry(512, {MakeNote(2)}),
        MakeEntry(512, {MakeNote(3)}), MakeEntry(1024, {MakeNote(4)})},
       {{0, 0, 3, 512, 2, 512}, {0, 1, 2, 512, 1, 512}},
       {{0, 170}, {170, 171}, {341, 341}, {682, 342}, {1024, 1024}}},
      {"nested as a tremolo: two thirty-seconds in the time of a half inside a triplet take a quarter of it, "
       "not their notated 256 EDU, so the quarter after the triplet is its own",
       {MakeEntry(128, {MakeNote(0)}), MakeEntry(128, {MakeNote(1)}), MakeEntry(512, {MakeNote(2)}),
        MakeEntry(1024, {MakeNote(3)})},
       {{0, 0, 3, 512, 2, 512}, {0, 1, 1, 256, 1, 1024}},
       {{0, 341}, {341, 341}, {682, 342}, {1024, 1024}}},
      {"the same with the incis the other way round: the tuplet that takes longer holds the other",
       {MakeEntry(512, {MakeNote(0)}), MakeEntry(512, {MakeNote(1)}), MakeEntry(512, {MakeNote(2)}),
        MakeEntry(512, {MakeNote(3)}), MakeEntry(1024, {MakeNote(4)})},
       {{0, 0, 2, 512, 1, 512}, {0, 1, 3, 512, 2, 512}},
       {{0, 170}, {170, 171}, {341, 341}, {682, 342}, {1024, 1024}}},
      {"nested the other way: two triplets of sixteenths fill two eighths of a triplet of eighths, whose third "
       "eighth it still governs",
       {MakeEntry(256, {MakeNote(0)}), MakeEntry(256, {MakeNote(1)}), MakeEntry(256, {MakeNote(2)}),
        MakeEntry(256, {MakeNote(3)}), MakeEntry(256, {MakeNote(4)}), MakeEntry(256, {MakeNote(5)}),
        MakeEntry(512, {MakeNote(6)}), MakeEntry(1024, {MakeNote(0)})},
       {{0, 0, 3, 512, 2, 512}, {0, 1, 3, 256, 2, 256}, {3, 0, 3, 256, 2, 256}},
       {{0, 113}, {113, 114}, {227, 114}, {341, 113}, {454, 114}, {568, 114}, {682, 342}, {1024, 1024}}},
      {"a grace note takes no time",
       {MakeEntry(512, {MakeNote(0)}, kEntryGraceNote), MakeEntry(1024, {MakeNote(1)})},
       {},
       {{0, 0}, {0, 1024}}},
      {"tuplets that say more than 32 bits hold: the time stays within them",
       {MakeEntry(1, {MakeNote(0)})},
       {{0, 0, 1, 1, 32767, 32767}, {0, 1, 1, 1, 32767, 32767}, {0, 2, 1, 1, 32767, 32767}},
       {{0, 2147483647}}},
      {"entries whose tuplets say more than a measure holds, in both voices: positions stop at the largest "
       "time instead of wrapping",
       {MakeEntry(1, {MakeNote(0)}), MakeEntry(1, {MakeNote(1)}), MakeEntry(1, {MakeNote(2)}, kEntryVoice2),
        MakeEntry(1, {MakeNote(2)}, kEntryVoice2)},
       {{0, 0, 1, 1, 32767, 32767}, {0, 1, 1, 1, 32767, 32767}, {1, 0, 1, 1, 32767, 32767},
        {1, 1, 1, 1, 32767, 32767}, {2, 0, 1, 1, 32767, 32767}, {2, 1, 1, 1, 32767, 32767},
        {3, 0, 1, 1, 32767, 32767}, {3, 1, 1, 1, 32767, 32767}},
       {{0, 2147483647}, {2147483647, 1073807358}, {2147483647, 1073807358}, {2147483647, 131069}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto cell = SetCell(2, 1, 0, row.music);
    for (const Tuplet& t : row.tuplets) {
      EDTTuplet2005 tuplet{};
      tuplet.count = t.count;
      tuplet.unit = t.unit;
      tuplet.inTheTimeOf = t.inTheTimeOf;
      tuplet.referenceUnit = t.referenceUnit;
      ASSERT_TRUE(fx.saveData(kTagTuplet, K(EntryDetailKey(cell[static_cast<size_t>(t.entryIndex)].entryNumber, t.inci)),
                              &tuplet, sizeof tuplet, kVersionCurrent));
    }
    EXTGF2005a* frame = fx.load(0, 2, 1, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < frame->entryCount; ++i) frame->entries[i].actualDuration = 777;  // not kept
    ASSERT_TRUE(fx.save(frame, kVersionCurrent));
    fx.free(frame, kVersionCurrent);
    std::vector<std::pair<int32_t, int32_t>> saved;
    for (const EXENTRY& e : GetCell(2, 1, 0)) saved.emplace_back(+e.position, +e.actualDuration);
    EXPECT_EQ(saved, row.expected);
  }

  // The tuplet deleted: the next save gives the notated durations back.
  const auto cell = SetCell(2, 1, 0, {MakeEntry(2048, {MakeNote(0)}), MakeEntry(1024, {MakeNote(1)})});
  EDTTuplet2005 tuplet{};
  tuplet.count = 3;
  tuplet.unit = 1024;
  tuplet.inTheTimeOf = 1;
  tuplet.referenceUnit = 1024;
  const EDataID key = EntryDetailKey(cell[0].entryNumber, 0);
  ASSERT_TRUE(fx.saveData(kTagTuplet, K(key), &tuplet, sizeof tuplet, kVersionCurrent));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "with the tuplet" : "after deleting it");
    if (pass == 1) {
      ASSERT_TRUE(DeleteRecord(kTagTuplet, key));
    }
    EXTGF2005a* frame = fx.load(0, 2, 1, 0, 1, kVersionCurrent);
    ASSERT_TRUE(fx.save(frame, kVersionCurrent));
    fx.free(frame, kVersionCurrent);
    const auto saved = GetCell(2, 1, 0);
    EXPECT_EQ(+saved[0].actualDuration, pass == 0 ? 682 : 2048);
    EXPECT_EQ(+saved[1].position, pass == 0 ? 682 : 2048);
    EXPECT_EQ(+saved[1].actualDuration, pass == 0 ? 342 : 1024);
  }
}

// A score document opens with its entries timed by the rule a saved frame
// follows, so that saving a frame unchanged changes no time: each row at
// opening, then after the frame was saved (its actual durations spoilt
// first, which the save does not keep).
TEST_F(FramesTest, AnOpenedMeasureKeepsItsTimesWhenItsFrameIsSaved) {
  struct Row {
    const char* music;
    std::vector<std::pair<int32_t, int32_t>> expected;  // position, actual duration
  } rows[] = {
      {"c5/q d5/q e5/h", {{0, 1024}, {1024, 1024}, {2048, 2048}}},
      {"3:2(c5/e d5/e e5/e) f5/q r/h", {{0, 341}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
      {"3:2(c5/e d5/e e5/e) 3:2(f5/e g5/e a5/e) c5/q d5/q",
       {{0, 341}, {341, 341}, {682, 342}, {1024, 341}, {1365, 341}, {1706, 342}, {2048, 1024}, {3072, 1024}}},
      {"3/e:2(3:2(c5/s d5/s e5/s) f5/e g5/e) r/q r/h",
       {{0, 113}, {113, 114}, {227, 114}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
      {"5:4(c5/s d5/s e5/s f5/s g5/s) r/q r/h",
       {{0, 204}, {204, 205}, {409, 205}, {614, 205}, {819, 205}, {1024, 1024}, {2048, 2048}}},
      {"3/e:2(1/s:1/q(c5/t d5/t) e5/e) f5/q r/h", {{0, 341}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
      {"3/e:2(2:2/e(c5/q d5/q) e5/e) r/q r/h", {{0, 341}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
      {"3/e:2(3:2(2:1(c5/s d5/s) e5/s f5/s) g5/e a5/e) r/q r/h",
       {{0, 56}, {56, 57}, {113, 114}, {227, 114}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
      {"c5/h {3:2(e4/e f4/e g4/e) a4/q} d5/h",
       {{0, 2048}, {0, 341}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
      {"c5/e@800000 3:2(d5/e e5/e f5/e) r/q r/h", {{0, 0}, {0, 341}, {341, 341}, {682, 342}, {1024, 1024}, {2048, 2048}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.music);
    testkit::ScoreBuilder().Measures(1).Staff("Violin").Layer(1, row.music).Build();
    const auto times = [] {
      std::vector<std::pair<int32_t, int32_t>> out;
      for (const EXENTRY& e : GetCell(1, 1, 0)) out.emplace_back(+e.position, +e.actualDuration);
      return out;
    };
    EXPECT_EQ(times(), row.expected) << "as opened";
    EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < frame->entryCount; ++i) frame->entries[i].actualDuration = 777;
    ASSERT_TRUE(fx.save(frame, kVersionCurrent));
    fx.free(frame, kVersionCurrent);
    EXPECT_EQ(times(), row.expected) << "after a save";
  }
}

// Four measures. Flute c5 1, d5 2 | e5 3 | f5 4 | g5 5; Oboe g4 6 | a4 7 |
// b4 8 | c5 9. Shapes in number order, so that each measure's assignments
// and each entry's marks follow it: 1 a slur c5-d5; 2 a hairpin d5-g5 over
// all four measures (center shapes in measures 2 and 3); 3 a glissando from
// d5 to the Oboe's a4; 4 a slur over the Oboe's four measures; 5 a
// crescendo placed by position in the Flute's first two measures.
void BuildShapes() {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(4)
      .Staff("Flute")
      .Layer(1, "c5/h d5/h | e5/w | f5/w | g5/w")
      .Staff("Oboe")
      .Layer(1, "g4/w | a4/w | b4/w | c5/w")
      .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 2}})
      .SmartShape(S{.number = 2, .type = 3, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 4, 5}, .width = 36})
      .SmartShape(S{.number = 3, .type = 25, .entryAttached = true, .start = {1, 1, 2}, .end = {2, 2, 7}})
      .SmartShape(S{.number = 4, .type = 15, .entryAttached = true, .start = {2, 1, 6}, .end = {2, 4, 9}})
      .SmartShape(S{.number = 5, .type = 3, .start = {1, 1, 0}, .end = {1, 2, 1024}, .width = 36})
      .Build();
}

using Assignments = std::vector<std::pair<int, int>>;  // (shape, center shape)

// The shapes' records: each measure's assignments, each entry's marks, the
// center shapes of the shapes that have them.
struct ShapeState {
  std::vector<Assignments> measures;  // measures 1-4
  std::vector<std::vector<int>> marks;  // entries 1-9
  std::vector<int> centersOf2, centersOf4;
  friend bool operator==(const ShapeState&, const ShapeState&) = default;
};

ShapeState ShapesNow() {
  ShapeState state;
  for (int m = 1; m <= 4; ++m) state.measures.push_back(testkit::MeasureAssignments(m));
  for (int32_t e = 1; e <= 9; ++e) state.marks.push_back(testkit::EntryAssignments(e));
  state.centersOf2 = testkit::CenterShapes(2);
  state.centersOf4 = testkit::CenterShapes(4);
  return state;
}

void PrintTo(const ShapeState& s, std::ostream* os) {
  for (size_t m = 0; m < s.measures.size(); ++m) {
    *os << "m" << m + 1 << ":";
    for (const auto& [shape, center] : s.measures[m]) *os << " " << shape << "/" << center;
    *os << "; ";
  }
  for (size_t e = 0; e < s.marks.size(); ++e) {
    *os << "e" << e + 1 << ":";
    for (int shape : s.marks[e]) *os << " " << shape;
    *os << "; ";
  }
  *os << "centers of 2:";
  for (int c : s.centersOf2) *os << " " << c;
  *os << "; of 4:";
  for (int c : s.centersOf4) *os << " " << c;
}

// Takes entry `index` out of the staff's measure and saves the frame.
void RemoveEntry(const FrameHost& fx, int16_t slot, int16_t measure, int index) {
  EXTGF2005a* frame = fx.load(0, slot, measure, 0, 1, kVersionCurrent);
  ASSERT_TRUE(fx.remove(frame, index, 1, kVersionCurrent));
  ASSERT_TRUE(fx.save(frame, kVersionCurrent));
  fx.free(frame, kVersionCurrent);
}

// A shape whose start or end stands on an entry that leaves goes with it as
// the edit ends, with every record that names it, the later assignments of
// each list closing the gap; a shape handed to another entry before the
// edit ends (before the save, or after it once the entry taking the place
// has its number), one placed by position and one on entries that stay are
// left alone; undo gives it all back. Outside an edit block it goes at once.
TEST_F(FramesTest, AnEntryLeavingTakesTheShapesStandingOnIt) {
  struct Row {
    const char* what;
    // Takes entries out of the frames it loads, saves and frees them.
    std::function<void(const FrameHost&)> edit;
    std::vector<std::string> shapes;  // where those left stand
    ShapeState records;
  } rows[] = {
      {"d5 leaves the Flute's first measure: the shapes on it go, the later assignments move down",
       [](const FrameHost& fx) { RemoveEntry(fx, 1, 1, 1); },
       {"slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m4 entry 0", "crescendo staff 1 m1 0 .. staff 1 m2 1024"},
       {{{{4, 0}, {5, 0}}, {{4, 1}, {5, 0}}, {{4, 2}}, {{4, 0}}},
        {{}, {}, {}, {}, {}, {4}, {}, {}, {4}},
        {},
        {1, 2}}},
      {"the Oboe's last measure is emptied: the slur over its four measures goes",
       [](const FrameHost& fx) {
         EXTGF2005a* frame = fx.load(0, 2, 4, 0, 1, kVersionCurrent);
         frame->entryCount = 0;
         ASSERT_TRUE(fx.save(frame, kVersionCurrent));
         fx.free(frame, kVersionCurrent);
       },
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
        "crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m4 entry 0",
        "glissando staff 1 layer 1 m1 entry 1 .. staff 2 layer 1 m2 entry 0",
        "crescendo staff 1 m1 0 .. staff 1 m2 1024"},
       {{{{1, 0}, {2, 0}, {3, 0}, {5, 0}}, {{2, 1}, {3, 0}, {5, 0}}, {{2, 2}}, {{2, 0}}},
        {{1}, {1, 2, 3}, {}, {}, {2}, {}, {3}, {}, {}},
        {1, 2},
        {}}},
      {"d5 leaves after the hairpin and the glissando were handed to c5 and their marks taken away",
       [](const FrameHost& fx) {
         for (const int shape : {2, 3}) {
           EDTSmartShapeNative record = *testkit::ShapeRecord(shape);
           record.start.endPoint.position = 1;
           testkit::PutShapeRecord(shape, record);
           PutRecord(kTagSmartShapeEntMark, EntryDetailKey(1, static_cast<int16_t>(shape - 1)),
                     {static_cast<uint8_t>(shape), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         }
         DeleteRecord(kTagSmartShapeEntMark, EntryDetailKey(2, 2));
         DeleteRecord(kTagSmartShapeEntMark, EntryDetailKey(2, 1));
         RemoveEntry(fx, 1, 1, 1);
       },
       {"crescendo staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m4 entry 0",
        "glissando staff 1 layer 1 m1 entry 0 .. staff 2 layer 1 m2 entry 0",
        "slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m4 entry 0", "crescendo staff 1 m1 0 .. staff 1 m2 1024"},
       {{{{2, 0}, {3, 0}, {4, 0}, {5, 0}}, {{2, 1}, {3, 0}, {4, 1}, {5, 0}}, {{2, 2}, {4, 2}}, {{2, 0}, {4, 0}}},
        {{2, 3}, {}, {}, {}, {2}, {4}, {3}, {}, {4}},
        {1, 2},
        {1, 2}}},
      {"d5 leaves for a new entry, which takes the hairpin over once the frame is saved",
       [](const FrameHost& fx) {
         EXTGF2005a* frame = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
         frame->entries[1].entryNumber = 0;
         ASSERT_TRUE(fx.save(frame, kVersionCurrent));
         const int32_t taking = frame->entries[1].entryNumber;
         fx.free(frame, kVersionCurrent);
         ASSERT_TRUE(testkit::ShapeRecord(2).has_value()) << "the edit has not ended";
         EDTSmartShapeNative hairpin = *testkit::ShapeRecord(2);
         hairpin.start.endPoint.position = taking;
         testkit::PutShapeRecord(2, hairpin);
         PutRecord(kTagSmartShapeEntMark, EntryDetailKey(taking, 0), {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         // The tool takes d5's mark of the hairpin away: none is left, d5's
         // marks left with it, announced by the smart-shape bit of its second
         // flag word, which the opened document gave it.
         EXPECT_FALSE(fx.deleteData(kTagSmartShapeEntMark, K(EntryDetailKey(2, 1)), kVersionCurrent));
       },
       {"crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m4 entry 0",
        "slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m4 entry 0", "crescendo staff 1 m1 0 .. staff 1 m2 1024"},
       {{{{2, 0}, {4, 0}, {5, 0}}, {{2, 1}, {4, 1}, {5, 0}}, {{2, 2}, {4, 2}}, {{2, 0}, {4, 0}}},
        {{}, {}, {}, {}, {2}, {4}, {}, {}, {4}},
        {1, 2},
        {1, 2}}},
      {"d5 moves to the second layer under its number: its shapes stay",
       [](const FrameHost& fx) {
         EXTGF2005a* target = fx.load(0, 1, 1, 1, 1, kVersionCurrent);
         EXTGF2005a* source = fx.load(0, 1, 1, 0, 1, kVersionCurrent);
         ASSERT_TRUE(fx.insert(target, 0, 1, kVersionCurrent));
         std::memcpy(&target->entries[0], &source->entries[1], sizeof(EXENTRY));
         ASSERT_TRUE(fx.remove(source, 1, 1, kVersionCurrent));
         ASSERT_TRUE(fx.save(target, kVersionCurrent));
         ASSERT_TRUE(fx.save(source, kVersionCurrent));
         fx.free(target, kVersionCurrent);
         fx.free(source, kVersionCurrent);
       },
       {"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 2 m1 entry 0",
        "crescendo staff 1 layer 2 m1 entry 0 .. staff 1 layer 1 m4 entry 0",
        "glissando staff 1 layer 2 m1 entry 0 .. staff 2 layer 1 m2 entry 0",
        "slur staff 2 layer 1 m1 entry 0 .. staff 2 layer 1 m4 entry 0", "crescendo staff 1 m1 0 .. staff 1 m2 1024"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BuildShapes();
    const ShapeState before = ShapesNow();
    const std::vector<std::string> placesBefore = testkit::ShapePlaces();
    ASSERT_TRUE(fx.start(u"QD Edit", kVersionCurrent));
    row.edit(fx);
    ASSERT_TRUE(fx.end(kVersionCurrent));
    EXPECT_EQ(testkit::ShapePlaces(), row.shapes);
    EXPECT_EQ(ShapesNow(), row.records.measures.empty() ? before : row.records);
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    ASSERT_TRUE(Undo());
    EXPECT_EQ(testkit::ShapePlaces(), placesBefore) << "undone";
    EXPECT_EQ(ShapesNow(), before) << "undone";
    for (DocumentId doc : Documents()) CloseDocument(doc);
  }
  BuildShapes();
  RemoveEntry(fx, 2, 1, 0);
  EXPECT_FALSE(testkit::ShapeRecord(4).has_value()) << "no edit open: gone with the Oboe's g4 at once";
  EXPECT_EQ(testkit::MeasureAssignments(3), (Assignments{{2, 2}}));
}

}  // namespace
