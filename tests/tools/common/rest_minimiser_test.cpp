// The rest minimiser: where a longer note may stand in the measure, and which
// rests and ties the notes before them absorb.
#include "tools/common/rest_minimiser.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <string>

#include "host/fx_records.h"
#include "host/loaded_frame.h"

namespace {

using RestMinimiserTest = QdTest;

// A measure spec with just the meter filled in and the rest 0. The measure lasts beats *
// beatDuration: 4 * 1024 = 4096 EDU for 4/4, and 2 * 1536 = 3072 for 6/8 counted in two.
EDTMeasureSpec2014 Spec(int beats, int beat) {
  EDTMeasureSpec2014 spec{};
  spec.beats = static_cast<int16_t>(beats);
  spec.beatDuration = static_cast<int16_t>(beat);
  return spec;
}

TEST(CanCross, BeatBoundariesAndTheMiddleOfTheMeasure) {
  struct Row {
    const char* name;
    int beats, beat;
    // The duration comes first, then the position where the note starts. A half, 2048, at 512 ends
    // at 2560 and so passes the middle, 2048, from off the beat, which is refused; at 1024 it
    // starts on a beat and may pass. A dotted quarter, 1536, at 512 ends exactly at 2048, and
    // merely reaching the middle is no crossing. In 6/8, 512 + 1536 = 2048 passes the middle at
    // 1536.
    int32_t duration, position;
    bool allowed;
  } rows[] = {
      {"4/4: a half on beat 2 crosses beat 3 from a beat", 4, 1024, 2048, 1024, true},
      {"4/4: a quarter on beat 1.5 crosses beat 2 from a half beat", 4, 1024, 1024, 512, true},
      {"4/4: a half on beat 1.5 crosses beat 3 off the beat", 4, 1024, 2048, 512, false},
      {"4/4: a quarter on beat 2.5 crosses beat 3", 4, 1024, 1024, 1536, false},
      {"4/4: an eighth on beat 1.75 crosses beat 2", 4, 1024, 512, 768, false},
      {"4/4: a whole note", 4, 1024, 4096, 0, true},
      {"4/4: a dotted half on beat 2", 4, 1024, 3072, 1024, true},
      {"4/4: a dotted quarter on beat 1.5 ends on beat 3", 4, 1024, 1536, 512, true},
      {"3/4: a half on beat 2 (no middle)", 3, 1024, 2048, 1024, true},
      {"3/4: a half on beat 1.5", 3, 1024, 2048, 512, true},
      {"6/8: a dotted quarter on the second eighth crosses the middle", 2, 1536, 1536, 512, false},
      {"a beat of 0 EDU has no boundaries", 4, 0, 2048, 512, true},
      {"a beat of 1 EDU", 4, 1, 2, 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CanCross(row.duration, row.position, Spec(row.beats, row.beat)), row.allowed);
  }
}

TEST_F(RestMinimiserTest, NotesAbsorbTheRestsAndTiesBehindThem) {
  struct Row {
    const char* name;
    std::string music;
    bool expand, allowTies, resolveTies;
    // Equal to the music where nothing may change. In "c4/q r/q r/h" the quarter grows to 2048
    // with the first rest and to 4096 with the second. In "r/e c4/q r/q r/q r/e" it starts at 512,
    // and joining the first rest would carry it to 2560, past the middle.
    std::string result;
  } rows[] = {
      {"a quarter and a quarter rest", "c4/q r/q c4/h", true, false, false, "c4/h c4/h"},
      {"a row of rests, one by one", "c4/q r/q r/h", true, false, false, "c4/w"},
      {"on beat 1.5 a half would cross the middle", "r/e c4/q r/q r/q r/e", true, false, false,
       "r/e c4/q r/q r/q r/e"},
      {"on beat 2", "r/q c4/q r/q c4/q", true, false, false, "r/q c4/h c4/q"},
      {"a quarter and a half rest on beat 1", "c4/q r/h c4/q", true, false, false, "c4/h. c4/q"},
      {"a quarter and a half rest on beat 1.5", "r/e c4/q r/h r/e", true, false, false, "r/e c4/q r/h r/e"},
      {"rests stay without expanding", "c4/q r/q r/h", false, false, false, "c4/q r/q r/h"},
      {"tied identical quarters", "c4/q~ c4/q r/h", false, false, true, "c4/h r/h"},
      {"a tie on from the second note stays", "c4/q~ c4/q~ c4/h", false, false, true, "c4/w"},
      {"ties stay without resolving; the tied note absorbs the rest", "c4/q~ c4/q r/h", true, false, false,
       "c4/q~ c4/h."},
      {"a tuplet note is never lengthened", "3:2(c4/e r/e r/e) r/h.", true, false, false, "3:2(c4/e r/e r/e) r/h."},
      {"nor one that lasts as written: a quarter in the time of a quarter", "1:1(c4/q) r/q r/h", true, true, false,
       "1:1(c4/q) r/q r/h"},
      {"an eighth in the time of a half inside two halves in the time of a quarter",
       "2:1/q(c4/h 1:1/h(d4/e)) r/q r/h", true, false, false, "2:1/q(c4/h 1:1/h(d4/e)) r/q r/h"},
      {"a rest that a tuplet governs stays", "c4/q 1:1(r/q) r/h", true, false, false, "c4/q 1:1(r/q) r/h"},
      {"the notes after a tuplet absorb their rests", "1:1(c4/q) d4/q r/h", true, false, false,
       "1:1(c4/q) d4/h."},
      {"a note launching voice 2 pairs past the voice-2 run", "c4/h {e4/q f4/q} r/h", true, false, false,
       "c4/w {e4/q f4/q}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built again for each row, because the save below overwrites the music.
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    const bool changed = MinimizeRests(*frame.get(), row.expand, row.allowTies, row.resolveTies, Spec(4, 1024));
    // The return value must tell whether the frame was changed, so it is compared with the row's
    // own difference.
    EXPECT_EQ(changed, row.result != row.music);
    // MinimizeRests works on the loaded frame. MusicOf reads the score, so the frame is saved
    // first.
    ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
    EXPECT_EQ(testkit::MusicOf(1, 1), row.result);
  }
}

TEST_F(RestMinimiserTest, WithTiesARestThatCannotBeAbsorbedBecomesATiedNote) {
  // The quarter at 512 and the rest behind it would make a half ending at 2560, across the middle
  // from off the beat, so they cannot become one note.
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/e c4/q r/q r/h.").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  // This overload treats just the pair of entries at the two given indexes, here the quarter and
  // the rest after it.
  ASSERT_TRUE(MinimizeRests(*frame.get(), 1, 2, true, true, false, Spec(4, 1024)));
  // The rest is turned into a note where it stands; no entry is removed.
  ASSERT_EQ(frame->entryCount, 4);
  const EXENTRY& tied = frame->entries[2];
  EXPECT_NE(tied.flags & kEntryHasNotes, 0u);
  // The floating flag belongs to a rest and must not remain on the entry once it holds a note.
  EXPECT_EQ(tied.flags & kEntryFloatingRest, 0u);
  EXPECT_EQ(+tied.noteCount, 1);
  // The new note takes its pitch from the note before it, as a tie needs.
  EXPECT_EQ(+tied.notes[0].displacement, +frame->entries[1].notes[0].displacement);
  // Both ends carry the tie: forward on the first note, backward on the new one.
  EXPECT_NE(frame->entries[1].notes[0].flags & kNoteTiedForward, 0u);
  EXPECT_NE(tied.notes[0].flags & kNoteTiedBackward, 0u);
}

TEST_F(RestMinimiserTest, AVoice2NoteTiedToTheNextVoice1NoteLeavesItAsARest) {
  // Index 0 is the half rest, 1 and 2 are the voice-2 quarters, 3 is the tied quarter of voice 1
  // and 4 the last rest.
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/h {c4/q c4/q~} c4/q r/q").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  // The second voice-2 quarter (index 2) and the voice-1 quarter after it.
  ASSERT_TRUE(MinimizeRests(*frame.get(), 2, 3, false, false, true, Spec(4, 1024)));
  // The absorbed note belongs to the other voice, so its entry must stay to fill voice 1's time,
  // and the count does not drop.
  ASSERT_EQ(frame->entryCount, 5);
  // The two quarters together, 1024 + 1024.
  EXPECT_EQ(+frame->entries[2].duration, 2048);
  EXPECT_EQ(frame->entries[3].flags & kEntryHasNotes, 0u) << "the voice-1 note stays as a rest";
  EXPECT_EQ(+frame->entries[3].noteCount, 0);
}

}  // namespace
