// The MIDI expression lists the playback tool writes: cleaning a range,
// sorting a measure's list, the value in force, and a hairpin's ramp.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "model/smart_shape.h"
#include "tools/playback/midi_expressions.h"
#include "tools/common/playback_options.h"

namespace {

using Event = std::tuple<int32_t, int, int, int>;  // position, status, data1, data2

class MidiExpressionsTest : public EngineTest {
 protected:
  // Measure m gets two half notes, at 0 and 2048, and the whole range on staff 1 is selected. The
  // tests call the tool's functions directly, so Build also copies the selection into Host and
  // points PSelRegion at that copy.
  static void Build(int measures = 4) {
    testkit::ScoreBuilder builder;
    builder.Measures(measures).Staff("Violin");
    std::string music;
    for (int m = 0; m < measures; ++m) music += (m == 0 ? "" : " | ") + std::string("c5/h c5/h");
    builder.Layer(1, music).Build();
    Select(1, 0, measures, kEndOfMeasure, 1, 1);
    Host._SelRegion = finale_standin::Selection();
    Host.PSelRegion = &Host._SelRegion;
  }
  // Events are written in the order given, so a test can set up an unsorted list. A failing
  // ASSERT_TRUE leaves this helper but not the calling test.
  static void Put(int measure, const std::vector<Event>& events) {
    for (const auto& [position, status, data1, data2] : events)
      ASSERT_TRUE(CreateMidiExpression(1, measure, position, status, data1, data2));
  }
  // Returns the records in stored order, without sorting, so comparing lists also checks their
  // order and number.
  static std::vector<Event> List(int measure) {
    std::vector<Event> list;
    for (const EDTMidiExpression& r : LoadMidiExpressions(1, measure))
      list.emplace_back(int32_t{r.position}, int{r.status}, int{r.data1}, int{r.data2});
    return list;
  }
  // A hairpin of `type` on staff 1 from (m1, p1) to (m2, p2), measure-attached.
  static TSmartShape Hairpin(int16_t type, int m1, int32_t p1, int m2, int32_t p2) {
    EDTSmartShapeNative record{};
    record.type = type;
    record.start.endPoint = {1, static_cast<int16_t>(m1), p1};
    record.end.endPoint = {1, static_cast<int16_t>(m2), p2};
    return TSmartShape(1, record);
  }
  // The hairpin options: changes per quarter, reset at the end, 64 at the beginning.
  const TOptionValues& Options(int perQuarter, bool reset, bool setAtBeginning) {
    // EXPECT_TRUE is used because an ASSERT cannot stand in a function that returns a value. The
    // result refers to the shared values_, so a later call overwrites what an earlier one
    // returned.
    EXPECT_TRUE(SetRows(values_, PlaybackOptionRows(),
                        {{"volumeChanges", perQuarter},
                         {"resetAtEnd", reset ? 1 : 0},
                         {"setAtBeginning", setAtBeginning ? 1 : 0}}));
    return values_;
  }
  TOptionValues values_{};
};

constexpr int kBend = kStatusPitchBend;
constexpr int kCtl = kStatusController;

// Two events repeat each other when position and status agree and, for controllers, data1 too; the
// value does not count. Of the volumes 90 and 80 at 512 the first in the list survives. For a bend
// data1 is the low part of the value, so 0 and 3 do not make two events.
TEST_F(MidiExpressionsTest, SortBendsOrdersByPositionAndDropsRepeatedEvents) {
  struct Row {
    const char* name;
    std::vector<Event> before, after;
  };
  const Row rows[] = {
      {"two surplus records at the end are deleted",
       {{512, kCtl, 7, 90}, {0, kBend, 0, 64}, {512, kCtl, 7, 80}, {0, kBend, 0, 64}},
       {{0, kBend, 0, 64}, {512, kCtl, 7, 90}}},
      {"equal positions keep their order; other controllers stay",
       {{300, kCtl, 7, 1}, {300, kCtl, 101, 0}, {100, kBend, 5, 70}, {300, kCtl, 100, 0}},
       {{100, kBend, 5, 70}, {300, kCtl, 7, 1}, {300, kCtl, 101, 0}, {300, kCtl, 100, 0}}},
      {"bends at one position are one event", {{0, kBend, 0, 64}, {0, kBend, 3, 70}}, {{0, kBend, 0, 64}}},
      {"an empty list stays empty", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(1);
    Put(1, row.before);
    SortBends(1, 1);
    EXPECT_EQ(List(1), row.after);
  }
}

TEST_F(MidiExpressionsTest, CleanBendsDeletesOnlyItsKindInsideTheRange) {
  struct Row {
    const char* name;
    int32_t from, to;
    int status, controller;
    bool deleted;
    std::vector<Event> after;
  };
  // Controllers 101 and 100 with value 0 select the pitch bend range and controller 6 sets it,
  // here to 12 semitones. Cleaning bends removes these three with the bends, but leaves the volume
  // at 100.
  const std::vector<Event> list = {{0, kBend, 0, 64},    {3, kCtl, 101, 0}, {5, kCtl, 100, 0}, {7, kCtl, 6, 12},
                                   {100, kCtl, 7, 90},   {500, kBend, 0, 70}, {600, kCtl, 7, 50}};
  const Row rows[] = {
      {"bends take the bender range controllers with them", 0, 500, kBend, 0, true,
       {{100, kCtl, 7, 90}, {600, kCtl, 7, 50}}},
      {"the range's ends are included", 100, 600, kCtl, 7, true,
       {{0, kBend, 0, 64}, {3, kCtl, 101, 0}, {5, kCtl, 100, 0}, {7, kCtl, 6, 12}, {500, kBend, 0, 70}}},
      {"controller 6 alone", 0, 2147483647, kCtl, 6, true,
       {{0, kBend, 0, 64}, {3, kCtl, 101, 0}, {5, kCtl, 100, 0}, {100, kCtl, 7, 90}, {500, kBend, 0, 70},
        {600, kCtl, 7, 50}}},
      {"nothing in range", 601, 700, kCtl, 7, false, list},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(1);
    Put(1, list);
    // The result tells whether anything was deleted; in the last row it is false and the list must
    // be unchanged.
    EXPECT_EQ(CleanBends(1, 1, row.from, row.to, row.status, row.controller), row.deleted);
    EXPECT_EQ(List(1), row.after);
  }
}

TEST_F(MidiExpressionsTest, FindCurrentValueLooksBackMeasureByMeasure) {
  Build(5);
  // Measure 2 holds two volumes, so a search coming from a later measure must take the last one,
  // 90, and not the first. Measures 1, 3 and 5 stay empty and have to be passed over.
  Put(2, {{0, kCtl, 7, 80}, {1024, kCtl, 7, 90}, {2048, kCtl, 10, 5}});
  Put(4, {{2048, kCtl, 7, 30}});
  EXPECT_EQ(FindCurrentValue(1, 5, 0, kCtl, 7, 64), 30);
  EXPECT_EQ(FindCurrentValue(1, 4, 1024, kCtl, 7, 64), 90) << "the event later in measure 4 is not yet in force";
  EXPECT_EQ(FindCurrentValue(1, 3, 0, kCtl, 7, 64), 90);
  // Controller 0 matches any controller, so the last event of measure 2 wins: controller 10 at
  // 2048.
  EXPECT_EQ(FindCurrentValue(1, 3, 0, kCtl, 0, 64), 5) << "any controller";
  EXPECT_EQ(FindCurrentValue(1, 2, 512, kCtl, 7, 64), 80);
  EXPECT_EQ(FindCurrentValue(1, 1, 4000, kCtl, 7, 64), 64) << "none before";
}

TEST_F(MidiExpressionsTest, AHairpinBecomesAVolumeRamp) {
  struct Row {
    const char* name;
    // 3 is a crescendo, 2 a decrescendo.
    int16_t type;
    int startVolume;  // 0: none before the hairpin
    int perQuarter;
    // The value the ramp aims at, which it need not reach. With four changes per quarter the last
    // of eight records has 64 + 63 * 7 / 8 = 119.
    int target;
    size_t records;
  };
  const Row rows[] = {
      {"crescendo from 100 is limited to 127", 3, 100, 15, 127, 31},
      {"decrescendo from 64 ends at 32", 2, 0, 15, 32, 31},
      {"four changes per quarter: the ramp stops before the hairpin's end", 3, 0, 4, 127, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(2);
    // Position 0 lies before the hairpin's start at 1024, so this volume is in force there but is
    // not counted in the ramp.
    if (row.startVolume != 0) Put(1, {{0, kCtl, 7, row.startVolume}});
    const TSmartShape hairpin = Hairpin(row.type, 1, 1024, 1, 3072);  // a half note long
    EXPECT_TRUE(PlayHairpins(run_, hairpin, Options(row.perQuarter, false, false)));
    std::vector<Event> ramp;
    for (const Event& e : List(1))
      if (std::get<0>(e) >= 1024) ramp.push_back(e);
    ASSERT_EQ(ramp.size(), row.records);
    // Without an earlier volume the ramp starts from 64.
    const int from = row.startVolume != 0 ? row.startVolume : 64;
    const int step = 1024 / row.perQuarter;
    // At 15 per quarter the step is 1024 / 15 = 68 and count is 2048 / 68 = 30, so k runs to 30
    // and the last record, at 3064, has the target. At 4 per quarter the step is 256 and k = 8
    // would fall on the end, 3072, where nothing is written.
    for (size_t k = 0; k < ramp.size(); ++k) {
      const int count = 2048 / step;
      EXPECT_EQ(ramp[k], Event(1024 + static_cast<int32_t>(k) * step, kCtl, 7,
                               from + (row.target - from) * static_cast<int>(k) / count));
    }
  }
}

TEST_F(MidiExpressionsTest, HairpinsResetAtTheNextNoteAndSetTheBeginningOnce) {
  Build(3);
  // The hairpin ends on the half note at 2048 of measure 2; the next note is
  // measure 3's first: the reset goes 512 EDU into it.
  EXPECT_TRUE(PlayHairpins(run_, Hairpin(3, 1, 0, 2, 2048), Options(1, true, true)));
  // The span of 1024 is exactly one step at one change per quarter, which is still long enough.
  // Both hairpins ask for the 64 at the beginning, and the first also starts its ramp there, yet
  // one record may remain.
  EXPECT_TRUE(PlayHairpins(run_, Hairpin(2, 2, 0, 2, 1024), Options(1, false, true)));
  int atStart = 0;
  for (const Event& e : List(1))
    if (std::get<0>(e) == 0) ++atStart;
  EXPECT_EQ(atStart, 1) << "one record at measure 1, position 0";
  EXPECT_EQ(List(3), std::vector<Event>({{512, kCtl, 7, 64}}));
}

// "Reset to 64 at end?" puts one record behind the hairpin, where the next
// entry after its end entry starts: 512 EDU into the measure when that entry
// is on a downbeat, nothing without the option or after the last entry.
TEST_F(MidiExpressionsTest, TheResetTo64GoesWhereTheNextEntryAfterTheHairpinStarts) {
  using Placed = std::tuple<int, int32_t, int>;  // measure, position, volume
  struct Row {
    const char* name;
    int measure;
    int32_t end;  // the hairpin runs from the start of `measure` to here
    bool reset;
    std::vector<Placed> behind;  // every volume record at or after the hairpin's end
  };
  // Entries start at 0 and 2048. A hairpin ending at 512 ends on the first, so the reset goes to
  // 2048 unshifted; one ending at 2048 has its next entry on measure 2's downbeat, so it goes to
  // 512 there.
  const Row rows[] = {
      {"next entry on the downbeat", 1, 2048, true, {{2, 512, 64}}},
      {"next entry inside the measure", 1, 512, true, {{1, 2048, 64}}},
      {"no reset asked for", 1, 2048, false, {}},
      {"after the document's last entry", 2, 2048, true, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(2);
    // Four changes per quarter put the last ramp record 256 before the end, so what is found from
    // the end onwards can only be the reset.
    ASSERT_TRUE(PlayHairpins(run_, Hairpin(2, row.measure, 0, row.measure, row.end), Options(4, row.reset, false)));
    std::vector<Placed> behind;
    for (int m = row.measure; m <= 2; ++m)
      for (const auto& [position, status, controller, value] : List(m))
        if (status == kCtl && controller == 7 && (m > row.measure || position >= row.end))
          behind.emplace_back(m, position, value);
    EXPECT_EQ(behind, row.behind);
  }
}

TEST_F(MidiExpressionsTest, AHairpinOutsideTheRegionOrTooShortWritesNoRamp) {
  Build(3);
  Select(2, 0, 3, kEndOfMeasure, 1, 1);
  // Host holds a copy of the selection, so it must be taken again after the new Select; PSelRegion
  // still points at it from Build.
  Host._SelRegion = finale_standin::Selection();
  EXPECT_FALSE(PlayHairpins(run_, Hairpin(3, 1, 0, 1, 2048), Options(15, false, false)));
  EXPECT_TRUE(List(1).empty());
  // This hairpin lies inside the region, but its 10 EDU are less than the step of 1024 / 15 = 68.
  EXPECT_FALSE(PlayHairpins(run_, Hairpin(3, 2, 0, 2, 10), Options(15, false, false))) << "span below one step";
}

}  // namespace
