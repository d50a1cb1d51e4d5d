// Per-note detail records lined up with the entry's notes.
#include "host/per_note_details.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include "host/fx_records.h"

namespace {

using PerNoteDetailsTest = QdTest;

// The three values in the middle are nonzero fillers, so a zero startChange after loading shows a
// blank record and not a copied one.
EDTPerformanceData Perf(int16_t noteID, int16_t velocity) { return EDTPerformanceData{noteID, 1, 2, 3, velocity}; }

// A failed ASSERT leaves only this helper: the failure is reported, but the calling test goes on.
void Store(int32_t entry, int inci, const EDTPerformanceData& r) {
  ASSERT_TRUE(fx_saveentrydetail(kTagPerformanceData, entry, inci, &r, sizeof r));
}

TEST_F(PerNoteDetailsTest, LoadLinesRecordsUpWithNotesAndSaveRenumbersThem) {
  struct Case {
    const char* name;
    bool reversed;  // records stored in the other order than the notes
  };
  for (const Case& c : {Case{"note order", false}, Case{"reversed", true}}) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "<c4 e4 g4>/w").Build();
    const EXENTRY entry = finale_standin::GetCell(1, 1, 0)[0];
    const int16_t ids[3] = {entry.notes[0].noteID, entry.notes[1].noteID, entry.notes[2].noteID};
    // Records for the first and the third note only.
    Store(entry.entryNumber, c.reversed ? 1 : 0, Perf(ids[0], 80));
    // In the reversed case the third note's record lies at inci 0 and the first note's at inci 1.
    // Load can only get this right by matching noteID, not by position.
    Store(entry.entryNumber, c.reversed ? 0 : 1, Perf(ids[2], 90));

    TPerfData data;
    data.Load(entry);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(+data[0].velocityChange, 80);
    // The middle note has no stored record, so Load supplies a blank one that already carries the
    // note's id. That is what lets the change below be saved for the right note.
    EXPECT_EQ(+data[1].noteID, ids[1]);
    EXPECT_EQ(+data[1].velocityChange, 0);
    EXPECT_EQ(+data[1].startChange, 0);
    EXPECT_EQ(+data[2].velocityChange, 90);

    data[1].velocityChange = 70;
    data.Save(entry);
    // Save writes one record per note at inci 0, 1 and 2 in note order, whatever order was stored
    // before.
    const int16_t velocities[3] = {80, 70, 90};
    for (int inci = 0; inci < 3; ++inci) {
      SCOPED_TRACE(inci);
      EDTPerformanceData r{};
      ASSERT_TRUE(fx_loadentrydetail(kTagPerformanceData, entry.entryNumber, inci, &r, sizeof r));
      EXPECT_EQ(+r.noteID, ids[inci]);
      EXPECT_EQ(+r.velocityChange, velocities[inci]);
    }
  }
}

TEST_F(PerNoteDetailsTest, LoadReadsAtMostTwiceTheNoteCountAndDropsStrangers) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/w").Build();
  const EXENTRY entry = finale_standin::GetCell(1, 1, 0)[0];
  const int16_t id = entry.notes[0].noteID;
  // With one note Load reads two records, inci 0 and 1. Both name ids the entry lacks and are
  // dropped, so the matching record at inci 2 goes unseen and the note keeps a blank record with
  // velocity 0.
  Store(entry.entryNumber, 0, Perf(static_cast<int16_t>(id + 50), 11));  // names no note
  Store(entry.entryNumber, 1, Perf(static_cast<int16_t>(id + 51), 12));
  Store(entry.entryNumber, 2, Perf(id, 13));  // beyond 2 x 1 - 1: not read

  TPerfData data;
  data.Load(entry);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(+data[0].noteID, id);
  EXPECT_EQ(+data[0].velocityChange, 0);
}

TEST_F(PerNoteDetailsTest, RestsLoadAndSaveNothing) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "r/w").Build();
  const EXENTRY rest = finale_standin::GetCell(1, 1, 0)[0];
  // A rest has no notes to line records up with, so the list stays empty and Save must not create
  // a record.
  TAcciMods2012Data data;
  data.Load(rest);
  EXPECT_TRUE(data.empty());
  data.Save(rest);
  EDTAccidentalMods2012 r{};
  EXPECT_FALSE(fx_loadentrydetail(kTagAccidentalMods, rest.entryNumber, 0, &r, sizeof r));
}

TEST_F(PerNoteDetailsTest, NoteheadModsTravelWithTheirNotes) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "<c4 g4>/w").Build();
  const EXENTRY entry = finale_standin::GetCell(1, 1, 0)[0];
  EDTNoteheadMods2012 mod{};
  // The only record belongs to the second note but is stored at inci 0. Load moves it to index 1
  // behind a blank for the first note, and Save then stores it at inci 1.
  mod.noteID = entry.notes[1].noteID;
  mod.character = 0xE0A9;
  ASSERT_TRUE(fx_saveentrydetailwithversion(kTagNoteheadMods, entry.entryNumber, 0, &mod, sizeof mod, kVersionCurrent));

  TNoteheadMods2012Data data;
  data.Load(entry);
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(+data[0].character, 0u);
  EXPECT_EQ(+data[1].character, 0xE0A9u);
  data.Save(entry);
  EDTNoteheadMods2012 stored{};
  ASSERT_TRUE(fx_loadentrydetail(kTagNoteheadMods, entry.entryNumber, 1, &stored, sizeof stored));
  EXPECT_EQ(+stored.noteID, +entry.notes[1].noteID);
  EXPECT_EQ(+stored.character, 0xE0A9u);
}

}  // namespace
