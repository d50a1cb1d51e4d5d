// Laisser Vibrer the way the user runs it: "QD Laisser &Vibrer" from the
// Plug-ins menu (no options, no dialog); the let-ring character each note
// gets, and the warning about fonts other than Engraver.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "menu_driver.h"

namespace {

const std::u16string kCommand = u"QD Laisser &Vibrer";
constexpr uint16_t kShort = 0xFF83;
constexpr uint16_t kHalf = 0xFF8E;
constexpr uint16_t kWhole = 0xFF97;
// Codes: 1 the tie curves below, 2 the note sits in a space, 4 a third
// character (dotted notes, notes beside the stem).
constexpr int kBelow = 1;
constexpr int kSpace = 2;
constexpr int kThird = 4;

class LaisserVibrerTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void UseEngraver(bool engraver) {
    std::vector<std::u16string> fonts = finale_standin::FontTable();
    fonts[0] = engraver ? u"Engraver Font Set" : u"Maestro";
    finale_standin::SetFontTable(fonts);
  }
  // The let-ring characters of measure 1, layer 1, note by note (0 = none).
  static std::vector<int> Characters() {
    std::vector<int> characters;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) {
      // A rest has no notes, whatever record it holds.
      if ((e.flags & kEntryHasNotes) == 0) continue;
      for (int n = 0; n < e.noteCount; ++n) {
        int found = 0;
        for (const EDTNoteheadMods2002& mod :
             testkit::EntryDetailsAs<EDTNoteheadMods2002>(kTagNoteheadMods, e.entryNumber))
          if (mod.noteID == e.notes[n].noteID) found = mod.character;
        characters.push_back(found);
      }
    }
    return characters;
  }
};

TEST_F(LaisserVibrerTest, EachNoteGetsTheCharacterOfItsDurationSideAndPlace) {
  struct Row {
    const char* what;
    std::string layer1;
    std::string layer2;  // empty: none
    std::vector<int> characters;
  } rows[] = {
      // G4 on a line below the middle line: the stem points up, the tie below.
      {"a dotted half on a line, stem up", "g4/h. r/q", "", {kHalf + kThird + kBelow}},
      {"a quarter in a space, stem down", "c5/q r/q r/h", "", {kShort + kSpace}},
      {"a whole note on a line", "e4/w", "", {kWhole + kBelow}},
      {"a two-note chord: the lower note below", "<f4 a4>/q r/q r/h", "", {kShort + kSpace + kBelow, kShort + kSpace}},
      {"a note tied on gets nothing", "g4/q~ g4/q r/h", "", {0, kShort + kBelow}},
      {"beside a second layer the tie curves away from the stem", "g4/h. r/q", "r/w", {kHalf + kThird}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder builder;
    builder.Measures(1).Staff("Harp").Layer(1, row.layer1);
    if (!row.layer2.empty()) builder.Layer(2, row.layer2);
    builder.Build();
    UseEngraver(true);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    StartPluginIn(finale_standin::Language::English);
    ASSERT_TRUE(ChooseMenuItem(kCommand));
    EXPECT_EQ(Characters(), row.characters);
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 0)) {
      if ((e.flags & kEntryHasNotes) != 0) {
        EXPECT_EQ(e.flags & kEntryHasNoteDetails, kEntryHasNoteDetails);
      }
    }
    EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Laisser Vibrer");
    StopPluginAndDialogs();
  }
}

// One notehead record per note: an existing one takes the character and
// keeps its size, a new one is made at full size, never size 0.
TEST_F(LaisserVibrerTest, ANewRecordIsFullSizeAndAnExistingOneIsUpdated) {
  testkit::ScoreBuilder().Measures(1).Staff("Harp").Layer(1, "<f4 a4>/q r/q r/h").Build();
  UseEngraver(true);
  const EXENTRY chord = finale_standin::GetCell(1, 1, 0)[0];
  EDTNoteheadMods2002 existing{};
  existing.noteID = chord.notes[0].noteID;
  existing.sizePercent = 80;
  testkit::PutRecordAs(kTagNoteheadMods, finale_standin::EntryDetailKey(chord.entryNumber), existing);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  StartPluginIn(finale_standin::Language::English);
  ASSERT_TRUE(ChooseMenuItem(kCommand));
  EXPECT_EQ(Characters(), (std::vector<int>{kShort + kSpace + kBelow, kShort + kSpace}));
  const std::vector<EDTNoteheadMods2002> records =
      testkit::EntryDetailsAs<EDTNoteheadMods2002>(kTagNoteheadMods, chord.entryNumber);
  ASSERT_EQ(records.size(), 2u);
  for (const EDTNoteheadMods2002& record : records) {
    SCOPED_TRACE(static_cast<int>(record.noteID));
    EXPECT_EQ(+record.sizePercent, record.noteID == chord.notes[0].noteID ? 80 : 100);
  }
}

// The characters belong to the Engraver fonts: with another first font the
// user is warned (in the interface language), and the run goes on.
TEST_F(LaisserVibrerTest, AnotherFontThanEngraverIsWarnedAbout) {
  testkit::ScoreBuilder().Measures(1).Staff("Harp").Layer(1, "g4/w").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  StartPluginIn(finale_standin::Language::English);
  UseEngraver(false);
  AnswerBox(u"OkBtn");
  ASSERT_TRUE(ChooseMenuItem(kCommand));
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"This plug-in may not work with fonts other than Engraver."});
  EXPECT_EQ(Characters(), std::vector<int>{kWhole + kBelow});

  UseEngraver(true);
  boxes_.clear();
  ASSERT_TRUE(ChooseMenuItem(kCommand));
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
