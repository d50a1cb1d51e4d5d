// Calculate Duration: the tempo changes it collects and the time it sums,
// on small scores of 4/4 measures at Finale's default tempo of 96.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "tools/playback/duration.h"

namespace {

constexpr EXTAG kTagTempoTool = MakeExtag('o', 't', 'A', 'C');
constexpr EXTAG kTagPlaybackPrefs = MakeExtag('p', 'f', 'P', 'L');
// Goes to offset 10 of every definition TempoMark() writes, beside the beats per minute and the
// beat unit.
constexpr uint16_t kTempoMarkFlags = 0x1000 | 0x0001;

class DurationTest : public EngineTest {
 protected:
  // One staff of `measures` 4/4 measures of whole notes.
  static void Build(int measures) {
    // The separator is left out before the first measure, so the text holds as many measures as
    // the score: Build(2) writes "c5/w | c5/w".
    testkit::ScoreBuilder builder;
    builder.Measures(measures).Staff("Flute");
    std::string music;
    for (int m = 0; m < measures; ++m) music += (m == 0 ? "" : " | ") + std::string("c5/w");
    builder.Layer(1, music).Build();
  }
  // Positions are in EDU, 1024 to a quarter note and 4096 to a 4/4 measure; kEndOfMeasure as toPos
  // takes the last measure whole. The staff is 1 at both ends.
  static EREGION Region(int fromMeasure, int32_t fromPos, int toMeasure, int32_t toPos) {
    EREGION region{};
    region.start = {0, 1, static_cast<int16_t>(fromMeasure), fromPos};
    region.end = {0, 1, static_cast<int16_t>(toMeasure), toPos};
    return region;
  }
  // A text expression definition that plays `bpm` beats of `unit` EDU per
  // minute, placed on staff 1 at (measure, position).
  static void TempoMark(int definition, int bpm, int unit, int measure, int position = 0) {
    // The definition is laid out byte by byte: beats per minute at offset 4, beat unit at 6, flags
    // at 10, zeros elsewhere. The two numbers are narrowed to 16 bits first so that exactly two
    // bytes of each are copied.
    std::vector<uint8_t> bytes(38, 0);
    const auto bpmWord = static_cast<int16_t>(bpm);
    const auto unitWord = static_cast<int16_t>(unit);
    std::memcpy(bytes.data() + 4, &bpmWord, 2);
    std::memcpy(bytes.data() + 6, &unitWord, 2);
    std::memcpy(bytes.data() + 10, &kTempoMarkFlags, 2);
    finale_standin::PutRecord(kTagTextExpressionDef, finale_standin::OtherKey(static_cast<uint16_t>(definition)),
                              bytes);
    EDTScoreExpression2009 expression{};
    expression.definition = static_cast<int16_t>(definition);
    expression.position = static_cast<int16_t>(position);
    expression.staff = 1;
    // The 0x0400 bit goes along with a position other than 0; a mark at the start of its measure
    // is written without it.
    expression.flags = static_cast<uint16_t>(kExprOneStaff | (position != 0 ? 0x0400 : 0));
    // Looks for the first free incident of the measure, so that a further mark in the same measure
    // is added and does not overwrite an earlier one. The loop has no bound of its own and ends
    // with the return after writing.
    for (int16_t inci = 0;; ++inci) {
      if (finale_standin::GetRecord(kTagScoreExpression, finale_standin::OtherKey(static_cast<uint16_t>(measure), inci)))
        continue;
      std::vector<uint8_t> raw(sizeof expression);
      std::memcpy(raw.data(), &expression, sizeof expression);
      finale_standin::PutRecord(kTagScoreExpression, finale_standin::OtherKey(static_cast<uint16_t>(measure), inci),
                                raw);
      return;
    }
  }
  // A tempo-tool record of `measure`.
  static void TempoTool(int measure, int inci, int32_t position, int32_t value, uint16_t factor, bool relative) {
    // Twelve bytes: position at 0, value at 4, factor at 8, and at 10 the flags, whose lowest bit
    // tells a relative change from an absolute one. The caller numbers the incidents, so two
    // changes in one measure need different values of inci.
    std::vector<uint8_t> bytes(12, 0);
    const uint16_t flags = relative ? 1 : 0;
    std::memcpy(bytes.data(), &position, 4);
    std::memcpy(bytes.data() + 4, &value, 4);
    std::memcpy(bytes.data() + 8, &factor, 2);
    std::memcpy(bytes.data() + 10, &flags, 2);
    finale_standin::PutRecord(kTagTempoTool,
                              finale_standin::OtherKey(static_cast<uint16_t>(measure), static_cast<int16_t>(inci)),
                              bytes);
  }
  // Reads the changes before summing, because the sum is taken over the list the same object has
  // collected. A new object for each call keeps changes of an earlier score out of it.
  static double Seconds(const EREGION& region) {
    TGetDuration duration(0);
    EXPECT_TRUE(duration.ReadTempoChanges(region, nullptr));
    return duration.GetDuration(region, false, nullptr);
  }
  // Forgets the alerts shown so far: AlertTexts() tells only later ones.
  void ClearAlerts() { seenAlerts_ = finale_standin::Alerts().size(); }
  // The list of alerts keeps growing through a test, so the texts are taken from the index
  // ClearAlerts() last noted.
  std::vector<std::u16string> AlertTexts() const {
    std::vector<std::u16string> texts;
    const auto& alerts = finale_standin::Alerts();
    for (size_t i = seenAlerts_; i < alerts.size(); ++i) texts.push_back(alerts[i].text);
    return texts;
  }
  size_t seenAlerts_ = 0;
};

// absolute tempo-tool value for quarter = bpm at factor 0x4000
constexpr int32_t AbsoluteValue(int bpm) { return bpm * 4096 / 60; }

// The expected seconds are quarters x 60 / tempo, added up for each stretch of constant tempo. A
// full measure lasts 4 x 60 / 96 = 2.5 s at the default, 2 s at 120 and 5 s at 48.
TEST_F(DurationTest, TimeFollowsTheTempoChangesOfTheRegion) {
  struct Row {
    const char* name;
    void (*setUp)();
    EREGION region;
    double seconds;
  };
  const Row rows[] = {
      {"no tempo marks: 96, a 4/4 measure lasts 2.5 s", [] {}, Region(1, 0, 1, kEndOfMeasure), 2.5},
      {"quarter = 120 at the second measure", [] { TempoMark(1, 120, 1024, 2); }, Region(1, 0, 2, kEndOfMeasure),
       2.5 + 2.0},
      {"a dotted-quarter beat: 1536 x 80 / 1024 = 120", [] { TempoMark(1, 80, 1536, 2); },
       Region(1, 0, 2, kEndOfMeasure), 2.5 + 2.0},
      {"a relative 500 halves the tempo in force", [] { TempoTool(2, 0, 0, 500, 0, true); },
       Region(1, 0, 2, kEndOfMeasure), 2.5 + 5.0},
      {"relative after an absolute 120 in the same measure",
       [] {
         // The absolute value is 120 x 4096 / 60 = 8192. The first two quarters then last 1 s;
         // from 2048 on the relative 500 halves 120 to 60, and the other two last 2 s.
         TempoTool(2, 0, 0, AbsoluteValue(120), 0x4000, false);
         TempoTool(2, 1, 2048, 500, 0, true);
       },
       Region(1, 0, 2, kEndOfMeasure), 2.5 + 1.0 + 2.0},
      {"a change in the middle of a measure", [] { TempoMark(1, 192, 1024, 1, 2048); },
       Region(1, 0, 1, kEndOfMeasure), 1.25 + 0.625},
      {"starts in the middle, ends in the middle", [] {}, Region(1, 2048, 2, 1024), 1.25 + 0.625},
      {"one measure, start not before end: 0", [] {}, Region(1, 2048, 1, 2048), 0},
      {"a tempo set before the region governs it", [] { TempoMark(1, 120, 1024, 1); },
       Region(3, 0, 3, kEndOfMeasure), 2.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(4);
    // The marks go in after Build(), which has to give a score without those of the row before:
    // the region from the middle of measure 1 expects plain 96 although an earlier row set 192 at
    // that very place.
    row.setUp();
    EXPECT_DOUBLE_EQ(Seconds(row.region), row.seconds);
  }
}

// Two tempos at one point conflict when they lie 2 or more apart: 120 and 121.9 pass silently, 120
// and 122 raise the alert.
TEST_F(DurationTest, ConflictingTempoMarksAtOnePointAreReportedOnceAndTheLaterWins) {
  struct Row {
    double second;
    size_t alerts;
  };
  for (const Row& row : {Row{121.9, 0}, Row{122, 1}}) {
    SCOPED_TRACE(row.second);
    Build(2);
    ClearAlerts();
    TGetDuration duration(0);
    duration.AddTempoChange({'e', 2, 0, 120}, nullptr);
    duration.AddTempoChange({'e', 2, 0, row.second}, nullptr);
    // The third change replaces the second, whatever its kind. In the second row it is again 2
    // away from the tempo it replaces (122 to 120), yet the count of alerts stays at 1.
    duration.AddTempoChange({'t', 2, 0, 120}, nullptr);
    ASSERT_EQ(duration.Changes().size(), 1u);
    EXPECT_EQ(duration.Changes()[0].tempo, 120);
    EXPECT_EQ(duration.Changes()[0].kind, 't');
    ASSERT_EQ(AlertTexts().size(), row.alerts);
    if (row.alerts == 1) {
      EXPECT_EQ(AlertTexts()[0],
                u"There are conflicting tempo specifications in this document. The first one is at measure 2.");
    }
  }
}

TEST_F(DurationTest, ChangesStayInOrderAndTheTempoInForceIncludesAChangeExactlyThere) {
  Build(4);
  TGetDuration duration(0);
  // Nothing is marked in this score, so the reading leaves the list empty and the four changes
  // below are all it holds.
  ASSERT_TRUE(duration.ReadTempoChanges(Region(1, 0, 1, kEndOfMeasure), nullptr));
  // Added out of order on purpose: the list has to sort them by measure and then by position,
  // giving 80, 100, 60, 70.
  duration.AddTempoChange({'e', 3, 0, 60}, nullptr);
  duration.AddTempoChange({'e', 1, 512, 80}, nullptr);
  duration.AddTempoChange({'e', 3, 1024, 70}, nullptr);
  duration.AddTempoChange({'e', 2, 0, 100}, nullptr);
  std::vector<double> tempos;
  for (const TGetDuration::TempoChange& change : duration.Changes()) tempos.push_back(change.tempo);
  EXPECT_EQ(tempos, (std::vector<double>{80, 100, 60, 70}));
  const TGetDuration::TempoChange* next = nullptr;
  // No change has index 9, so a 0 found afterwards was written by the call.
  size_t index = 9;
  EXPECT_EQ(duration.GetCurrentTempo(1, 0, &next, &index), 96);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->tempo, 80);
  EXPECT_EQ(index, 0u);
  // The change at the very point asked about is already in force, and next is the one after it: 70
  // at index 3.
  EXPECT_EQ(duration.GetCurrentTempo(3, 0, &next, &index), 60);
  EXPECT_EQ(index, 3u);
  // Past the last change next becomes null and index 0. Index 0 also stands for the first change,
  // so a caller has to look at next before using it.
  EXPECT_EQ(duration.GetCurrentTempo(4, 0, &next, &index), 70);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(index, 0u);
  index = 9;
  EXPECT_EQ(duration.GetCurrentTempo(3, 1024, &next, &index), 70) << "the last change, exactly there";
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(duration.GetCurrentTempo(3, 1023, &next, &index), 60);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->tempo, 70);
  EXPECT_EQ(index, 3u);

  TGetDuration empty(0);
  ASSERT_TRUE(empty.ReadTempoChanges(Region(1, 0, 1, kEndOfMeasure), nullptr));
  // Both outputs start with stale values, to show that an empty list resets them too.
  next = &duration.Changes()[0];
  index = 9;
  EXPECT_EQ(empty.GetCurrentTempo(2, 0, &next, &index), 96);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(index, 0u);
}

// Tempos of 0 (a tempo-tool value or factor of 0, a tempo mark with beat
// unit 0) would divide by zero: they are left out, and the tempo in force
// stays.
TEST_F(DurationTest, TemposOfZeroAreIgnored) {
  struct Row {
    const char* name;
    void (*setUp)();
  };
  const Row rows[] = {
      {"tempo-tool value 0", [] { TempoTool(2, 0, 0, 0, 0x4000, false); }},
      {"tempo-tool factor 0", [] { TempoTool(2, 0, 0, AbsoluteValue(120), 0, false); }},
      {"relative 0", [] { TempoTool(2, 0, 0, 0, 0, true); }},
      {"tempo mark with beat unit 0", [] { TempoMark(1, 120, 0, 2); }},
      {"tempo mark at 0 beats per minute", [] { TempoMark(1, 0, 1024, 2); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(2);
    row.setUp();
    TGetDuration duration(0);
    ASSERT_TRUE(duration.ReadTempoChanges(Region(1, 0, 2, kEndOfMeasure), nullptr));
    EXPECT_TRUE(duration.Changes().empty());
    // Two measures at the untouched 96 last 2 x 2.5 = 5 s.
    EXPECT_DOUBLE_EQ(duration.GetDuration(Region(1, 0, 2, kEndOfMeasure), false, nullptr), 5.0);
  }
}

// The tempo in quarters is word2 x 1024 / word0, so 60 with a divisor of 512 gives 120. A divisor
// of 0 cannot be used: the 80 beside it is dropped and 96 holds.
TEST_F(DurationTest, PlaybackPreferencesGiveTheDefaultTempo) {
  struct Row {
    const char* name;
    int16_t word0;  // the divisor
    int16_t word2;  // beats per minute
    double tempo;
  };
  const Row rows[] = {{"Finale's own, when the document holds none", -1, -1, 96},
                      {"120 beats of 1024", 1024, 120, 120},
                      {"60 beats of 512", 512, 60, 120},
                      {"0 at offset 0: Finale's default", 0, 80, 96}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(1);
    // A word0 of -1 stands for a document without the record; none is written then.
    if (row.word0 >= 0) {
      std::vector<uint8_t> bytes(14, 0);
      std::memcpy(bytes.data(), &row.word0, 2);
      std::memcpy(bytes.data() + 2, &row.word2, 2);
      finale_standin::PutRecord(kTagPlaybackPrefs, finale_standin::GlobalKey(0), bytes);
    }
    TGetDuration duration(0);
    ASSERT_TRUE(duration.ReadTempoChanges(Region(1, 0, 1, kEndOfMeasure), nullptr));
    EXPECT_EQ(duration.DefaultTempo(), row.tempo);
  }
}

TEST_F(DurationTest, TheResultIsShownInMinutesAndSecondsPaddedToWidthEight) {
  Build(32);
  TempoTool(1, 0, 0, AbsoluteValue(60), 0x4000, false);  // a quarter note per second
  ClearAlerts();
  // At a second per quarter, 31 full measures make 124 s and the 1536 EDU of the last 1.5 s: 125.5
  // s, or 2 minutes 5.5. "5.500" has five characters, so three spaces pad it to eight.
  const EREGION region = Region(1, 0, 32, 1536);
  TGetDuration duration(0);
  ASSERT_TRUE(duration.ReadTempoChanges(region, nullptr));
  EXPECT_DOUBLE_EQ(duration.GetDuration(region, true, nullptr), 125.5);
  EXPECT_EQ(AlertTexts(),
            std::vector<std::u16string>{u"Calculated duration of the selected region is 2 minutes,    5.500 seconds."});
}

TEST_F(DurationTest, TheCommandTellsTheDurationOfTheSelection) {
  Build(4);
  // Measures 1 to 4 of staff 1, run through the command itself: 4 x 2.5 = 10 s.
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  ClearAlerts();
  EXPECT_EQ(run_.Engine(kUtilityCalculateDuration, 1, 0, true, true), 1);
  EXPECT_EQ(AlertTexts(),
            std::vector<std::u16string>{u"Calculated duration of the selected region is 0 minutes,   10.000 seconds."});
}

// A cancel while reading leaves the list partial: no duration is shown.
TEST_F(DurationTest, ACancelWhileReadingShowsNoDuration) {
  Build(4);
  // A complete reading would collect this mark, so the empty list below shows that the cancelled
  // one did not keep it.
  TempoMark(1, 120, 1024, 3);
  Select(1, 0, 4, kEndOfMeasure, 1, 1);
  ClearAlerts();
  TGetDuration duration(0);
  finale_standin::CancelMassEditAtProgressCall(2);
  EXPECT_FALSE(duration.ReadTempoChanges(Region(1, 0, 4, kEndOfMeasure), nullptr));
  ASSERT_FALSE(finale_standin::MassEdits().empty());
  EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
  EXPECT_TRUE(duration.Changes().empty());

  ClearAlerts();
  // The cancel is set anew for the second reading, the one the command makes.
  finale_standin::CancelMassEditAtProgressCall(2);
  run_.Engine(kUtilityCalculateDuration, 1, 0, true, true);
  EXPECT_TRUE(AlertTexts().empty());
}

}  // namespace
