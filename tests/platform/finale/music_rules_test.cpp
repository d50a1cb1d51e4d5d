// Pitch, key, measure and font rules of the stand-in, through Finale's functions.
#include "finale_test_support.h"

namespace {

using namespace finale_standin;

// Each test starts from the small score built in SetUp, changes it through helpers such as
// SetMeasure or SetStaffList where it needs other data, and fetches the host functions it checks
// by their exported names. Those functions are then called as a plug-in would call them, with
// kVersionCurrent as the last argument. Most expectations sit in tables of cases, run in a loop
// that goes on after a failed EXPECT. Staves, slots and measures count from 1, and 0 serves as the
// answer for none.
class MusicRulesTest : public FinaleStandinTest {
 protected:
  void SetUp() override {
    FinaleStandinTest::SetUp();
    // Three measures and two staves: the tests below rely on measure 4 and slot 3 being absent.
    MakeScore(3, 2);
  }
};

TEST_F(MusicRulesTest, NoteToMidiCountsFromTheKeysTonicInTheMiddleCOctave) {
  auto noteToMidi = RequiredHostFunction<PFX_NoteToMidi>("FX_NoteToMidi");
  struct Case {
    const char* what;
    // The low byte is a signed count of sharps (0xFF is one flat) and 0x01 in the high byte means
    // minor. 0xC005 must not be read as five sharps: that would give 78 for the last case, not 67.
    uint16_t key;
    // Displacement counts scale steps from the tonic, seven to the octave, and alteration adds
    // semitones to the step as the key has it. In G major, step 6 is 67 + 11 = 78, already F sharp
    // with alteration 0.
    int16_t displacement, alteration;
    int16_t midi;
  };
  const Case cases[] = {
      {"middle C", 0x0000, 0, 0, 60},
      {"C major, an octave and a third up", 0x0000, 9, 0, 76},
      {"C major, sharpened F", 0x0000, 3, 1, 66},
      {"C major, below middle C", 0x0000, -1, 0, 59},
      {"G major tonic", 0x0001, 0, 0, 67},
      {"G major leading note is F sharp", 0x0001, 6, 0, 78},
      {"F major fourth is B flat", 0x00FF, 3, 0, 70},
      {"A minor tonic", 0x0100, 0, 0, 69},
      {"C minor (three flats) third is E flat", 0x01FD, 2, 0, 63},
      {"C flat major tonic sits below middle C's letter", 0x00F9, 0, 0, 59},
      {"non-linear key reads as C major", 0xC005, 4, 0, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EXNOTE note = MakeNote(c.displacement, c.alteration);
    EXPECT_EQ(noteToMidi(&note, c.key, kVersionCurrent), c.midi);
  }
}

TEST_F(MusicRulesTest, NoteNamesRoundTrip) {
  auto toMidi = RequiredHostFunction<PFX_StringToMidiNote>("FX_StringToMidiNote");
  auto toName = RequiredHostFunction<PFX_MidiNoteToString>("FX_MidiNoteToString");
  struct Case {
    const char* name;
    int16_t midi;
  };
  // A name's number is 12 * (octave + 1) plus the semitones above C, so Bb2 is 36 + 10 = 46. The
  // letter may be lower case; a missing octave, a double sharp or trailing text gives -1.
  const Case cases[] = {{"C4", 60}, {"A3", 57}, {"C#5", 73}, {"Bb2", 46}, {"c4", 60}, {"C-1", 0},
                        {"G9", 127}, {"", -1},  {"H4", -1},  {"C", -1},   {"C##4", -1}, {"C4x", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toMidi(c.name, kVersionCurrent), c.midi);
  }
  // Only the number has to survive the round trip, so this loop does not fix how a black key is
  // spelled.
  for (int16_t midi = 0; midi <= 127; ++midi) {
    SCOPED_TRACE(midi);
    char name[10];
    toName(midi, name, sizeof name, 1, kVersionCurrent);
    EXPECT_EQ(toMidi(name, kVersionCurrent), midi);
  }
  // "C#4" needs four bytes with its terminator, one more than there is here.
  char small[3];
  toName(61, small, sizeof small, 1, kVersionCurrent);
  EXPECT_STREQ(small, "C#") << "cut to the buffer, terminated";
}

TEST_F(MusicRulesTest, KeySignaturesAndMeasureDurations) {
  SetMeasure(2, {3, 1024, 0x0002, 240});
  SetMeasure(3, {6, 512, 0x01FF, 240});
  // Only staff 2 in measure 1 gets its own time, 5 * 512 = 2560, while the rest of that measure
  // keeps 4096.
  SetStaffTimeSignature(2, 1, 5, 512);
  // This transposition adds two sharps when the transposed key is asked for. From one flat in D
  // minor, 0x01FF becomes 0x0101: the sum must stay in the low byte, as a carry would change the
  // mode.
  SetStaff(2, {u"Clarinet in B\u266D", u"Cl.", 0, static_cast<uint16_t>(2 << 6)});
  auto keySig = RequiredHostFunction<PFX_GetKeySig>("FX_GetKeySig");
  auto duration = RequiredHostFunction<PFX_GetMeasureDuration>("FX_GetMeasureDuration");
  struct Case {
    const char* what;
    int16_t measure, staff, transposed;
    uint16_t key;
    int32_t duration;
  };
  const Case cases[] = {
      {"4/4 in C", 1, 1, 0, 0x0000, 4096},
      {"staff with its own 5/8", 1, 2, 0, 0x0000, 2560},
      {"the score's time of that measure", 1, 0, 0, 0x0000, 4096},
      {"3/4 in D", 2, 1, 0, 0x0002, 3072},
      {"transposed staff shows two more sharps", 2, 2, 1, 0x0004, 3072},
      {"untransposed staff ignores the flag", 2, 1, 1, 0x0002, 3072},
      {"6/8 in D minor, transposed", 3, 2, 1, 0x0101, 3072},
      {"missing measure", 4, 1, 0, 0x0000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keySig(c.measure, c.staff, c.transposed, 0, kVersionCurrent), c.key);
    // The argument order differs between the two calls: keySig takes the measure first, duration
    // the staff. Both are plain integers, so the compiler would not notice a swap.
    EXPECT_EQ(duration(c.staff, c.measure, kVersionCurrent), c.duration);
  }
}

TEST_F(MusicRulesTest, SlotsAndStavesFollowTheStaffLists) {
  SetStaffList(3, {2, 1});
  auto toInst = RequiredHostFunction<PFX_SlotToInst>("FX_SlotToInst");
  auto toSlot = RequiredHostFunction<PFX_InstToSlot>("FX_InstToSlot");
  struct Case {
    uint16_t list;
    int16_t slot, staff;
  };
  // List 0 gives the staves in score order, list 3 the reverse. Each pair is checked in both
  // directions.
  const Case cases[] = {{0, 1, 1}, {0, 2, 2}, {3, 1, 2}, {3, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "list " << c.list << " slot " << c.slot);
    EXPECT_EQ(toInst(c.slot, c.list, kVersionCurrent), c.staff);
    EXPECT_EQ(toSlot(c.staff, c.list, kVersionCurrent), c.slot);
  }
  EXPECT_EQ(toInst(3, 0, kVersionCurrent), 0);
  EXPECT_EQ(toInst(0, 0, kVersionCurrent), 0);
  EXPECT_EQ(toSlot(9, 0, kVersionCurrent), 0);
}

// A staff list ends at its first missing inci: a staff past the gap has no
// slot, and the list and the document region end before it; a staff listed
// twice answers its first slot.
TEST_F(MusicRulesTest, AStaffListEndsAtItsFirstGap) {
  // The three entries take inci 0 to 2, so a slot is its inci plus one.
  SetStaffList(5, {2, 1, 2});
  EDTInstrumentUsed past{};
  past.staff = 3;
  std::vector<uint8_t> bytes(sizeof past);
  std::memcpy(bytes.data(), &past, sizeof past);
  PutRecord(kTagInstrumentUsed, OtherKey(5, 4), bytes);  // after the gap at inci 3
  auto toInst = RequiredHostFunction<PFX_SlotToInst>("FX_SlotToInst");
  auto toSlot = RequiredHostFunction<PFX_InstToSlot>("FX_InstToSlot");
  struct Case {
    const char* what;
    int16_t slot, staff;
  };
  const Case slots[] = {{"first slot", 1, 2}, {"second slot", 2, 1}, {"third slot", 3, 2}, {"the gap", 4, 0}};
  for (const Case& c : slots) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toInst(c.slot, 5, kVersionCurrent), c.staff);
  }
  // Here the slot is the expected answer. Staff 2 stands in slots 1 and 3, so going from slot 3 to
  // its staff and back ends at slot 1.
  const Case staves[] = {{"a staff twice: its first slot", 1, 2}, {"once", 2, 1}, {"only past the gap", 0, 3}};
  for (const Case& c : staves) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toSlot(c.staff, 5, kVersionCurrent), c.slot);
  }
  EXPECT_EQ(GetStaffList(5), (std::vector<int16_t>{2, 1, 2}));
  SetShownStaffList(5);
  // The unary plus hands the macro a promoted copy instead of a reference to the field.
  EXPECT_EQ(+DocumentRegion().end.slot, 3);
}

TEST_F(MusicRulesTest, StaffNamesLiveInTextBlocks) {
  SetStaff(1, {u"Violino I", u"Vl. I", 0, 0});
  EDTStaffSpec2014 spec{};
  uint32_t size = sizeof spec;
  auto load = RequiredHostFunction<PFX_LoadEData>("FX_LoadEData");
  // The name is reached in three loads: the staff record gives the number of a text block, and
  // that block gives the number of the raw text. ASSERT stops the test when a load fails, since
  // the next key comes from its result.
  ASSERT_TRUE(load(kTagStaffSpec, K(OtherKey(1)), &spec, &size, kVersionCurrent));
  EDTTextBlock2004 block{};
  // The size is set anew before each load because each destination has its own size.
  size = sizeof block;
  ASSERT_TRUE(load(kTagTextBlock, K(OtherKey(static_cast<uint16_t>(spec.fullNameBlock))), &block, &size,
                   kVersionCurrent));
  EXPECT_EQ(+block.rawTextKind, ('b' << 8) | 'l');
  char16_t text[32] = {};
  size = sizeof text;
  ASSERT_TRUE(load(kTagRawTextBlock, K(OtherKey(static_cast<uint16_t>(block.rawText))), text, &size,
                   kVersionCurrent));
  EXPECT_EQ(std::u16string(text), u"Violino I");
  EXPECT_EQ(GetStaff(1).abbreviation, u"Vl. I");
  // Writing the staff again with an empty abbreviation must clear the old one, not leave "Vl. I"
  // behind.
  SetStaff(1, {u"Viola", u"", 1, 0});
  EXPECT_EQ(GetStaff(1).fullName, u"Viola");
  EXPECT_EQ(GetStaff(1).abbreviation, u"");
}

TEST_F(MusicRulesTest, FontsByNumberAndName) {
  auto toNum = RequiredHostFunction<PFX_FontNameToNum_UTF16>("FX_FontNameToNum_UTF16");
  auto toName = RequiredHostFunction<PFX_FontNumToName_UTF16>("FX_FontNumToName_UTF16");
  auto smufl = RequiredHostFunction<PFX_IsSMuFLFont>("FX_IsSMuFLFont");
  WCHAR name[256];
  ASSERT_TRUE(toName(0, name, 256, kVersionCurrent));
  EXPECT_EQ(std::u16string(name), u"Maestro");
  EXPECT_FALSE(smufl(0, kVersionCurrent));
  const int16_t bravura = toNum(u"Bravura", kVersionCurrent);
  EXPECT_TRUE(smufl(bravura, kVersionCurrent));
  const int16_t times = toNum(u"Times New Roman", kVersionCurrent);
  // Asking twice must give the same number, so a known name is not added again.
  EXPECT_EQ(toNum(u"Times New Roman", kVersionCurrent), times);
  // An unknown name is added and then known by number.
  const int16_t added = toNum(u"Garamond", kVersionCurrent);
  ASSERT_TRUE(toName(added, name, 256, kVersionCurrent));
  EXPECT_EQ(std::u16string(name), u"Garamond");
  EXPECT_FALSE(toName(255, name, 256, kVersionCurrent));
  // "Maestro" takes eight units with its terminator and only four are offered. Unlike the note
  // names above, a font name is not cut.
  EXPECT_FALSE(toName(0, name, 4, kVersionCurrent)) << "a name that does not fit fails";
}

}  // namespace
