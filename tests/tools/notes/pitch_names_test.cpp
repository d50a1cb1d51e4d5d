// Add Pitch Names: the names as a table (English, German, octave marks,
// solfège in major and minor), and the command from the menu writing staff
// expressions under each note, or the names as syllables of a free verse.
#include "tools/notes/pitch_names.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "menu_driver.h"
#include "textexpr/text_expressions.h"

namespace {

namespace fs = finale_standin;

// These three index the dialog's FieldControls, so they must be adjusted when a field is inserted
// before one of them.
constexpr int kOctaveMark = 0;
constexpr int kNaming = 5;
constexpr int kAddAs = 6;

// One string per letter from C to B, each with the syllables for flat, natural and sharp in that
// order; a dash stands where there is none, as for E sharp. The other options keep the struct's
// own defaults.
PitchNameOptions DefaultNameOptions() {
  PitchNameOptions o;
  o.solfege = {"-,Do,Di", "Ru,Re,Ri", "Mu,Mi,-", "-,Fa,Fi", "Su,So,Si", "Lu,La,Li", "Tu,Ti,-"};
  return o;
}

// Displacement counts steps from the key's tonic: with key 0 it is 0 for middle C, 7 for the C
// above and -1 for the B below, while under kAMinor 0 is A and 2 is C. An alteration of 1 is a
// sharp, -1 a flat.
EXNOTE Note(int displacement, int alteration) {
  EXNOTE note{};
  note.displacement = static_cast<int16_t>(displacement);
  note.alteration = static_cast<int16_t>(alteration);
  return note;
}

TEST(PitchNames, EachNamingWithItsOctaveMarks) {
  struct Case {
    const char* name;
    std::function<void(PitchNameOptions&)> change;
    int displacement;
    int alteration;
    uint16_t key;
    std::string expected;
  };
  // From middle C downwards the octaves read c', c, C and 'C. The B flat at -1 lies just below
  // middle C, in the octave without a mark, and so gives a bare b.
  const auto german = [](PitchNameOptions& o) {
    o.naming = kNamingGerman;
    o.octaveMark = true;
  };
  // Digits take the place of the apostrophes: c1, c, C and 1C.
  const auto numbers = [](PitchNameOptions& o) {
    o.naming = kNamingGerman;
    o.octaveMark = true;
    o.octaveNumbers = true;
  };
  // The number is 4 plus the octaves from middle C: -21 / 7 = -3 gives C1, and octaveShift 1 turns
  // C4 into C5.
  const auto english = [](PitchNameOptions& o) { o.octaveMark = true; };
  const auto solfege = [](PitchNameOptions& o) { o.naming = kNamingSolfege; };
  constexpr uint16_t kAMinor = 0x0100;
  // In the row with octaveStart A the octave changes at A instead of C, so the G above middle C
  // still belongs to the octave below and is named g, without an apostrophe.
  const Case cases[] = {
      {"English, no octave", nullptr, 3, 1, 0, "F#"},
      {"English, double flat", nullptr, 6, -2, 0, "Bbb"},
      {"English, middle C", english, 0, 0, 0, "C4"},
      {"English, octave shift 1", [&](PitchNameOptions& o) { english(o); o.octaveShift = 1; }, 0, 0, 0, "C5"},
      {"English, C1 whatever option 2 says", english, -21, 0, 0, "C1"},
      {"German, middle C", german, 0, 0, 0, "c'"},
      {"German, the octave below", german, -7, 0, 0, "c"},
      {"German, two below", german, -14, 0, 0, "C"},
      {"German, three below", german, -21, 0, 0, "'C"},
      {"German, B flat", german, -1, -1, 0, "b"},
      {"German numbers, middle C", numbers, 0, 0, 0, "c1"},
      {"German numbers, the octave below", numbers, -7, 0, 0, "c"},
      {"German numbers, two below", numbers, -14, 0, 0, "C"},
      {"German numbers, three below", numbers, -21, 0, 0, "1C"},
      {"German numbers, three below, the mark after", [&](PitchNameOptions& o) {
         numbers(o);
         // Three octaves below middle C then reads C1 instead of 1C.
         o.markBeforeLow = false;
       }, -21, 0, 0, "C1"},
      {"German, octaves from A: G belongs below", [&](PitchNameOptions& o) { german(o); o.octaveStart = "A"; }, 4, 0,
       0, "g"},
      {"English, a triple sharp has no name", english, 0, 3, 0, ""},
      {"solfege C major, C", solfege, 0, 0, 0, "Do"},
      {"solfege C major, F sharp", solfege, 3, 1, 0, "Fi"},
      {"solfege C major, B flat", solfege, 6, -1, 0, "Tu"},
      {"solfege C major, E sharp", solfege, 2, 1, 0, "-"},
      {"solfege C major, a double sharp", solfege, 0, 2, 0, ""},
      {"solfege A minor, A", solfege, 0, 0, kAMinor, "Do"},
      {"solfege A minor, C", solfege, 2, 0, kAMinor, "Mu"},
      {"solfege A minor, G", solfege, 6, 0, kAMinor, "Tu"},
      {"solfege A minor read as major", [&](PitchNameOptions& o) { solfege(o); o.otherKey = true; }, 0, 0, kAMinor,
       "La"},
      {"solfege C major, a sharp more", [&](PitchNameOptions& o) {
         // One sharp more than C major is G major, where F sharp is the seventh degree and so
         // takes Ti, the plain syllable of that degree, and not Fi.
         solfege(o);
         o.otherKey = true;
         o.fifths = 1;
       }, 3, 1, 0, "Ti"},
      {"solfege, a letter's syllables typed", [&](PitchNameOptions& o) {
         solfege(o);
         // The places for flat and sharp may stay empty; the natural is still found in the middle.
         o.solfege[0] = ",Ut,";
       }, 0, 0, 0, "Ut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PitchNameOptions o = DefaultNameOptions();
    // Calling an empty std::function throws, so the rows with nullptr skip this and run on the
    // defaults.
    if (c.change) c.change(o);
    // The table takes its syllables from o, so it is built after the change; built earlier it
    // would miss the typed Ut.
    const SolfegeTable table = MakeSolfegeTable(o);
    EXPECT_EQ(PitchName(Note(c.displacement, c.alteration), o, table, c.key, c.key, false, nullptr), c.expected);
  }
}

// The tests go through the dialog with RunFromMenu or hand option rows to RunTool, then check the
// expression and lyric records left in the score.
class AddPitchNamesTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void Build(const std::string& music) {
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, music).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  // With addAs 0 the names become staff expressions, with 1 syllables. A failed ASSERT returns
  // from this helper alone, so the calling test still goes on to its own checks.
  static void RunFromMenu(int addAs) {
    StartPluginIn(fs::Language::English);
    ASSERT_TRUE(ChooseMenuItem(u"QD Add Pitch Names..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    SetCheck(*dialog, kOctaveMark, true);
    // Choice 0 is the English naming. The cast gives null if the index no longer points at a radio
    // group.
    vcl_standin::UserSelectRadio(dynamic_cast<TRadioGroup*>(dialog->FieldControls[kNaming]), 0);
    vcl_standin::UserSelectRadio(dynamic_cast<TRadioGroup*>(dialog->FieldControls[kAddAs]), addAs);
    win_standin::Pump();
    ClickButton(*dialog, u"Go");
  }
  // (definition, position, horizontal, vertical) of measure 1's expressions.
  static std::vector<std::tuple<int, int, int, int>> Expressions() {
    std::vector<std::tuple<int, int, int, int>> found;
    // Increments are read from 0 until one is missing, which is the loop's way out, so a record
    // behind a gap would go unseen.
    for (int16_t inci = 0;; ++inci) {
      const auto e = testkit::OtherAs<EDTScoreExpression2009>(kTagScoreExpression, 1, inci);
      if (!e) return found;
      found.emplace_back(e->definition, e->position, e->hOffset, e->vOffset);
    }
  }
  // The definition the names' lookup finds for `name`.
  static int Definition(const std::string& name) {
    // Font, size and the values after them must match what the command writes, because a lookup
    // that finds nothing makes a new definition with another number.
    TE->Load();
    return TE->GetDy(name, "Times New Roman", 12, 0, 0xC000, 0, 0, 0);
  }
};

TEST_F(AddPitchNamesTest, FromTheMenuEachNoteGetsItsNameAsAStaffExpression) {
  Build("c4/q c3/q f#4/q <c4 e4 g4>/q");
  const std::string before = testkit::MusicOf(1, 1);
  RunFromMenu(0);

  ASSERT_EQ(Expressions().size(), 6u);
  TE->Load();
  // Six names need five definitions, since C4 is both the first note and the bottom of the chord.
  EXPECT_EQ(TE->Count(), 5) << "one definition per name";
  using X = std::tuple<int, int, int, int>;
  const int c4 = Definition("C4");
  // The chord's names are stacked 45 apart with the top note at -200: E4 at -245 and C4 at -200 -
  // 2 * 45 = -290.
  EXPECT_EQ(Expressions(), (std::vector<X>{X(c4, 0, -2, -200), X(Definition("C3"), 1024, -2, -200),
                                           X(Definition("F#4"), 2048, -2, -200), X(c4, 3072, -2, -290),
                                           X(Definition("E4"), 3072, -2, -245), X(Definition("G4"), 3072, -2, -200)}));
  EXPECT_EQ(TE->Count(), 5) << "the lookups found the names' definitions";
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  EXPECT_NE(spec.flags & kMeasureHasExpressions, 0);
  EXPECT_EQ(testkit::MusicOf(1, 1), before);
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Add Pitch Names"});
  // A single undo has to take back all six names.
  ASSERT_TRUE(fs::Undo());
  EXPECT_TRUE(Expressions().empty());
}

TEST_F(AddPitchNamesTest, ATiedNoteIsNamedOnceAndTheRegionLimitsTheEntries) {
  // The second C carries the flag of a note tied from the one before.
  Build("c4/h~ c4@20000000/q d4/q");
  // This replaces the full selection made by Build, so it must follow it. The region ends at 2048,
  // where the tied C starts, and the D at 3072 lies beyond.
  Select(1, 0, 1, 2048, 1, 1);
  RunFromMenu(0);
  using X = std::tuple<int, int, int, int>;
  EXPECT_EQ(Expressions(), (std::vector<X>{X(Definition("C4"), 0, -2, -200)}));
}

TEST_F(AddPitchNamesTest, AsLyricsAChordGetsThreeSyllablesOfAFreeVerse) {
  Build("<c4 e4 g4>/h r/h");
  // Verse 1 is taken; the names go into verse 2.
  const std::u16string taken = u"la";
  // One unit more than the text, filled with zeros, so that the copied text ends in a terminating
  // zero.
  std::vector<uint8_t> bytes((taken.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), taken.data(), taken.size() * 2);
  fs::PutRecord(kTagRawTextVerse, fs::OtherKey(1, 0), bytes);
  RunFromMenu(1);

  const std::vector<EDTLyricAssign> syllables =
      testkit::EntryDetailsAs<EDTLyricAssign>(kTagVerseAssign, fs::GetCell(1, 1, 0)[0].entryNumber);
  ASSERT_EQ(syllables.size(), 3u);
  // The chord is written from its lowest note up: C4 is syllable 1 at -90, E4 syllable 2 at -45
  // and G4 syllable 3 at 0.
  for (size_t i = 0; i < syllables.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(+syllables[i].lyric, 2);
    EXPECT_EQ(+syllables[i].syllable, static_cast<int>(i + 1));
    EXPECT_EQ(+syllables[i].vOffset, -90 + 45 * static_cast<int>(i));
  }
  EXPECT_NE(fs::GetCell(1, 1, 0)[0].flags & 0x00100000u, 0u);
  const auto verse = fs::GetRecord(kTagRawTextVerse, fs::OtherKey(2, 0));
  ASSERT_TRUE(verse.has_value());
  std::u16string text(verse->size() / 2, u'\0');
  std::memcpy(text.data(), verse->data(), text.size() * 2);
  // Cuts the text at its terminating zero, which would otherwise count as part of the string.
  text = text.substr(0, text.find(u'\0'));
  EXPECT_TRUE(text.starts_with(u"^font(Times New Roman)^size(12)C4")) << std::string(text.begin(), text.end());
  EXPECT_NE(text.find(u"E4"), std::u16string::npos);
  EXPECT_NE(text.find(u"G4"), std::u16string::npos);
  // The search starts at 1 to pass over the ^font that opens the verse.
  EXPECT_EQ(text.find(u"^font", 1), std::u16string::npos) << "only the first syllable carries the font";
}

TEST_F(AddPitchNamesTest, ACancelEndsTheRunAfterTheMeasuresDone) {
  testkit::ScoreBuilder().Measures(3).Staff("Voice").Layer(1, "c4/w | d4/w | e4/w").Build();
  Select(1, 0, 3, kEndOfMeasure, 1, 1);
  // Set before the run. The cancel takes effect when measure 1 is written and measure 2 is not,
  // and the finished measure stays in the score.
  fs::CancelMassEditAtProgressCall(2);
  ASSERT_EQ(RunTool(run_, AddPitchNamesOptionRows(),
                    {{"octaveStart", "C"}, {"font", "Times New Roman"}, {"size", 12}, {"layer1Position", -200}},
                    StartFrom::AsTheyStand),
            1);
  EXPECT_TRUE(fs::MassEdits().back().userCancelled);
  EXPECT_TRUE(fs::MassEdits().back().endedCancelled) << "the run failed";
  EXPECT_EQ(Expressions().size(), 1u) << "measure 1 keeps its name";
  EXPECT_FALSE(testkit::OtherAs<EDTScoreExpression2009>(kTagScoreExpression, 2).has_value());
}

TEST_F(AddPitchNamesTest, ASolfegeDashIsAnExpressionButNoSyllable) {
  Build("e#4/q c4/q r/h");
  const PitchNameOptions d = DefaultNameOptions();
  RowValues options = {{"octaveStart", "C"}, {"naming", kNamingSolfege}, {"font", "Times New Roman"}, {"size", 12},
                       {"layer1Position", -200}, {"layer2Position", -240}, {"layer3Position", -280},
                       {"layer4Position", -320}, {"chordDistance", 45}, {"major", 1}};
  // Same letter order as the solfege array, since the loop below pairs the two by index.
  const char* const solfegeRows[] = {"solfegeC", "solfegeD", "solfegeE", "solfegeF",
                                     "solfegeG", "solfegeA", "solfegeB"};
  for (size_t letter = 0; letter < 7; ++letter) options.emplace_back(solfegeRows[letter], d.solfege[letter]);
  ASSERT_EQ(RunTool(run_, AddPitchNamesOptionRows(), options, StartFrom::AsTheyStand), 1);
  using X = std::tuple<int, int, int, int>;
  EXPECT_EQ(Expressions(), (std::vector<X>{X(Definition("-"), 0, -2, -200), X(Definition("Do"), 1024, -2, -200)}));

  Build("e#4/q c4/q r/h");
  // Just the lyrics row is given: the solfège naming carries over from the run before. Under
  // English naming the E sharp would have a name and get a syllable.
  ASSERT_EQ(RunTool(run_, AddPitchNamesOptionRows(), {{"lyrics", 1}}, StartFrom::AsTheyStand), 1);
  const std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  EXPECT_TRUE(testkit::EntryDetailsAs<EDTLyricAssign>(kTagVerseAssign, cell[0].entryNumber).empty());
  ASSERT_EQ(testkit::EntryDetailsAs<EDTLyricAssign>(kTagVerseAssign, cell[1].entryNumber).size(), 1u);
  // The skipped dash uses up no number, so Do is syllable 1 although it belongs to the second
  // entry.
  EXPECT_EQ(+testkit::EntryDetailsAs<EDTLyricAssign>(kTagVerseAssign, cell[1].entryNumber)[0].syllable, 1);
}

}  // namespace
