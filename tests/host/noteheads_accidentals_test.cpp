// Notehead characters, accidental tests and chord suffix comparison.
#include "host/noteheads_accidentals.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include "host/fx_records.h"

namespace {

using NoteheadsAccidentalsTest = QdTest;

// These tests check notehead changes, accidental queries and chord suffix comparison. The first
// two work on a small built score: a changed notehead is read back from its stored detail record,
// and the accidental queries look notes up by staff, measure, entry number and note index. The
// suffix comparison needs no score and works on plain records that differ in one field at a time.
TEST_F(NoteheadsAccidentalsTest, ChangeNoteheadCreatesThenUpdatesTheNotesRecord) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "<c4 e4 g4>/w").Build();
  EXENTRY entry = finale_standin::GetCell(1, 1, 0)[0];
  // The record is looked up by note ID, while ChangeNotehead takes the index of the note in the
  // chord.
  const int16_t middle = entry.notes[1].noteID;

  const EXENTRY returned = ChangeNotehead(entry, 1, 0xE0A9);
  EXPECT_NE(entry.flags & kEntryHasNoteDetails, 0u);
  EXPECT_EQ(+returned.flags, +entry.flags);
  ChangeNotehead(entry, 1, 0xE0B3);

  EDTNoteheadMods2012 mod{};
  // Starting at -1 makes the 0 below proof that the load set it.
  short inci = -1;
  ASSERT_TRUE(fx_loadnoteheadmod(entry.entryNumber, middle, mod, inci, kTagNoteheadMods));
  EXPECT_EQ(inci, 0);
  EXPECT_EQ(+mod.character, 0xE0B3u);
  EDTNoteheadMods2012 second{};
  // No record exists at index 1, so the second change updated the first record instead of adding
  // another.
  EXPECT_FALSE(fx_loadentrydetail(kTagNoteheadMods, entry.entryNumber, 1, &second, sizeof second));
}

TEST_F(NoteheadsAccidentalsTest, AccidentalTestsAskTheHostsMetrics) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "<c4 f#4>/h d4/h").Build();
  const auto cell = finale_standin::GetCell(1, 1, 0);
  struct Case {
    const char* name;
    int staff;
    int32_t entry;
    int index;
    bool expected;
  };
  // An unknown staff or entry gives false, the same answer as a note without an accidental.
  const Case cases[] = {
      {"natural", 1, cell[0].entryNumber, 0, false},
      {"sharp", 1, cell[0].entryNumber, 1, true},
      {"unknown staff", 7, cell[0].entryNumber, 1, false},
      {"unknown entry", 1, 987654, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NoteHasAcci(c.staff, 1, c.entry, c.index), +c.expected);
  }
  // The last argument is how many notes to look at from the first. Two reach f#4, while one stops
  // at c4.
  EXPECT_TRUE(AnyNoteHasAcci(1, 1, cell[0].entryNumber, 2));
  EXPECT_FALSE(AnyNoteHasAcci(1, 1, cell[0].entryNumber, 1));
  EXPECT_FALSE(AnyNoteHasAcci(1, 1, cell[1].entryNumber, 1));
}

TEST_F(NoteheadsAccidentalsTest, ChordSuffixEqualMayIgnoreTheHorizontalOffset) {
  const EDTChordSuffix2012 base{'7', 10, 20, 3, 12, 0, 0};
  struct Case {
    const char* name;
    EDTChordSuffix2012 other;
    bool ignore;
    bool expected;
  };
  EDTChordSuffix2012 moved = base;
  moved.hOffset = 11;
  EDTChordSuffix2012 raised = base;
  raised.vOffset = 21;
  EDTChordSuffix2012 character = base;
  character.character = '9';
  EDTChordSuffix2012 last = base;
  last.reserved14 = 1;
  // The ignore option excuses only the horizontal offset. A difference in height, character or the
  // last field still makes the records unequal.
  const Case cases[] = {
      {"same", base, false, true},           {"other h offset", moved, false, false},
      {"other h offset, ignored", moved, true, true}, {"other v offset", raised, true, false},
      {"other character", character, true, false},    {"other last field", last, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChordSuffixEqual(base, c.other, c.ignore), +c.expected);
  }
}

}  // namespace
