// Smart Split Point on small piano staves: the refusal of a region that is
// not two staves, the moves the rules allow and forbid, a chord spread over
// two layers, a tied note, voice 2 opened, the alerts a move may give, what
// is saved, and a measure whose time steps cannot be built, left as it was
// between measures that are split.
#include "tools/notes/smart_split_point.h"

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/loaded_frame.h"
#include "host/fx_calls.h"

#include <win_standin.h>

namespace {

PFX_ReduceEntries realReduce = nullptr;
int reductions = 0;
FXBOOL CountingReduce(EXTGF2005a* frame, int16_t option, EVERSION v) {
  ++reductions;
  return realReduce(frame, option, v);
}

class SmartSplitPointTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilitySmartSplitPoint);
  }
  int Run() { return run_.Engine(kUtilitySmartSplitPoint, 1, 0, true, true); }
  static void Piano(const std::string& upper, const std::string& lower, int measures = 1) {
    testkit::ScoreBuilder builder;
    builder.Measures(measures).Staff("Piano RH").Layer(1, upper).Staff("Piano LH", "bass");
    if (!lower.empty()) builder.Layer(1, lower);
    builder.Build();
  }
  static std::string Staves(int measure = 1) {
    return testkit::MusicOf(1, measure) + " || " + testkit::MusicOf(2, measure);
  }
};

TEST_F(SmartSplitPointTest, ARegionOfOneOrThreeStavesIsRefused) {
  for (int last : {1, 3}) {
    SCOPED_TRACE(last);
    testkit::ScoreBuilder()
        .Measures(1)
        .Staff("Piano RH").Layer(1, "<c3 c5>/w")
        .Staff("Piano LH", "bass").Layer(1, "c2/w")
        .Staff("Cello", "bass")
        .Build();
    Select(1, 0, 1, kEndOfMeasure, 1, last);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    Run();
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0], u"Please select measures from two staves");
    EXPECT_EQ(Staves(), "<c3 c5>/w || c2/w");
  }
}

// The edge cases of the moves, each with the options it names (fields by
// number; the note names of fields 0 and 1 as texts).
TEST_F(SmartSplitPointTest, WhatMovesAndWhatStays) {
  struct Row {
    const char* name;
    std::string upper, lower;
    RowValues options;
    std::string lowest, highest;  // fields 0 and 1; empty: G3 and A4
    std::string result;
  } rows[] = {
      {"a chord reached and left by steps stays without field 11", "d4/q <c4 e4 g4>/q f4/h", "c3/w",
       {{"minimizeIntervals", 0}}, "",
       "", "d4/q <c4 e4 g4>/q f4/h || c3/w"},
      {"A3 under a chord joins the lower entry that starts with it", "<a3 c4 e4>/h r/h", "c3/h r/h", {}, "C4", "A4",
       "<c4 e4>/w || <c3 a3>/w"},
      {"a chord wider than field 7 loses its bottom note", "<c4 e4 g4 c5 e5>/w", "c3/w", {{"minimizeIntervals", 0}},
       "", "",
       "<e4 g4 c5 e5>/w || <c3 c4>/w"},
      {"an empty lower staff first takes rests in the upper rhythm", "<e3 c4>/q d4/q e4/h", "",
       {{"expand", 0}, {"resolveTies", 0}}, "", "", "c4/q d4/q e4/h || e3/q r/q r/h"},
      {"a note below field 0 goes down, the rest of the chord stays", "<c3 c5>/w", "c2/w", {}, "", "",
       "c5/w || <c2 c3>/w"},
      {"a note above field 1 in the lower staff goes up", "c5/w", "<c3 b4>/w", {}, "", "",
       "<b4 c5>/w || c3/w"},
      {"a tied note goes down with its tie start", "<e3~ c4>/h <e3@20000000 c4>/h", "c3/w", {}, "", "",
       "c4/h c4/h || <c3 e3~>/h e3@20000000/h"},
      {"a tie end stays when its start stayed", "<e3~ c4>/h <e3@20000000 c4>/h", "<c3 f3>/h c3/h", {}, "", "",
       "<e3~ c4>/h <e3@20000000 c4>/h || <c3 f3>/h c3/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Piano(row.upper, row.lower);
    Defaults(kUtilitySmartSplitPoint);
    ASSERT_TRUE(SetRows(run_.OptionValues, SmartSplitPointOptionRows(), row.options));
    if (!row.lowest.empty()) kSplitLowestTop.Text(run_.OptionValues) = row.lowest;
    if (!row.highest.empty()) kSplitHighestBottom.Text(run_.OptionValues) = row.highest;
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Staves(), row.result);
  }
}

// A chord spread over two layers, each holding a low and a high note: its
// time step lists the notes layer by layer, so each move has to put the
// step in pitch order again, also after the step was built anew for the
// move before. The chord gives up its lowest note while it spans more than
// an octave.
TEST_F(SmartSplitPointTest, AChordOverTwoLayersGivesUpItsLowestNotesOneByOne) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Piano RH").Layer(1, "<c4 c5>/w").Layer(2, "<d4 f5>/w")
      .Staff("Piano LH", "bass").Layer(1, "e3/w")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Staves(), "c5/w || <e3 c4 d4>/w");
  EXPECT_EQ(testkit::MusicOf(1, 1, 2), "f5/w");
}

// With fields 12 and 13 off a note moving up into a single long note cannot
// split it: voice 2 opens under it (bits 0x20000101), a placed voice-2 rest
// to the moved note, which sounds in voice 2.
TEST_F(SmartSplitPointTest, VoiceTwoOpensWhenNotesMayNotBeShortened) {
  Piano("c5/w", "c3/h <e3 g3 d4>/h");
  kSplitShorten.Slot(run_.OptionValues).Value = 0;
  kSplitShortenTop.Slot(run_.OptionValues).Value = 0;
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Staves(), "c5/w@101 {r/h@1000000 d4/h} || c3/h <e3 g3>/h");
  LoadedFrame upper(0, 1, 1, 0, 1);
  ASSERT_NE(upper.get(), nullptr);
  ASSERT_EQ(+upper->entryCount, 3);
  EXPECT_EQ(upper->entries[0].flags & 0x20000101U, 0x20000101U);
  EXPECT_EQ(upper->entries[1].flags & (kEntryVoice2 | kEntryFloatingRest), kEntryVoice2);
  EXPECT_EQ(+upper->entries[1].notes[0].displacement, -3);
  // With shortening allowed the long note is split instead.
  Piano("c5/w", "c3/h <e3 g3 d4>/h");
  Defaults(kUtilitySmartSplitPoint);
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(Staves(), "c5/h d4/h || c3/h <e3 g3>/h");
}

// Nothing moved: nothing is saved. Something moved: the two staves' frames
// are saved, once each.
TEST_F(SmartSplitPointTest, FramesAreSavedOnlyWhenTheStaffChanged) {
  struct Row {
    const char* name;
    std::string upper;
    size_t saves;
  } rows[] = {{"nothing to move", "c4/w", 0}, {"one note down", "<c3 c5>/w", 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Piano(row.upper, "c2/w");
    LogFrames();
    Frames() = FrameLog{};
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    EXPECT_EQ(Run(), 1);
    size_t layerOneSaves = 0;
    for (const auto& [measure, slot, layer] : Frames().saves)
      if (layer == 0) ++layerOneSaves;
    EXPECT_EQ(layerOneSaves, row.saves);
    EXPECT_TRUE(Frames().open.empty());
  }
}

// Finale reduces the saved frames only when field 6 asks for it.
TEST_F(SmartSplitPointTest, FinaleReducesTheSavedFramesOnlyWithField6) {
  HMODULE host = GetModuleHandleW(nullptr);
  if (GetProcAddress(host, "FX_ReduceEntries") != reinterpret_cast<FARPROC>(&CountingReduce)) {
    realReduce = reinterpret_cast<PFX_ReduceEntries>(GetProcAddress(host, "FX_ReduceEntries"));
    ASSERT_NE(realReduce, nullptr);
    win_standin::PublishExport("FX_ReduceEntries", reinterpret_cast<void*>(&CountingReduce));
  }
  for (const bool reduce : {false, true}) {
    SCOPED_TRACE(reduce);
    Piano("<c3 c5>/w", "c2/w");
    kSplitReduce.Slot(run_.OptionValues).Value = reduce ? 1 : 0;
    reductions = 0;
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Staves(), "c5/w || <c2 c3>/w");
    EXPECT_EQ(reductions > 0, reduce);
  }
}

// A step whose chord is written top down gives "Error 34542" on the way
// down and "Error 34543" on the way up; the moves are abandoned and the run
// goes on in the next measure. Finale keeps a chord's notes lowest first by
// sound: D double flat below C double sharp, written top down.
TEST_F(SmartSplitPointTest, TheTwoErrorsAbandonTheMoveAndTheRunGoesOn) {
  Piano("<c##4 dbb4>/w | <c3 c5>/w", "a3/w | c2/w", 2);
  LoadedFrame check(0, 1, 1, 0, 1);
  ASSERT_EQ(+check->entries[0].notes[0].displacement, 1) << "the chord is written top down";
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  AnswerBox(u"OkBtn");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(boxes_, (std::vector<std::u16string>{u"Error 34542", u"Error 34543"}));
  EXPECT_EQ(testkit::MusicOf(2, 1), "a3/w");
  EXPECT_EQ(Staves(2), "c5/w || <c2 c3>/w");
}

// A measure of more positions than the time steps hold is left as it was
// and the run goes on: the measures around it are split, every frame is
// freed, and the measures left are named once at the end, a row of them as
// a range.
TEST_F(SmartSplitPointTest, AMeasureWithoutTimeStepsIsLeftAsItWasAndTheRunGoesOn) {
  std::string crowded;
  for (int i = 0; i < 256; ++i) crowded += (i > 0 ? " " : "") + std::string("<c3 c5>/16");
  Piano("<c3 c5>/w | " + crowded + " | " + crowded + " | <c3 c5>/w | " + crowded,
        "c2/w | c2/w | c2/w | c2/w | c2/w", 5);
  LogFrames();
  Frames() = FrameLog{};
  Select(1, 0, 5, kEndOfMeasure, 1, 2);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(Frames().open.empty());
  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Smart Split Point left measures 2-3, 5 as they were: each of them "
                                                u"is too long or too crowded for it."});
  for (const int measure : {1, 4}) EXPECT_EQ(Staves(measure), "c5/w || <c2 c3>/w");
  for (const int measure : {2, 3, 5}) {
    EXPECT_EQ(testkit::MusicOf(1, measure), crowded);
    EXPECT_EQ(testkit::MusicOf(2, measure), "c2/w");
  }
}

// A move abandoned by a failed check leaves the frame as it was: the lower
// note, notated as 16 EDU but lasting the whole measure, would be cut so near its
// end that the rest split off it has no notated length.
TEST_F(SmartSplitPointTest, AnAbandonedMoveLeavesTheFrameAsItWas) {
  Piano("c5/4088 <e3 c5>/8", "1/16:1/w(c3/16)");
  const std::string before = Staves();
  Select(1, 0, 1, kEndOfMeasure, 1, 2);
  boxes_.clear();
  AnswerBox(u"OkBtn");
  EXPECT_EQ(Run(), 1);
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_EQ(boxes_[0], u"Internal error: FduraTakenFromE>0");
  EXPECT_EQ(Staves(), before);
  LoadedFrame lower(0, 2, 1, 0, 1);
  ASSERT_NE(lower.get(), nullptr);
  ASSERT_EQ(+lower->entryCount, 1);
  EXPECT_EQ(+lower->entries[0].duration, 16);
  EXPECT_EQ(+lower->entries[0].actualDuration, 4096);
}

TEST(SmartSplitPointCaptions, TheGermanCaptions) {
  const std::u16string german[] = {
      u"/Hauptoptionen/Tiefste Note f\u00FCr oberes System  (C4=c'):",
      u"H\u00F6" u"chste Note f\u00FCr unteres System:",
      u"Gew\u00FCnschte Mindestzahl T\u00F6ne im unteren System",
      u"Unn\u00F6tige \u00DC" u"berbindungen aufl\u00F6sen",
      u"Stimme 2 mit Stimme 1 verschmelzen wo m\u00F6glich",
      u"V1 verl\u00E4ngern, indem Begleitung nacht V2 verschoben wird",
      u"Rhythmus vereinfachen",
      u"/Intervalle/Gr\u00F6\u00DF" u"tes gegriffenes Intervall im oberen System (8=Oktave)",
      u"Gr\u00F6\u00DF" u"tes gegriffenes Intervall im unteren System",
      u"Gr\u00F6\u00DF" u"ter Sprung im oberen System",
      u"im unteren System",
      u"Gegriffene Intervalle in jedem System minimieren",
      u"/Notendauern/Noten verk\u00FCrzen, um Platz zu schaffen",
      u"Auch die obersten T\u00F6ne verk\u00FCrzen",
      u"Noten verl\u00E4ngern, um Pausen zu minimieren",
      u"Verschobene Noten, die Pausen ersetzen, d\u00FCrfen l\u00E4nger werden",
      u"Verschobene Noten, die Akkorden hinzugef\u00FCgt werden, d\u00FCrfen l\u00E4nger werden",
  };
  for (size_t field = 0; field < std::size(german); ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(std::u16string(Dialog[kUtilitySmartSplitPoint][field].CaptionDE), german[field]);
  }
}

}  // namespace
