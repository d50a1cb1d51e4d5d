// Custom Chord Styles: what each page does to a chord symbol and its suffix
// (a table of chords), the suffix shared by every chord of the same kind,
// the host refusing a new suffix, chords kept per entry on older hosts, and
// the command from the menu.
#include "tools/notes/chord_styles.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/record_digest.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/text_helpers.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;

constexpr uint16_t kShown = 0x0040;
constexpr uint16_t kSuffixShown = 0x2000;
constexpr int kArial = 2;  // font numbers of the document
constexpr int kTimes = 1;
constexpr int kLetterFont = kArial + 256 * 12;  // packed: font and size in one word

// (character, horizontal, vertical, font word, size word, flags)
using Element = std::tuple<uint32_t, int, int, int, int, int>;
using Elements = std::vector<Element>;

uint16_t Word(int degree, int alteration, uint16_t flags) {
  return static_cast<uint16_t>(degree | ((alteration & 0xF) << 8) | flags);
}

void PutSuffix(int number, const Elements& elements) {
  for (size_t i = 0; i < elements.size(); ++i) {
    EDTChordSuffix2012 e{};
    e.character = std::get<0>(elements[i]);
    e.hOffset = static_cast<int16_t>(std::get<1>(elements[i]));
    e.vOffset = static_cast<int16_t>(std::get<2>(elements[i]));
    e.font = static_cast<uint16_t>(std::get<3>(elements[i]));
    e.size = static_cast<uint16_t>(std::get<4>(elements[i]));
    e.flags = static_cast<uint16_t>(std::get<5>(elements[i]));
    testkit::PutRecordAs(kTagChordSuffix, fs::OtherKey(static_cast<uint16_t>(number), static_cast<int16_t>(i)), e);
  }
}

Elements SuffixOf(int number) {
  Elements elements;
  for (int16_t inci = 0;; ++inci) {
    const auto e = testkit::OtherAs<EDTChordSuffix2012>(kTagChordSuffix, static_cast<uint16_t>(number), inci);
    if (!e) return elements;
    elements.emplace_back(e->character, e->hOffset, e->vOffset, e->font, e->size, e->flags);
  }
}

void PutCompanion(int number, uint8_t mark) {
  EDTChordSuffixCompanion companion{};
  companion.bytes[0] = mark;
  testkit::PutRecordAs(kTagChordSuffixCompanion, fs::OtherKey(static_cast<uint16_t>(number)), companion);
}

std::optional<uint8_t> CompanionMark(int number) {
  const auto companion =
      testkit::OtherAs<EDTChordSuffixCompanion>(kTagChordSuffixCompanion, static_cast<uint16_t>(number));
  if (!companion) return std::nullopt;
  return companion->bytes[0];
}

void PutChord(int measure, int16_t inci, uint16_t root, uint16_t bass, int suffix, int vPos = 0) {
  EDTChord chord{};
  chord.root = root;
  chord.bass = bass;
  chord.suffix = static_cast<uint16_t>(suffix);
  chord.vPos = static_cast<int16_t>(vPos);
  testkit::PutRecordAs(kTagChord, fs::DetailKey(1, static_cast<uint16_t>(measure), inci), chord);
}

EDTChord ChordAt(int measure, int16_t inci = 0) {
  return testkit::RecordAs<EDTChord>(kTagChord, fs::DetailKey(1, static_cast<uint16_t>(measure), inci)).value();
}

// The suffixes the document holds, 1 to the first missing.
int SuffixCount() {
  int count = 0;
  while (!SuffixOf(count + 1).empty()) ++count;
  return count;
}

const Elements kMaj7 = {{'m', 0, 0, kArial, 12, 0}, {'a', 24, 0, kArial, 12, 0}, {'j', 48, 0, kArial, 12, 0},
                        {'7', 60, 0, kArial, 12, 0}};

Elements Shifted(Elements elements, int by) {
  for (Element& e : elements) std::get<1>(e) += by;
  return elements;
}

class ChordStylesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder().Measures(2).Staff("Lead").Layer(1, "c4/w | c4/w").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    PutSuffix(1, kMaj7);
    PutCompanion(1, 7);
    PutSuffix(2, {{'7', 0, 0, kArial, 12, 0}});
    PutCompanion(2, 8);
    PutSuffix(3, {{'s', 0, 0, kArial, 12, 0}, {'u', 24, 0, kArial, 12, 0}, {'s', 48, 0, kArial, 12, 0},
                  {'B', 72, 0, kArial, 12, 0}, {'b', 96, 0, 0x1200, 0, 0}});
  }
  void TearDown() override {
    fs::RestoreFunctions();
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // A run on page `mode` with the default options but for `change`.
  void Run(int mode, const RowValues& change = {}) { RunOn(run_, mode, change); }
  // The same on a kernel of the caller's.
  static void RunOn(TFMisc& run, int mode, const RowValues& change = {}) {
    RowValues values = {{"specialH", 0},
                        {"nameC", "DO"},
                        {"nameD", "RE"},
                        {"nameE", "MI"},
                        {"nameF", "FA"},
                        {"nameG", "SOL"},
                        {"nameA", "LA"},
                        {"nameB", "SI"},
                        {"letterFont", "Arial"},
                        {"letterSize", 12},
                        {"scaling", 100},
                        {"beforeAccidental", 5},
                        {"afterAccidental", 20},
                        {"separator", "/"},
                        {"separatorFont", "Times New Roman"},
                        {"separatorSize", 12},
                        {"separatorV", -48},
                        {"separatorH", 0},
                        {"bassV", -65},
                        {"bassH", 15},
                        {"accidentalV", 23},
                        {"chordV", 23},
                        {"relative", 1},
                        {"leftAlign", 0},
                        {"ignoreSuffix", 1},
                        {"interval", ""},
                        {"sameForSuffixes", 1},
                        {"suffixInterval", ""},
                        {"simplify", 1},
                        {"fixLeftAlign", 0}};
    values.insert(values.end(), change.begin(), change.end());
    run.Mode = mode;
    ASSERT_EQ(RunTool(run, CustomChordStylesOptionRows(), values, StartFrom::AsTheyStand), 1);
  }
  inline static const RowValues SpecialH = {{"specialH", 1}};
};

TEST_F(ChordStylesTest, EachPageRenamesTheChordsItIsFor) {
  struct Case {
    const char* name;
    int mode;
    RowValues change;
    uint16_t root, bass;
    int suffix;
    // Expected: the root and bass words (page 5 moves a hidden bass too), and the new suffix's elements
    // (empty: the chord keeps its suffix number).
    uint16_t newRoot, newBass;
    Elements elements;
  };
  const uint16_t none = 0;
  // "H" is 8 pixels at 12 points: 24 EVPU; the suffix moves by that and half
  // the scaled size (6).
  const Case cases[] = {
      {"page 1: B maj7 becomes H maj7 on a hidden root", 1, SpecialH, Word(6, 0, kShown | kSuffixShown), none, 1,
       Word(6, 0, kSuffixShown), none,
       [] {
         Elements e = {{'H', 0, 0, kLetterFont, 0, 0}};
         for (const Element& x : Shifted(kMaj7, 30)) e.push_back(x);
         return e;
       }()},
      {"page 1: B sharp gets a sharp marker", 1, SpecialH, Word(6, 1, kShown | kSuffixShown), none, 1,
       Word(6, 1, kSuffixShown), none,
       [] {
         Elements e = {{'H', 0, 0, kLetterFont, 0, 0}, {' ', 29, 0, kLetterFont, 0, 0x0040}};
         for (const Element& x : Shifted(kMaj7, 49 + 6)) e.push_back(x);
         return e;
       }()},
      {"page 1: B flat is left alone", 1, SpecialH, Word(6, -1, kShown | kSuffixShown), none, 1,
       Word(6, -1, kShown | kSuffixShown), none, {}},
      {"page 1 without its option", 1, RowValues{}, Word(6, 0, kShown | kSuffixShown), none, 1,
       Word(6, 0, kShown | kSuffixShown), none, {}},
      {"page 2: C7 becomes DO7", 2, RowValues{}, Word(0, 0, kShown | kSuffixShown), none, 2, Word(0, 0, kSuffixShown),
       none, {{'D', 0, 0, kArial, 12, 0}, {'O', 24, 0, kArial, 12, 0}, {'7', 48 + 6, 0, kArial, 12, 0}}},
      {"page 2: an emptied name leaves G", 2, RowValues{{"nameG", ""}},
       Word(4, 0, kShown | kSuffixShown), none, 2, Word(4, 0, kShown | kSuffixShown), none, {}},
      {"page 3 holds the fonts only", 3, SpecialH, Word(6, 0, kShown | kSuffixShown), none, 1,
       Word(6, 0, kShown | kSuffixShown), none, {}},
      {"page 4: C/E moves the bass behind a slash", 4, RowValues{}, Word(0, 0, kShown), Word(2, 0, kShown), 0,
       Word(0, 0, kShown | kSuffixShown), Word(2, 0, 0),
       {{'/', 0, -48, kTimes, 12, 0}, {'E', 15, -65, kLetterFont, 0, 0}}},
      {"page 5: C/E up a major second is D/F sharp", 5, RowValues{{"interval", "maj2"}},
       Word(0, 0, kShown | kSuffixShown), Word(2, 0, kShown), 2, Word(1, 0, kShown | kSuffixShown),
       Word(3, 1, kShown), {}},
      {"page 5: a suffix ending in B flat ends in C", 5, RowValues{{"interval", "maj2"}},
       Word(0, 0, kShown | kSuffixShown), none, 3, Word(1, 0, kShown | kSuffixShown), Word(1, 0, 0),
       {{'s', 0, 0, kArial, 12, 0}, {'u', 24, 0, kArial, 12, 0}, {'s', 48, 0, kArial, 12, 0},
        {'C', 72, 0, kArial, 12, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int suffixes = SuffixCount();
    PutChord(1, 0, c.root, c.bass, c.suffix, 10);
    Run(c.mode, c.change);
    const EDTChord chord = ChordAt(1);
    EXPECT_EQ(+chord.root, +c.newRoot);
    EXPECT_EQ(+chord.bass, +c.newBass);
    if (c.elements.empty()) {
      EXPECT_EQ(+chord.suffix, c.suffix);
      EXPECT_EQ(SuffixCount(), suffixes);
    } else {
      EXPECT_EQ(+chord.suffix, suffixes + 1) << "a new suffix";
      EXPECT_EQ(SuffixOf(chord.suffix), c.elements);
      EXPECT_EQ(CompanionMark(chord.suffix), CompanionMark(c.suffix).value_or(0))
          << "the old suffix's companion goes with it (a zero one when it had none)";
    }
    EXPECT_EQ(+chord.vPos, c.mode == 4 ? 10 + 23 : 10);
    // Each case starts from the document's own suffixes.
    for (int extra = SuffixCount(); extra > suffixes; --extra)
      for (int16_t inci = 0; fs::DeleteRecord(kTagChordSuffix, fs::OtherKey(static_cast<uint16_t>(extra), inci));
           ++inci) {
      }
  }
}

TEST_F(ChordStylesTest, ALeftAlignedBassStandsUnderTheRootsStart) {
  // The chord symbol in Times 24, its alterations in Maestro 24.
  const EEnigmaFont symbol{kTimes, 24, 0};
  const EEnigmaFont alteration{0, 24, 0};
  testkit::PutRecordAs(kTagDefaultFonts, fs::GlobalKey(4), symbol);
  testkit::PutRecordAs(kTagDefaultFonts, fs::GlobalKey(5), alteration);
  PutChord(1, 0, Word(0, 0, kShown), Word(2, 0, kShown), 0);
  PutChord(1, 1, Word(0, 1, kShown), Word(2, 0, kShown), 0);
  Run(4, RowValues{{"leftAlign", 1}});
  const int c = QDGetCharWidth('C', kTimes, 24);
  const int sharp = QDGetCharWidth('#', 0, 24);
  ASSERT_GT(c, 0);
  ASSERT_GT(sharp, 0);
  const std::pair<int16_t, int> chords[] = {{0, c}, {1, c + sharp}};
  for (const auto& [inci, width] : chords) {
    SCOPED_TRACE(inci);
    const EDTChord chord = ChordAt(1, inci);
    EXPECT_EQ(SuffixOf(chord.suffix),
              (Elements{{'/', -width, -48, kTimes, 12, 0}, {'E', -width + 15, -65, kLetterFont, 0, 0}}));
    EXPECT_EQ(+chord.bass, +Word(2, 0, 0));
  }
}

TEST_F(ChordStylesTest, ChordsOfOneKindShareOneSuffixAcrossRuns) {
  PutChord(1, 0, Word(6, 0, kShown | kSuffixShown), 0, 1);
  PutChord(1, 1, Word(6, 0, kShown | kSuffixShown), 0, 1);
  Run(1, SpecialH);
  EXPECT_EQ(SuffixCount(), 4);
  EXPECT_EQ(+ChordAt(1, 0).suffix, 4);
  EXPECT_EQ(+ChordAt(1, 1).suffix, 4) << "the second chord finds the first one's suffix";
  PutChord(2, 0, Word(6, 0, kShown | kSuffixShown), 0, 1);
  Run(1, SpecialH);
  EXPECT_EQ(SuffixCount(), 4) << "a repeated run makes no suffix";
  EXPECT_EQ(+ChordAt(2, 0).suffix, 4);
  EXPECT_EQ(+ChordAt(1, 0).root, +Word(6, 0, kSuffixShown)) << "renamed chords stay as they are";
}

// Go again from the same dialog runs on the same kernel: what the first run
// measured and read must not outlive it. The second Go, after the options or
// Finale's chord preferences changed, leaves the records a first Go on a new
// kernel leaves. Measure 1 holds a C double sharp, which the page refuses
// (and says so) unless Finale respells it as D.
TEST_F(ChordStylesTest, ASecondGoAfterAChangeRenamesAsAFirstGoWould) {
  struct Row {
    const char* name;
    RowValues change;  // the options of the second Go
    bool respellSecond;                          // Finale respells chords before the second Go
  } rows[] = {
      {"the names' letters twice as large", {{"letterSize", 24}}, false},
      {"the names in another font", {{"letterFont", "Times New Roman"}}, false},
      {"the names scaled", {{"scaling", 150}}, false},
      {"chords respelled as the key shows them", {}, true},
  };
  const auto respell = [](bool on) {
    EDTChordPrefs prefs{};
    prefs.respell = on ? 1 : 0;
    testkit::PutRecordAs(kTagChordPrefs, fs::GlobalKey(0), prefs);
  };
  const auto build = [&respell] {
    testkit::ScoreBuilder().Measures(2).Key("Eb major", 2).Staff("Lead").Layer(1, "c4/w | c4/w").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    PutSuffix(2, {{'7', 0, 0, kArial, 12, 0}});
    for (int measure = 1; measure <= 2; ++measure)
      for (int16_t inci = 0; inci < 7; ++inci)
        PutChord(measure, inci, Word(inci, inci % 2, kShown | kSuffixShown), Word((inci + 3) % 7, 0, kShown), 2);
    PutChord(1, 7, Word(0, 2, kShown | kSuffixShown), 0, 2);
    respell(false);
  };
  constexpr int kSolfege = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A first Go on a kernel of its own, as the second Go is meant to run.
    build();
    respell(row.respellSecond);
    if (!row.respellSecond) AnswerBox(u"OkBtn");
    {
      TFMisc fresh;
      RunOn(fresh, kSolfege, row.change);
    }
    const uint64_t wanted = testkit::RecordDigest();

    // Go, the chords put back as they were, then Go again on the same kernel.
    build();
    TFMisc kept;
    AnswerBox(u"OkBtn");
    RunOn(kept, kSolfege);
    const uint64_t firstGo = testkit::RecordDigest();
    ASSERT_TRUE(fs::Undo());
    respell(row.respellSecond);
    if (!row.respellSecond) AnswerBox(u"OkBtn");
    RunOn(kept, kSolfege, row.change);
    EXPECT_NE(testkit::RecordDigest(), firstGo) << "the change makes a difference";
    EXPECT_EQ(testkit::RecordDigest(), wanted);
  }
}

TEST_F(ChordStylesTest, AHiddenRootOnlyGetsItsSuffixsCompanionMended) {
  // Suffix 4 was made by an earlier run: "DO" and the elements of suffix 2,
  // but its companion got lost.
  PutSuffix(4, {{'D', 0, 0, kArial, 12, 0}, {'O', 24, 0, kArial, 12, 0}, {'7', 54, 0, kArial, 12, 0}});
  PutChord(1, 0, Word(0, 0, kSuffixShown), 0, 4);
  Run(1, SpecialH);
  EXPECT_EQ(CompanionMark(4), std::optional<uint8_t>(8)) << "suffix 2's, whose elements end suffix 4";
  EXPECT_EQ(+ChordAt(1).root, +Word(0, 0, kSuffixShown));
  EXPECT_EQ(+ChordAt(1).suffix, 4);
  EXPECT_EQ(SuffixCount(), 4);
}

TEST_F(ChordStylesTest, DoubleAccidentalsAreRefusedOnceAMeasure) {
  PutChord(1, 0, Word(2, -2, kShown | kSuffixShown), 0, 2);
  PutChord(1, 1, Word(3, 2, kShown | kSuffixShown), 0, 2);
  AnswerBox(u"OkBtn");
  Run(2);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"No double flats or double sharps, please!"});
  EXPECT_EQ(+ChordAt(1, 0).root, +Word(2, -2, kShown | kSuffixShown));
  EXPECT_EQ(+ChordAt(1, 1).root, +Word(3, 2, kShown | kSuffixShown));
  EXPECT_EQ(SuffixCount(), 3);
}

TEST_F(ChordStylesTest, WhenFinaleRefusesTheNewSuffixTheChordStaysAsItWas) {
  PutChord(1, 0, Word(6, 0, kShown | kSuffixShown), 0, 1);
  fs::WithdrawFunction("FX_CreateEData");
  Run(1, SpecialH);
  fs::RestoreFunctions();
  const EDTChord chord = ChordAt(1);
  EXPECT_EQ(+chord.root, +Word(6, 0, kShown | kSuffixShown)) << "the root still shows";
  EXPECT_EQ(+chord.suffix, 1) << "never a suffix that does not exist";
  EXPECT_EQ(SuffixCount(), 3);
  EXPECT_EQ(SuffixOf(1), kMaj7);
}

TEST_F(ChordStylesTest, AfterTwoThousandNineNoFrameLoadsBeforeEachEntryOfEveryShownLayerOnce) {
  LogFrames();
  PutChord(1, 0, Word(6, 0, kShown | kSuffixShown), 0, 1);
  Run(1, SpecialH);
  EXPECT_TRUE(Frames().loads.empty());
  EXPECT_EQ(+ChordAt(1).suffix, 4);

  // Older hosts keep chords per entry; every layer is shown and each chord
  // is renamed once (C up a second is D, not E).
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Lead")
      .Layer(1, "c4/h c4/h")
      .Layer(2, "e4/w")
      .Layer(3, "g4/w")
      .Layer(4, "c5/w")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Host.FinaleVersion = 2009;
  std::vector<int32_t> entries;
  for (int layer = 0; layer < 4; ++layer)
    for (const EXENTRY& entry : fs::GetCell(1, 1, layer)) entries.push_back(+entry.entryNumber);
  for (int32_t entry : entries) {
    EDTEntryChord chord{};
    chord.root = Word(0, 0, kShown);
    testkit::PutRecordAs(kTagEntryChord, fs::EntryDetailKey(entry, 0), chord);
  }
  Run(5, RowValues{{"interval", "maj2"}});
  for (int32_t entry : entries) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(+testkit::EntryDetailAs<EDTEntryChord>(kTagEntryChord, entry)->root, +Word(1, 0, kShown));
  }
}

TEST_F(ChordStylesTest, FromTheMenuThePageOfGoIsTheRunsPage) {
  PutChord(1, 0, Word(0, 0, kShown | kSuffixShown), 0, 2);
  StartPluginIn(fs::Language::English);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Custom Chord Styles..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 2);
  const std::u16string fontName = dialog->Canvas()->Font()->Name().u16();
  const int fontSize = dialog->Canvas()->Font()->Size();
  ClickButton(*dialog, u"Go");
  // The names were measured on the dialog's canvas, which keeps its font.
  EXPECT_EQ(dialog->Canvas()->Font()->Name().u16(), fontName);
  EXPECT_EQ(dialog->Canvas()->Font()->Size(), fontSize);
  EXPECT_EQ(+ChordAt(1).root, +Word(0, 0, kSuffixShown));
  ASSERT_EQ(+ChordAt(1).suffix, 4);
  EXPECT_EQ(std::get<0>(SuffixOf(4).front()), uint32_t{'D'});
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Custom Chord Styles"});
  ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(+ChordAt(1).suffix, 2);
  EXPECT_EQ(SuffixCount(), 3);
}

// A run keeps each chord word's reading, each typed name's width and the
// list in hand across its chords: on two staves, one transposing, with a
// key change, every degree and alteration on every page leaves the records
// it left when it asked Finale for every chord again (digests taken then),
// and undo gives the document back.
TEST_F(ChordStylesTest, TheRecordsARunLeavesAcrossStavesAndKeys) {
  struct Row {
    const char* name;
    int mode;
    RowValues change;
    uint64_t digest;
  } rows[] = {
      {"page 1, special names", 1, SpecialH, 1332530649471944614ull},
      {"page 2", 2, RowValues{}, 16303239993843308786ull},
      {"page 4, basses left-aligned", 4, RowValues{{"leftAlign", 1}}, 10051628277098593396ull},
      {"page 4, behind the suffix", 4, RowValues{{"ignoreSuffix", 0}}, 4012447173239157364ull},
      {"page 5, up a minor third with the left alignment fixed", 5,
       RowValues{{"interval", "min3"}, {"leftAlign", 1}, {"fixLeftAlign", 1}},
       12659744048238884914ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(4)
        .Key("Eb major", 3)
        .Staff("Lead")
        .Layer(1, "c4/w | c4/w | c4/w | c4/w")
        .Staff("Horn")
        .Transposition(-4, -1)
        .Layer(1, "c4/w | c4/w | c4/w | c4/w")
        .Build();
    Select(1, 0, 4, kEndOfMeasure, 1, 2);
    PutSuffix(1, kMaj7);
    PutCompanion(1, 7);
    PutSuffix(2, {{'7', 0, 0, kArial, 12, 0}});
    PutSuffix(3, {{'s', 0, 0, kArial, 12, 0}, {'u', 24, 0, kArial, 12, 0}, {'s', 48, 0, kArial, 12, 0},
                  {'B', 72, 0, kArial, 12, 0}, {'b', 96, 0, 0x1200, 0, 0}});
    for (uint16_t staff = 1; staff <= 2; ++staff)
      for (uint16_t measure = 1; measure <= 4; ++measure)
        for (int16_t inci = 0; inci < 7; ++inci) {
          EDTChord chord{};
          const int alteration = (inci + measure + staff) % 2;  // no double accidental in either key
          chord.root = Word(inci, alteration, (inci % 4 == 3 ? 0 : kShown) | kSuffixShown);
          chord.bass = Word((inci + 2) % 7, -alteration, inci % 2 == 0 ? kShown : 0);
          chord.suffix = static_cast<uint16_t>(1 + (inci + measure) % 3);
          chord.vPos = static_cast<int16_t>(inci);
          testkit::PutRecordAs(kTagChord, fs::DetailKey(staff, measure, inci), chord);
        }
    const uint64_t before = testkit::RecordDigest();
    Run(row.mode, row.change);
    EXPECT_EQ(testkit::RecordDigest(), row.digest);
    ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(testkit::RecordDigest(), before);
  }
}

}  // namespace
