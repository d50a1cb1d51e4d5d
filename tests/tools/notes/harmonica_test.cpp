// Harmonica Griffschrift, the second page of Pitches Used: the buttons each
// instrument offers for a pitch and the choice over a chord (tables), and the
// page run from the menu: notes rewritten as buttons with the bellows
// direction, chord syllables renamed, the untranslatable note kept with its
// message, and verse texts of any length written back whole.
#include "tools/notes/harmonica.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;

constexpr int kHarmonica = 7;
constexpr uint32_t kHasLyrics = 0x00100000;

using Buttons = std::vector<HarmonicaButton>;

TEST(HarmonicaButtons, EachInstrumentOffersItsButtonsInTheOrderOfItsRules) {
  struct Case {
    const char* name;
    int displacement;
    int accidental;
    bool instrumentA;
    Buttons buttons;
  };
  const Case cases[] = {
      {"B, middle C: push -2, pull 3", 0, 0, false, {{-2, 0}, {3, 2}}},
      {"A, middle C: 1 and 6, both pushed", 0, 0, true, {{1, 0}, {6, 0}}},
      {"A, B natural: none", 6, 0, true, {}},
      {"A, B flat below middle C: pulled", -1, -1, true, {{-3, 2}}},
      {"A, D: pulled only", 1, 0, true, {{5, 2}}},
      {"B, E flat: pulled only", 2, -1, false, {{5, 2}}},
      {"B, G: pushed", 4, 0, false, {{2, 0}}},
      {"B, A below middle C: both ways", -2, 0, false, {{5, 0}, {1, 2}}},
      {"B, A an octave lower: no push", -9, 0, false, {{-7, 2}}},
      {"B, two octaves up C: no push", 14, 0, false, {{11, 2}}},
      {"B, C sharp: none", 0, 1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HarmonicaCandidates(c.displacement, c.accidental, c.instrumentA), c.buttons);
  }
}

TEST(HarmonicaButtons, AChordTakesTheFirstChoiceWithTheBestScore) {
  struct Case {
    const char* name;
    std::vector<Buttons> candidates;
    std::vector<int> chosen;
  };
  const Case cases[] = {
      {"a single note takes its first", {{{-2, 0}, {3, 2}}}, {0}},
      {"neighbouring buttons cost 3: the spread choice wins", {{{1, 0}, {2, 0}}, {{3, 0}}}, {0, 0}},
      {"closer buttons win", {{{1, 0}, {6, 0}}, {{5, 0}}}, {1, 0}},
      {"the same bellows direction wins", {{{4, 2}, {4, 0}}, {{6, 0}}}, {1, 0}},
      {"a note without buttons: the others take their first", {{{1, 0}, {6, 0}}, {}, {{6, 0}}}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseHarmonicaButtons(c.candidates), c.chosen);
  }
}

class HarmonicaTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void PutVerse(int verse, const std::u16string& text) {
    std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    fs::PutRecord(kTagRawTextVerse, fs::OtherKey(static_cast<uint16_t>(verse), 0), std::move(bytes));
  }
  static std::u16string Verse(int verse) {
    const auto bytes = fs::GetRecord(kTagRawTextVerse, fs::OtherKey(static_cast<uint16_t>(verse), 0));
    if (!bytes) return u"(none)";
    std::u16string text(bytes->size() / 2, u'\0');
    std::memcpy(text.data(), bytes->data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
  }
  static void PutSyllable(int32_t entry, int verse, int syllable) {
    EDTLyricAssign assignment{};
    assignment.lyric = static_cast<int16_t>(verse);
    assignment.syllable = static_cast<int16_t>(syllable);
    testkit::PutRecordAs(kTagVerseAssign, fs::EntryDetailKey(entry, 0), assignment);
  }
  // Chooses the command, turns to its Harmonica page, ticks the conversion
  // and presses Go.
  static void RunFromMenu() {
    StartPluginIn(fs::Language::English);
    ASSERT_TRUE(ChooseMenuItem(u"QD Pitches Used, H&andbells, Harmonica..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ShowPage(*dialog, 2);
    SetCheck(*dialog, kHarmonica, true);
    ClickButton(*dialog, u"Go");
  }
  // (displacement, alteration, accidental shown) of every note of a cell.
  static std::vector<std::tuple<int, int, bool>> Buttons(int measure) {
    std::vector<std::tuple<int, int, bool>> notes;
    for (const EXENTRY& entry : fs::GetCell(1, measure, 0))
      for (int k = 0; (entry.flags & kEntryHasNotes) != 0 && k < entry.noteCount; ++k)
        notes.emplace_back(+entry.notes[k].displacement, +entry.notes[k].alteration,
                           (entry.notes[k].flags & kNoteShowAccidental) != 0);
    return notes;
  }
};

TEST_F(HarmonicaTest, FromTheMenuInstrumentBRewritesNotesChordsAndSyllables) {
  // Measure 1: middle C, E flat with G above it, F with a lyric "F" (verse 1,
  // longer than 10000 units); measure 2: a quarter C.
  std::u16string verse = u"F";
  for (int i = 0; i < 5000; ++i) verse += u" la";
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Harmonica")
      .Layer(1, "c4/q <eb4 g4>/q f4/q@100000 r/q | c4/w")
      .Build();
  PutVerse(1, verse);
  PutSyllable(3, 1, 1);
  for (short m : {1, 2}) {
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(m, spec));
    spec.secondField = 7;
    ASSERT_TRUE(fx_savemeasurespec(m, spec));
  }
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  RunFromMenu();

  using N = std::tuple<int, int, bool>;
  // C: push -2; E flat pulled on 5 and G pushed on 2 (Finale keeps the
  // chord's notes lowest first: button 2 below button 5 pulled); F: push 3.
  EXPECT_EQ(Buttons(1), (std::vector<N>{N(-2, 0, false), N(2, 0, false), N(5, 2, true), N(3, 0, false)}));
  for (const EXENTRY& entry : fs::GetCell(1, 1, 0))
    for (int k = 0; (entry.flags & kEntryHasNotes) != 0 && k < entry.noteCount; ++k) EXPECT_NE(entry.notes[k].flags & kNoteFreezeAccidental, 0u);
  // The pulled E flat lies three buttons from the G: its accidental moves left.
  const EXENTRY chord = fs::GetCell(1, 1, 0)[1];
  const auto mod = testkit::EntryDetailAs<EDTAccidentalMods2012>(kTagAccidentalMods, chord.entryNumber);
  ASSERT_TRUE(mod.has_value());
  EXPECT_EQ(+mod->noteID, +chord.notes[1].noteID) << "the note of the pulled E flat";
  EXPECT_EQ(+chord.notes[1].displacement, 5);
  EXPECT_EQ(+mod->word6, -29);
  EXPECT_NE(chord.flags & kEntryHasNoteDetails, 0u);
  EXPECT_FALSE(testkit::EntryDetailAs<EDTAccidentalMods2012>(kTagAccidentalMods, 1).has_value());

  // The chord "F" is bass button "C"; the rest of the long verse stays whole.
  std::u16string renamed = u"C";
  for (int i = 0; i < 5000; ++i) renamed += u" la";
  const std::u16string written = Verse(1);
  EXPECT_EQ(written.size(), renamed.size());
  EXPECT_TRUE(written == renamed) << "starts " << std::string(written.begin(), written.begin() + 8);

  EXPECT_EQ(Buttons(2), (std::vector<N>{N(-2, 0, false)}));
  for (short m : {1, 2}) {
    EDTMeasureSpec2014 spec{};
    ASSERT_TRUE(fx_loadmeasurespec(m, spec));
    EXPECT_EQ(+spec.secondField, 0) << "measure " << m;
  }
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Pitches Used, Handbells, Harmonica"});
}

TEST_F(HarmonicaTest, TheTypeElevenShapeSelectsInstrumentAAndANoteWithoutAButtonStays) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Harmonica")
      .Layer(1, "c4/q@100000 b4/q <c4 e4 g4>/h")
      .SmartShape({.type = 11, .start = {1, 1, 0}, .end = {1, 1, 4096}})
      .Build();
  PutVerse(1, u"Bb F");
  PutSyllable(1, 1, 1);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  AnswerBox(u"OkBtn");
  RunFromMenu();

  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Could not translate a note in measure 1."});
  using N = std::tuple<int, int, bool>;
  // C: button 1; B natural kept; the chord C-E-G on 1, 3 and 5.
  EXPECT_EQ(Buttons(1), (std::vector<N>{N(1, 0, false), N(6, 0, false), N(1, 0, false), N(3, 0, false),
                                        N(5, 0, false)}));
  EXPECT_EQ(Verse(1), u"C F") << "B flat is bass button C on this instrument";
}

// The syllables are read from the verse as the host splits it; renaming a
// chord keeps the caret commands around it and the syllables after it.
TEST_F(HarmonicaTest, RenamingAChordSyllableKeepsTheCaretCommandsAroundIt) {
  testkit::ScoreBuilder().Measures(1).Staff("Harmonica").Layer(1, "c4/q@100000 e4/q@100000 g4/h").Build();
  PutVerse(1, u"^size(14)C^efx(bold) Hal-F la");
  PutSyllable(1, 1, 1);
  PutSyllable(2, 1, 3);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  RunFromMenu();
  EXPECT_EQ(Verse(1), u"^size(14)B^efx(bold) Hal-C la");
}

TEST_F(HarmonicaTest, WithoutTheConversionTickedThePageChangesNothing) {
  testkit::ScoreBuilder().Measures(1).Staff("Harmonica").Layer(1, "c4/w").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  StartPluginIn(fs::Language::English);
  ASSERT_TRUE(ChooseMenuItem(u"QD Pitches Used, H&andbells, Harmonica..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 2);
  SetCheck(*dialog, kHarmonica, false);
  ClickButton(*dialog, u"Go");
  EXPECT_EQ(testkit::MusicOf(1, 1), "c4/w");
}

}  // namespace
