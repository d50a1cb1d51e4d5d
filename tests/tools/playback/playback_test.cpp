// The playback tool's driver: the recognisers, ChangePitches, the
// questions, the articulations' playback notes, the marking pass with its
// duration changes, the remove mode and "&Play".
#include "tools/playback/playback.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/per_note_details.h"
#include "message_box_driver.h"
#include "model/smart_shapes.h"
#include "tools/playback/gliss_trill.h"
#include "tools/playback/midi_expressions.h"
#include "tools/playback/playback_state.h"

namespace {

constexpr int kGlissandi = 0, kFingered = 2, kBendEvents = 6, kHairpins = 7, kVolumeChanges = 8, kResetAtEnd = 9,
              kTrills = 11, kThreeSlashes = 12, kHideNotes = 18, kOverride = 20, kChangeTrillKeys = 21,
              kShiftStaccato = 24, kStaccatoShift = 25, kAlterDurations = 26, kPercentage = 27;
constexpr uint32_t kTrillChar = 0xD9, kStaccatoChar = '.', kOneStroke = '!', kTwoStrokes = '@', kThreeStrokes = 0xBE;

const std::u16string kNothingDone =
    u"Nothing done (no Smart Shapes or Articulations found for selected Zodov Ezaderir options, or no free layers)";

std::vector<int> KeyChanges(const EXENTRY& entry) {
  TPerfData records;
  records.Load(entry);
  std::vector<int> changes;
  for (const EDTPerformanceData& r : records) changes.push_back(r.keyChange);
  return changes;
}

std::vector<int> EndChanges(const EXENTRY& entry) {
  TPerfData records;
  records.Load(entry);
  std::vector<int> changes;
  for (const EDTPerformanceData& r : records) changes.push_back(r.endChange);
  return changes;
}

class PlaybackTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityPlayback);
  }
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
    std::vector<EXENTRY> cell = finale_standin::GetCell(1, static_cast<int16_t>(measure), 0);
    EXENTRY& entry = cell[static_cast<size_t>(index)];
    entry.flags |= kEntryHasArticulations;
    finale_standin::SetCell(1, static_cast<int16_t>(measure), 0, cell);
    EDTArticulationAssign assign{};
    assign.definition = static_cast<int16_t>(number);
    for (int16_t n = 0;; ++n)
      if (!testkit::EntryDetailAs<EDTArticulationAssign>(kTagArticulationAssign, entry.entryNumber, n)) {
        testkit::PutRecordAs(kTagArticulationAssign, finale_standin::EntryDetailKey(entry.entryNumber, n), assign);
        return;
      }
  }
  static EXENTRY Entry(int measure, int index, int layer = 0) {
    return finale_standin::GetCell(1, static_cast<int16_t>(measure), static_cast<int16_t>(layer))[static_cast<size_t>(
        index)];
  }
  // The hidden notes of layer 4: (position, length).
  static std::vector<std::pair<int32_t, int32_t>> PlaybackNotes(int measure) {
    std::vector<std::pair<int32_t, int32_t>> notes;
    for (const EXENTRY& e : finale_standin::GetCell(1, static_cast<int16_t>(measure), 3))
      if ((e.flags & kEntryHasNotes) != 0) notes.emplace_back(int32_t{e.position}, int32_t{e.actualDuration});
    return notes;
  }
  int Run(int mode) { return run_.Engine(kUtilityPlayback, 1, mode, true, true); }
};

TEST_F(PlaybackTest, ArticulationCharactersAreRecognisedPerFontLayout) {
  struct Row {
    uint32_t character;
    bool standard;
    std::vector<bool> kinds;  // staccato, trill, three strokes, two strokes, one stroke
  };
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
    Host.GUsingStandardMusicFontLayout = row.standard;
    const uint32_t c = row.character;
    EXPECT_EQ((std::vector<bool>{isStaccato(c), isTrill(c), isTrem(c), is16thTrem(c), is8thTrem(c)}), row.kinds);
  }
}

TEST_F(PlaybackTest, ChangePitchesShiftsTheNotesOfAKeyNumberOrAll) {
  struct Row {
    const char* name;
    int from, to, restore;
    bool changed;
    std::vector<int> after;
  };
  const Row rows[] = {
      {"from 60: only middle C, to 72 - 60", 60, 72, 0, true, {12, 0}},
      {"from 0: every note gets the to value", 0, 5, 0, true, {5, 5}},
      {"no note of key number 61", 61, 72, 0, false, {0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("<c4 e4>/w");
    EXENTRY entry = Entry(1, 0);
    EXPECT_EQ(ChangePitches(entry, row.from, row.to, 0, row.restore), row.changed);
    EXPECT_EQ(KeyChanges(entry), row.after);
    EXPECT_EQ((entry.flags & kEntryHasPerformanceData) != 0, row.changed);
  }
  Build("<c4 e4>/w");
  EXENTRY entry = Entry(1, 0);
  ASSERT_TRUE(ChangePitches(entry, 0, 5, 0, 0));
  EXPECT_FALSE(ChangePitches(entry, 0, 5, 0, 0)) << "the same shift again changes nothing";
  EXPECT_TRUE(ChangePitches(entry, 0, 0, 0, 5)) << "a restore of 5 takes it back";
  EXPECT_EQ(KeyChanges(entry), (std::vector<int>{0, 0}));
}

// Question 20 before anything is written; No ends the run as failed.
TEST_F(PlaybackTest, ManyEventsPerQuarterAreQuestionedFirst) {
  struct Row {
    const char* name;
    int hairpins, volumeChanges, glissandi, fingered, events;
    bool asked;
  };
  const Row rows[] = {
      {"hairpins at 31 per quarter", 1, 31, 0, 0, 20, true},
      {"hairpins at 30", 1, 30, 0, 0, 20, false},
      {"bend glissandi at 31 events", 0, 15, 1, 0, 31, true},
      {"fingered glissandi at 40 events: the resolution is not used", 0, 15, 1, 1, 40, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/w");
    Defaults(kUtilityPlayback);
    run_.OptionValues[kHairpins].Value = row.hairpins;
    run_.OptionValues[kVolumeChanges].Value = row.volumeChanges;
    run_.OptionValues[kGlissandi].Value = row.glissandi;
    run_.OptionValues[kFingered].Value = row.fingered;
    run_.OptionValues[kBendEvents].Value = row.events;
    boxes_.clear();
    AnswerBox(row.asked ? u"NoBtn" : u"OkBtn");
    Run(kPlaybackApply);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].substr(0, 26) == u"The number of changes was ", row.asked);
    if (!row.asked) {
      EXPECT_EQ(boxes_[0], kNothingDone);
    }
  }
}

TEST_F(PlaybackTest, GoOverATrilledQuarterWritesHiddenNotesAndHumanPlaybackMarkers) {
  Build("c5/q r/q r/h | c5/w", 2);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Articulate(1, 0, 1, kTrillChar);
  run_.OptionValues[kTrills].Value = 1;
  const size_t steps = finale_standin::UndoSteps().size();
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_EQ(PlaybackNotes(1).size(), 10u);
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, 3)) EXPECT_NE(e.flags & kEntryHidden, 0u);
  const EXENTRY written = Entry(1, 0);
  TPerfData records;
  records.Load(written);
  EXPECT_EQ((std::vector<int>{int{records[0].endChange}, int{records[0].keyChange}, int{records[0].velocityChange}}),
            (std::vector<int>{-7, -126, -127}));
  ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Playback");
  EXPECT_TRUE(finale_standin::MassEdits().back().ended);
  EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled);
  // Human Playback goes off at the region's start and on after it.
  EXPECT_FALSE(Expressions(1).empty());
  EXPECT_FALSE(Expressions(2).empty());
}

TEST_F(PlaybackTest, TwoArticulationsAreHandledInTheOrderOfTheirAssignments) {
  Build("c5/h r/h | r/w", 2);
  Articulate(1, 0, 1, kTrillChar);
  Articulate(1, 0, 2, kOneStroke);
  run_.OptionValues[kTrills].Value = 1;
  ASSERT_EQ(Run(kPlaybackApply), 1);
  // The trill fills layer 4; the tremolo finds layer 3 free after it.
  EXPECT_FALSE(PlaybackNotes(1).empty());
  std::vector<std::pair<int32_t, int32_t>> tremolo;
  for (const EXENTRY& e : finale_standin::GetCell(1, 1, 2))
    if ((e.flags & kEntryHasNotes) != 0) tremolo.emplace_back(int32_t{e.position}, int32_t{e.actualDuration});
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
    run_.OptionValues[kTrills].Value = 1;
    run_.OptionValues[kThreeSlashes].Value = row.threeSlashesUnmeasured ? 1 : 0;
    ASSERT_EQ(Run(kPlaybackApply), 1);
    const auto notes = PlaybackNotes(1);
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[2].second, row.step);
    EXPECT_EQ(notes[1].first + notes[1].second, notes[2].first);
  }
}

// The staccato shift stays with options 11 and 24; an articulated entry
// without a staccato loses a shift an earlier run left.
TEST_F(PlaybackTest, StaccatoNotesKeepTheirShiftAndOthersLoseAnOldOne) {
  Build("c5/q d5/q r/h");
  Articulate(1, 0, 1, kStaccatoChar);
  Articulate(1, 1, 2, '>');
  EXENTRY plain = Entry(1, 1);
  ASSERT_TRUE(ChangePitches(plain, 0, 48, 0, 0));
  std::vector<EXENTRY> cell = finale_standin::GetCell(1, 1, 0);
  cell[1] = plain;
  finale_standin::SetCell(1, 1, 0, cell);
  run_.OptionValues[kTrills].Value = 1;
  run_.OptionValues[kShiftStaccato].Value = 1;
  run_.OptionValues[kStaccatoShift].Value = 48;
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_EQ(KeyChanges(Entry(1, 0)), std::vector<int>{48});
  EXPECT_EQ(KeyChanges(Entry(1, 1)), std::vector<int>{0});
}

// Options 21, 24 and 26 alone that change nothing: the run says so.
TEST_F(PlaybackTest, AMarkingPassThatChangesNothingSaysSo) {
  struct Row {
    const char* name;
    int option;
    bool staccato;
    bool changes;
  };
  const Row rows[] = {
      {"option 24 without a staccato note", kShiftStaccato, false, false},
      {"option 24 with one", kShiftStaccato, true, true},
      {"option 21 without a trill", kChangeTrillKeys, false, false},
      {"option 26 over rests only", kAlterDurations, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(row.option == kAlterDurations ? "r/w" : "c5/q d5/q r/h");
    if (row.staccato) Articulate(1, 0, 1, kStaccatoChar);
    Defaults(kUtilityPlayback);
    run_.OptionValues[row.option].Value = 1;
    boxes_.clear();
    if (!row.changes) AnswerBox(u"OkBtn");
    Run(kPlaybackApply);
    EXPECT_EQ(boxes_, row.changes ? std::vector<std::u16string>{} : std::vector<std::u16string>{kNothingDone});
    EXPECT_TRUE(Expressions(1).empty()) << "no Human Playback markers from the marking pass alone";
  }
}

// The duration pass: notes tied on or under a slur keep their length.
TEST_F(PlaybackTest, NotesTiedOnOrUnderASlurKeepTheirLength) {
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
    for (EXENTRY& entry : cell)
      if (entry.entryNumber == 3 || entry.entryNumber == 5) entry.flags2 |= kEntry2HasSmartShapes;
    finale_standin::SetCell(1, measure, 0, cell);
  }
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  run_.OptionValues[kAlterDurations].Value = 1;
  run_.OptionValues[kPercentage].Value = 50;
  ASSERT_EQ(Run(kPlaybackApply), 1);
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
  Build("c5/q d5/q r/h");
  Articulate(1, 0, 1, kTrillChar);
  run_.OptionValues[kAlterDurations].Value = 1;
  run_.OptionValues[kPercentage].Value = 50;
  boxes_.clear();
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_TRUE(PlaybackNotes(1).empty()) << "the marking pass writes no notes";
  EXPECT_EQ(EndChanges(Entry(1, 1)), std::vector<int>{-512});

  Build("c5/q d5/q r/h");
  Articulate(1, 0, 1, kTrillChar);
  Defaults(kUtilityPlayback);
  run_.OptionValues[kTrills].Value = 1;
  run_.OptionValues[kPercentage].Value = 50;
  ASSERT_EQ(Run(kPlaybackApply), 1);
  EXPECT_FALSE(PlaybackNotes(1).empty());
  EXPECT_EQ(EndChanges(Entry(1, 1)), std::vector<int>{0}) << "the entry pass changes no durations";
}

// A trill line whose writer finds no layer ends the run as failed.
TEST_F(PlaybackTest, AFailedTrillLineFailsTheRun) {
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
  run_.OptionValues[kTrills].Value = 1;
  boxes_.clear();
  AnswerBox(u"NoBtn");
  AnswerBox(u"OkBtn");
  Run(kPlaybackApply);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[1], u"No more empty layers. Operation canceled.");
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled) << "the smart-shape pass ended as failed";
  EXPECT_TRUE(Expressions(1).empty()) << "no Human Playback markers";
}

// A writer that fails in the entry pass stops the walk: what the frame got
// before is saved, so a silenced note keeps its flag beside its playback
// notes. Here the trill fills layer 4 and the tremolo after it finds no layer.
TEST_F(PlaybackTest, AWriterFailingInTheEntryPassKeepsTheFramesChanges) {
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
  run_.OptionValues[kTrills].Value = 1;
  boxes_.clear();
  AnswerBox(u"OkBtn");
  Run(kPlaybackApply);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"No more empty layers. Operation canceled."});
  EXPECT_FALSE(PlaybackNotes(1).empty());
  const EXENTRY first = Entry(1, 0);
  EXPECT_NE(first.flags & kEntryHasPerformanceData, 0u) << "the silenced note kept its flag";
  EXPECT_EQ(KeyChanges(first), std::vector<int>{-126});
}

TEST_F(PlaybackTest, RemoveTakesBackWhatGoWrote) {
  Build("c5/q r/q r/h | c5/w", 2);
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Articulate(1, 0, 1, kTrillChar);
  run_.OptionValues[kTrills].Value = 1;
  ASSERT_EQ(Run(kPlaybackApply), 1);
  ASSERT_FALSE(PlaybackNotes(1).empty());
  boxes_.clear();
  AnswerBox(u"YesBtn");
  ASSERT_EQ(Run(kPlaybackRemove), 1);
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Delete notes and rests from layer 4?"});
  EXPECT_TRUE(finale_standin::GetCell(1, 1, 3).empty());
  EXPECT_EQ(KeyChanges(Entry(1, 0)), std::vector<int>{0}) << "the written note sounds again";
}

TEST_F(PlaybackTest, RemoveDescendsThroughPlaybackLayersOnly) {
  struct Row {
    const char* name;
    std::string layer4, layer3;
    std::vector<const char16_t*> answers;
    std::vector<std::u16string> asked;
    bool layer4Empty, layer3Empty;
  };
  const std::string hidden = "r/w@8000";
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
    run_.OptionValues[kTrills].Value = 1;
    boxes_.clear();
    for (const char16_t* answer : row.answers) AnswerBox(answer);
    ASSERT_EQ(Run(kPlaybackRemove), 1);
    EXPECT_EQ(boxes_, row.asked);
    EXPECT_EQ(finale_standin::GetCell(1, 1, 3).empty(), row.layer4Empty);
    EXPECT_EQ(finale_standin::GetCell(1, 1, 2).empty(), row.layer3Empty);
  }
}

// The remove mode writes a bend centre or a volume reset only where it
// removed bends or volume changes.
TEST_F(PlaybackTest, RemoveResetsOnlyWhereItRemoved) {
  Build("c5/w | c5/w", 2);
  ASSERT_TRUE(CreateMidiExpression(1, 2, 512, kStatusPitchBend, 0, 70));
  ASSERT_TRUE(CreateMidiExpression(1, 1, 512, kStatusController, kControllerVolume, 90));
  run_.OptionValues[kGlissandi].Value = 1;
  run_.OptionValues[kHairpins].Value = 1;
  run_.OptionValues[kResetAtEnd].Value = 1;
  ASSERT_EQ(Run(kPlaybackRemove), 1);
  const std::vector<EDTMidiExpression> first = LoadMidiExpressions(1, 1);
  ASSERT_EQ(first.size(), 1u) << "the volume reset of measure 1, no bend centre";
  EXPECT_EQ(int{first[0].status}, kStatusController);
  EXPECT_EQ(int{first[0].data2}, 64);
  const std::vector<EDTMidiExpression> second = LoadMidiExpressions(1, 2);
  ASSERT_EQ(second.size(), 1u) << "the bend centre of measure 2";
  EXPECT_EQ(int{second[0].status}, kStatusPitchBend);
  EXPECT_EQ(int{second[0].data2}, 64);
}

TEST_F(PlaybackTest, PlayHasFinalePlayTheSelectionAndChangesNothing) {
  Build("c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w | c5/w", 9);
  Select(5, 0, 8, kEndOfMeasure, 1, 1);
  const std::string before = scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 9);
  Run(kPlaybackPlay);
  ASSERT_EQ(finale_standin::PlaybackRequests().size(), 1u);
  EXPECT_EQ(int{finale_standin::PlaybackRequests()[0].firstMeasure}, 5);
  EXPECT_EQ(int{finale_standin::PlaybackRequests()[0].lastMeasure}, 8);
  EXPECT_EQ(scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 9), before);
}

}  // namespace
