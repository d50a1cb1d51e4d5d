// The call layer puts a frame in order before Finale stores or reshapes it:
// note ids unique within each entry (a repeated one becomes a new note's 0),
// unused note slots zero, and, while Host.CanAddNoteRecordToRests is set, a
// record for every rest without one.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>
#include <win_standin.h>
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "replaced_export.h"

namespace {

using RestRecordsTest = QdTest;

EXENTRY Entry(uint32_t flags, std::vector<EXNOTE> notes) {
  EXENTRY e{};
  e.duration = 1024;
  e.actualDuration = 1024;
  e.flags = flags;
  e.noteCount = static_cast<int16_t>(notes.size());
  for (size_t n = 0; n < notes.size(); ++n) e.notes[n] = notes[n];
  return e;
}

EXNOTE Note(int16_t displacement, int16_t id, uint32_t flags = 0) { return {displacement, 0, id, flags}; }

std::vector<int16_t>& SeenIds() {
  static std::vector<int16_t> ids;
  return ids;
}
// Stands in for Finale's FX_DeleteEXENTRY: notes the ids of the first entry.
FXBOOL RecordingDelete(EXTGF2005a* frame, int16_t, int16_t, EVERSION) {
  for (int n = 0; n < frame->entries[0].noteCount; ++n) SeenIds().push_back(frame->entries[0].notes[n].noteID);
  return 0;
}

TEST_F(RestRecordsTest, RestsWithoutARecordGetOneWhileTheFlagIsSet) {
  const uint32_t rest = kEntryLegal;
  const uint32_t note = kEntryLegal | kEntryHasNotes;
  struct Row {
    const char* name;
    EXENTRY entry;
    bool flag;
    int16_t count;
    uint32_t flags;
    EXNOTE first;
  } rows[] = {
      {"a rest without notes, flag set: one floating record", Entry(rest, {}), true, 1, rest | kEntryFloatingRest,
       Note(0, 1, kNoteProgramBuilt)},
      {"a rest without notes, flag clear: stays", Entry(rest, {}), false, 0, rest, Note(0, 0)},
      {"a placed rest keeps its record", Entry(rest, {Note(-4, 1, kNoteProgramBuilt)}), true, 1, rest,
       Note(-4, 1, kNoteProgramBuilt)},
      {"a note keeps its notes", Entry(note, {Note(2, 1)}), true, 1, note, Note(2, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("One").Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    ASSERT_TRUE(FX_InsertEXENTRY(frame.get(), 0, 1, kVersionCurrent));
    frame->entries[0] = row.entry;
    frame->entries[0].notes[5] = Note(7, 9);  // a slot behind the count
    Host.CanAddNoteRecordToRests = row.flag;
    ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
    Host.CanAddNoteRecordToRests = true;
    const EXENTRY& saved = frame->entries[0];
    EXPECT_EQ(+saved.noteCount, row.count);
    EXPECT_EQ(+saved.flags, row.flags);
    EXPECT_EQ(+saved.notes[0].displacement, +row.first.displacement);
    EXPECT_EQ(+saved.notes[0].flags, +row.first.flags);
    if (row.count > 0) {
      EXPECT_EQ(+saved.notes[0].noteID, +row.first.noteID);
    }
    EXPECT_EQ(+saved.notes[5].displacement, 0) << "unused slots are zeroed";
    EXPECT_EQ(+saved.notes[5].noteID, 0);
  }
}

EXENTRY& HandedEntry() {
  static EXENTRY entry{};
  return entry;
}
// Stands in for Finale's FX_DeleteEXENTRY: keeps the first entry as handed.
FXBOOL KeepingDelete(EXTGF2005a* frame, int16_t, int16_t, EVERSION) {
  HandedEntry() = frame->entries[0];
  return 0;
}

// Every count an entry may hold, each slot behind it holding a note: the
// slots from the count on reach Finale zero and every byte before and after
// them as it was (the slots are cleared in blocks whose edges fall at
// different counts).
TEST_F(RestRecordsTest, TheSlotsBehindEveryCountReachFinaleZero) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  ASSERT_TRUE(FX_InsertEXENTRY(frame.get(), 0, 1, kVersionCurrent));
  ReplacedExport keeping("FX_DeleteEXENTRY", &KeepingDelete);
  for (int count = 0; count <= kMaxNotesPerEntry; ++count) {
    SCOPED_TRACE(count);
    EXENTRY given = Entry(kEntryLegal | kEntryHasNotes, {});
    for (int n = 0; n < kMaxNotesPerEntry; ++n)
      given.notes[n] = Note(static_cast<int16_t>(n - 6), static_cast<int16_t>(n + 1), 0x00FF00FFu);
    given.noteCount = static_cast<int16_t>(count);
    given.position = 1536;
    given.reserved144[0] = 0x5A;
    frame->entries[0] = given;
    HandedEntry() = EXENTRY{};
    FX_DeleteEXENTRY(frame.get(), 0, 0, kVersionCurrent);
    const EXENTRY& handed = HandedEntry();
    const auto* before = reinterpret_cast<const unsigned char*>(&given);
    const auto* after = reinterpret_cast<const unsigned char*>(&handed);
    const size_t slotsFrom = offsetof(EXENTRY, notes) + static_cast<size_t>(count) * sizeof(EXNOTE);
    const size_t slotsEnd = offsetof(EXENTRY, notes) + sizeof given.notes;
    for (size_t b = 0; b < sizeof(EXENTRY); ++b) {
      const bool cleared = b >= slotsFrom && b < slotsEnd;
      EXPECT_EQ(+after[b], cleared ? 0 : +before[b]) << "byte " << b;
    }
  }
}

// Details hang on note ids ('E\x03Ts', 'E\x02Ah', 'edac' ...): ids stay
// where they are unique; a note with id 0 or with the id of an earlier note
// of its entry reaches Finale as a new note (id 0), whose id Finale gives
// when it stores the frame, knowing which ids the entry's details still
// name.
TEST_F(RestRecordsTest, NoteIdsAreKeptWhereTheyAreUniqueAndNewNotesReachFinaleWithoutOne) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  ASSERT_TRUE(FX_InsertEXENTRY(frame.get(), 0, 1, kVersionCurrent));
  frame->entries[0] = Entry(kEntryLegal | kEntryHasNotes, {Note(0, 7), Note(2, 3), Note(4, 0), Note(6, 3)});
  // What Finale is handed: the ids as they reach it.
  SeenIds().clear();
  ReplacedExport recording("FX_DeleteEXENTRY", &RecordingDelete);
  FX_DeleteEXENTRY(frame.get(), 0, 0, kVersionCurrent);
  recording.Restore();
  const std::vector<int16_t>& seen = SeenIds();
  EXPECT_EQ(seen, (std::vector<int16_t>{7, 3, 0, 0}));
}

}  // namespace
