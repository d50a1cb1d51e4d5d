// Parenthesized Trill Notes the way the user runs it: "QD &Parenthesized
// Trill Notes..." from the Plug-ins menu, its options set and Go pressed, or
// "QD Fix Trill Notes (if accidentals changed)", which runs without a dialog;
// the music and the trill note's records afterwards, and Finale's layout
// refresh of the measures changed.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/typed_records.h>
#include <win_standin.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "tools/notes/trill_notes.h"

namespace {

constexpr int kGraceDuration = 0;
constexpr int kAutomaticRest = 1;
constexpr int kRestDuration = 2;
constexpr int kSize = 3;
const std::u16string kMake = u"QD &Parenthesized Trill Notes...";
const std::u16string kFix = u"QD Fix Trill Notes (if accidentals changed)";

struct Options {
  int graceDuration = 4;
  bool automaticRest = true;
  int restDuration = 512;
  int size = 80;
};

// Each FX_ExecuteMenuItem with the measures selected when Finale got it.
struct Command {
  int32_t command;
  int16_t first;
  int16_t last;
  bool operator==(const Command&) const = default;
};
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}
PFX_ExecuteMenuItem realExecute = nullptr;
FXBOOL RecordingExecute(int32_t command, EVERSION version) {
  const EREGION selection = finale_standin::Selection();
  Commands().push_back({command, selection.start.measure, selection.end.measure});
  return realExecute(command, version);
}

class TrillNotesTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // One staff of two measures: `music` in measure 1, a whole note in measure 2.
  static void Build(const std::string& music) {
    testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, music + " | e5/w").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
  }
  static void Start() {
    StartPluginIn(finale_standin::Language::English);
    Commands().clear();
    // Once in place the wrapper stays; wrapping it again would call itself.
    HMODULE host = GetModuleHandleW(nullptr);
    auto current = reinterpret_cast<PFX_ExecuteMenuItem>(GetProcAddress(host, "FX_ExecuteMenuItem"));
    if (current == &RecordingExecute) return;
    realExecute = current;
    win_standin::PublishExport("FX_ExecuteMenuItem", reinterpret_cast<void*>(&RecordingExecute));
  }
  // Chooses the command, sets its options and presses Go.
  static void Make(const Options& o) {
    if (ModelessOptionsDialog() == nullptr) {
      ASSERT_TRUE(ChooseMenuItem(kMake));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    SetText(*dialog, kGraceDuration, std::u16string(1, static_cast<char16_t>(u'0' + o.graceDuration)));
    SetCheck(*dialog, kAutomaticRest, o.automaticRest);
    SetText(*dialog, kRestDuration, Digits(o.restDuration));
    SetText(*dialog, kSize, Digits(o.size));
    ClickButton(*dialog, u"Go");
  }
  static std::u16string Digits(int n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
  }
  static std::vector<EXENTRY> Measure1() { return finale_standin::GetCell(1, 1, 0); }
  static std::string Dump() { return scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 2); }
  // The horizontal adjustment of the trill note's left parenthesis.
  static int LeftAdjustment(int32_t trillNote) {
    const auto assignment = testkit::EntryDetailAs<EDTArticulationAssign>(kTagArticulationAssign, trillNote, 0);
    return assignment ? assignment->hOffset : -1000;
  }
};

TEST_F(TrillNotesTest, AGraceNoteBecomesAParenthesizedSilentTrillNoteInVoiceTwo) {
  Build("d5/q@800000 c5/h r/h");
  Start();
  Make({.graceDuration = 4, .automaticRest = true, .size = 80});

  const std::vector<EXENTRY> m1 = Measure1();
  ASSERT_EQ(m1.size(), 4u);
  const EXENTRY& main = m1[0];
  const EXENTRY& rest = m1[1];
  const EXENTRY& trill = m1[2];
  EXPECT_EQ(+main.duration, 2048);
  EXPECT_EQ(main.flags & kEntryVoice2Launch, kEntryVoice2Launch) << "C5 launches voice 2";
  EXPECT_EQ(+rest.flags, kHiddenTrillRest);
  EXPECT_EQ(+rest.duration, 512);
  EXPECT_EQ(+rest.actualDuration, 512);
  EXPECT_EQ(+trill.duration, 1024);
  EXPECT_EQ(+trill.actualDuration, 1024);
  EXPECT_EQ(trill.flags & 0x10400000u, 0x10400000u);
  EXPECT_EQ(trill.flags & kEntryGraceNote, 0u) << "no longer a grace note";
  EXPECT_EQ(trill.flags2 & kEntry2TrillNote, kEntry2TrillNote);
  EXPECT_EQ(+trill.notes[0].displacement, 8) << "the former grace note D5";

  const auto size = testkit::EntryDetailAs<EDTEntrySize>(kTagEntrySize, trill.entryNumber);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(+size->reserved0, 0);
  EXPECT_EQ(+size->sizePercent, 80);
  for (EXTAG tag : {kTagStemUpCustom, kTagStemDownCustom}) {
    const auto custom = testkit::EntryDetailAs<EDTStemCustom>(tag, trill.entryNumber);
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(+custom->customFlag, 0);
  }
  const auto playback = testkit::EntryDetailAs<EDTPerformanceData>(kTagPerformanceData, trill.entryNumber);
  ASSERT_TRUE(playback.has_value());
  EXPECT_EQ(+playback->noteID, trill.notes[0].noteID);
  EXPECT_EQ(+playback->velocityChange, -127);
  EXPECT_EQ(+playback->keyChange, -126);

  const std::vector<EDTArticulationAssign> assigned =
      testkit::EntryDetailsAs<EDTArticulationAssign>(kTagArticulationAssign, trill.entryNumber);
  ASSERT_EQ(assigned.size(), 2u);
  struct Expected {
    uint32_t character;
    int16_t hOffset;
  } expected[] = {{'(', -12}, {')', 32}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "left" : "right");
    EXPECT_EQ(+assigned[k].hOffset, 0) << "no accidental to keep clear of";
    EXPECT_EQ(+assigned[k].vOffset, 0);
    const auto d = testkit::OtherAs<EDTArticulationDefinition2012>(kTagArticulationDef,
                                                                   static_cast<uint16_t>(assigned[k].definition));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(+d->mainChar, expected[k].character);
    EXPECT_EQ(+d->altChar, expected[k].character);
    EXPECT_EQ(+d->size, 24);
    EXPECT_EQ(+d->altSize, 24);
    EXPECT_EQ(+d->flags, 16);
    EXPECT_EQ(+d->mainHOffset, expected[k].hOffset);
    EXPECT_EQ(+d->altHOffset, expected[k].hOffset);
    EXPECT_EQ(+d->mainVOffset, -8);
    EXPECT_EQ(+d->altVOffset, -8);
  }

  // Finale lays out and respaces the measures that changed, then gets the
  // selection back.
  const std::vector<Command> refresh = {{33005, 1, 2}, {33017, 1, 2}, {12106, 1, 1}};
  EXPECT_EQ(Commands(), refresh);
  EXPECT_EQ(finale_standin::Selection().end.measure, 2);
  ASSERT_FALSE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Parenthesized Trill Notes");
}

// Durations of rest and trill note by the main note, the accidental and the
// options; grace notes the command leaves alone.
TEST_F(TrillNotesTest, RestAndTrillNoteFollowTheMainNoteAndTheAccidental) {
  struct Row {
    const char* what;
    std::string music;
    Options options;
    std::optional<int> rest;  // none: nothing changes
    int trill;
    int left;  // the left parenthesis' adjustment
  } rows[] = {
      {"before a half note", "d5/q@800000 c5/h r/h", {}, 512, 1024, 0},
      {"with an accidental", "d#5/q@800000 c5/h r/h", {}, 768, 1024, -33},
      {"before a quarter", "d5/q@800000 c5/q r/h.", {}, 256, 512, 0},
      {"before a quarter, with an accidental", "d#5/q@800000 c5/q r/h.", {}, 384, 512, -33},
      {"a fixed rest, capped before an eighth", "d5/q@800000 c5/e r/e r/h.", {.automaticRest = false}, 384, 128, 0},
      {"an eighth grace note, outside the window of quarters", "d5/e@800000 c5/h r/h", {}, std::nullopt, 0, 0},
      {"a grace note that launches voice 2", "d5/q@800000 {e5/e} c5/h r/h", {}, std::nullopt, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build(row.music);
    Start();
    const std::string before = Dump();
    Make(row.options);
    const std::vector<EXENTRY> m1 = Measure1();
    if (!row.rest) {
      EXPECT_EQ(Dump(), before);
      EXPECT_TRUE(Commands().empty()) << "nothing to lay out again";
    } else {
      ASSERT_GE(m1.size(), 3u);
      EXPECT_EQ(+m1[1].flags, kHiddenTrillRest);
      EXPECT_EQ(+m1[1].duration, *row.rest);
      EXPECT_EQ(+m1[2].duration, row.trill);
      EXPECT_EQ(LeftAdjustment(m1[2].entryNumber), row.left);
    }
    StopPluginAndDialogs();
  }
}

// Fix Trill Notes moves the left parenthesis of trill notes made earlier
// whose accidental came or went, and leaves every other group alone.
TEST_F(TrillNotesTest, FixTrillNotesFollowsTheAccidentalOfTrillNotesMadeHere) {
  Build("d5/q@800000 c5/h r/h");
  Start();
  Make({});
  ASSERT_TRUE(ChooseMenuItem(kFix)) << "no menu item";
  const int32_t trill = Measure1()[2].entryNumber;
  EXPECT_EQ(LeftAdjustment(trill), 0);

  // A transposition gives the trill note a sharp ...
  std::vector<EXENTRY> m1 = Measure1();
  m1[2].notes[0].alteration = 1;
  finale_standin::SetCell(1, 1, 0, m1);
  ASSERT_TRUE(ChooseMenuItem(kFix));
  EXPECT_EQ(LeftAdjustment(trill), -33);
  // ... and takes it away again.
  m1 = Measure1();
  m1[2].notes[0].alteration = 0;
  finale_standin::SetCell(1, 1, 0, m1);
  ASSERT_TRUE(ChooseMenuItem(kFix));
  EXPECT_EQ(LeftAdjustment(trill), 0);
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Fix Trill Notes (if accidentals changed)");

  // A group this command did not make: a rest with other flags, or a
  // trill note without its marks.
  struct Row {
    const char* what;
    uint32_t restFlags;
    uint16_t noteFlags2;
  } rows[] = {{"the rest is not the hidden trill rest", kHiddenTrillRest | kEntryHasNoteDetails, kEntry2TrillNote},
              {"the note lacks the trill-note mark", kHiddenTrillRest, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m1 = Measure1();
    m1[1].flags = row.restFlags;
    m1[2].flags2 = row.noteFlags2;
    m1[2].notes[0].alteration = 1;
    finale_standin::SetCell(1, 1, 0, m1);
    Commands().clear();
    ASSERT_TRUE(ChooseMenuItem(kFix));
    EXPECT_EQ(LeftAdjustment(trill), 0) << "left alone";
    EXPECT_TRUE(Commands().empty());
  }
}

// When the frame does not load again after the insert, the trill note gets
// none of its details, and the walk neither saves nor frees a frame that is
// not there; it goes on with the other layers.
TEST_F(TrillNotesTest, AFrameThatDoesNotLoadAgainEndsOnlyItsLayer) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Flute")
      .Layer(1, "d5/q@800000 c5/h r/h")
      .Layer(2, "e5/q@800000 g4/h r/h")
      .Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 1);
  Start();
  LogFrames();
  ASSERT_TRUE(ChooseMenuItem(kMake));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  Frames() = FrameLog{};
  // The walk loads layer 1; the trill note's reload is the next load.
  finale_standin::FailFrameLoadAtCall(2);
  ClickButton(*dialog, u"Go");

  const std::vector<EXENTRY> layer1 = Measure1();
  ASSERT_EQ(layer1.size(), 4u) << "the insert was saved before the reload";
  EXPECT_EQ(+layer1[1].flags, kHiddenTrillRest);
  EXPECT_FALSE(testkit::EntryDetailAs<EDTEntrySize>(kTagEntrySize, layer1[2].entryNumber).has_value());
  EXPECT_NE(layer1[2].flags & kEntryGraceNote, 0u) << "the trill note was not finished";
  const std::vector<EXENTRY> layer2 = finale_standin::GetCell(1, 1, 1);
  ASSERT_EQ(layer2.size(), 4u) << "the next layer is walked";
  EXPECT_EQ(layer2[2].flags2 & kEntry2TrillNote, kEntry2TrillNote);
  EXPECT_TRUE(Frames().open.empty());
  EXPECT_EQ(Frames().saves.size(), 3u) << "layer 1 once before its reload, layer 2 before and after";
  EXPECT_EQ(Commands().size(), 3u) << "the measure changed";
}

}  // namespace
