// Harmonics the way the user runs it: "QD &Harmonics..." from the Plug-ins
// menu opens the modeless Harmonics dialog; its choices set, "&Go" pressed
// (each time one undo step "QD Harmonics"), the dialog stays open. The
// diamonds, the playback records, the added sounding notes and their
// parentheses afterwards.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/linked_plugin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/plugin_state.h"
#include "menu_driver.h"
#include "tools/marks/harmonics/harmonics_form.h"
#include "tools/marks/harmonics/harmonics_kernel.h"

namespace {

// Compared word for word with the recorded boxes, so a changed wording in the dialog's message
// must be changed here too.
const std::u16string kNothingFound =
    u"This plug-in makes string harmonics. However, no two-note chords with the interval you selected have been "
    u"found.";
constexpr uint32_t kStandardHostVersion = 0x1B100000;  // answers whether the music font is a SMuFL font

// The dialog's choices.
struct Choices {
  // The tests fill this struct with designated initializers, which C++ accepts only in declaration
  // order, so a moved field breaks them. The defaults are one ordinary run: diamonds and playback,
  // no added note.
  int mode = kHarmonicsFourthsFifths;
  // Kept as text because it is typed into an edit field, so a test can also enter something that
  // is no number, such as "x".
  std::u16string interval = u"4";
  bool overwrite = false;
  bool playback = true;
  bool addSound = false;
  std::u16string size = u"60";
  bool parenthesize = true;
  bool harp = false;
};

class HarmonicsTest : public EngineTest {
 protected:
  // The dialog is modeless and survives a Go, so it has to be taken down here, ahead of the base
  // class's own teardown.
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // One violin, `music` in measure 1; with `standard`, a SMuFL music font on
  // a host that reads it.
  static void Build(const std::string& music, bool standard = false) {
    // The order matters: score, fonts, selection and language are all in place before the plug-in
    // starts, so it finds them from its first moment.
    testkit::ScoreBuilder().Measures(1).Staff("Violin").Layer(1, music).Build();
    if (standard) {
      std::vector<std::u16string> fonts = finale_standin::FontTable();
      // Only entry 0 is replaced; the rest of the table goes back as it was read.
      fonts[0] = u"Bravura";
      finale_standin::SetFontTable(fonts);
    }
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    finale_standin::SetLanguage(finale_standin::Language::English);
    testkit::StartLinkedPlugin(standard ? kStandardHostVersion : finale_standin::kDefaultHostVersion);
  }
  // Reuses an open dialog, so a second Go in one test works on the same form. The result is null
  // if the menu command opened nothing, which callers check.
  static THarmonicsForm* Open() {
    if (Tools.HarmonicsForm == nullptr) ChooseMenuItem(u"QD &Harmonics...");
    return Tools.HarmonicsForm;
  }
  // Sets every choice, also the defaults, so nothing from an earlier run or from stored settings
  // leaks in. It returns void because ASSERT_NE needs that; a failed assertion leaves this helper
  // but not the calling test.
  static void Go(const Choices& c) {
    THarmonicsForm* form = Open();
    ASSERT_NE(form, nullptr);
    form->WorkOn->SetItemIndex(c.mode);
    form->Interval->SetText(UnicodeString(c.interval));
    form->OverWrite->SetChecked(c.overwrite);
    form->playback->SetChecked(c.playback);
    form->AddSound->SetChecked(c.addSound);
    form->Percentage->SetText(UnicodeString(c.size));
    form->Parenthesize->SetChecked(c.parenthesize);
    form->cbHarpHarmonics->SetChecked(c.harp);
    vcl_standin::UserClick(form->HarmonicsGo);
    // Handles the messages the click left in the queue, so that the caller reads the score after
    // they have taken effect.
    win_standin::Pump();
  }
  // Returns a copy. It does not follow later edits, so it is read again after a run, and one taken
  // before a run can serve for comparison.
  static EXENTRY First() { return finale_standin::GetCell(1, 1, 0)[0]; }
  // The note's notehead record, found by its ID.
  static std::optional<EDTNoteheadMods2012> Notehead(const EXENTRY& entry, int note) {
    // Records belong to the entry and name their note by ID, not by position. The first match is
    // returned, so a second record for the same note would go unnoticed here.
    for (const EDTNoteheadMods2012& mod :
         testkit::EntryDetailsAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber))
      if (mod.noteID == entry.notes[note].noteID) return mod;
    return std::nullopt;
  }
  // Key number and velocity changes of the entry's playback records, note by note.
  static std::vector<std::pair<int, int>> Playback(const EXENTRY& entry) {
    std::vector<std::pair<int, int>> changes;
    for (const EDTPerformanceData& p :
         testkit::EntryDetailsAs<EDTPerformanceData>(kTagPerformanceData, entry.entryNumber))
      changes.emplace_back(p.keyChange, p.velocityChange);
    return changes;
  }
};

// Runs the same fifth under both font layouts, because the diamond's character depends on the
// layout while playback, flags and undo do not.
TEST_F(HarmonicsTest, AFifthGetsADiamondAndSoundsTheHarmonic) {
  struct Row {
    const char* what;
    bool standard;
    uint32_t diamond;
  } rows[] = {{"another music font", false, 0xF04F}, {"the standard music-font layout", true, 0xE0E1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build("<d4 a4>/h r/h", row.standard);
    // Counted after Build, so the difference further down is the work of Go alone.
    const size_t steps = finale_standin::UndoSteps().size();
    Go({.mode = kHarmonicsFourthsFifths, .playback = true});
    const EXENTRY entry = First();
    ASSERT_EQ(+entry.noteCount, 2) << "nothing added";
    const auto diamond = Notehead(entry, 1);
    ASSERT_TRUE(diamond.has_value());
    EXPECT_EQ(+diamond->sizePercent, 100);
    EXPECT_EQ(+diamond->hOffset, 0);
    EXPECT_EQ(+diamond->character, row.diamond);
    // The lower note is the stopped one and keeps its plain notehead; the diamond belongs to the
    // upper note.
    EXPECT_FALSE(Notehead(entry, 0).has_value());
    // 19 semitones are an octave and a fifth, 12 + 7, which takes D4 to A5. A silenced note has
    // -127 in both key and velocity.
    EXPECT_EQ(Playback(entry), (std::vector<std::pair<int, int>>{{19, 0}, {-127, -127}}))
        << "D4 sounds a twelfth higher, A4 is silent";
    // Both flags must be set, since they announce the two kinds of record the run has attached to
    // the entry.
    EXPECT_EQ(entry.flags & (kEntryHasPerformanceData | kEntryHasNoteDetails),
              kEntryHasPerformanceData | kEntryHasNoteDetails);
    EXPECT_TRUE(boxes_.empty()) << "no message";
    ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
    EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Harmonics");
    EXPECT_NE(Tools.HarmonicsForm, nullptr) << "the dialog stays open";
    StopPluginAndDialogs();
  }
}

// With the sounding pitch written as a real note, playback changes its method: both chord notes
// are silenced and the new note plays at its own pitch, instead of the lower note being
// transposed.
TEST_F(HarmonicsTest, TheSoundingPitchIsAddedSmallAndInParentheses) {
  Build("<d4 a4>/h r/h");
  Go({.mode = kHarmonicsFourthsFifths, .addSound = true, .size = u"60", .parenthesize = true});
  const EXENTRY entry = First();
  ASSERT_EQ(+entry.noteCount, 3);
  const EXNOTE& d = entry.notes[0];
  const EXNOTE& added = entry.notes[2];
  // Displacement counts scale steps: D4 to D5 is 7, D5 to A5 is 4 more, together 11.
  EXPECT_EQ(+added.displacement, d.displacement + 11) << "A5";
  EXPECT_EQ(+added.alteration, 0);
  // The added note takes over just the masked bits of the lower note. Equality also demands that
  // all its other flag bits are 0.
  EXPECT_EQ(+added.flags, d.flags & 0xE1800000u);
  // Detail records find their note by ID, so the added note needs one of its own before its size
  // can be stored.
  EXPECT_NE(+added.noteID, 0);
  EXPECT_EQ(Playback(entry), (std::vector<std::pair<int, int>>{{-127, -127}, {-127, -127}}))
      << "D and A silent; A5, which has no record, sounds";
  const auto small = Notehead(entry, 2);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(+small->sizePercent, 60);
  EXPECT_EQ(+small->hOffset, 0) << "with A5 the stem points down";
  EXPECT_EQ(+small->character, 0u);

  const std::vector<EDTArticulationAssign> assigned =
      testkit::EntryDetailsAs<EDTArticulationAssign>(kTagArticulationAssign, entry.entryNumber);
  // Two assignments, the left parenthesis first; the loop below pairs them with the expected
  // values by position.
  ASSERT_EQ(assigned.size(), 2u);
  EXPECT_EQ(entry.flags & kEntryHasArticulations, kEntryHasArticulations);
  struct Expected {
    uint32_t character;
    int hOffset;
  } expected[] = {{'(', -24}, {')', 11}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "left" : "right");
    EXPECT_EQ(+assigned[k].hOffset, 0) << "A5 shows no accidental";
    // An assignment holds just the number of its definition, so the character and offsets are read
    // from the definition record under that number.
    const auto def = testkit::OtherAs<EDTArticulationDefinition2012>(kTagArticulationDef,
                                                                     static_cast<uint16_t>(assigned[k].definition));
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(+def->mainChar, expected[k].character);
    EXPECT_EQ(+def->altChar, expected[k].character);
    EXPECT_EQ(+def->size, 14);
    EXPECT_EQ(+def->altSize, 14);
    EXPECT_EQ(+def->flags, 144);
    EXPECT_EQ(+def->mainHOffset, expected[k].hOffset);
    EXPECT_EQ(+def->altHOffset, expected[k].hOffset);
    EXPECT_EQ(+def->mainVOffset, -4);
    EXPECT_EQ(+def->altVOffset, -4);
  }
}

// What each choice takes and leaves.
TEST_F(HarmonicsTest, WhichEntriesAreTakenAndWhatTheyGet) {
  // Each row is one score and one set of choices. The pairs f4 against f#4 and the sixth c4 ab4
  // show that interval 4 depends on the quality of the interval while 6 also accepts a minor one.
  struct Row {
    const char* what;
    std::string music;
    Choices choices;
    int notesAfter;        // note count of the first entry afterwards
    std::optional<uint32_t> character;  // of note 1; none: no record
    int hOffset;           // of note 1's record
    // Compared only in rows that add a note. For <d5 a5> as a whole note the diamond is at 6 and
    // the added note at 10.
    int addedOffset = 0;   // of the added note's record
  } rows[] = {
      {"an octave in mode 0 adds nothing", "<c4 c5>/h r/h",
       {.mode = kHarmonicsTheoretical, .addSound = true}, 2, 0xF04F, 0},
      {"interval 4 takes a perfect fourth", "<c4 f4>/h r/h", {.mode = kHarmonicsOneInterval, .interval = u"4"}, 2,
       0xF04F, 0},
      {"... but not an augmented one", "<c4 f#4>/h r/h", {.mode = kHarmonicsOneInterval, .interval = u"4"}, 2,
       std::nullopt, 0},
      {"interval 6 takes any sixth", "<c4 ab4>/h r/h", {.mode = kHarmonicsOneInterval, .interval = u"6"}, 2, 0xF04F,
       0},
      {"three notes are never a harmonic", "<c4 g4 c5>/h r/h", {.mode = kHarmonicsAllIntervals}, 3, std::nullopt, 0},
      {"a whole note with its stem up: the diamond moves left", "<d4 a4>/w", {}, 2, 0xF04F, -6},
      {"a whole note with its stem down: the diamond moves right", "<d5 a5>/w", {}, 2, 0xF04F, 6},
      {"\"Percentage\" that is no number is 60", "<d4 a4>/h r/h", {.addSound = true, .size = u"6o"}, 3, 0xF04F, 0},
      {"the added note of a chord whose stem points up sits left", "<g3 d4>/h r/h", {.addSound = true}, 3, 0xF04F, 0,
       -2},
      {"a whole note: the added note moves away from the diamond", "<d5 a5>/w", {.addSound = true, .size = u"50"}, 3,
       0xF04F, 6, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build(row.music);
    // A row without a character expects the message. Its answer is prepared before Go because the
    // box comes up while the click is being handled.
    if (!row.character) AnswerBox(u"OkBtn");
    Go(row.choices);
    const EXENTRY entry = First();
    EXPECT_EQ(+entry.noteCount, row.notesAfter);
    const auto upper = Notehead(entry, 1);
    EXPECT_EQ(upper.has_value(), row.character.has_value());
    // Both sides are tested before they are dereferenced, so a mismatch reported by the line above
    // does not end in reading an empty optional.
    if (upper && row.character) {
      EXPECT_EQ(+upper->character, *row.character);
      EXPECT_EQ(+upper->hOffset, row.hOffset);
    }
    // Three notes alone do not prove an addition: the row with <c4 g4 c5> starts with three and
    // has addSound off.
    if (row.notesAfter == 3 && row.choices.addSound) {
      const auto added = Notehead(entry, 2);
      ASSERT_TRUE(added.has_value());
      // The one row that asks for 50 gets 50; the others use 60, either as typed or as the
      // fallback for "6o".
      EXPECT_EQ(+added->sizePercent, row.choices.size == u"50" ? 50 : 60);
      EXPECT_EQ(+added->hOffset, row.addedOffset);
    }
    // The message when nothing was taken.
    EXPECT_EQ(boxes_, row.character ? std::vector<std::u16string>{} : std::vector<std::u16string>{kNothingFound});
    // The list collects across runs, so without this the message of one row would count against
    // the next.
    boxes_.clear();
    StopPluginAndDialogs();
  }
}

// Overwrite off keeps a notehead the note already has; playback and the
// added note are made all the same.
TEST_F(HarmonicsTest, AnExistingNoteheadIsKeptWithoutOverwrite) {
  struct Row {
    const char* what;
    bool overwrite;
    bool entryFlag;  // the entry's flag announces its note records
  } rows[] = {{"keep", false, true},
              {"overwrite", true, true},
              {"keep, the flag missing", false, false},
              {"overwrite, the flag missing", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const bool overwrite = row.overwrite;
    Build("<d4 a4>/h r/h");
    std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
    // The rows that skip this leave a notehead record on an entry that does not announce it. The
    // run must still find that record, or it would replace or double it.
    if (row.entryFlag) cell[0].flags |= kEntryHasNoteDetails;
    // The result replaces the local copy, and the note ID and entry number used for the record
    // below are read from it.
    cell = finale_standin::SetCell(1, 1, 0, cell);
    EDTNoteheadMods2012 cross{};
    cross.noteID = cell[0].notes[1].noteID;
    cross.sizePercent = 100;
    cross.character = 0xF0C0;
    testkit::PutRecordAs(kTagNoteheadMods, finale_standin::EntryDetailKey(cell[0].entryNumber), cross);
    Go({.overwrite = overwrite, .addSound = true});
    const EXENTRY entry = First();
    EXPECT_EQ(+Notehead(entry, 1)->character, overwrite ? 0xF04Fu : 0xF0C0u);
    // Counted by hand because Notehead stops at its first match and would hide a duplicate.
    int upperRecords = 0;
    for (const EDTNoteheadMods2012& mod :
         testkit::EntryDetailsAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber))
      if (mod.noteID == entry.notes[1].noteID) ++upperRecords;
    EXPECT_EQ(upperRecords, 1) << "updated, not doubled";
    EXPECT_EQ(+entry.noteCount, 3);
    // One playback record for each of the two chord notes, also in the rows where the old notehead
    // is kept.
    EXPECT_EQ(Playback(entry).size(), 2u);
    StopPluginAndDialogs();
  }
}

// Under the 2004 accidental logic the added note's record is written alone:
// the lower note, which has none, gets no empty record of size 0.
TEST_F(HarmonicsTest, UnderThe2004AccidentalLogicOnlyTheAddedNoteGetsItsSize) {
  Build("<d4 a4>/h r/h");
  // Written after Build and before Go, so the setting is already in the score when the run starts.
  std::vector<uint8_t> logic(12, 0);
  logic[0] = 1;
  finale_standin::PutRecord(MakeExtag('o', 't', '2', '2'), finale_standin::OtherKey(0xFFFE), logic);
  Go({.mode = kHarmonicsFourthsFifths, .addSound = true, .size = u"60", .parenthesize = false});
  const EXENTRY entry = First();
  ASSERT_EQ(+entry.noteCount, 3);
  EXPECT_FALSE(Notehead(entry, 0).has_value()) << "the lower note has no record";
  ASSERT_TRUE(Notehead(entry, 1).has_value());
  EXPECT_EQ(+Notehead(entry, 1)->sizePercent, 100) << "the diamond";
  ASSERT_TRUE(Notehead(entry, 2).has_value());
  EXPECT_EQ(+Notehead(entry, 2)->sizePercent, 60);
  // The total is the diamond plus the added note. It would also reveal a stray record whose ID
  // matches no note, which the lookups above cannot see.
  EXPECT_EQ(testkit::EntryDetailsAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber).size(), 2u);
}

// A harp harmonic: a single note with the circle of the standard music font.
// The circle marks it: no diamond; the octave above sounds, added small.
TEST_F(HarmonicsTest, AHarpHarmonicSoundsTheOctaveAndGetsNoDiamond) {
  // Set up by hand instead of through Build, because the circle has to be in the score before the
  // plug-in starts.
  testkit::ScoreBuilder().Measures(1).Staff("Harp").Layer(1, "c4/h r/h").Build();
  std::vector<std::u16string> fonts = finale_standin::FontTable();
  fonts[0] = u"Bravura";
  finale_standin::SetFontTable(fonts);
  EDTArticulationDefinition2012 circle{};
  circle.mainChar = 0xE614;
  // Stored under number 1, the number the assignment below refers to; the two must stay the same.
  testkit::PutRecordAs(kTagArticulationDef, finale_standin::OtherKey(1), circle);
  EDTArticulationAssign assign{};
  assign.definition = 1;
  // Attached to entry number 1, the first entry of the score just built, which is the c4.
  testkit::PutRecordAs(kTagArticulationAssign, finale_standin::EntryDetailKey(1), assign);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  finale_standin::SetLanguage(finale_standin::Language::English);
  testkit::StartLinkedPlugin(kStandardHostVersion);

  Go({.mode = kHarmonicsTheoretical, .addSound = true, .parenthesize = false, .harp = true});
  const EXENTRY entry = First();
  ASSERT_EQ(+entry.noteCount, 2);
  // Seven scale steps make an octave. A single note has no upper note to measure from, so the
  // harmonic is reckoned from the note itself.
  EXPECT_EQ(+entry.notes[1].displacement, entry.notes[0].displacement + 7) << "C5";
  EXPECT_FALSE(Notehead(entry, 0).has_value()) << "no diamond";
  const auto added = Notehead(entry, 1);
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(+added->sizePercent, 60);
  EXPECT_EQ(+added->character, 0u);
  EXPECT_EQ(Playback(entry), (std::vector<std::pair<int, int>>{{-127, -127}})) << "C4 silent, C5 sounds";
  // Notehead looks only for the IDs of existing notes, so a record with ID 0 needs this separate
  // pass.
  for (const EDTNoteheadMods2012& mod :
       testkit::EntryDetailsAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber))
    EXPECT_NE(+mod.noteID, 0) << "no record for a note without its ID";
}

// Follows the values through a whole cycle: run, close, open again, run once more, reset.
TEST_F(HarmonicsTest, TheDialogKeepsItsValuesAndGoesBackToItsDefaults) {
  Build("<d4 a4>/h r/h");
  THarmonicsForm* form = Open();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), u"QD Harmonics 3.00rc10");
  // The size field is usable only while an added note is asked for; it is enabled once AddSound
  // has been checked and disabled again by the reset.
  EXPECT_FALSE(form->Percentage->Enabled());
  EXPECT_EQ(Plugin.ModelessForms.size(), 1u);
  // The user types an interval and a size that are no numbers: they run as
  // 0 and 60, and nothing has 0 steps.
  AnswerBox(u"OkBtn");
  Go({.mode = kHarmonicsOneInterval, .interval = u"x", .addSound = true, .size = u"7x"});
  EXPECT_EQ(boxes_, std::vector<std::u16string>{kNothingFound});
  // The values are already stored after the run, while the dialog is still open.
  EXPECT_EQ(win_standin::RegistryString(u"Software\\BRELIMOR", u"HarmonicsForm").has_value(), true);
  // The old pointer is not used after this. The form leaves both Tools and the list of modeless
  // forms, and the next Open supplies a new pointer.
  form->Close();
  win_standin::Pump();
  EXPECT_EQ(Tools.HarmonicsForm, nullptr);
  EXPECT_TRUE(Plugin.ModelessForms.empty());

  // Opened again, it shows the values of the last Go; they run as they did.
  form = Open();
  ASSERT_NE(form, nullptr);
  // The text comes back exactly as typed, not as the number it ran as. Inputs() turns it into 0
  // and 60 each time.
  EXPECT_EQ(form->Interval->Text(), u"x");
  EXPECT_EQ(form->Percentage->Text(), u"7x");
  EXPECT_TRUE(form->Percentage->Enabled());
  EXPECT_EQ(form->Inputs().interval, 0);
  EXPECT_EQ(form->Inputs().size, 60);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  // Clicked directly, since the Go helper would first overwrite the restored fields with its own
  // choices.
  vcl_standin::UserClick(form->HarmonicsGo);
  win_standin::Pump();
  EXPECT_EQ(boxes_, std::vector<std::u16string>{kNothingFound});

  // This button puts the defaults back into the controls: the "x" becomes 4 and the "7x" becomes
  // 60.
  vcl_standin::UserClick(form->BitBtn1);
  EXPECT_EQ(form->WorkOn->ItemIndex(), 0);
  EXPECT_EQ(form->Interval->Text(), u"4");
  EXPECT_EQ(form->Percentage->Text(), u"60");
  EXPECT_FALSE(form->AddSound->Checked());
  EXPECT_FALSE(form->Percentage->Enabled());
  EXPECT_TRUE(form->playback->Checked());
}

// Build and Open are tied to English, so the score, the start and the menu text are spelled out
// here.
TEST_F(HarmonicsTest, TheGermanDialog) {
  testkit::ScoreBuilder().Measures(1).Staff("Violine").Layer(1, "<d4 a4>/h r/h").Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  StartPluginIn(finale_standin::Language::German);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Flageolette..."));
  THarmonicsForm* form = Tools.HarmonicsForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), u"Flageolette 3.00rc10");
  EXPECT_EQ(form->WorkOn->Items()->Strings(0), u"alle &Obert\u00F6ne");
  EXPECT_EQ(form->HarmonicsGo->Caption(), u"&Los!");
  vcl_standin::UserClick(form->HarmonicsGo);
  win_standin::Pump();
  // The undo step keeps its English name in the German dialog too. That there is one also shows
  // that the untouched default choices run.
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Harmonics");
}

}  // namespace

namespace {

// After a run Go sends Finale the first tool's menu command, so that Finale
// has the focus back; the invocation that command makes returns at once.
// Then the music is redrawn.
TEST_F(HarmonicsTest, GoGivesFinaleItsFocusBackThroughTheFirstToolsCommand) {
  Build("<d4 a4>/h r/h");
  ASSERT_NE(Open(), nullptr);
  // Gives Go a command to send: the first menu item of the plug-in, whose ID the host has
  // assigned.
  Plugin.MyItemIDs[0] = static_cast<int32_t>(finale_standin::PluginItems()[0].commandId);
  // Counted after Open, because choosing the dialog from the menu goes through the plug-in as
  // well.
  const size_t invocations = finale_standin::Invocations().size();
  const size_t redraws = finale_standin::RedrawRequests().size();
  Go({});
  ASSERT_EQ(finale_standin::Invocations().size(), invocations + 1) << "the command reached the plug-in";
  // The flag is used up by the one invocation it was meant for; left set, it would swallow the
  // user's next menu command.
  EXPECT_FALSE(Plugin.ignorenextinvoke) << "and was let pass";
  EXPECT_EQ(GetFocus(), Host.hMainWindow);
  EXPECT_EQ(finale_standin::UndoSteps().size(), 1u) << "nothing ran again";
  ASSERT_EQ(finale_standin::RedrawRequests().size(), redraws + 1);
  // The redraw request names no region.
  EXPECT_FALSE(finale_standin::RedrawRequests().back().hasRegion);
  // Plugin is global, so the ID is cleared again for whatever runs next.
  Plugin.MyItemIDs[0] = 0;
}

}  // namespace

namespace {

// Cancelled at the progress display before the first measure: nothing
// changes, the mass edit ends cancelled, and as nothing was found the
// message still comes.
TEST_F(HarmonicsTest, ACancelBeforeAnyMeasureChangesNothingAndStillSaysNothingWasFound) {
  Build("<d4 a4>/h r/h");
  // A copy from before the run, whose flags and entry number are compared with the score
  // afterwards.
  const EXENTRY before = First();
  // Must be set before Go, as the progress display is called during the run; 1 stands for its
  // first call.
  finale_standin::CancelMassEditAtProgressCall(1);
  AnswerBox(u"OkBtn");
  Go({});
  EXPECT_EQ(boxes_, std::vector<std::u16string>{kNothingFound});
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  // The edit is opened and then ended as cancelled, rather than not being started at all.
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
  EXPECT_EQ(+First().flags, before.flags);
  EXPECT_TRUE(testkit::EntryDetailsAs<EDTNoteheadMods2012>(kTagNoteheadMods, before.entryNumber).empty());
  // Every edit opened must be closed again on the cancelled path too, so the depth is back at 0.
  EXPECT_EQ(finale_standin::OpenEditDepth(), 0);
}

}  // namespace
