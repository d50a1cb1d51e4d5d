// Key tonics, pitch codes, enharmonic respelling and vertical positions.
#include "host/entry_geometry.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <cstring>

#include "host/fx_records.h"

namespace {

using EntryGeometryTest = QdTest;

TEST_F(EntryGeometryTest, KeysigToTonicStep) {
  struct Case {
    int key;
    int step;
  };
  // The low byte is a signed count of sharps or flats, the high byte 1 for minor. Each sharp moves
  // the tonic up four letters, modulo 7: two sharps give 8, or 1, D; 0xFA is -6, so -24, or 4, G.
  // Minor starts five letters higher: E minor is 4 + 5 = 9, or 2.
  const Case cases[] = {
      {0x0000, 0},  // C major
      {0x0001, 4},  // G major: G
      {0x0002, 1},  // D major: D
      {0x00FF, 3},  // F major: F
      {0x00FA, 4},  // six flats: G flat major, the letter G
      {0x0100, 5},  // A minor
      {0x01FF, 1},  // D minor
      {0x0101, 2},  // E minor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(keysig2dint(c.key), +c.step);
  }
}

// ID 7 and flags 0x1234 are marks: a respelling must carry both along unchanged.
EXNOTE Note(int16_t level, int16_t alteration) { return EXNOTE{level, alteration, 7, 0x1234}; }

TEST_F(EntryGeometryTest, EnharmonicSwapRespellsAndLeavesPlainNaturalsAlone) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  struct Case {
    const char* name;
    EXNOTE in;
    int16_t level;
    int16_t alteration;
  };
  // D, G and A stay because a neighbouring letter would need a double alteration to reach them.
  // Levels are not wrapped at the octave: C becomes B sharp at level -1, and B becomes C flat at
  // level 7.
  const Case cases[] = {
      {"C sharp to D flat", Note(0, 1), 1, -1},
      {"D flat to C sharp", Note(1, -1), 0, 1},
      {"C to B sharp", Note(0, 0), -1, 1},
      {"F to E sharp", Note(3, 0), 2, 1},
      {"E to F flat", Note(2, 0), 3, -1},
      {"B to C flat", Note(6, 0), 7, -1},
      {"D stays", Note(1, 0), 1, 0},
      {"G stays", Note(4, 0), 4, 0},
      {"A stays", Note(5, 0), 5, 0},
      {"C double sharp to D", Note(0, 2), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EXNOTE out = EnharmonicSwap(c.in, 0);
    EXPECT_EQ(+out.displacement, +c.level);
    EXPECT_EQ(+out.alteration, +c.alteration);
    EXPECT_EQ(+out.noteID, 7);
    EXPECT_EQ(+out.flags, 0x1234u);
    // Besides the spelling, the sounding pitch must be the same before and after.
    EXPECT_EQ(FX_NoteToMidi(&out, 0, kVersionCurrent), FX_NoteToMidi(&c.in, 0, kVersionCurrent));
  }
}

TEST_F(EntryGeometryTest, EnharmonicSwapRoundTripsAlteredNotesInAKey) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  // Levels count from the tonic and alterations from the key, so here level 0 with alteration 1 is
  // D sharp.
  constexpr int kDMajor = 2;
  // D sharp, E sharp, G sharp, A sharp and B sharp of D major; F sharp and
  // C sharp raised once more are plain G and D, which stay.
  for (int16_t level : {0, 1, 3, 4, 5}) {
    SCOPED_TRACE(level);
    const EXNOTE sharp = Note(level, 1);
    // D sharp, level 0 raised by 1, becomes E flat, level 1 lowered by 1, and the second swap
    // leads back.
    const EXNOTE there = EnharmonicSwap(sharp, kDMajor);
    // The round trip says nothing about the note in between, so its pitch is checked here.
    EXPECT_EQ(FX_NoteToMidi(&there, kDMajor, kVersionCurrent), FX_NoteToMidi(&sharp, kDMajor, kVersionCurrent));
    const EXNOTE back = EnharmonicSwap(there, kDMajor);
    EXPECT_EQ(+back.displacement, +sharp.displacement);
    EXPECT_EQ(+back.alteration, +sharp.alteration);
  }
}

TEST_F(EntryGeometryTest, NormalizeNoteTakesTheSmallerAlteration) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  EXNOTE note = Note(0, 2);  // C double sharp
  // C double sharp and D sound the same, and D needs no alteration, so it wins. The note is
  // changed in place.
  NormalizeNote(note, 0, 0, false, nullptr);
  EXPECT_EQ(+note.displacement, 1);  // D
  EXPECT_EQ(+note.alteration, 0);
  // A natural has no smaller alteration to move to, so it keeps its level.
  EXNOTE plain = Note(4, 0);
  NormalizeNote(plain, 0, 0, false, nullptr);
  EXPECT_EQ(+plain.displacement, 4);
}

TEST_F(EntryGeometryTest, NormalisedPitchCodeAddsTheTonicAndTheTransposition) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  EDTStaffSpec2014 chromatic{};
  chromatic.transposition = 0x2000 | 0x0F00 | static_cast<uint8_t>(-1);  // down a step, one semitone down
  struct Case {
    const char* name;
    int key;
    bool transposed;
    const EDTStaffSpec2014* spec;
    int code;
  };
  // The code is the level plus the tonic's step plus the steps of the transposition: level 2 in G
  // major is 2 + 4 = 6, and the chromatic staff takes one off, 2 - 1 = 1. Without a spec the
  // transposed flag has no effect.
  const Case cases[] = {
      {"C major", 0, false, nullptr, 2},
      {"G major", 1, false, nullptr, 6},
      {"transposed flag without spec", 1, true, nullptr, 6},
      {"chromatic transposition", 0, true, &chromatic, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int alteration = 99;
    EXPECT_EQ(GetNormTCD(Note(2, 0), c.key, c.key, c.transposed, c.spec, &alteration), +c.code);
  }
  // One step down from middle C is B, a semitone lower; the further semitone makes two.
  EXPECT_EQ(GetSemitoneChromTrans(chromatic.transposition), -2);  // B flat below middle C
}

// What the keys and the transposition add to a note's displacement is the
// same for every note: callers that place many notes of one measure work it
// out once, from a note at displacement 0.
TEST_F(EntryGeometryTest, NormalisedPitchCodeIsTheDisplacementPlusOneShiftForAllNotes) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  EDTStaffSpec2014 chromatic{};
  chromatic.transposition = 0x2000 | 0x0F00 | static_cast<uint8_t>(-1);  // down a step, one semitone down
  EDTStaffSpec2014 interval{};
  interval.transposition = 3 << 6;  // by key: three steps up
  struct Case {
    const char* name;
    int key, key2;
    bool transposed;
    const EDTStaffSpec2014* spec;
  };
  const Case cases[] = {
      {"C major", 0, 0, false, nullptr},
      {"G major", 1, 1, false, nullptr},
      {"E flat major", 0xFD, 0xFD, false, nullptr},
      {"chromatic transposition", 2, 2, true, &chromatic},
      {"by key, G shown as C", 1, 0, true, &interval},
      {"by key, B flat shown as E flat", 0xFE, 0xFD, true, &interval},
      {"transposition not shown", 3, 1, false, &interval},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A note of zeros yields the shift alone. In G major that is 4, so level -30 must give -26 and
    // level 30 must give 34. Null is allowed when the alteration is not wanted.
    const int shift = GetNormTCD(EXNOTE{}, c.key, c.key2, c.transposed, c.spec, nullptr);
    // Steps of 3 run through all seven letters, on both sides of level 0. The alteration must not
    // influence the code.
    for (int16_t level = -30; level <= 30; level += 3)
      for (int16_t alteration = -2; alteration <= 2; ++alteration)
        EXPECT_EQ(GetNormTCD(Note(level, alteration), c.key, c.key2, c.transposed, c.spec, nullptr), level + shift)
            << "level " << level << ", alteration " << alteration;
  }
}

TEST_F(EntryGeometryTest, AlterationAgainstThePitchCodeIncludesTheKey) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Build();
  // In G major, level 6 is F sharp: code 10 (F), shown alteration +1.
  int alteration = 0;
  // G is step 4, so the code is 4 + 6 = 10. The note has no alteration of its own; the 1 comes
  // from the key.
  EXPECT_EQ(GetNormTCD(Note(6, 0), 1, 1, false, nullptr, &alteration), 10);
  EXPECT_EQ(alteration, 1);
  // Lowering the note by 1 cancels the key's sharp and leaves F natural. The letter stays, and so
  // does the code.
  EXPECT_EQ(GetNormTCD(Note(6, -1), 1, 1, false, nullptr, &alteration), 10);
  EXPECT_EQ(alteration, 0);
}

TEST_F(EntryGeometryTest, EntryYPlacesNotesAndRests) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "b4/q c4/q r/q <c4 g5>/q").Build();
  const auto cell = finale_standin::GetCell(1, 1, 0);
  ASSERT_EQ(cell.size(), 4u);
  struct Case {
    const char* name;
    int index;
    bool top;
    int y;
  };
  // The height is 12 * (code - 10): B has code 6 and gives -48, middle C has 0 and gives -120, the
  // upper G has 11 and gives 12. The top flag picks the highest or lowest note of a chord.
  const Case cases[] = {
      {"middle line", 0, true, -48},
      {"middle C", 1, true, -120},
      {"rest", 2, true, -48},
      {"chord top", 3, true, 12 * (11 - 10)},
      {"chord bottom", 3, false, -120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t position = -1;
    EXPECT_EQ(GetEntryY(1, 1, cell[c.index].entryNumber, false, nullptr, &position, c.top), +c.y);
    EXPECT_EQ(position, c.index * 1024);
  }
  // An unknown entry number gives height 0, and the position is written as 0 too, not left at -1.
  int32_t position = -1;
  EXPECT_EQ(GetEntryY(1, 1, 987654, false, nullptr, &position, true), 0);
  EXPECT_EQ(position, 0);
}

TEST_F(EntryGeometryTest, StaffCodeFollowsTheCustomLineMask) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "r/w").Build();
  auto bytes = finale_standin::GetRecord(kTagStaffSpec, finale_standin::OtherKey(1));
  ASSERT_TRUE(bytes.has_value());
  struct Case {
    uint16_t enabled;
    uint16_t mask;
    int code;
  };
  // The mask counts when custom lines are enabled: bit 2 alone gives code -2, while bit 0 or an
  // empty mask gives 0.
  for (const Case& c : {Case{1, 0x0004, -2}, Case{0, 0x0004, 0}, Case{1, 0, 0}, Case{1, 0x0001, 0}}) {
    SCOPED_TRACE(c.mask);
    // Each case starts from the bytes read before the loop, so values of the previous case do not
    // carry over.
    EDTStaffSpec2014 spec{};
    std::memcpy(&spec, bytes->data(), sizeof spec);
    spec.customLines = c.enabled;
    spec.lineMask = c.mask;
    std::vector<uint8_t> changed(sizeof spec);
    std::memcpy(changed.data(), &spec, sizeof spec);
    finale_standin::PutRecord(kTagStaffSpec, finale_standin::OtherKey(1), changed);
    EXPECT_EQ(GetStaffCode(1, 1, nullptr, 0), +c.code);
    const auto cell = finale_standin::GetCell(1, 1, 0);
    // The rest moves with the staff code: -2 gives -24 - 48 = -72, and 0 gives the usual -48.
    EXPECT_EQ(GetEntryY(1, 1, cell[0].entryNumber, false, nullptr, nullptr, true), c.code * 12 - 48);
  }
  EXPECT_EQ(GetStaffCode(99, 1, nullptr, 0), 0);
}

TEST_F(EntryGeometryTest, CopyClefsCopiesIndexAndMidMeasureLists) {
  testkit::ScoreBuilder().Measures(2).Staff("Violin", "treble").Staff("Cello", "bass").Build();
  EDTGfhold2004 source{};
  // The destination holder starts out as zeros, so a 3 found there later must have been copied.
  source.clef = 3;
  EDTGfhold2004 destination{};
  ASSERT_TRUE(fx_savedetail(kTagFrameHolder, 1, 1, &source, sizeof source, 0));
  ASSERT_TRUE(fx_savedetail(kTagFrameHolder, 2, 1, &destination, sizeof destination, 0));
  // Measure 2: a mid-measure clef list of two changes.
  EDTOther12 changes[2] = {};
  changes[0].bytes[0] = 1;
  changes[1].bytes[0] = 2;
  constexpr int kList = 5;
  ASSERT_TRUE(fx_saveother(kTagClefList, kList, 0, &changes[0], sizeof changes[0]));
  ASSERT_TRUE(fx_saveother(kTagClefList, kList, 1, &changes[1], sizeof changes[1]));
  // With the list flag set, the same field holds the number of a clef list instead of a clef
  // index, so a reader must look at the flag first.
  source.clef = kList;
  source.flags = kFrameHolderClefList;
  ASSERT_TRUE(fx_savedetail(kTagFrameHolder, 1, 2, &source, sizeof source, 0));
  ASSERT_TRUE(fx_savedetail(kTagFrameHolder, 2, 2, &destination, sizeof destination, 0));

  CopyClefs(1, 2, 1, 2);

  EDTGfhold2004 copied{};
  ASSERT_TRUE(fx_loaddetail(kTagFrameHolder, 2, 1, &copied, sizeof copied, 0));
  EXPECT_EQ(+copied.clef, 3);
  ASSERT_TRUE(fx_loaddetail(kTagFrameHolder, 2, 2, &copied, sizeof copied, 0));
  EXPECT_EQ(+copied.flags, kFrameHolderClefList);
  EXPECT_NE(+copied.clef, kList);  // a list of its own
  // Both changes must exist under the new number in their old order. If the staves shared list 5,
  // a later edit for one would also change the other.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EDTOther12 change{};
    ASSERT_TRUE(fx_loadother(kTagClefList, copied.clef, i, &change, sizeof change));
    EXPECT_EQ(+change.bytes[0], i + 1);
  }
}

}  // namespace
