// Pitches Used, first page: the list of the pitches a passage sounds in the
// info window and the "Bells Used" chart written into a measure, from the
// menu the way the user runs them, and a table of what the list says.
#include "tools/notes/pitches_used.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/info_form.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "menu_driver.h"

namespace {

namespace fs = finale_standin;

// Positions of the first page's options. Run uses them as indexes into OptionValues and Choose as
// indexes into the dialog's FieldControls, so one number serves both ways of running the tool.
constexpr int kOctaves = 0;
constexpr int kEnharmonicsApart = 1;
constexpr int kNoteheadsApart = 2;
// 0 asks for the list in the info window, 1 for the chart.
constexpr int kCreate = 3;
constexpr int kChartMeasure = 4;
constexpr int kMeasurePerNotehead = 5;
constexpr int kOctavesFrom = 6;
constexpr int kHarmonica = 7;

// The ampersand marks the menu's access key. The undo step is named without it and without the
// dots.
constexpr char16_t kMenuItem[] = u"QD Pitches Used, H&andbells, Harmonica...";

// Without an info window the result is empty, so a missing window shows up as a failed comparison
// and not as a crash.
std::vector<std::u16string> InfoLines() {
  std::vector<std::u16string> lines;
  if (Plugin.FInfoForm == nullptr) return lines;
  TStrings* memo = Plugin.FInfoForm->Memo1->Lines();
  for (int i = 0; i < memo->Count(); ++i) lines.emplace_back(memo->Strings(i).c_str());
  return lines;
}

// Gives the note of an entry a notehead character.
void PutNotehead(int32_t entry, int character) {
  EDTNoteheadMods2012 head{};
  // The record finds its note by ID. The tests give noteheads only to entries with a single note.
  head.noteID = 1;
  head.character = static_cast<uint32_t>(character);
  testkit::PutRecordAs(kTagNoteheadMods, fs::EntryDetailKey(entry, 0), head);
}

// (definition character, horizontal, vertical) of the entry's articulations.
std::vector<std::tuple<uint32_t, int, int>> Brackets(int32_t entry) {
  std::vector<std::tuple<uint32_t, int, int>> found;
  for (const auto& assign : testkit::EntryDetailsAs<EDTArticulationAssign>(kTagArticulationAssign, entry)) {
    const auto definition = testkit::OtherAs<EDTArticulationDefinition2012>(kTagArticulationDef,
                                                                            static_cast<uint16_t>(assign.definition));
    // An assignment whose definition cannot be loaded is reported with character 0 and not
    // skipped, so it still breaks the comparison with the expected brackets.
    found.emplace_back(definition ? definition->mainChar : 0u, assign.hOffset, assign.vOffset);
  }
  return found;
}

// Fixture with two ways into the tool: Run sets the option values and calls the engine directly,
// while OpenFromMenu and Choose go through the menu and the dialog. Build supplies the
// three-measure score for both and leaves the passage selected.
class PitchesUsedTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    // The form hangs on the global Plugin and would outlive the test. The pointer is cleared too,
    // since tests take nullptr to mean that no info window was opened.
    delete Plugin.FInfoForm;
    Plugin.FInfoForm = nullptr;
    EngineTest::TearDown();
  }
  // One staff: `music` in measure 1, measures 2 and 3 empty (or `second`).
  static void Build(const std::string& music, const std::string& second = "") {
    testkit::ScoreBuilder()
        .Measures(3)
        .Staff("Bells")
        .Layer(1, music + " | " + (second.empty() ? "r/w" : second) + " | r/w")
        .Build();
    // Only measure 1 is selected, so the chart measure 2 lies outside the counted passage. A test
    // that wants more must select again after Build.
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
  // A run of the first page: the list unless `change` asks for the chart.
  int Run(const std::function<void(TOptionValues&)>& change = nullptr) {
    // run_ is kept between calls, so the options are set afresh here and change is applied last. A
    // test therefore names only what differs from these values, and nothing from an earlier run in
    // a loop carries over.
    TOptionValues& o = run_.OptionValues;
    o[kOctaves].Value = 1;
    o[kEnharmonicsApart].Value = 1;
    o[kNoteheadsApart].Value = 0;
    o[kCreate].Value = 0;
    o[kChartMeasure].Value = 2;
    o[kMeasurePerNotehead].Value = 1;
    o[kOctavesFrom].Text = "C#5";
    // Text and number must name the same pitch: C#5 is 73 when C4 is 60.
    o[kOctavesFrom].Value = 73;
    o[kHarmonica].Value = 0;
    if (change) change(o);
    return run_.Engine(kUtilityPitchesUsed, 1, 1, true, true);
  }
  static void Chart(TOptionValues& o) { o[kCreate].Value = 1; }
  // Throws where a test would use ASSERT, because GoogleTest's ASSERT macros work only in
  // functions returning void and this one returns the dialog.
  static TDActOpt& OpenFromMenu() {
    StartPluginIn(fs::Language::English);
    if (!ChooseMenuItem(kMenuItem)) throw std::logic_error("no menu item");
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog == nullptr) throw std::logic_error("no options dialog");
    return *dialog;
  }
  static void Choose(TDActOpt& dialog, int field, int item) {
    vcl_standin::UserSelectRadio(dynamic_cast<TRadioGroup*>(dialog.FieldControls[field]), item);
    // Lets the messages caused by the click be handled before the test goes on.
    win_standin::Pump();
  }
};

// The second c4 adds nothing, while C# and Db count separately because enharmonics are kept apart:
// four notes, three pitches. The value 1 in the first field raises the octave number, so c4 is
// listed as C5.
TEST_F(PitchesUsedTest, FromTheMenuTheListShowsEachSpellingOnceInTheInfoWindow) {
  Build("c4/q c#4/q db4/q c4/q");
  const std::string before = testkit::MusicOf(1, 1);
  TDActOpt& dialog = OpenFromMenu();
  SetText(dialog, kOctaves, u"1");
  SetCheck(dialog, kEnharmonicsApart, true);
  SetCheck(dialog, kNoteheadsApart, false);
  Choose(dialog, kCreate, 0);
  ClickButton(dialog, u"Go");

  ASSERT_NE(Plugin.FInfoForm, nullptr);
  EXPECT_EQ(std::u16string(Plugin.FInfoForm->lbTitle->Caption().c_str()), u"List Of Pitches Used");
  EXPECT_TRUE(Plugin.FInfoForm->Visible());
  EXPECT_EQ(InfoLines(), std::vector<std::u16string>{u"C5  C#5  Db5   (3 pitches)"});
  EXPECT_EQ(testkit::MusicOf(1, 1), before);
  EXPECT_EQ(testkit::MusicOf(1, 2), "r/w") << "the list writes no chart";
  EXPECT_TRUE(fs::UndoSteps().empty()) << "nor any undo step";
}

TEST_F(PitchesUsedTest, TheListNamesOctavesSpellingsAndNoteheadKinds) {
  struct Case {
    const char* name;
    std::string music;
    std::function<void(TOptionValues&)> change;
    std::vector<int> noteheads;  // entry 1, 2 ... : character (0 none)
    std::vector<std::u16string> lines;
  };
  // With enharmonics together, C#4 and Db4 become one pitch under the name met first. In the long
  // list a name and its two spaces take 4 characters: twelve names make 48, the thirteenth makes
  // 52 and passes 50, so B6 starts a new line.
  const Case cases[] = {
      {"enharmonics together: the spelling met first", "c4/q c#4/q db4/q c4/q",
       [](TOptionValues& o) { o[kEnharmonicsApart].Value = 0; }, {}, {u"C5  C#5   (2 pitches)"}},
      {"below middle C", "b3/w", nullptr, {}, {u"B4   (1 pitches)"}},
      {"a double flat", "ebb4/w", nullptr, {}, {u"Ebb5   (1 pitches)"}},
      {"option 0 moves the octave numbers", "c4/h c5/h", [](TOptionValues& o) { o[kOctaves].Value = -1; }, {},
       {u"C3  C4   (2 pitches)"}},
      {"a long list wraps after 50 characters",
       "c4/e d4/e e4/e f4/e g4/e a4/e b4/e c5/e | d5/e e5/e f5/e g5/e a5/e b5/e",
       nullptr, {},
       {u"C5  D5  E5  F5  G5  A5  B5  C6  D6  E6  F6  G6  A6  ", u"B6   (14 pitches)"}},
      {"noteheads 79 and 225 are one kind", "c4/q d4/q e4/q f4/q",
       [](TOptionValues& o) { o[kNoteheadsApart].Value = 1; }, {0, 79, 225, 0},
       {u"Standard Notehead:", u"C5  F5   (2 pitches)", u"Notehead #79:", u"D5  E5   (2 pitches)"}},
      {"without option 2 the noteheads do not count", "c4/q d4/q e4/q f4/q", nullptr, {0, 79, 225, 0},
       {u"C5  D5  E5  F5   (4 pitches)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Music with a bar line is split at " | ", three characters long, because Build takes the two
    // measures separately. Build selects only the first, so the selection is widened to both.
    const size_t bar = c.music.find(" | ");
    if (bar == std::string::npos) {
      Build(c.music);
    } else {
      Build(c.music.substr(0, bar), c.music.substr(bar + 3));
      Select(1, 0, 2, kEndOfMeasure, 1, 1);
    }
    // Entry numbers start at 1 in the order of the music, so index i belongs to entry i + 1. A 0
    // in the table leaves the entry without a notehead record.
    for (size_t i = 0; i < c.noteheads.size(); ++i)
      if (c.noteheads[i] != 0) PutNotehead(static_cast<int32_t>(i + 1), c.noteheads[i]);
    ASSERT_EQ(Run(c.change), 1);
    EXPECT_EQ(InfoLines(), c.lines);
  }
}

// Chart of the same four notes through the dialog: three quarters, since the repeated c4 is
// written once. C#4 and Db4 share one key of the keyboard, so the pair is bracketed and C4 is not.
TEST_F(PitchesUsedTest, TheChartWritesOneQuarterPerPitchWithBracketsAroundOneKeysSpellings) {
  Build("c4/q c#4/q db4/q c4/q");
  TDActOpt& dialog = OpenFromMenu();
  SetCheck(dialog, kEnharmonicsApart, true);
  SetCheck(dialog, kNoteheadsApart, false);
  Choose(dialog, kCreate, 1);
  SetText(dialog, kChartMeasure, u"2");
  ClickButton(dialog, u"Go");

  EXPECT_EQ(Plugin.FInfoForm, nullptr) << "the chart opens no info window";
  const std::vector<EXENTRY> chart = fs::GetCell(1, 2, 0);
  ASSERT_EQ(chart.size(), 3u);
  const std::pair<int, int> spelled[] = {{0, 0}, {0, 1}, {1, -1}};  // C4, C#4, Db4
  for (size_t i = 0; i < chart.size(); ++i) {
    SCOPED_TRACE(i);
    // A quarter is 1024, so the entries must follow one another without gaps at 0, 1024 and 2048.
    EXPECT_EQ(+chart[i].position, static_cast<int32_t>(1024 * i));
    EXPECT_EQ(+chart[i].duration, 1024);
    ASSERT_EQ(+chart[i].noteCount, 1);
    // The unary plus promotes the fields to int, which makes the pair the same type as spelled[i].
    EXPECT_EQ(std::make_pair(+chart[i].notes[0].displacement, +chart[i].notes[0].alteration), spelled[i]);
    EXPECT_EQ(chart[i].notes[0].flags & kNoteShowAccidental, i == 0 ? 0u : kNoteShowAccidental);
  }
  EXPECT_TRUE(Brackets(chart[0].entryNumber).empty());
  // The document's music font is Maestro, which hangs the brackets 24 EVPU
  // lower: "(" at (-58, -30 + 24) before the accidental, ")" at (44, -28 + 24).
  using B = std::tuple<uint32_t, int, int>;
  // The opening bracket belongs to the first spelling of the key and the closing one to the last,
  // so neither entry carries both.
  EXPECT_EQ(Brackets(chart[1].entryNumber), std::vector<B>{B('(', -58, -6)});
  EXPECT_EQ(Brackets(chart[2].entryNumber), std::vector<B>{B(')', 44, -4)});

  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(2, spec));
  // Comparing with the whole mask requires both parts of it to be set; a test for nonzero would
  // accept just one.
  EXPECT_EQ(+spec.flags12 & 0x4018, 0x4018);
  EXPECT_EQ(+spec.flags12 & 0x00C0, 0);
  EXPECT_EQ(+spec.word26, 100);
  // The host lays the chart measure out again over the chart alone.
  EXPECT_EQ(fs::ExecutedMenuItems(), (std::vector<int32_t>{33005, 33000, 33017, 12106}));
  EREGION region{};
  EREGION document{};
  // Measure 1 was selected before the run. Afterwards the region covers the chart measure instead.
  FX_GetCurERegions(&region, &document, kVersionCurrent);
  EXPECT_EQ(region.start.measure, 2);
  EXPECT_EQ(region.end.measure, 2);
  // The whole chart has to be one undo step, so that the single Undo below turns measure 2 back
  // into a rest.
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Pitches Used, Handbells, Harmonica"});
  ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(testkit::MusicOf(1, 2), "r/w");
}

// The music of the chart measure without the flag words the chart sets.
std::string ChartPitches() { return std::regex_replace(testkit::MusicOf(1, 2), std::regex("@[0-9a-f]+"), ""); }

// A note stores its steps from the key's tonic and its alteration against the
// key signature: the chart writes the concert pitches it counted in the
// chart measure's key, and a second run over the chart and the music finds
// the same pitches again.
TEST_F(PitchesUsedTest, TheChartWritesTheConcertPitchesInTheStepsOfTheChartMeasuresKey) {
  struct Case {
    const char* key;
    std::string music;
    std::string chart;
    // One value per chart entry, in chart order and not in the order of the music. Its length is
    // also the expected number of entries.
    std::vector<bool> accidentalShown;
  };
  // The chart runs upwards by sound, so in C# major b#4 (72) comes before c#5 (73). An accidental
  // is shown only where the note departs from the signature: in G major f4 needs one and f#4 does
  // not.
  const Case cases[] = {
      {"C major", "d5/q g5/q b5/q a5/q", "d5/q g5/q a5/q b5/q", {false, false, false, false}},
      {"G major", "d5/q g5/q b5/q a5/q", "d5/q g5/q a5/q b5/q", {false, false, false, false}},
      {"G major", "f4/q f#4/q c5/q g5/q", "f4/q f#4/q c5/q g5/q", {true, false, false, false}},
      {"F major", "bb4/q f4/q c5/q e4/q", "e4/q f4/q bb4/q c5/q", {false, false, false, false}},
      {"C# major", "c#5/q e#4/q g#4/q b#4/q", "e#4/q g#4/q b#4/q c#5/q", {false, false, false, false}},
      {"C# major", "d5/q c4/q", "c4/q d5/q", {true, true}},
      {"Cb major", "cb5/q fb4/q gb4/q bb4/q", "fb4/q gb4/q bb4/q cb5/q", {false, false, false, false}},
      {"A minor", "a4/q g#4/q c5/q e5/q", "g#4/q a4/q c5/q e5/q", {true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.music);
    // Built directly because the fixture's Build takes no key.
    testkit::ScoreBuilder().Measures(3).Key(c.key).Staff("Bells").Layer(1, c.music + " | r/w | r/w").Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    TDActOpt& dialog = OpenFromMenu();
    SetCheck(dialog, kEnharmonicsApart, true);
    SetCheck(dialog, kNoteheadsApart, false);
    Choose(dialog, kCreate, 1);
    SetText(dialog, kChartMeasure, u"2");
    ClickButton(dialog, u"Go");
    // The plug-in is stopped in every pass, since OpenFromMenu starts it again for the next key.
    StopPluginAndDialogs();
    EXPECT_EQ(ChartPitches(), c.chart);
    const std::vector<EXENTRY> chart = fs::GetCell(1, 2, 0);
    ASSERT_EQ(chart.size(), c.accidentalShown.size());
    for (size_t i = 0; i < chart.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((chart[i].notes[0].flags & kNoteShowAccidental) != 0, c.accidentalShown[i]);
    }

    // The selection now includes the chart itself, so its pitches are counted along with the music
    // they came from. A pitch read back wrongly from the chart would appear as an additional
    // entry.
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    // Measure 2 is no longer empty and the tool asks before overwriting. The answer must be queued
    // before the run.
    fs::QueueAlertAnswer(IDYES);
    ASSERT_EQ(Run(Chart), 1);
    EXPECT_EQ(ChartPitches(), c.chart) << "the second run";
  }
}

// Two pitches an octave apart share one entry when they are high enough. Steps count from c4 as 0
// and 7 make an octave, so c6 is 14 and c7 is 21.
TEST_F(PitchesUsedTest, TheChartDrawsAnOctaveInTheEntryOfItsLowerNote) {
  Build("c6/h c7/h");
  ASSERT_EQ(Run(Chart), 1);
  const std::vector<EXENTRY> chart = fs::GetCell(1, 2, 0);
  ASSERT_EQ(chart.size(), 1u);
  ASSERT_EQ(+chart[0].noteCount, 2);
  EXPECT_EQ(+chart[0].notes[0].displacement, 14);
  EXPECT_EQ(+chart[0].notes[1].displacement, 21);
  EXPECT_TRUE(Brackets(chart[0].entryNumber).empty()) << "one spelling of the key";

  // Below the octave threshold (C#5 as written, an octave lower in the
  // chart's sounding octave) each key keeps its own entry.
  Build("c4/h c5/h");
  // The written threshold 73 is 61 an octave lower, and c4 at 60 lies just below it, so c4 and c5
  // are not joined.
  ASSERT_EQ(Run(Chart), 1);
  EXPECT_EQ(fs::GetCell(1, 2, 0).size(), 2u) << testkit::MusicOf(1, 2);
}

// Only d4 has notehead 79. The standard notes fill the chart measure 2, and the special kind goes
// into the measure after it.
TEST_F(PitchesUsedTest, EachNoteheadKindGetsAMeasureOfItsOwnAndItsNotehead) {
  Build("c4/q d4/q e4/q f4/q");
  PutNotehead(2, 79);
  ASSERT_EQ(Run([](TOptionValues& o) {
              Chart(o);
              o[kNoteheadsApart].Value = 1;
              o[kEnharmonicsApart].Value = 0;
            }),
            1);
  const std::vector<EXENTRY> standard = fs::GetCell(1, 2, 0);
  const std::vector<EXENTRY> special = fs::GetCell(1, 3, 0);
  ASSERT_EQ(standard.size(), 3u);  // C, E, F
  ASSERT_EQ(special.size(), 1u);   // D
  // The chart's entries have numbers of their own, so the notehead must have been written again
  // for the new entry; the record on entry 2 of the music would not be found here.
  const auto head = testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, special[0].entryNumber);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(+head->character & 0xFF, 79u);
  EXPECT_FALSE(testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, standard[0].entryNumber).has_value());
  EREGION region{};
  EREGION document{};
  FX_GetCurERegions(&region, &document, kVersionCurrent);
  // The region left behind covers both chart measures.
  EXPECT_EQ(std::make_pair(+region.start.measure, +region.end.measure), std::make_pair(2, 3));
}

// The layout commands depend on the host's year: 2013 goes without 33000 and 2003 runs none. The
// chart is written in all three cases.
TEST_F(PitchesUsedTest, OlderHostsLayTheChartOutWithTheCommandsTheyHave) {
  const std::pair<int, std::vector<int32_t>> cases[] = {
      {2014, {33005, 33000, 33017, 12106}}, {2013, {33005, 33017, 12106}}, {2003, {}}};
  for (const auto& [year, commands] : cases) {
    SCOPED_TRACE(year);
    Build("c4/w");
    Host.FinaleVersion = year;
    // The list of executed commands keeps growing over the loop, so the part added by this run is
    // cut out from here.
    const size_t before = fs::ExecutedMenuItems().size();
    ASSERT_EQ(Run(Chart), 1);
    EXPECT_EQ(std::vector<int32_t>(fs::ExecutedMenuItems().begin() + static_cast<std::ptrdiff_t>(before),
                                   fs::ExecutedMenuItems().end()),
              commands);
    EXPECT_EQ(Pitches(1, 2), std::vector<int>{60});
  }
}

// Three refusals that must each show one alert and leave measure 2 as it was: the user answers No,
// the passage has only rests, or measure 4 is asked for in a score of three.
TEST_F(PitchesUsedTest, TheChartRefusesWithFinalesAlerts) {
  struct Case {
    const char* name;
    std::string music;
    std::string second;
    int measure;
    std::u16string alert;
  };
  const Case cases[] = {
      {"music in the chart measure, No", "c4/w", "g4/w", 2, u"Measure 2 is not enpty. Overwrite?"},
      {"no notes", "r/w", "", 2, u"No notes were found."},
      {"a measure beyond the document", "c4/w", "", 4, u"The specified measure does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.music, c.second);
    const std::string before = testkit::MusicOf(1, 2);
    // Alerts add up over the cases, so the count is taken before the run and must rise by exactly
    // one.
    const size_t alerts = fs::Alerts().size();
    fs::QueueAlertAnswer(IDNO);
    ASSERT_EQ(Run([&](TOptionValues& o) {
                Chart(o);
                o[kChartMeasure].Value = c.measure;
              }),
              1);
    // Run returns 1 for a refusal as well, so the cancelled mass edit is what tells a failed run
    // from a successful one.
    EXPECT_TRUE(fs::MassEdits().back().endedCancelled) << "the run failed";
    ASSERT_EQ(fs::Alerts().size(), alerts + 1);
    EXPECT_EQ(fs::Alerts().back().text, c.alert);
    EXPECT_EQ(testkit::MusicOf(1, 2), before);
  }
  // Yes replaces the music.
  Build("c4/w", "g4/w");
  // With Yes the same situation goes through: g4 (67) in measure 2 gives way to the chart's c4
  // (60), and the edit is not cancelled.
  fs::QueueAlertAnswer(IDYES);
  ASSERT_EQ(Run(Chart), 1);
  EXPECT_FALSE(fs::MassEdits().back().endedCancelled);
  EXPECT_EQ(Pitches(1, 2), std::vector<int>{60});
}

}  // namespace
