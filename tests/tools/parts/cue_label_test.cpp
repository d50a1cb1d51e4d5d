// The cue label and the markings a cue copies: the label's text, font and
// definition, the entry details, smart shapes, chords and measure expressions.
#include "tools/parts/cue_label.h"

#include <finale_standin.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "cue_test.h"
#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "model/smart_shape_records.h"
#include "tools/parts/cue_notes.h"

namespace {

class CueLabelTest : public CueTest {
 protected:
  // The 8-bit view of a definition: font word, style and text.
  struct OldDefinition {
    int fontWord = 0, style = 0;
    std::string text;
  };
  static OldDefinition Definition(int number) {
    std::vector<char> bytes(300);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    OldDefinition d;
    if (!fx_loadtextexpression(static_cast<short>(number), bytes.data(), size, kVersionOldRecords)) return d;
    int16_t word = 0;
    std::memcpy(&word, bytes.data(), 2);
    d.fontWord = static_cast<uint16_t>(word);
    std::memcpy(&word, bytes.data() + 2, 2);
    d.style = static_cast<uint16_t>(word);
    d.text = bytes.data() + 12;
    return d;
  }
  template <typename Record>
  static std::vector<Record> Details(EXTAG tag, int32_t entry) {
    std::vector<Record> records;
    Record r{};
    for (int inci = 0; fx_loadentrydetail(tag, entry, inci, &r, sizeof r); ++inci) records.push_back(r);
    return records;
  }
  static int ShapeMarks(int measure) {
    int marks = 0;
    EDTSmartShapeMeasMarkNative mark{};
    for (int inci = 0; fx_loadother(kTagSmartShapeMeasMark, measure, inci, &mark, sizeof mark); ++inci) ++marks;
    return marks;
  }
};

TEST(CueLabelText, TwoLinesBecomeOne) {
  struct Row {
    const char* name;
    std::string in, out;
  } rows[] = {
      {"a line feed goes", "Fl.\n1", "Fl.1"},
      {"a carriage return becomes a blank", "Fl.\r1", "Fl. 1"},
      {"both", "Fl.\r\n1", "Fl. 1"},
      {"one line stays", "Fl. 1", "Fl. 1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CueLabelText(row.in), row.out);
  }
}

// A second label with the same text and font reuses the definition, also
// when a lower number is missing; another text or font makes a new one.
TEST_F(CueLabelTest, TheDefinitionIsReusedAlsoAfterAGap) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute")
      .TextExpression({.number = 1, .text = "p", .font = "Maestro", .size = 24})
      .TextExpression({.number = 3, .text = "f", .font = "Maestro", .size = 24})
      .Build();
  const int font = FX_FontNameToNum_UTF16(u"Times New Roman", kVersionCurrent);
  const int word = (16 << 8) + (font & 0xFF);
  const int first = CueCreateTextExpression("Fl.\r\n1", 0, word, 64);
  ASSERT_GT(first, 3);
  EXPECT_EQ(Definition(first).text, "Fl. 1");
  EXPECT_EQ(Definition(first).fontWord, word);
  EXPECT_EQ(Definition(first).style, 64);
  EXPECT_EQ(CueCreateTextExpression("Fl. 1", 0, word, 64), first);
  EXPECT_NE(CueCreateTextExpression("Fl. 2", 0, word, 64), first);
  EXPECT_NE(CueCreateTextExpression("Fl. 1", 0, word, 0), first);
}

// Without the default expression font the label is Times New Roman 16
// italic; with it, the font and style at a quarter more size.
TEST_F(CueLabelTest, TheLabelsFont) {
  struct Row {
    const char* name;
    bool preference;
    int size, style;
  } rows[] = {
      {"no preference", false, 16, 64},
      {"12 points become 15", true, 15, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "c5/w").Build();
    int font = FX_FontNameToNum_UTF16(u"Times New Roman", kVersionCurrent);
    if (row.preference) {
      font = FX_FontNameToNum_UTF16(u"Arial", kVersionCurrent);
      EDTDefaultFontPref pref{};
      pref.font = static_cast<int16_t>(font);
      pref.size = 12;
      pref.style = 2;
      ASSERT_TRUE(fx_saveglobal(kTagDefaultFonts, 15, &pref, sizeof pref));
    }
    const int definition = AddCueName("Fl.", 0, 1, 1, 0, 3);
    ASSERT_GT(definition, 0);
    EXPECT_EQ(Definition(definition).fontWord, (row.size << 8) + (font & 0xFF));
    EXPECT_EQ(Definition(definition).style, row.style);
    const auto placed = Expressions(1);
    ASSERT_EQ(placed.size(), 1U);
    EXPECT_EQ(+placed[0].definition, definition);
    EXPECT_EQ(+placed[0].flags, kExprOneStaff + 4);
    EXPECT_TRUE(HasExpressionsFlag(1));
  }
}

// The entry details go with the copies as the options ask.
TEST_F(CueLabelTest, TheEntryDetailsOfTheCopies) {
  struct Row {
    const char* name;
    bool articulations, lyrics, resetAccidentals;
  } rows[] = {
      {"everything, accidental positions reset", true, true, true},
      {"no articulations and lyrics, accidental positions kept", false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "c#5/h@700400 d5/h").Staff("Oboe").Build();
    const int32_t source = Entries(1, 1, 1)[0].entryNumber;
    EDTArticulationAssign articulation{};
    articulation.definition = 3;
    int inci = kNewInci;
    ASSERT_TRUE(fx_createentrydetail(kTagArticulationAssign, static_cast<uint32_t>(source), inci, &articulation,
                                     sizeof articulation, kVersionCurrent));
    EDTAccidentalMods2012 accidental{};
    accidental.noteID = Entries(1, 1, 1)[0].notes[0].noteID;
    accidental.word6 = -20;  // the horizontal offset of the accidental
    inci = kNewInci;
    ASSERT_TRUE(fx_createentrydetail(kTagAccidentalMods, static_cast<uint32_t>(source), inci, &accidental,
                                     sizeof accidental, kVersionCurrent));
    EDTLyricAssign lyric{};
    lyric.lyric = 1;
    inci = kNewInci;
    ASSERT_TRUE(fx_createentrydetail(kTagVerseAssign, static_cast<uint32_t>(source), inci, &lyric, sizeof lyric,
                                     kVersionCurrent));
    std::vector<uint8_t> breaks(10, 7);
    inci = kNewInci;
    ASSERT_TRUE(fx_createentrydetail(kTagSecBeamBreak, static_cast<uint32_t>(source), inci, breaks.data(), 10,
                                     kVersionCurrent));
    kCueCopyArticulations.Slot(run_.OptionValues).Value = row.articulations;
    kCueCopyLyrics.Slot(run_.OptionValues).Value = row.lyrics;
    kCueResetAccidentals.Slot(run_.OptionValues).Value = row.resetAccidentals;
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    EXPECT_EQ(Run({0, 1}), 1);
    const auto cue = Entries(2, 1, 4);
    ASSERT_EQ(cue.size(), 2U);
    const int32_t copy = cue[0].entryNumber;
    EXPECT_EQ(Details<EDTArticulationAssign>(kTagArticulationAssign, copy).size(), row.articulations ? 1U : 0U);
    EXPECT_EQ(Details<EDTLyricAssign>(kTagVerseAssign, copy).size(), row.lyrics ? 1U : 0U);
    const auto accidentals = Details<EDTAccidentalMods2012>(kTagAccidentalMods, copy);
    ASSERT_EQ(accidentals.size(), 1U);
    EXPECT_EQ(+accidentals[0].word6, row.resetAccidentals ? 0 : -20);
    using Breaks = std::array<uint8_t, 10>;
    EXPECT_EQ(Details<Breaks>(kTagSecBeamBreak, copy).size(), 1U);
    EXPECT_TRUE(Details<EDTArticulationAssign>(kTagArticulationAssign, cue[1].entryNumber).empty());
  }
}

// Note-attached shapes: a slur inside the cue is recreated with its
// measure marks (a centre shape in each inner measure); one that ends
// outside the cue is not.
TEST_F(CueLabelTest, SlursInsideTheCueAreCopied) {
  testkit::ScoreBuilder()
      .Measures(4)
      .Staff("Flute")
      .Layer(1, "c5/w | d5/w | e5/w | f5/w")
      .Staff("Oboe")
      .SmartShape({.number = 1, .type = kShapeSlur, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 3, 3}})
      .SmartShape({.number = 2, .type = kShapeSlur, .entryAttached = true, .start = {1, 3, 3}, .end = {1, 4, 4}})
      .Build();
  for (int m : {1, 3, 4}) {  // the entries the slurs are attached to say so
    LoadedFrame frame(0, 1, m, 0, 1);
    ASSERT_NE(frame.get(), nullptr);
    frame->entries[0].flags2 |= kEntry2HasSmartShapes;
    ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
  }
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({0, 1}), 1);
  int copies = 0;
  int number = 0;
  EDTSmartShapeNative shape{};
  for (number = 0; fx_nextsmartshape(number, shape);) {
    if (shape.start.endPoint.staff != 2) continue;
    ++copies;
    // Copies: the record is packed, its members unaligned.
    const SSENDPT start = shape.start.endPoint;
    const SSENDPT end = shape.end.endPoint;
    EXPECT_EQ(int{start.measure}, 1);
    EXPECT_EQ(int{end.measure}, 3);
    EXPECT_EQ(start.GetEntryNum(), Entries(2, 1, 4)[0].entryNumber);
    EXPECT_EQ(end.GetEntryNum(), Entries(2, 3, 4)[0].entryNumber);
  }
  EXPECT_EQ(copies, 1);
  // The source slur and its copy are marked in all three measures; the
  // second slur, not copied, in measures 3 and 4.
  for (int m = 1; m <= 4; ++m) EXPECT_EQ(ShapeMarks(m), m == 3 ? 3 : (m == 4 ? 1 : 2)) << m;
  EDTSmartShapeMeasMarkNative middle{};
  ASSERT_TRUE(fx_loadother(kTagSmartShapeMeasMark, 2, 1, &middle, sizeof middle));
  EXPECT_NE(+middle.centerShape, 0);
}

// Shapes placed by position go into the cue with the music they start on,
// each whole (an assignment in every measure it spans, a center shape in
// each inner one), by the one copier Smart Distribution uses too: a shape
// that starts before the cued measures stays on the Flute alone, and one
// whose copy the Oboe already holds stands there once. Cue notes of the
// Flute's measures 2-3 into the Oboe.
TEST_F(CueLabelTest, ShapesPlacedByPositionGoWithTheMusicTheyStartOn) {
  using S = scoredoc::SmartShape;
  struct Row {
    const char* what;
    std::vector<S> shapes;
    std::vector<std::string> after;
  } rows[] = {
      {"a decrescendo over the two cued measures and the next",
       {S{.number = 1, .type = kShapeDecrescendo, .start = {1, 2, 0}, .end = {1, 4, 2048}}},
       {"decrescendo staff 1 m2 0 .. staff 1 m4 2048", "decrescendo staff 2 m2 0 .. staff 2 m4 2048"}},
      {"a crescendo from the measure before the cue into it",
       {S{.number = 1, .type = kShapeCrescendo, .start = {1, 1, 0}, .end = {1, 3, 2048}}},
       {"crescendo staff 1 m1 0 .. staff 1 m3 2048"}},
      {"a crescendo the Oboe holds as well",
       {S{.number = 1, .type = kShapeCrescendo, .start = {1, 2, 0}, .end = {1, 3, 1024}},
        S{.number = 2, .type = kShapeCrescendo, .start = {2, 2, 0}, .end = {2, 3, 1024}},
        S{.number = 3, .type = kShapeDecrescendo, .start = {1, 3, 2048}, .end = {1, 3, 3072}}},
       {"crescendo staff 1 m2 0 .. staff 1 m3 1024", "crescendo staff 2 m2 0 .. staff 2 m3 1024",
        "decrescendo staff 1 m3 2048 .. staff 1 m3 3072", "decrescendo staff 2 m3 2048 .. staff 2 m3 3072"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder b;
    b.Measures(4).Staff("Flute").Layer(1, "c5/w | d5/w | e5/w | f5/w").Staff("Oboe");
    for (const S& shape : row.shapes) b.SmartShape(shape);
    b.Build();
    Select(2, 0, 3, kEndOfMeasure, 1, 1);
    EXPECT_EQ(Run({0, 1}), 1);
    EXPECT_EQ(testkit::MusicOf(2, 2, 4) + " | " + testkit::MusicOf(2, 3, 4), "d5/w | e5/w");
    EXPECT_EQ(testkit::ShapePlaces(), row.after);
    EXPECT_EQ(testkit::MeasureAssignmentFaults(), std::vector<std::string>{});
    for (finale_standin::DocumentId doc : finale_standin::Documents()) finale_standin::CloseDocument(doc);
  }
}

// Chords: copied to another staff on hosts from 2010, never to the staff
// itself.
TEST_F(CueLabelTest, ChordsFromHostsOf2010) {
  struct Row {
    const char* name;
    int version;
    size_t copied;
  } rows[] = {{"2014", 2014, 1}, {"2009", 2009, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "c5/w").Staff("Oboe").Build();
    EDTChord chord{};
    chord.root = 0x0041;
    int staff = 1, measure = 1, inci = kNewInci;
    ASSERT_TRUE(fx_createdetail(kTagChord, staff, measure, &chord, sizeof chord, inci));
    Host.FinaleVersion = row.version;
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    EXPECT_EQ(Run({0, 1}), 1);
    EDTChord loaded{};
    EXPECT_EQ(fx_loaddetail(kTagChord, 2, 1, &loaded, sizeof loaded, 0), row.copied == 1);
    Copy2010Chords(1, 1, 1, 1);
    EXPECT_FALSE(fx_loaddetail(kTagChord, 1, 1, &loaded, sizeof loaded, 1));
  }
}

// The source staff's measure expressions join the cue layer of the
// destination; those of other staves stay.
TEST_F(CueLabelTest, MeasureExpressionsGoIntoTheCueLayer) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute")
      .Layer(1, "c5/w")
      .Staff("Oboe")
      .Staff("Horn")
      .TextExpression({.number = 1, .text = "p", .font = "Maestro", .size = 24})
      .Expression({.measure = 1, .position = 512, .staff = 1, .definition = 1})
      .Expression({.measure = 1, .position = 0, .staff = 3, .definition = 1})
      .Build();
  kCueName.Text(run_.OptionValues) = "";
  kCueAbbreviated.Slot(run_.OptionValues).Value = 0;
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({0, 1, 0}), 1);
  int copied = 0;
  for (const auto& e : Expressions(1)) {
    if (e.staff != 2 || e.definition != 1) continue;
    ++copied;
    EXPECT_EQ(+e.position, 512);
    EXPECT_EQ(e.flags & 7, 4);
    EXPECT_NE(e.flags & kExprOneStaff, 0);
  }
  EXPECT_EQ(copied, 1);
}

}  // namespace
