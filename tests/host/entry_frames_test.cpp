// Deleting entries while keeping the spelling of the notes that remain,
// finding the entry at a position, comparing tied entries, tie freezing and
// entry links.
#include "host/entry_frames.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>
#include <win_standin.h>
#include <windows.h>

#include <vector>

#include "host/fx_records.h"
#include "host/loaded_frame.h"

namespace {

// A host whose delete respells every later note: the lowest note moves up a
// letter (C sharp becomes D flat), the second keeps its letter but gets
// another alteration.
PFX_DeleteEXENTRY originalDelete = nullptr;
// Calls the real delete first, so the frame shrinks as usual and its result is passed on. The loop
// then covers all entries that remain, including those in front of the deleted ones, so the caller
// has to restore the whole frame.
FXBOOL RespellingDelete(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION ver) {
  const FXBOOL result = originalDelete(frame, first, count, ver);
  for (int i = 0; i < frame->entryCount; ++i) {
    EXENTRY& e = frame->entries[i];
    if (e.noteCount >= 1) {
      // C sharp, level 0 with alteration 1, becomes level 1 with alteration -1. For other notes
      // the pitch may change; what counts is that the level moved.
      e.notes[0].displacement = static_cast<int16_t>(e.notes[0].displacement + 1);
      e.notes[0].alteration = static_cast<int16_t>(e.notes[0].alteration - 2);
    }
    // The level stays, so this note does not count as moved. An offset of 5 stands clear of the
    // alterations used in these scores.
    if (e.noteCount >= 2) e.notes[1].alteration = static_cast<int16_t>(e.notes[1].alteration + 5);
  }
  return result;
}

class EntryFramesTest : public QdTest {
 protected:
  void PublishRespellingDelete() {
    // The real function must be stored before the replacement is published, because
    // RespellingDelete calls through this pointer.
    originalDelete =
        reinterpret_cast<PFX_DeleteEXENTRY>(GetProcAddress(GetModuleHandleW(nullptr), "FX_DeleteEXENTRY"));
    ASSERT_NE(originalDelete, nullptr);
    win_standin::PublishExport("FX_DeleteEXENTRY", reinterpret_cast<void*>(&RespellingDelete));
  }
  void TearDown() override {
    // Puts the real delete back so that later tests in the same process do not get the respelling
    // one. Null means this test published nothing.
    if (originalDelete != nullptr) win_standin::PublishExport("FX_DeleteEXENTRY", reinterpret_cast<void*>(originalDelete));
    originalDelete = nullptr;
    QdTest::TearDown();
  }
};

TEST_F(EntryFramesTest, DeleteRestoresRespelledLevelsAndKeepsHostAlterationOfUnmovedNotes) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q <c#4 e4>/q <db4 g4>/h").Build();
  PublishRespellingDelete();
  LoadedFrame frame(0, 1, 1, 0, 0);
  ASSERT_NE(frame.get(), nullptr);
  // Copies, not references: the delete moves later entries to lower indexes and respells them.
  const EXENTRY second = frame->entries[1];
  const EXENTRY third = frame->entries[2];

  ASSERT_TRUE(FX_DeleteEXENTRY_PreservingEnharmonics(frame.get(), 0, 1));

  ASSERT_EQ(frame->entryCount, 2);
  const EXENTRY* before[] = {&second, &third};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The unary plus passes a promoted copy of the field, where EXPECT_EQ would otherwise bind a
    // reference to the record's member.
    EXPECT_EQ(+frame->entries[k].entryNumber, +before[k]->entryNumber);
    // The lowest note moved a letter: level and alteration come back.
    EXPECT_EQ(+frame->entries[k].notes[0].displacement, +before[k]->notes[0].displacement);
    // For the D flat chord the host turned level 1, alteration -1 into 2 and -3; both must be back
    // at 1 and -1.
    EXPECT_EQ(+frame->entries[k].notes[0].alteration, +before[k]->notes[0].alteration);
    // The second note kept its letter: the host's alteration stays.
    EXPECT_EQ(+frame->entries[k].notes[1].displacement, +before[k]->notes[1].displacement);
    // Restoring depends on a changed level. Writing back each old alteration without that check
    // would fail here.
    EXPECT_EQ(+frame->entries[k].notes[1].alteration, before[k]->notes[1].alteration + 5);
  }
}

TEST_F(EntryFramesTest, DeleteInTheMiddleMatchesLaterEntriesToTheirFormerIndex) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c#4/q d4/q eb4/q f#4/q").Build();
  PublishRespellingDelete();
  LoadedFrame frame(0, 1, 1, 0, 0);
  const EXENTRY first = frame->entries[0];
  const EXENTRY last = frame->entries[3];

  // Deletes indexes 1 and 2. A later entry finds its former index by adding the count: new index 1
  // was 1 + 2 = 3. Without this shift F sharp would get the spelling of D.
  ASSERT_TRUE(fx_deleteentries(frame.get(), 1, 2));

  ASSERT_EQ(frame->entryCount, 2);
  // The host respelled this entry too, although it lies before the deleted ones.
  EXPECT_EQ(+frame->entries[0].notes[0].displacement, +first.notes[0].displacement);
  EXPECT_EQ(+frame->entries[0].notes[0].alteration, +first.notes[0].alteration);
  EXPECT_EQ(+frame->entries[1].entryNumber, +last.entryNumber);
  EXPECT_EQ(+frame->entries[1].notes[0].displacement, +last.notes[0].displacement);
  EXPECT_EQ(+frame->entries[1].notes[0].alteration, +last.notes[0].alteration);
}

TEST_F(EntryFramesTest, FailedHostDeleteIsReported) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h d4/h").Build();
  LoadedFrame frame(0, 1, 1, 0, 0);
  // Five entries from index 1 reach past the end of a frame of two. The refusal must come back as
  // false, with the frame unchanged.
  EXPECT_FALSE(FX_DeleteEXENTRY_PreservingEnharmonics(frame.get(), 1, 5));
  EXPECT_EQ(frame->entryCount, 2);
}

TEST_F(EntryFramesTest, HasOrIgnoreEntryFindsTheCoveringEntry) {
  // c4 at 0..1024, a placeholder at 1024..2048, e4 moved to start at 2560.
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q r/q@8000 e4/q r/q").Build();
  LoadedFrame frame(0, 1, 1, 0, 0);
  frame->entries[2].position = 2560;
  frame->entries[3].position = 3584;
  frame->entries[3].actualDuration = 512;
  struct Case {
    int32_t position;
    int expected;
    int index;
  };
  // An entry covers its start but not its end, so 1023 belongs to the first and 1024 to the
  // second. The ordinary rest from 3584 to 4096 counts as an entry; the placeholder has a result
  // of its own.
  const Case cases[] = {
      {0, kEntryAt, 0},     {1023, kEntryAt, 0},  {1024, kPlaceholderAt, 1},  // exact end: the following entry
      {2048, kNoEntryAt, -1},                                                 // the next starts later
      {2559, kNoEntryAt, -1}, {2560, kEntryAt, 2}, {4095, kEntryAt, 3}, {4096, kNoEntryAt, -1},  // past the end
      {-1, kNoEntryAt, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    int index = -1;
    EXPECT_EQ(HasOrIgnoreEntry(frame.get(), c.position, &index), +c.expected);
    EXPECT_EQ(index, +c.index);
  }
}

TEST_F(EntryFramesTest, ZeroLengthEntryNeverCoversItsPosition) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/h").Build();
  LoadedFrame frame(0, 1, 1, 0, 0);
  // Entries 1 and 2 now both start at 1024, but the first of them also ends there. It covers
  // nothing, so the search must go past it.
  frame->entries[1].actualDuration = 0;
  frame->entries[2].position = 1024;
  int index = -1;
  EXPECT_EQ(HasOrIgnoreEntry(frame.get(), 1024, &index), kEntryAt);
  EXPECT_EQ(index, 2);
}

// An empty list gives a rest: no notes and no flag for them. The list must fit the entry's fixed
// notes array.
EXENTRY EntryOf(std::vector<EXNOTE> notes) {
  EXENTRY e{};
  e.flags = notes.empty() ? 0 : kEntryHasNotes;
  e.noteCount = static_cast<int16_t>(notes.size());
  for (size_t i = 0; i < notes.size(); ++i) e.notes[i] = notes[i];
  return e;
}
// All notes share ID 1, so the ID cannot tell notes apart in the comparisons, and clearing it to 0
// can be seen.
EXNOTE N(int16_t level, int16_t alteration, uint32_t flags) { return EXNOTE{level, alteration, 1, flags}; }

TEST_F(EntryFramesTest, TiedIdenticalEntriesComparesEveryNoteAndTheTie) {
  struct Case {
    const char* name;
    EXENTRY a;
    EXENTRY b;
    bool expected;
  };
  // The tie flag is needed on the notes of the first entry, not on those of the second. One untied
  // note in a chord is enough for false. Two rests match because they have no note that could
  // differ.
  const Case cases[] = {
      {"tied chord", EntryOf({N(0, 0, kNoteTiedForward), N(2, 1, kNoteTiedForward)}), EntryOf({N(0, 0, 0), N(2, 1, 0)}),
       true},
      {"one note not tied", EntryOf({N(0, 0, kNoteTiedForward), N(2, 1, 0)}), EntryOf({N(0, 0, 0), N(2, 1, 0)}), false},
      {"other alteration", EntryOf({N(0, 0, kNoteTiedForward)}), EntryOf({N(0, 1, 0)}), false},
      {"other level", EntryOf({N(0, 0, kNoteTiedForward)}), EntryOf({N(1, 0, 0)}), false},
      {"other note count", EntryOf({N(0, 0, kNoteTiedForward)}), EntryOf({N(0, 0, 0), N(2, 0, 0)}), false},
      {"two rests", EntryOf({}), EntryOf({}), true},
      {"rest and note", EntryOf({}), EntryOf({N(0, 0, 0)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TiedIdenticalEntries(c.a, c.b), +c.expected);
  }
}

TEST_F(EntryFramesTest, ClearingNotesZeroesTheSlots) {
  EXENTRY e = EntryOf({N(0, 1, 3), N(2, 0, 3), N(4, -1, 3)});
  // The slots behind the first must be zeroed, not just hidden by the lower count, or old notes
  // would show up once the count grows again.
  ClearAllNotesExceptOne(e);
  EXPECT_EQ(+e.noteCount, 1);
  EXPECT_EQ(+e.notes[0].alteration, 1);
  EXPECT_EQ(+e.notes[1].displacement, 0);
  EXPECT_EQ(+e.notes[2].flags, 0u);
  ClearAllNotes(e);
  EXPECT_EQ(+e.noteCount, 0);
  EXPECT_EQ(+e.notes[0].alteration, 0);
  EXPECT_EQ(+e.notes[0].noteID, 0);
}

TEST_F(EntryFramesTest, FreezeCreatesOrUpdatesAndUnfreezeClearsTheDirection) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "<c4~ e4~>/h <c4 e4>/h").Build();
  LoadedFrame frame(0, 1, 1, 0, 0);
  const int32_t entry = frame->entries[0].entryNumber;
  const int16_t upper = frame->entries[0].notes[1].noteID;

  // Returns -1 when the note has no record, which keeps that case apart from a record whose flags
  // are 0.
  auto flagsOf = [&](int16_t id) {
    EDTTieMods mod{};
    short inci = -1;
    const bool found = fx_loadtiealteration(kTagTieStart, entry, id, mod, inci);
    return found ? static_cast<int>(mod.flags) : -1;
  };

  // True leaves the direction bit clear and false sets it; both set the frozen bit. The third call
  // returns to true to show that the bit is also cleared in an existing record.
  FreezeTies(kTagTieStart, entry, upper, true);
  EXPECT_EQ(flagsOf(upper), kTieDirectionFrozen);
  FreezeTies(kTagTieStart, entry, upper, false);
  EXPECT_EQ(flagsOf(upper), kTieDirectionFrozen | kTieDirection);
  FreezeTies(kTagTieStart, entry, upper, true);
  EXPECT_EQ(flagsOf(upper), kTieDirectionFrozen);
  // Unfreezing clears both bits but keeps the record, hence 0 and not -1.
  UnfreezeTies(kTagTieStart, entry, upper);
  EXPECT_EQ(flagsOf(upper), 0);
  // The other note never got a record.
  EXPECT_EQ(flagsOf(frame->entries[0].notes[0].noteID), -1);
  // Unfreezing a note without a record must not create one.
  UnfreezeTies(kTagTieStart, entry, frame->entries[0].notes[0].noteID);
  EXPECT_EQ(flagsOf(frame->entries[0].notes[0].noteID), -1);
}

TEST_F(EntryFramesTest, VerifyEntriesRepairsBrokenNextLinks) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/h").Build();
  LoadedFrame frame(0, 1, 1, 0, 0);
  const int32_t a = frame->entries[0].entryNumber;
  const int32_t b = frame->entries[1].entryNumber;
  const int32_t c = frame->entries[2].entryNumber;
  EDTEntry record{};
  // The frame was loaded before the damage and still holds the right order a, b, c.
  ASSERT_TRUE(fx_loadentry(a, record));
  record.next = c;  // skips b
  ASSERT_TRUE(fx_saveentry(a, record));

  constexpr int32_t kFollower = 4321;  // an entry of the next measure
  // Each stored link must lead to the next entry of the frame and the last one to the number
  // passed in: a to b, b to c, c to 4321.
  VerifyEntries(frame.get(), kFollower);

  ASSERT_TRUE(fx_loadentry(a, record));
  EXPECT_EQ(+record.next, b);
  ASSERT_TRUE(fx_loadentry(c, record));
  EXPECT_EQ(+record.next, kFollower);
}
}  // namespace

namespace {

// With the stand-in's own delete, which respells the raised notes that follow,
// the program's delete gives every later note back its former spelling.
TEST_F(EntryFramesTest, DeleteThroughTheStandInKeepsTheSpellingOfLaterNotes) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c#4/q <c#4 e#4>/q d4/q f#4/q").Build();
  LoadedFrame frame(0, 1, 1, 0, 0);
  ASSERT_NE(frame.get(), nullptr);
  std::vector<EXENTRY> before;
  // Starts at 1 because entry 0 is deleted, so before[k] lines up with entries[k] afterwards.
  for (int i = 1; i < frame->entryCount; ++i) before.push_back(frame->entries[i]);

  ASSERT_TRUE(FX_DeleteEXENTRY_PreservingEnharmonics(frame.get(), 0, 1));

  // The loops below index before with the new positions, so a wrong count has to stop the test
  // first.
  ASSERT_EQ(frame->entryCount, 3);
  for (int k = 0; k < 3; ++k) {
    for (int n = 0; n < frame->entries[k].noteCount; ++n) {
      SCOPED_TRACE("entry " + std::to_string(k) + " note " + std::to_string(n));
      EXPECT_EQ(+frame->entries[k].notes[n].displacement, +before[static_cast<size_t>(k)].notes[n].displacement);
      EXPECT_EQ(+frame->entries[k].notes[n].alteration, +before[static_cast<size_t>(k)].notes[n].alteration);
    }
  }
}

}  // namespace
