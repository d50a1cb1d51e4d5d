// The playback tool's driver: the recognisers, ChangePitches, the
// questions, the articulations' playback notes, the marking pass with its
// duration changes, the remove mode and "&Play".
#include "tools/playback/playback.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/per_note_details.h"
#include "menu_driver.h"
#include "message_box_driver.h"
#include "model/smart_shapes.h"
#include "tools/playback/gliss_trill.h"
#include "tools/playback/midi_expressions.h"
#include "tools/common/playback_options.h"
#include "tools/common/playback_state.h"

namespace {

// These characters are recognised while GUsingStandardMusicFontLayout is false; with it true, '.'
// is no staccato. The tests that place them depend on that setting.
constexpr uint32_t kTrillChar = 0xD9, kStaccatoChar = '.', kOneStroke = '!', kTwoStrokes = '@', kThreeStrokes = 0xBE;

const std::u16string kNothingDone =
    u"Nothing done (no Smart Shapes or Articulations found for selected Zodov Ezaderir options, or no free layers)";

// Gives one value per note of the entry, in note order. A note without a stored change shows as 0,
// so an untouched two-note chord gives {0, 0} rather than an empty list.
std::vector<int> KeyChanges(const EXENTRY& entry) {
  TPerfData records;
  records.Load(entry);
  std::vector<int> changes;
  for (const EDTPerformanceData& r : records) changes.push_back(r.keyChange);
  return changes;
}

// The values are shifts of the notes' ends in EDU: -512 on a quarter of 1024 halves it.
std::vector<int> EndChanges(const EXENTRY& entry) {
  TPerfData records;
  records.Load(entry);
  std::vector<int> changes;
  for (const EDTPerformanceData& r : records) changes.push_back(r.endChange);
  return changes;
}

// Fixture for runs of the playback tool: a test builds a score, switches on options in
// run_.OptionValues, queues the answers to the expected boxes and calls Run. It then reads back
// the entries, performance data and MIDI expressions.
class PlaybackTest : public EngineTest {
 protected:
  // Loading the defaults first lets a test name just the options it changes. Tests that loop over
  // rows call Defaults again, since the previous row's options would otherwise stay on.
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityPlayback);
  }
  // The whole score on staff 1 is selected; a test that needs a measure behind the region calls
  // Select again with a smaller range.
  static void Build(const std::string& music, int measures = 1) {
    testkit::ScoreBuilder().Measures(measures).Staff("Violin").Layer(1, music).Build();
    Select(1, 0, measures, kEndOfMeasure, 1, 1);
  }
  // Definition `number` shows `character`; entry `index` of the measure
  // carries it as its next articulation.
  static void Articulate(int measure, int index, int number, uint32_t character) {
    EDTArticulationDefinition2012 definition{};
    definition.mainChar = character;
    testkit::PutRecordAs(kTagArticulationDef, finale_standin::OtherKey(static_cast<uint16_t>(number)), definition);
    // GetCell takes the layer counted from 0 and hands back entries that are edited here as a
    // local vector. The articulation flag reaches the document only through the SetCell below.
    std::vector<EXENTRY> cell = finale_standin::GetCell(1, static_cast<int16_t>(measure), 0);
    EXENTRY& entry = cell[static_cast<size_t>(index)];
    entry.flags |= kEntryHasArticulations;
    finale_standin::SetCell(1, static_cast<int16_t>(measure), 0, cell);
    EDTArticulationAssign assign{};
    assign.definition = static_cast<int16_t>(number);
    // Takes the first number that has no assignment yet, so several calls on one entry are stored
    // in call order: the first gets 0, the second 1. The tests with a trill and a tremolo on one
    // note rely on this.
    for (int16_t n = 0;; ++n)
      if (!testkit::EntryDetailAs<EDTArticulationAssign>(kTagArticulationAssign, entry.entryNumber, n)) {
        testkit::PutRecordAs(kTagArticulationAssign, finale_standin::EntryDetailKey(entry.entryNumber, n), assign);
        return;
      }
  }
  // Index and layer count from 0, unlike the measure. The result is a copy: after a run it has to
  // be fetched again, and changes to it need SetCell to reach the document.
  static EXENTRY Entry(int measure, int index, int layer = 0) {
    return finale_standin::GetCell(1, static_cast<int16_t>(measure), static_cast<int16_t>(layer))[static_cast<size_t>(
        index)];
  }
  // The hidden notes of layer 4: (position, length).
  static std::vector<std::pair<int32_t, int32_t>> PlaybackNotes(int measure) {
    std::vector<std::pair<int32_t, int32_t>> notes;
    // Layer index 3 is layer 4. The rests that fill the gaps between playback notes are skipped,
    // so the result's size is the number of notes or chords.
    for (const EXENTRY& e : finale_standin::GetCell(1, static_cast<int16_t>(measure), 3))
      if ((e.flags & kEntryHasNotes) != 0) notes.emplace_back(int32_t{e.position}, int32_t{e.actualDuration});
    return notes;
  }
  // Goes through the engine as the dialog's buttons would, with the mode choosing between apply,
  // remove and play. The result is 1 for a run that ended as done, even if it found nothing to
  // remove or was declined in Finale's alert.
  int Run(int mode) { return run_.Engine(kUtilityPlayback, 1, mode, true, true); }
};

TEST_F(PlaybackTest, ArticulationCharactersAreRecognisedPerFontLayout) {
  struct Row {
    uint32_t character;
    bool standard;
    std::vector<bool> kinds;  // staccato, trill, three strokes, two strokes, one stroke
  };
  // The same character can mean different things per layout: 0xE225 is one stroke in the standard
  // layout and nothing in the other, while '.' is the reverse case. 0x12E has '.' (0x2E) as its
  // low byte and still counts as a staccato in the other layout.
  const Row rows[] = {
      {0xE4A2, true, {true, false, false, false, false}},  {0xE4A3, true, {true, false, false, false, false}},
      {0xE566, true, {false, true, false, false, false}},  {0xE222, true, {false, false, true, false, false}},
      {0xE229, true, {false, false, true, false, false}},  {0xE221, true, {false, false, false, true, false}},
      {0xE226, true, {false, false, false, true, false}},  {0xE220, true, {false, false, false, false, true}},
      {0xE225, true, {false, false, false, false, true}},  {0xE225, false, {false, false, false, false, false}},
      {'.', false, {true, false, false, false, false}},    {0x12E, false, {true, false, false, false, false}},
      {0xD9, false, {false, true, false, false, false}},   {0xBE, false, {false, false, true, false, false}},
      {'@', false, {false, false, false, true, false}},    {'!', false, {false, false, false, false, true}},
      {'.', true, {false, false, false, false, false}},    {'a', false, {false, false, false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.character) + (row.standard ? " standard" : " other"));
    // The recognisers take just the character and read the layout from Host, so it must be set
    // before they are called.
    Host.GUsingStandardMusicFontLayout = row.standard;
    const uint32_t c = row.character;
    // All five are asked about each character, so a row also fails when a second recogniser claims
    // a character that belongs to another.
    EXPECT_EQ((std::vector<bool>{isStaccato(c), isTrill(c), isTrem(c), is16thTrem(c), is8thTrem(c)}), row.kinds);
  }
}

TEST_F(PlaybackTest, ChangePitchesShiftsTheNotesOfAKeyNumberOrAll) {
  struct Row {
    const char* name;
    // `from` is a key number, or 0 for every note. `restore` is a shift left by an earlier change,
    // which the call may replace.
    int from, to, restore;
    bool changed;
    std::vector<int> after;
  };
  // Middle C is 60 and the e is 64. From 60 to 72 stores the difference, 12, on the C alone; from
  // 0 there is no key to subtract, so the 5 itself is stored on both notes.
  const Row rows[] = {
      {"from 60: only middle C, to 72 - 60", 60, 72, 0, true, {12, 0}},
      {"from 0: every note gets the to value", 0, 5, 0, true, {5, 5}},
      {"no note of key number 61", 61, 72, 0, false, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("<c4 e4>/w");
    EXENTRY entry = Entry(1, 0);
    // The call marks the entry passed in, here a local copy. Its performance data flag must be set
    // exactly when something changed.
    EXPECT_EQ(ChangePitches(entry, row.from, row.to, 0, row.restore), row.changed);
    EXPECT_EQ(KeyChanges(entry), row.after);
    EXPECT_EQ((entry.flags & kEntryHasPerformanceData) != 0, row.changed);
  }
  Build("<c4 e4>/w");
  EXENTRY entry = Entry(1, 0);
  // The shift is set, not added: a second call with 5 leaves 5 and reports no change, where adding
  // would give 10.
  ASSERT_TRUE(ChangePitches(entry, 0, 5, 0, 0));
  EXPECT_FALSE(ChangePitches(entry, 0, 5, 0, 0)) << "the same shift again changes nothing";
  EXPECT_TRUE(ChangePitches(entry, 0, 0, 0, 5)) << "a restore of 5 takes it back";
  EXPECT_EQ(KeyChanges(entry), (std::vector<int>{0, 0}));
}

// Question 20 before anything is written; No ends the run as failed.
TEST_F(PlaybackTest, ManyEventsPerQuarterAreQuestionedFirst) {
  struct Row {
    const char* name;
    // Hairpins are measured by volumeChanges and bend glissandi by bendEvents; a count matters
    // only if its effect is switched on.
    int hairpins, volumeChanges, glissandi, fingered, events;
    bool asked;
  };
  // The limit is 30: 31 asks and 30 does not. The first two rows have no glissandi, so their 20
  // events play no part, and fingered glissandi do not use the event count at all.
  const Row rows[] = {
      {"hairpins at 31 per quarter", 1, 31, 0, 0, 20, true},
      {"hairpins at 30", 1, 30, 0, 0, 20, false},
      {"bend glissandi at 31 events", 0, 15, 1, 0, 31, true},
      {"fingered glissandi at 40 events: the resolution is not used", 0, 15, 1, 1, 40, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The score has no shapes or articulations, so a run that gets past the question ends in the
    // nothing-done report. Either way exactly one box appears, and its text tells which path was
    // taken.
    Build("c5/w");
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                        {{"hairpins", row.hairpins},
                         {"volumeChanges", row.volumeChanges},
                         {"glissandi", row.glissandi},
                         {"fingered", row.fingered},
                         {"bendEvents", row.events}}));
    boxes_.clear();
    AnswerBox(row.asked ? u"NoBtn" : u"OkBtn");
    Run(kPlaybackApply);
    ASSERT_EQ(boxes_.size(), 1u);
    // The compared beginning, with its last space, is 26 characters long.
    EXPECT_EQ(boxes_[0].substr(0, 26) == u"The number of changes was ", row.asked);
    if (!row.asked) {
      EXPECT_EQ(boxes_[0], kNothingDone);
    }
  }
}

TEST_F(PlaybackTest, GoOverATrilledQuarterWritesHiddenNotesAndHumanPlaybackMarkers) {
  Build("c5/q r/q r/h | c5/w", 2);
  // The region ends with measure 1, which leaves measure 2 to take the marker that switches Human
  // Playback on again.
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Articulate(1, 0, 1, kTrillChar);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}}));
  const size_t steps = finale_standin::UndoSteps().size();
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_EQ(PlaybackNotes(1).size(), 10u);
  // The loop covers rests as well as notes: everything the trill puts in layer 4 has to be hidden.
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, 3)) EXPECT_NE(e.flags & kEntryHidden, 0u);
  const EXENTRY written = Entry(1, 0);
  TPerfData records;
  records.Load(written);
  // The written note is silenced in favour of the hidden ones: its velocity goes down by 127, its
  // key by 126, and it ends 7 EDU early. The remove mode has to take this back.
  EXPECT_EQ((std::vector<int>{int{records[0].endChange}, int{records[0].keyChange}, int{records[0].velocityChange}}),
            (std::vector<int>{-7, -126, -127}));
  // However many passes the run makes, the user gets a single undo step.
  ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Playback");
  EXPECT_TRUE(finale_standin::MassEdits().back().ended);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
  // Human Playback goes off at the region's start and on after it.
  EXPECT_FALSE(Expressions(1).empty());
  EXPECT_FALSE(Expressions(2).empty());
}

TEST_F(PlaybackTest, TwoArticulationsAreHandledInTheOrderOfTheirAssignments) {
  // Articulate stores the trill as the note's first assignment and the tremolo as its second, and
  // the run must follow that order. Reversed, the tremolo would be the first to look for a free
  // layer.
  Build("c5/h r/h | r/w", 2);
  Articulate(1, 0, 1, kTrillChar);
  Articulate(1, 0, 2, kOneStroke);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}}));
  ASSERT_EQ(Run(kPlaybackApply), 1);
  // The trill fills layer 4; the tremolo finds layer 3 free after it.
  EXPECT_FALSE(PlaybackNotes(1).empty());
  // Layer index 2 is layer 3, the next one down once the trill has taken layer 4.
  std::vector<std::pair<int32_t, int32_t>> tremolo;
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, 2))
    if ((e.flags & kEntryHasNotes) != 0) tremolo.emplace_back(int32_t{e.position}, int32_t{e.actualDuration});
  // The half note is 2048 EDU long, and 2048 / 512 gives four repeats.
  ASSERT_EQ(tremolo.size(), 4u) << "a half note repeated every 512 EDU";
  EXPECT_EQ(tremolo[1], (std::pair<int32_t, int32_t>{512, 512}));
}

TEST_F(PlaybackTest, TremoloRatesFollowTheirStrokesOnAHalfNote) {
  struct Row {
    const char* name;
    uint32_t character;
    bool threeSlashesUnmeasured;
    int32_t step;
  };
  // The unit is a quarter, 1024, although the note is a half. One stroke divides it by 2 to 512,
  // two strokes by 4 to 256, three measured strokes by 8 to 128. Unmeasured, the step comes from
  // the trill speed instead.
  const Row rows[] = {
      {"one stroke: eighths (the unit is capped at a quarter)", kOneStroke, false, 512},
      {"two strokes: sixteenths", kTwoStrokes, false, 256},
      {"three strokes, measured", kThreeStrokes, false, 128},
      {"three strokes, unmeasured: the trill speed (85) with its parity (83)", kThreeStrokes, true, 83},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/h r/h");
    Articulate(1, 0, 1, row.character);
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                        {{"trills", 1}, {"threeSlashesUnmeasured", row.threeSlashesUnmeasured ? 1 : 0}}));
    ASSERT_EQ(Run(kPlaybackApply), 1);
    const auto notes = PlaybackNotes(1);
    // The checks below read up to the third note, so a shorter list has to end the test here.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[2].second, row.step);
    // The second note must end where the third begins, without gap or overlap.
    EXPECT_EQ(notes[1].first + notes[1].second, notes[2].first);
  }
}

// "Go" over a chord with a one-stroke tremolo: four copies of the chord in
// layer 4, each note marked as a playback note when the added notes are
// hidden, and left as the written chord's notes when they are shown.
TEST_F(PlaybackTest, TremoloCopiesOfAChordAreMarkedAsPlaybackNotesWhenHidden) {
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    Build("<c5 e5>/h r/h");
    Articulate(1, 0, 1, kOneStroke);
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}, {"hideNotes", hide ? 1 : 0}}));
    ASSERT_EQ(Run(kPlaybackApply), 1);
    std::vector<uint32_t> flags;
    for (const EXENTRY& e : finale_standin::GetCell(1, 1, 3))
      if ((e.flags & kEntryHasNotes) != 0)
        for (int i = 0; i < e.noteCount; ++i) flags.push_back(uint32_t{e.notes[i].flags});
    // Four copies of a two-note chord make eight note flags. They are compared whole, so any
    // further bit set on a shown note would fail too.
    EXPECT_EQ(flags, std::vector<uint32_t>(8, hide ? 0x00200000u : 0u));
  }
}

// The staccato shift stays with options 11 and 24; an articulated entry
// without a staccato loses a shift an earlier run left.
TEST_F(PlaybackTest, StaccatoNotesKeepTheirShiftAndOthersLoseAnOldOne) {
  Build("c5/q d5/q r/h");
  Articulate(1, 0, 1, kStaccatoChar);
  // '>' is none of the recognised characters, yet it makes the second note an articulated entry,
  // which is what has the run look at its old shift.
  Articulate(1, 1, 2, '>');
  EXENTRY plain = Entry(1, 1);
  // Stands in for an earlier run: the old shift is 48, the same value staccatoShift has below.
  // ChangePitches works on the local copy, so the entry is put back into its cell afterwards.
  ASSERT_TRUE(ChangePitches(plain, 0, 48, 0, 0));
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  cell[1] = plain;
  finale_standin::SetCell(1, 1, 0, cell);
  // Trills are switched on so that the entry pass runs, although no note here has a trill.
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                      {{"trills", 1}, {"shiftStaccato", 1}, {"staccatoShift", 48}}));
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_EQ(KeyChanges(Entry(1, 0)), std::vector<int>{48});
  EXPECT_EQ(KeyChanges(Entry(1, 1)), std::vector<int>{0});
}

// Options 21, 24 and 26 alone that change nothing: the run says so.
TEST_F(PlaybackTest, AMarkingPassThatChangesNothingSaysSo) {
  struct Row {
    const char* name;
    const char* option;
    bool staccato;
    bool changes;
  };
  // The rows with the same option differ only in whether a staccato is there, which shows that the
  // report follows from what was changed and not from the options chosen.
  const Row rows[] = {
      {"option 24 without a staccato note", "shiftStaccato", false, false},
      {"option 24 with one", "shiftStaccato", true, true},
      {"option 21 without a trill", "changeTrillKeys", false, false},
      {"option 26 over rests only", "alterDurations", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The duration option would shorten any plain note, so its row needs a measure of rests to
    // leave it nothing to do. string_view compares the text; == on the bare pointers would compare
    // addresses.
    Build(std::string_view(row.option) == "alterDurations" ? "r/w" : "c5/q d5/q r/h");
    if (row.staccato) Articulate(1, 0, 1, kStaccatoChar);
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{row.option, 1}}));
    boxes_.clear();
    // An answer is queued only where the report is expected; a row that changes something must end
    // without a box.
    if (!row.changes) AnswerBox(u"OkBtn");
    Run(kPlaybackApply);
    EXPECT_EQ(boxes_, row.changes ? std::vector<std::u16string>{} : std::vector<std::u16string>{kNothingDone});
    EXPECT_TRUE(Expressions(1).empty()) << "no Human Playback markers from the marking pass alone";
  }
}

// The duration pass: notes tied on or under a slur keep their length.
TEST_F(PlaybackTest, NotesTiedOnOrUnderASlurKeepTheirLength) {
  // Entries are numbered through the score: 1 and 2 are the tied c4s, 3 is d4, 4 e4, 5 f4 and 6
  // g4. The slur is attached to entries, so the last number of its ends is an entry number: it
  // runs from d4 to f4 across the barline.
  scoredoc::SmartShape slur;
  slur.number = 1;
  slur.type = 15;
  slur.entryAttached = true;
  slur.start = {1, 1, 3};
  slur.end = {1, 2, 5};
  slur.flags2 = 0x4000;
  testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, "c4/q~ c4/q d4/q e4/q | f4/h g4/h").SmartShape(slur).Build();
  for (int16_t measure : {1, 2}) {
    std::vector<EXENTRY> cell = finale_standin::GetCell(1, measure, 0);
    // The slur's two end entries get the smart shape flag by hand; the cell must then be stored
    // again.
    for (EXENTRY& entry : cell)
      if (entry.entryNumber == 3 || entry.entryNumber == 5) entry.flags2 |= kEntry2HasSmartShapes;
    finale_standin::SetCell(1, measure, 0, cell);
  }
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"alterDurations", 1}, {"durationPercent", 50}}));
  ASSERT_EQ(Run(kPlaybackApply), 1);
  // At 50 percent a quarter loses 512 and a half 1024. The first c4 is tied on and keeps its
  // length, but the second, where the tie ends, is shortened. Under the slur d4 and e4 stay whole,
  // while f4, the slur's last note, is shortened like g4 after it.
  struct Row {
    int measure, index;
    std::vector<int> ends;
  } rows[] = {{1, 0, {0}}, {1, 1, {-512}}, {1, 2, {0}}, {1, 3, {0}}, {2, 0, {-1024}}, {2, 1, {-1024}}};
  for (const Row& row : rows) {
    SCOPED_TRACE("m" + std::to_string(row.measure) + " i" + std::to_string(row.index));
    EXPECT_EQ(EndChanges(Entry(row.measure, row.index)), row.ends);
  }
}

// The entry pass writes no duration changes; the marking pass writes no
// playback notes: each walk calls only its own hooks.
TEST_F(PlaybackTest, EachWalkCallsOnlyItsOwnHooks) {
  // First the marking pass alone: the trill articulation is there, but the trills option is off,
  // so no note may appear in layer 4. The d5 has no articulation and is still shortened.
  Build("c5/q d5/q r/h");
  Articulate(1, 0, 1, kTrillChar);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"alterDurations", 1}, {"durationPercent", 50}}));
  boxes_.clear();
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_TRUE(PlaybackNotes(1).empty()) << "the marking pass writes no notes";
  EXPECT_EQ(EndChanges(Entry(1, 1)), std::vector<int>{-512});

  Build("c5/q d5/q r/h");
  Articulate(1, 0, 1, kTrillChar);
  // Clears alterDurations from the first half. durationPercent is set to 50 again below, which
  // shows that the percentage does nothing without that option.
  Defaults(kUtilityPlayback);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}, {"durationPercent", 50}}));
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_FALSE(PlaybackNotes(1).empty());
  EXPECT_EQ(EndChanges(Entry(1, 1)), std::vector<int>{0}) << "the entry pass changes no durations";
}

// A trill line whose writer finds no layer ends the run as failed.
TEST_F(PlaybackTest, AFailedTrillLineFailsTheRun) {
  // Every layer holds music, so the trill line has nowhere to put its notes.
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Violin")
      .Layer(1, "c5/w")
      .Layer(2, "c4/w")
      .Layer(3, "c4/w")
      .Layer(4, "c4/w")
      .SmartShape({.number = 1, .type = 14, .start = {1, 1, 0}, .end = {1, 1, 2048}})
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}}));
  boxes_.clear();
  // No declines to overwrite the occupied layer 4, and the search for another layer then fails; OK
  // closes that message.
  AnswerBox(u"NoBtn");
  AnswerBox(u"OkBtn");
  Run(kPlaybackApply);
  // Exactly two boxes: after a failed trill line the nothing-done report does not follow.
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], u"No more empty layers. Operation canceled.");
  // back() needs an element, so an empty list has to stop the test first.
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "the smart-shape pass ended as failed";
  EXPECT_TRUE(Expressions(1).empty()) << "no Human Playback markers";
}

// A writer that fails in the entry pass stops the walk: what the frame got
// before is saved, so a silenced note keeps its flag beside its playback
// notes. Here the trill fills layer 4 and the tremolo after it finds no layer.
TEST_F(PlaybackTest, AWriterFailingInTheEntryPassKeepsTheFramesChanges) {
  // Layers 1 to 3 are in use and layer 4 is the single free one: enough for the trill, but not for
  // the tremolo that follows on the same note.
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Violin")
      .Layer(1, "c5/h r/h")
      .Layer(2, "g4/w")
      .Layer(3, "g4/w")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Articulate(1, 0, 1, kTrillChar);
  Articulate(1, 0, 2, kOneStroke);
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}}));
  boxes_.clear();
  AnswerBox(u"OkBtn");
  Run(kPlaybackApply);
  // The trill's notes are already in layer 4 when the tremolo fails, so this message stands alone,
  // without the nothing-done report.
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"No more empty layers. Operation canceled."});
  EXPECT_FALSE(PlaybackNotes(1).empty());
  const EXENTRY first = Entry(1, 0);
  EXPECT_NE(first.flags & kEntryHasPerformanceData, 0u) << "the silenced note kept its flag";
  // The key change must be stored as well as the flag; without it the written c5 would sound
  // together with the playback notes.
  EXPECT_EQ(KeyChanges(first), std::vector<int>{-126});
}

TEST_F(PlaybackTest, RemoveTakesBackWhatGoWrote) {
  Build("c5/q r/q r/h | c5/w", 2);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Articulate(1, 0, 1, kTrillChar);
  // The options stay set for both runs: the remove mode uses them too, and trills is the effect
  // whose notes it looks for.
  ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}}));
  ASSERT_EQ(Run(kPlaybackApply), 1);
  ASSERT_FALSE(PlaybackNotes(1).empty());
  boxes_.clear();
  AnswerBox(u"YesBtn");
  ASSERT_EQ(Run(kPlaybackRemove), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Delete notes and rests from layer 4?"});
  // The whole cell must be gone, including the rests written around the notes.
  EXPECT_TRUE(finale_standin::GetCell(1, 1, 3).empty());
  EXPECT_EQ(KeyChanges(Entry(1, 0)), std::vector<int>{0}) << "the written note sounds again";
}

TEST_F(PlaybackTest, RemoveDescendsThroughPlaybackLayersOnly) {
  struct Row {
    const char* name;
    std::string layer4, layer3;
    // Button names in the order in which the boxes come up, the closing message included.
    std::vector<const char16_t*> answers;
    std::vector<std::u16string> asked;
    bool layer4Empty, layer3Empty;
  };
  const std::string hidden = "r/w@8000";
  // Layers are offered from 4 downwards. A No at layer 4 ends the descent, so layer 3 is never
  // asked about and the run reports that it found nothing. A No at layer 3 comes after layer 4 was
  // removed, so that report is left out. In the last row the visible g4 makes layer 4 the user's
  // own, and layer 3 was empty from the start.
  const Row rows[] = {
      {"both hidden, both Yes", hidden, hidden, {u"YesBtn", u"YesBtn"},
       {u"Delete notes and rests from layer 4?", u"Delete notes and rests from layer 3?"}, true, true},
      {"layer 3 No", hidden, hidden, {u"YesBtn", u"NoBtn"},
       {u"Delete notes and rests from layer 4?", u"Delete notes and rests from layer 3?"}, true, false},
      {"layer 4 No stops the descent", hidden, hidden, {u"NoBtn", u"OkBtn"},
       {u"Delete notes and rests from layer 4?", u"No playback effects or notes were found to remove"}, false, false},
      {"user music behind a hidden rest is not offered", "r/h@8000 g4/h", "", {u"OkBtn"},
       {u"No playback effects or notes were found to remove"}, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder builder;
    builder.Measures(1).Staff("Violin").Layer(1, "c5/w").Layer(4, row.layer4);
    if (!row.layer3.empty()) builder.Layer(3, row.layer3);
    builder.Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"trills", 1}}));
    boxes_.clear();
    for (const char16_t* answer : row.answers) AnswerBox(answer);
    // Declining, or finding nothing, still counts as a finished run.
    ASSERT_EQ(Run(kPlaybackRemove), 1);
    EXPECT_EQ(boxes_, row.asked);
    EXPECT_EQ(finale_standin::GetCell(1, 1, 3).empty(), row.layer4Empty);
    EXPECT_EQ(finale_standin::GetCell(1, 1, 2).empty(), row.layer3Empty);
  }
}

// The remove mode puts a bend centre at the start of every measure of every
// staff of the region (at the region's start position in its first measure)
// and, with "Reset to 64 at end?", the volume 64 at the region's start, also
// where it removed nothing; only a removal spares the "nothing found" message.
TEST_F(PlaybackTest, RemoveResetsEveryMeasureEvenWhereNothingWasRemoved) {
  using Event = std::tuple<int32_t, int, int>;  // position, status, value
  // Positions of 1024 are the region's start in measure 1; measure 2 is reset from position 0. A
  // bend of 8192 is the centre of the 14-bit range, stored as data1 0 and data2 64.
  const Event bendCentre{1024, kStatusPitchBend, 8192}, volume64{1024, kStatusController, 64},
      nextBendCentre{0, kStatusPitchBend, 8192};
  struct Row {
    const char* name;
    bool effects;  // a bend and a volume change inside the region on staff 1
    bool reset;
    std::vector<Event> firstMeasure, secondMeasure;  // of each staff
    std::vector<std::u16string> messages;
  };
  const Row rows[] = {
      {"effects removed", true, true, {bendCentre, volume64}, {nextBendCentre}, {}},
      {"nothing to remove", false, true, {bendCentre, volume64}, {nextBendCentre},
       {u"No playback effects or notes were found to remove"}},
      {"no volume reset asked for", true, false, {bendCentre}, {nextBendCentre}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("Violin").Layer(1, "c5/w | c5/w")
        .Staff("Cello", "bass").Layer(1, "c3/w | c3/w")
        .Build();
    // Both events lie inside the region: the volume at 2048 is behind its start at 1024 in measure
    // 1. Staff 2 gets neither, and must still end up with the same resets as staff 1.
    if (row.effects) {
      ASSERT_TRUE(CreateMidiExpression(1, 2, 512, kStatusPitchBend, 0, 70));
      ASSERT_TRUE(CreateMidiExpression(1, 1, 2048, kStatusController, kControllerVolume, 90));
    }
    Select(1, 1024, 2, kEndOfMeasure, 1, 2);
    Defaults(kUtilityPlayback);
    // Glissandi select the bends for removal and hairpins the volumes; resetAtEnd decides about
    // the 64.
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                        {{"glissandi", 1}, {"hairpins", 1}, {"resetAtEnd", row.reset ? 1 : 0}}));
    boxes_.clear();
    for (size_t i = 0; i < row.messages.size(); ++i) AnswerBox(u"OkBtn");
    ASSERT_EQ(Run(kPlaybackRemove), 1);
    EXPECT_EQ(boxes_, row.messages);
    for (int staff = 1; staff <= 2; ++staff) {
      SCOPED_TRACE(staff);
      for (int measure = 1; measure <= 2; ++measure) {
        std::vector<Event> list;
        // The lists are compared whole, so an old event left behind fails as surely as a missing
        // reset. A bend's value is data1 + 128 * data2, a controller's is data2 alone.
        for (const EDTMidiExpression& r : LoadMidiExpressions(staff, measure))
          list.emplace_back(int32_t{r.position}, int{r.status},
                            r.status == kStatusPitchBend ? r.data1 + 128 * r.data2 : int{r.data2});
        EXPECT_EQ(list, measure == 1 ? row.firstMeasure : row.secondMeasure) << "measure " << measure;
      }
    }
  }
}

TEST_F(PlaybackTest, PlayHasFinalePlayTheSelectionAndChangesNothing) {
  Build("c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w", 9);
  // The selection starts and ends inside the nine measures, so a request for the whole piece would
  // not pass for the right one.
  Select(5, 0, 8, kEndOfMeasure, 1, 1);
  // A dump of all nine measures, taken before the run, also catches changes outside the selection.
  const std::string before = scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 9);
  Run(kPlaybackPlay);
  ASSERT_EQ(finale_standin::PlaybackRequests().size(), 1u);
  EXPECT_EQ(int{finale_standin::PlaybackRequests()[0].firstMeasure}, 5);
  EXPECT_EQ(int{finale_standin::PlaybackRequests()[0].lastMeasure}, 8);
  EXPECT_EQ(scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 9), before);
}

// A glissando line bends towards the pitch its end shows: its end's
// vertical offset (7 units a semitone) corrects a target the line points
// away from, and a line with no entry to end on (or a nearly flat one)
// takes its direction from its ends alone. The ramp's last bend tells the
// target: 8192 + (target - 60) * 8192 / 12.
TEST_F(PlaybackTest, GlissandoLinesBendTowardsTheHeightOfTheirEnd) {
  struct Row {
    const char* name;
    bool attached;
    // The last number is an entry number on an attached line and a position in EDU on a free one.
    scoredoc::ShapeEnd end;
    int startHeight, endHeight;
    int lastBend;  // 0: no bend written
  };
  // The e is four semitones above the c, and 4 * 8192 / 12 is 2730, so the bend is 10922.
  const int toE = 8192 + 4 * 8192 / 12;
  // The line starts on c4, key 60. On notes, -70 is ten semitones down, counted from the e: 64 -
  // 10 = 54, six below the c. A free line falling by 21 counts from its start instead: 60 - 3 =
  // 57. Ending on a rest, 35 units give five semitones up. The last line rises 2 units, less than
  // a semitone, and writes nothing.
  const Row rows[] = {
      {"on notes, level: up to the e", true, {1, 1, 2}, 0, 0, toE},
      {"on notes, pointing down: down by its offset", true, {1, 1, 2}, 0, -70, 8192 - 6 * 8192 / 12},
      {"on notes, pointing up as the notes go: the e", true, {1, 1, 2}, 0, 14, toE},
      {"free, rising as the notes rise: the e", false, {1, 1, 1024}, 0, 21, toE},
      {"free, falling against the notes: three semitones down", false, {1, 1, 1024}, 0, -21, 8192 - 3 * 8192 / 12},
      {"free, ending on a rest: by its ends alone", false, {1, 1, 2048}, 0, 35, 8192 + 5 * 8192 / 12},
      {"free and nearly flat: nothing", false, {1, 1, 1024}, 10, 12, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Violin")
        .Layer(1, "c4/q e4/q r/h")
        .SmartShape({.number = 1,
                     .type = 25,
                     .entryAttached = row.attached,
                     .start = {1, 1, row.attached ? 1 : 0},
                     .end = row.end,
                     .startHeight = row.startHeight,
                     .endHeight = row.endHeight,
                     .flags2 = static_cast<uint16_t>(row.attached ? 0x4000 : 0)})
        .Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"glissandi", 1}}));
    boxes_.clear();
    if (row.lastBend == 0) AnswerBox(u"OkBtn");
    ASSERT_EQ(Run(kPlaybackApply), 1);
    // Looks for the bend farthest from the centre rather than the last record, so a return to 8192
    // behind the ramp does not hide the target. 0 means no bend was seen, which the flat line's
    // row expects.
    int farthest = 0;
    for (const EDTMidiExpression& r : LoadMidiExpressions(1, 1)) {
      const int value = r.data1 + 128 * r.data2;
      if (r.status == kStatusPitchBend && (farthest == 0 || std::abs(value - 8192) > std::abs(farthest - 8192)))
        farthest = value;
    }
    EXPECT_EQ(farthest, row.lastBend);
    EXPECT_EQ(boxes_, row.lastBend == 0 ? std::vector<std::u16string>{kNothingDone} : std::vector<std::u16string>{});
  }
}

// A trill line with "Change MIDI note number for trills/tremolos?" gives the
// note it starts on the key change from option 22 to 23 (from 0: every
// note), found by entry or by position, inside the region only.
TEST_F(PlaybackTest, ATrillLineChangesTheKeyOfTheNoteItStartsOn) {
  struct Row {
    const char* name;
    bool attached;
    // Entry number or position, depending on `attached`, as in the glissando test.
    scoredoc::ShapeEnd start;
    int from;
    std::vector<int> c4, d4;  // key changes of measure 1's notes
  };
  // The key to change to is not set here, so the rows rest on its default of 72. The c4 is 60 and
  // becomes 72 by a change of 12. The d4 is 62, so from 60 leaves it alone, while from 0 stores
  // the 72 itself, by the same rule as ChangePitches.
  const Row rows[] = {
      {"on the c, by entry", true, {1, 1, 1}, 60, {12}, {0}},
      {"on the c, by position", false, {1, 1, 0}, 60, {12}, {0}},
      {"on the d, from 60: not its key", true, {1, 1, 2}, 60, {0}, {0}},
      {"on the d, from 0: to the key of 72", true, {1, 1, 2}, 0, {0}, {72}},
      {"outside the region", false, {1, 2, 0}, 60, {0}, {0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(2)
        .Staff("Violin")
        .Layer(1, "c4/q d4/q r/h | c4/w")
        .SmartShape({.number = 1,
                     .type = 14,
                     .entryAttached = row.attached,
                     .start = row.start,
                     .end = row.start,
                     .flags2 = static_cast<uint16_t>(row.attached ? 0x4000 : 0)})
        .Build();
    // Measure 2 is left out of the region, and the last row's line starts there: its c4 has the
    // right key but must keep a change of 0.
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), {{"changeTrillKeys", 1}, {"trillKeyFrom", row.from}}));
    boxes_.clear();
    // The expected report follows from the table: when neither note of measure 1 changes, the run
    // has nothing to show and says so.
    const bool changed = row.c4 != std::vector<int>{0} || row.d4 != std::vector<int>{0};
    if (!changed) AnswerBox(u"OkBtn");
    Run(kPlaybackApply);
    EXPECT_EQ(KeyChanges(Entry(1, 0)), row.c4);
    EXPECT_EQ(KeyChanges(Entry(1, 1)), row.d4);
    EXPECT_EQ(KeyChanges(Entry(2, 0)), std::vector<int>{0});
    EXPECT_EQ(boxes_, changed ? std::vector<std::u16string>{} : std::vector<std::u16string>{kNothingDone});
  }
}

// With Human Playback on and not overridden, Finale's own alert asks first,
// in the program's language; No ends the run before anything is written.
TEST_F(PlaybackTest, HumanPlaybackIsAskedAboutInFinalesAlert) {
  const std::u16string english =
      u"Since Human Playback is on, this plug-in will have no effect unless you select to override Human Playback. "
      u"You will find this option on the tabsheet entitled 'More'.\n\nContinue anyway?";
  const std::u16string german =
      u"Da Human Playback angeschaltet ist, hat dieser Plug-In eigentlich keine Auswirkung. Sie sollten angeben, "
      u"dass Human Playback in diesem Bereich deaktiviert werden soll. Trotzdem fortfahren?";
  struct Row {
    const char* name;
    int year, language;
    const char* option;  // the effect switched on
    bool overridden, switchedOff;
    // Also tells whether the question is expected: nothing is queued for a row without an answer,
    // and no alert may appear.
    std::optional<int16_t> answer;  // none: not asked
    // Checked in the trill rows alone, since the score has a trill articulation but no hairpin or
    // glissando.
    bool written;
  };
  const Row rows[] = {
      {"trills, Yes", 2014, 0, "trills", false, false, kAlertAnswerYes, true},
      {"trills, No", 2014, 0, "trills", false, false, kAlertAnswerNo, false},
      {"in German", 2014, 1, "trills", false, false, kAlertAnswerNo, false},
      {"hairpins", 2014, 0, "hairpins", false, false, kAlertAnswerNo, false},
      {"glissandi", 2014, 0, "glissandi", false, false, kAlertAnswerNo, false},
      {"overridden", 2014, 0, "trills", true, false, std::nullopt, true},
      {"switched off in the document", 2014, 0, "trills", false, true, std::nullopt, true},
      {"a host before 2004", 2003, 0, "trills", false, false, std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/q r/q r/h");
    Articulate(1, 0, 1, kTrillChar);
    if (row.switchedOff) {
      // Human Playback counts as on when the document has no such record; this one switches it
      // off, and the question falls away.
      EDTHumanPlayback off{};
      off.switchedOff = 1;
      testkit::PutRecordAs(kTagHumanPlayback, finale_standin::OtherKey(1), off);
    }
    Host.FinaleVersion = row.year;
    Host.language = row.language;
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(),
                        {{row.option, 1}, {"overrideHumanPlayback", row.overridden ? 1 : 0}}));
    if (row.answer) finale_standin::QueueAlertAnswer(*row.answer);
    // The list of alerts grows from row to row, so only those added after this count belong to the
    // current run.
    const size_t alerts = finale_standin::Alerts().size();
    boxes_.clear();
    ASSERT_EQ(Run(kPlaybackApply), 1) << "No ends the run as done";
    std::vector<std::u16string> asked;
    for (size_t i = alerts; i < finale_standin::Alerts().size(); ++i) asked.push_back(finale_standin::Alerts()[i].text);
    if (row.answer) {
      EXPECT_EQ(asked, std::vector<std::u16string>{row.language == 1 ? german : english});
    } else {
      EXPECT_TRUE(asked.empty());
    }
    if (std::string_view(row.option) == "trills") {
      EXPECT_EQ(!PlaybackNotes(1).empty(), row.written);
    }
    // The question goes through Finale's alert and not the tool's own boxes. For hairpins and
    // glissandi there is nothing in the score to play, so a run that went on after the No would
    // show the nothing-done report here.
    EXPECT_TRUE(boxes_.empty()) << "not even the report";
  }
}

// Hairpins from the menu: the crescendo's volume ramp from 64 to 127, 64 set
// at the start of the piece and again after the hairpin, one undo step.
TEST_F(PlaybackTest, HairpinsFromTheMenuBecomeVolumeRamps) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Violin")
      .Layer(1, "c5/h c5/h | c5/h c5/h")
      .SmartShape({.number = 1, .type = 3, .start = {1, 1, 1024}, .end = {1, 1, 3072}})
      .Build();
  StartPluginIn(finale_standin::Language::English);
  // The region ends with measure 1, yet the reset belongs to the next entry, in measure 2: it is
  // written behind the region's end.
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD Play&back..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ShowPage(*dialog, 1);
  // Hairpins are the one option set in the dialog; the changes per quarter, the 64 at the start
  // and the reset come from the defaults.
  SetCheck(*dialog, RowField(PlaybackOptionRows(), "hairpins"), true);
  const size_t steps = finale_standin::UndoSteps().size();
  ClickButton(*dialog, u"Go");
  std::vector<std::pair<int32_t, int>> ramp;
  int atStart = 0;
  for (const EDTMidiExpression& r : LoadMidiExpressions(1, 1)) {
    // Human Playback markers and other events are none of the ramp's business; volume records
    // alone are compared.
    if (r.status != kStatusController || r.data1 != kControllerVolume) continue;
    if (r.position >= 1024) ramp.emplace_back(int32_t{r.position}, int{r.data2});
    if (r.position == 0 && r.data2 == 64) ++atStart;
  }
  std::vector<std::pair<int32_t, int>> expected;
  // 15 changes per quarter give a step of 1024 / 15 = 68 and 2048 / 68 = 30 intervals, so 31
  // records. The second is 64 + 63 / 30 = 66 at 1092, and the last is 127 at 3064.
  for (int k = 0; k < 31; ++k) expected.emplace_back(1024 + 68 * k, 64 + (127 - 64) * k / 30);
  EXPECT_EQ(ramp, expected);
  EXPECT_EQ(atStart, 1);
  std::vector<std::pair<int32_t, int>> after;
  for (const EDTMidiExpression& r : LoadMidiExpressions(1, 2)) after.emplace_back(int32_t{r.position}, int{r.data2});
  EXPECT_EQ(after, (std::vector<std::pair<int32_t, int>>{{512, 64}})) << "the reset, into the next note";
  ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Playback");
  StopPluginAndDialogs();
}

// The tool's own messages in German.
TEST_F(PlaybackTest, ItsMessagesAreInGermanForGermanUsers) {
  struct Row {
    const char* name;
    // An empty string leaves the layer out; layer3 is used for layers 2 and 3 alike, so that one
    // field can block both.
    std::string layer4, layer3;
    int mode;
    RowValues options;
    std::vector<const char16_t*> answers;
    std::vector<std::u16string> texts;
  };
  const std::u16string noFreeLayer = u"Abbruch: keine freien Ebenen mehr.";
  const std::u16string nothingDone =
      u"Nichts getan (keine Intelligenten Zeichen oder Artikulationszeichen entsprechend der Zodov "
      u"Ezaderir-Einstellungen gefunden, oder keine freien Ebenen)";
  const std::u16string nothingToRemove =
      u"Es wurden keine Playback-Effekte oder -Noten gefunden, die entfernt werden sollten";
  // In the row without a free layer three boxes follow one another: No refuses to overwrite layer
  // 4, the search then finds layers 2 and 3 full, and since nothing was written the nothing-done
  // report closes the run. In the last row the No leaves nothing removed, so the remove mode's
  // report follows.
  const Row rows[] = {
      {"nothing done", "", "", kPlaybackApply, {{"glissandi", 1}}, {u"OkBtn"}, {nothingDone}},
      {"many events", "", "", kPlaybackApply, {{"hairpins", 1}, {"volumeChanges", 31}}, {u"NoBtn"},
       {u"Die Anzahl der \u00C4nderungen pro Viertelnote ist auf einen hohen Wert gesetzt worden (>30). Das erzeugt "
        u"viele MIDI-Events, was die Wiedergabe beeintr\u00E4chtigen kann. Sind Sie sicher?"}},
      {"no free layer", "g4/w", "g4/w", kPlaybackApply, {{"trills", 1}}, {u"NoBtn", u"OkBtn", u"OkBtn"},
       {u"Die Ebene f\u00FCr die Wiedergabenoten, Ebene 4, ist nicht leer (vielleicht enth\u00E4lt sie bereits Noten "
        u"von vorheriger Anwendung dieses Plug-Ins). W\u00E4hlen Sie Ja, um existierende Noten in der Ebene "
        u"ganztaktig zu l\u00F6schen und zu \u00FCberschreiben; w\u00E4hlen Sie Nein, um den Vorgang abzubrechen.",
        noFreeLayer, nothingDone}},
      {"nothing to remove", "", "", kPlaybackRemove, {{"trills", 1}}, {u"OkBtn"}, {nothingToRemove}},
      {"a playback layer to delete", "r/w@8000", "", kPlaybackRemove, {{"trills", 1}}, {u"NoBtn", u"OkBtn"},
       {u"Noten und Pausen in Ebene 4 entfernen?", nothingToRemove}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder builder;
    builder.Measures(1).Staff("Violin").Layer(1, "c5/q r/q r/h");
    if (!row.layer3.empty()) builder.Layer(2, row.layer3).Layer(3, row.layer3);
    if (!row.layer4.empty()) builder.Layer(4, row.layer4);
    builder.Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    // Each row has the trill, but it matters just where the trills option is on; the glissando and
    // hairpin rows find nothing of their kind.
    Articulate(1, 0, 1, kTrillChar);
    Host.language = 1;
    Defaults(kUtilityPlayback);
    ASSERT_TRUE(SetRows(run_.OptionValues, PlaybackOptionRows(), row.options));
    boxes_.clear();
    for (const char16_t* answer : row.answers) AnswerBox(answer);
    Run(row.mode);
    // Texts, number and order of the boxes are compared at once, so an English message or an extra
    // box fails the row.
    EXPECT_EQ(boxes_, row.texts);
  }
}

}  // namespace
