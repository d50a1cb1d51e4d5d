// MIDI import (the "Midi" page of utility 59) through Engine: markers, the
// click staff, the time-signature check, and bad files or refused staves that
// change nothing.
#include "tools/io/midi_import.h"
#include "tools/io/midi_reader.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/record_digest.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "import_fixture.h"
#include "tools/io/import_command.h"
#include "smf_bytes.h"

namespace {

using namespace smf;

constexpr int kMidiPage = 2;

class MidiImportTest : public ImportTest {
 protected:
  // Sets the file and the options 12, 13 and 19.
  void Options(const std::string& path, bool newStaff, bool clear, bool decimals = false) {
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(),
                        {{"midi file name", path},
                         {"create new click track", newStaff ? 1 : 0},
                         {"clear staff", clear ? 1 : 0},
                         {"beat decimals", decimals ? 1 : 0}}));
  }
  // The run left one undo step "QD Import" on the `before` ones and ended its
  // mass edit cancelled when it failed.
  static void ExpectOneImportStep(size_t before, bool failed) {
    ASSERT_FALSE(finale_standin::MassEdits().empty());
    EXPECT_EQ(finale_standin::MassEdits().back().endedCancelled, failed);
    ASSERT_EQ(finale_standin::UndoSteps().size(), before + 1);
    EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Import");
  }
  // The entries of layer 1 of a staff in a measure: (duration, actual duration).
  static std::vector<std::pair<int, int>> Clicks(int staff, int measure) {
    const int slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
    const LoadedFrame frame(0, slot, measure, 0, 1);
    std::vector<std::pair<int, int>> out;
    if (frame.get() == nullptr) return out;
    for (int i = 0; i < frame->entryCount; ++i) {
      const int duration = frame->entries[i].duration;
      const int actual = frame->entries[i].actualDuration;
      out.emplace_back(duration, actual);
    }
    return out;
  }
};

// A 4/4 file at 480 ticks with the given markers (tick, text) in track 1.
Bytes MarkerFile(const std::vector<std::pair<uint32_t, std::string>>& markers, uint8_t numerator = 4,
                 uint8_t power = 2) {
  Bytes body = TimeSig(0, numerator, power);
  uint32_t at = 0;
  for (const auto& [tick, text] : markers) {
    body = Cat({body, Marker(tick - at, text)});
    at = tick;
  }
  return File(0, 480, {Cat({body, EndOfTrack(0)})});
}

TEST_F(MidiImportTest, WithoutClickTrackOnlyMarkersAreAttached) {
  testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c4/q d4/q e4/q f4/q | g4/w").Build();
  const std::string before = testkit::MusicOf(1, 1);
  Options(Write("take1.mid", MarkerFile({{720, "Hit"}, {1920, "Two"}})), false, false, true);
  Run(kMidiPage, 1, 2, 1, 1);
  EXPECT_EQ(ExpressionTexts(1), (std::vector<std::pair<std::string, int>>{{"Hit 2.50", 1536}}));
  EXPECT_EQ(ExpressionTexts(2), (std::vector<std::pair<std::string, int>>{{"Two 1.00", 0}}));
  EXPECT_EQ(finale_standin::GetStaffList(0), std::vector<int16_t>{1});
  // The note nearest to 1.5 beats less a third of a beat is the second one.
  const EXENTRY second = [] {
    const LoadedFrame frame(0, 1, 1, 0, 1);
    return frame->entries[1];
  }();
  EDTNoteheadMods2002 mod{};
  short inci = 0;
  ASSERT_TRUE(fx_loadnoteheadmod(second.entryNumber, second.notes[0].noteID, mod, inci, kTagNoteheadMods));
  EXPECT_EQ(mod.sizePercent, 120);
  EXPECT_EQ(mod.character, Host.GUsingStandardMusicFontLayout ? 0 : 0xFF00 + 220);
  ASSERT_FALSE(finale_standin::UndoSteps().empty());
  EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Import");
  EXPECT_EQ(testkit::MusicOf(1, 1).substr(0, 4), before.substr(0, 4));
}

TEST_F(MidiImportTest, NewClickStaffAtTheTopWithOneNotePerBeat) {
  testkit::ScoreBuilder()
      .Measures(3, "3/4")
      .Staff("Violin").Layer(1, "c4/h. | d4/h. | e4/h.")
      .Staff("Cello", "bass")
      .Build();
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(2, spec));
  spec.flags12 |= 0x40;  // keeps no click
  fx_savemeasurespec(2, spec);
  ASSERT_TRUE(fx_loadmeasurespec(3, spec));
  spec.beats = 2;
  spec.beatDuration = 1536;
  spec.flags12 = 0;
  fx_savemeasurespec(3, spec);
  const std::vector<int16_t> before = finale_standin::GetStaffList(0);
  std::vector<int32_t> positionsBefore;
  for (size_t i = 0; i < before.size(); ++i) {
    EDTInstrumentUsed used{};
    ASSERT_TRUE(fx_loadIU(0, static_cast<short>(i), used));
    positionsBefore.push_back(used.position);
  }
  Options(Write("take1.mid", File(0, 480, {Cat({TimeSig(0, 3, 2), EndOfTrack(3 * 1440)})})), true, true);
  Run(kMidiPage, 1, 3, 1, 2);
  const std::vector<int16_t> after = finale_standin::GetStaffList(0);
  ASSERT_EQ(after.size(), 3u);
  const int click = after[0];
  EXPECT_EQ(std::vector<int16_t>(after.begin() + 1, after.end()), before);
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EDTInstrumentUsed used{};
    ASSERT_TRUE(fx_loadIU(0, static_cast<short>(i), used));
    EXPECT_EQ(used.position, i == 0 ? 0 : positionsBefore[i - 1] - 300);
  }
  EXPECT_EQ(Clicks(click, 1), (std::vector<std::pair<int, int>>{{1024, 1024}, {1024, 1024}, {1024, 1024}}));
  EXPECT_TRUE(Clicks(click, 2).empty());
  EXPECT_EQ(Clicks(click, 3), (std::vector<std::pair<int, int>>{{1536, 1536}, {1536, 1536}}));
  EXPECT_EQ(testkit::MusicOf(1, 1), "c4/h.") << "the user's staff keeps its music";
  // One undo step takes it all back.
  finale_standin::Undo();
  EXPECT_EQ(finale_standin::GetStaffList(0), before);
}

TEST_F(MidiImportTest, MismatchReportedOnceOrTimeSignaturesImported) {
  for (const bool import : {false, true}) {
    SCOPED_TRACE(import);
    testkit::ScoreBuilder().Measures(3).Staff("Click").Build();
    Options(Write("take1.mid", MarkerFile({{1440, "a"}, {2880, "b"}}, 3, 2)), false, true);
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(), {{"import time signatures", import ? 1 : 0}}));
    boxes_.clear();
    if (!import) AnswerBox(u"OkBtn");
    Run(kMidiPage, 1, 3, 1, 1);
    if (!import) {
      EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Time signature mismatch at measure 1"});
    } else {
      for (int m = 1; m <= 3; ++m) {
        EDTMeasureSpec2014 spec{};
        ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(m), spec));
        EXPECT_EQ(spec.beats, 3);
        EXPECT_EQ(spec.beatDuration, 1024);
      }
    }
  }
}

// "Import Time Signatures": each meter of the file holds on, within the
// region, until the file's next one or the region's end, also in measures
// where the file has no event. A measure outside the region changes only by
// an event of its own (measure 1 here, by the file's first time signature).
TEST_F(MidiImportTest, ImportedMetersHoldUntilTheNextOneOrTheRegionsEnd) {
  const struct {
    const char* name;
    Bytes file;
    int from, to;
    std::string beats;  // of measures 1 to 8 afterwards
  } rows[] = {
      {"one 3/4 over four measures", File(0, 480, {Cat({TimeSig(0, 3, 2), EndOfTrack(4 * 1440)})}), 1, 8,
       "33333333"},
      {"3/4, then 2/4 from measure 3",
       File(0, 480, {Cat({TimeSig(0, 3, 2), TimeSig(2 * 1440, 2, 2), EndOfTrack(2 * 960)})}), 1, 8, "33222222"},
      {"a region of measures 3 to 6", File(0, 480, {Cat({TimeSig(0, 3, 2), EndOfTrack(4 * 1440)})}), 3, 6,
       "34333344"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(8).Staff("Click").Build();
    Options(Write("take.mid", row.file), false, true);
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(), {{"import time signatures", 1}}));
    boxes_.clear();
    Run(kMidiPage, row.from, row.to, 1, 1);
    EXPECT_TRUE(boxes_.empty());
    std::string beats;
    for (int m = 1; m <= 8; ++m) {
      EDTMeasureSpec2014 spec{};
      ASSERT_TRUE(fx_loadmeasurespec(static_cast<short>(m), spec));
      EXPECT_EQ(spec.beatDuration, 1024) << "measure " << m;
      beats += std::to_string(spec.beats);
    }
    EXPECT_EQ(beats, row.beats);
  }
}

TEST_F(MidiImportTest, MarkersOfCompoundAndShortMeasuresStandAtTheirPlace) {
  const struct {
    const char* name;
    const char* time;
    Bytes file;
    int measure;
    std::string text;
    int position;
  } rows[] = {
      // Six eighths at 480: a marker three eighths in stands a dotted quarter in.
      {"6/8", "6/8", MarkerFile({{720, "m"}}, 6, 3), 1, "m 4.00", 1536},
      // 5/16 measures are 600 ticks long: the third starts at 1200.
      {"5/16", "5/16", MarkerFile({{1200, "m"}}, 5, 4), 3, "m 1.00", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(4, row.time).Staff("Click").Build();
    Options(Write("take.mid", row.file), false, false, true);
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(),
                        {{"hit point notehead size", 0}, {"hit point symbol", 0}}));
    Run(kMidiPage, 1, 4, 1, 1);
    for (int m = 1; m <= 4; ++m) {
      SCOPED_TRACE(m);
      const auto texts = ExpressionTexts(m);
      if (m == row.measure) {
        EXPECT_EQ(texts, (std::vector<std::pair<std::string, int>>{{row.text, row.position}}));
      } else {
        EXPECT_TRUE(texts.empty());
      }
    }
  }
}

// A marker stands in the document's measure and at the place in it that its
// tick gives: tick x 1024 / ticks per quarter EDU from the start, counted in
// the document's measures. The measures the run is given change nothing of
// that: the window's edges are made where the document's measures start, so
// that a marker on the same tick as an edge lies in the edge's measure when
// that is the document's measure it starts. Files in 4/4, 3/4 and 6/8 (480
// ticks a quarter) with a marker on each of their barlines and one between,
// into documents of 2/4, 3/4 and 4/4 measures, over every window of
// measures 1 to 7: among them every window whose edges fall on the file's
// barlines, by the document's measures or by the file's, that does not start
// behind the file's end.
TEST_F(MidiImportTest, MarkersStandInTheDocumentsMeasuresWhateverTheWindow) {
  constexpr int kDivision = 480;
  constexpr int kDocumentMeasures = 10;
  constexpr int kLastWindowMeasure = 7;
  const struct {
    const char* name;
    uint8_t numerator, power;
    int ticksPerMeasure;
  } files[] = {{"4/4", 4, 2, 1920}, {"3/4", 3, 2, 1440}, {"6/8", 6, 3, 1440}};
  const struct {
    const char* time;
    int length;  // EDU
  } documents[] = {{"2/4", 2048}, {"3/4", 3072}, {"4/4", 4096}};
  for (const auto& file : files) {
    // A marker on each barline of four measures and one an eighth into the
    // fourth, which lies on none of the document's barlines; the track ends
    // on the fifth barline.
    std::vector<std::pair<uint32_t, std::string>> markers;
    for (int m = 0; m < 4; ++m) markers.emplace_back(m * file.ticksPerMeasure, "bar" + std::to_string(m + 1));
    markers.emplace_back(3 * file.ticksPerMeasure + kDivision / 2, "eighth");
    Bytes body = TimeSig(0, file.numerator, file.power);
    uint32_t at = 0;
    for (const auto& [tick, text] : markers) {
      body = Cat({body, Marker(tick - at, text)});
      at = tick;
    }
    const Bytes image = File(0, kDivision, {Cat({body, EndOfTrack(4 * file.ticksPerMeasure - at)})});
    for (const auto& document : documents) {
      // (measure, text, position) of each marker, by the rule.
      std::vector<std::tuple<int, std::string, int>> expected;
      for (const auto& [tick, text] : markers) {
        const int edu = static_cast<int>(tick) * 1024 / kDivision;
        expected.emplace_back(edu / document.length + 1, text, edu % document.length);
      }
      // A window that starts behind the file's end is another matter.
      const int endMeasure = 4 * file.ticksPerMeasure * 1024 / kDivision / document.length + 1;
      for (int from = 1; from <= std::min(kLastWindowMeasure, endMeasure); ++from) {
        for (int to = from; to <= kLastWindowMeasure; ++to) {
          SCOPED_TRACE(std::string(file.name) + " into " + document.time + ", measures " + std::to_string(from) +
                       "-" + std::to_string(to));
          testkit::ScoreBuilder().Measures(kDocumentMeasures, document.time).Staff("Click").Build();
          Options(Write("take.mid", image), false, false);
          boxes_.clear();
          Run(kMidiPage, from, to, 1, 1);
          EXPECT_TRUE(boxes_.empty());
          std::vector<std::tuple<int, std::string, int>> attached;
          for (int m = 1; m <= kDocumentMeasures; ++m)
            for (const auto& [text, position] : ExpressionTexts(m)) attached.emplace_back(m, text, position);
          EXPECT_EQ(attached, expected);
        }
      }
    }
  }
}

// A file that cannot be read changes nothing, also with the click track on:
// no click staff is made for it and no undo step is left. Its header or a
// track fails in both passes alike, the second one counting in the
// document's measures too. (No file that reads leaves the event list empty:
// track 1 always lists its end.)
TEST_F(MidiImportTest, AFileThatCannotBeReadMakesNoClickStaffAndChangesNothing) {
  const Bytes whole = MarkerFile({{0, "a"}});
  Bytes badTrackId = whole;
  badTrackId[17] = 'x';  // "MTrx"
  const struct {
    const char* name;
    std::string path;
    std::vector<std::u16string> messages;
  } rows[] = {
      {"missing", (folder_ / "none.mid").string(), {u"Error opening this file"}},
      {"empty", Write("empty.mid", {}), {u"Error opening this file"}},
      {"not a MIDI file", Write("text.mid", Text("MT0d......")),
       {u"Invalid header chunk ID", u"There was an error processing the file."}},
      {"cut", Write("cut.mid", Bytes(whole.begin(), whole.begin() + 20)),
       {u"Parsing error - trying to read beyond EOF.", u"There was an error processing the file."}},
      {"a track that is none", Write("track.mid", badTrackId),
       {u"Invalid track chunk ID", u"There was an error processing the file."}},
      {"a track that starts in running status", Write("running.mid", File(0, 480, {Cat({{0, 0x3C, 0x40}})})),
       {u"Running status is used but undefined", u"There was an error processing the file."}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(2).Staff("Flute").Layer(1, "c4/w | d4/w").Build();
    Options(row.path, true, true);
    boxes_.clear();
    for (size_t i = 0; i < row.messages.size(); ++i) AnswerBox(u"OkBtn");
    const size_t steps = finale_standin::UndoSteps().size();
    Run(kMidiPage, 1, 2, 1, 1);
    EXPECT_EQ(boxes_, row.messages);
    EXPECT_EQ(finale_standin::GetStaffList(0), std::vector<int16_t>{1});
    EXPECT_EQ(testkit::MusicOf(1, 1), "c4/w");
    EXPECT_TRUE(ExpressionTexts(1).empty());
    EXPECT_EQ(finale_standin::UndoSteps().size(), steps);
  }
}

// Pass 1 counts the file's measures by its own time signatures, pass 2 by the
// document's. A window behind the file's end by the first count but not by
// the second is said by pass 1, and the run goes on: the click staff and its
// clicks are made, pass 2 attaches the markers where the document's measures
// place them, and its success is the run's. A 4/4 file with "A" at its start
// and "B" one 4/4 measure later, into six 2/4 measures from measure 3: "B"
// starts measure 3 whether or not a click track is made. Run twice (a second
// click staff, or the staff cleared again), each run one undo step.
TEST_F(MidiImportTest, AWindowBehindTheFileByItsOwnMeasuresStillGetsItsClicksAndMarkers) {
  const std::u16string fromBeyond = u"Chosen 'from' measure is greater than the number of measures in the Midi file.";
  const struct {
    const char* name;
    bool newStaff, clear;
    std::vector<std::u16string> messages;
  } rows[] = {
      {"markers only", false, false, {}},
      {"a new click track", true, true, {fromBeyond}},
      {"the staff cleared for the clicks", false, true, {fromBeyond}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(6, "2/4").Staff("Click").Build();
    Options(Write("ab.mid", MarkerFile({{0, "A"}, {1920, "B"}})), row.newStaff, row.clear);
    const size_t steps = finale_standin::UndoSteps().size();
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      boxes_.clear();
      for (size_t i = 0; i < row.messages.size(); ++i) AnswerBox(u"OkBtn");
      Run(kMidiPage, 3, 6, 1, 1);
      EXPECT_EQ(boxes_, row.messages);
      const std::vector<int16_t> staves = finale_standin::GetStaffList(0);
      ASSERT_EQ(staves.size(), row.newStaff ? 1u + attempt : 1u);
      for (int m = 1; m <= 6; ++m) {
        SCOPED_TRACE(m);
        const bool clicked = row.clear && m >= 3;
        const std::vector<std::pair<int, int>> quarters(clicked ? 2 : 0, {1024, 1024});
        EXPECT_EQ(Clicks(staves[0], m), quarters);
        // Each run adds its markers ("Clear staff" takes out expressions
        // of the staff alone, and the markers are measure expressions).
        std::vector<std::pair<std::string, int>> texts;
        if (m == 1 || m == 3) texts.assign(static_cast<size_t>(attempt), {m == 1 ? "A" : "B", 0});
        EXPECT_EQ(ExpressionTexts(m), texts);
      }
      ExpectOneImportStep(steps + static_cast<size_t>(attempt) - 1, false);
    }
    finale_standin::Undo();
    finale_standin::Undo();
    EXPECT_EQ(finale_standin::GetStaffList(0), std::vector<int16_t>{1});
    for (int m = 1; m <= 6; ++m) {
      EXPECT_TRUE(Clicks(1, m).empty()) << m;
      EXPECT_TRUE(ExpressionTexts(m).empty()) << m;
    }
  }
}

// A run that fails as a whole changes nothing: where the second pass cannot
// place the markers, nothing the run did before stays, whatever the click
// track options. No click staff is made, the user's notes are not replaced
// by clicks, the time signatures "Import Time Signatures" wrote are put back,
// no undo step is left and the mass edit ends cancelled. The same again on a
// second try.
TEST_F(MidiImportTest, ARunThatFailsAsAWholeChangesNothing) {
  const std::u16string fromBeyond = u"Chosen 'from' measure is greater than the number of measures in the Midi file.";
  const std::u16string processing = u"There was an error processing the file.";
  const struct {
    const char* name;
    Bytes file;
    bool newStaff, clear, importMeters;
    int from, to;
    std::vector<std::u16string> messages;
  } rows[] = {
      // A 4/4 file whose markers lie in measures 1 and 2, into measures 3-4:
      // both passes find the window behind the file, pass 1 says so.
      {"a new click track", MarkerFile({{0, "A"}, {1920, "B"}}), true, true, false, 3, 4, {fromBeyond, processing}},
      {"the staff cleared for the clicks", MarkerFile({{0, "A"}, {1920, "B"}}), false, true, false, 3, 4,
       {fromBeyond, processing}},
      // A 2/4 file three measures long into measures 4-6: by its own
      // measures it reaches measure 4, and pass 1 writes 2/4 into measure 1
      // (its time signature) and measures 4-6 (the region). Counted in the
      // document's measures then, 2/4, 4/4, 4/4, it ends at the start of
      // measure 3, which pass 2 alone says.
      {"time signatures imported first",
       File(0, 480, {Cat({TimeSig(0, 2, 2), Marker(0, "A"), EndOfTrack(3 * 960)})}), true, true, true, 4, 6,
       {fromBeyond, processing}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder()
        .Measures(6)
        .Staff("Flute")
        .Layer(1, "c4/w | d4/w | e4/q f4/q g4/h | a4/w | b4/w | c5/w")
        .Build();
    Options(Write("take.mid", row.file), row.newStaff, row.clear);
    ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(), {{"import time signatures", row.importMeters ? 1 : 0}}));
    const uint64_t records = testkit::RecordDigest();
    std::vector<std::string> music;
    for (int m = 1; m <= 6; ++m) music.push_back(testkit::MusicOf(1, m));
    const size_t steps = finale_standin::UndoSteps().size();
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      boxes_.clear();
      for (size_t i = 0; i < row.messages.size(); ++i) AnswerBox(u"OkBtn");
      Run(kMidiPage, row.from, row.to, 1, 1);
      EXPECT_EQ(boxes_, row.messages);
      EXPECT_EQ(finale_standin::GetStaffList(0), std::vector<int16_t>{1});
      for (int m = 1; m <= 6; ++m) EXPECT_EQ(testkit::MusicOf(1, m), music[static_cast<size_t>(m - 1)]) << m;
      EXPECT_EQ(testkit::RecordDigest(), records);
      EXPECT_EQ(finale_standin::UndoSteps().size(), steps);
      ASSERT_FALSE(finale_standin::MassEdits().empty());
      EXPECT_TRUE(finale_standin::MassEdits().back().endedCancelled);
    }
  }
}

// With the click track the file is read twice. Each message of the reader is
// shown once: what pass 1 said (as often as it said it) pass 2 does not say
// again, and what pass 2 alone meets, counting in the document's measures,
// is said.
TEST_F(MidiImportTest, EachReaderMessageIsShownOnceOverBothPasses) {
  const std::u16string mismatch = u"Time signature mismatch at measure 1";
  const std::string_view offbeat = midi_messages::kOffbeatTimeSignature;  // ASCII
  const struct {
    const char* name;
    const char* time;
    int measures, from, to;
    Bytes file;
    std::vector<std::u16string> messages;
    bool fails;
  } rows[] = {
      // 2/4 measures at 480: the file ends 480 ticks into its measure 3,
      // which is 480 ticks into the document's 4/4 measure 2.
      {"a window behind the file by the document's measures alone", "4/4", 6, 3, 6,
       File(0, 480, {Cat({TimeSig(0, 2, 2), Marker(0, "a"), Marker(1440, "b"), EndOfTrack(960)})}),
       {mismatch, u"Chosen 'from' measure is greater than the number of measures in the Midi file.",
        u"There was an error processing the file."},
       true},
      // A 3/4 from tick 1920: the start of the file's measure 2, 720 ticks
      // into the document's 5/8 measure 2 (1200 ticks long).
      {"a time signature off the beat by the document's measures alone", "5/8", 4, 1, 4,
       File(0, 480, {Cat({TimeSig(0, 4, 2), TimeSig(1920, 3, 2), EndOfTrack(1440)})}),
       {mismatch,
        std::u16string(offbeat.begin(), offbeat.end())},
       false},
      {"a missing end of track in each of two tracks, met by both passes", "4/4", 2, 1, 2,
       File(1, 480, {Cat({TimeSig(0, 4, 2), Marker(0, "a")}), Marker(0, "b")}),
       {u"End of track meta event missing", u"End of track meta event missing"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(row.measures, row.time).Staff("Click").Build();
    Options(Write("take.mid", row.file), true, true);
    boxes_.clear();
    for (size_t i = 0; i < row.messages.size(); ++i) AnswerBox(u"OkBtn");
    Run(kMidiPage, row.from, row.to, 1, 1);
    EXPECT_EQ(boxes_, row.messages);
    EXPECT_EQ(finale_standin::GetStaffList(0).size(), row.fails ? 1u : 2u)
        << "the click staff is made where the run succeeds";
    ASSERT_FALSE(finale_standin::MassEdits().empty());
    EXPECT_EQ(finale_standin::MassEdits().back().endedCancelled, row.fails);
  }
}

// With "Create new click track" on, a part view (which takes no new staff)
// stops the import just as a staff Finale refuses does: the staff at the
// region's first slot is not emptied and filled with clicks in its place.
// The run changes nothing: a 3/4 file's time signature, which "Import Time
// Signatures" wrote before the staff was asked for, is put back.
TEST_F(MidiImportTest, NoStaffAddedWhileAPartIsShownOrWhenFinaleRefusesIt) {
  for (const bool part : {true, false}) {
    for (const bool importMeters : {false, true}) {
      SCOPED_TRACE(std::string(part ? "part shown" : "staff refused") + (importMeters ? ", 3/4 imported" : ""));
      testkit::ScoreBuilder().Measures(1).Staff("Flute").Layer(1, "c4/w").Build();
      const uint64_t records = testkit::RecordDigest();
      const size_t steps = finale_standin::UndoSteps().size();
      if (part) finale_standin::SetCurrentPartID(1);
      else win_standin::WithdrawExport("FX_CreateEData");
      Options(Write("take1.mid", importMeters ? MarkerFile({{0, "a"}}, 3, 2) : MarkerFile({{0, "a"}})), true, true);
      ASSERT_TRUE(SetRows(run_.OptionValues, ImportOptionRows(), {{"import time signatures", importMeters ? 1 : 0}}));
      boxes_.clear();
      AnswerBox(u"OkBtn");
      Run(kMidiPage, 1, 1, 1, 1);
      win_standin::RestoreExports();
      finale_standin::SetCurrentPartID(0);
      EXPECT_EQ(boxes_, std::vector<std::u16string>{part ? u"Cannot add staves when editing a part"
                                                         : u"The click track staff could not be created."});
      EXPECT_EQ(finale_standin::GetStaffList(0), std::vector<int16_t>{1});
      EXPECT_EQ(testkit::MusicOf(1, 1), "c4/w");
      EXPECT_TRUE(ExpressionTexts(1).empty());
      EXPECT_EQ(testkit::RecordDigest(), records);
      EXPECT_EQ(finale_standin::UndoSteps().size(), steps);
    }
  }
}

// Markers in measures the document lacks end the walk there: the user is told
// the document is short, and the run succeeds with what it attached (with
// and without the click track, whose pass 1 reads the file to its end too).
TEST_F(MidiImportTest, MarkersBeyondTheDocumentEndTheWalkAndTheRunKeepsWhatItAttached) {
  for (const bool clicks : {false, true}) {
    SCOPED_TRACE(clicks ? "with the click track" : "markers only");
    testkit::ScoreBuilder().Measures(2).Staff("Click").Build();
    Options(Write("take1.mid", MarkerFile({{0, "a"}, {1920, "b"}, {2 * 1920, "c"}, {3 * 1920, "d"}})), false, clicks);
    boxes_.clear();
    AnswerBox(u"OkBtn");
    const size_t steps = finale_standin::UndoSteps().size();
    Run(kMidiPage, 1, 2, 1, 1);
    EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Not enough measures in Finale document."});
    EXPECT_EQ(ExpressionTexts(1).size(), 1u);
    EXPECT_EQ(ExpressionTexts(2).size(), 1u);
    ASSERT_FALSE(finale_standin::MassEdits().empty());
    EXPECT_FALSE(finale_standin::MassEdits().back().endedCancelled) << "the run succeeded";
    ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
    EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Import");
  }
}

// A file that goes on past the document's end says so once, in a run with or
// without the click track (whose first pass reads the file too), and the run
// keeps what it attached: no marker is left without a measure. The length
// that counts is the document's: a file that fills it exactly says nothing,
// also where its own measures are shorter.
TEST_F(MidiImportTest, AFileLongerThanTheDocumentSaysSoOnce) {
  const std::u16string notEnough = u"Not enough measures in Finale document.";
  const struct {
    const char* name;
    Bytes file;
    bool clicks;
    std::vector<std::u16string> messages;
  } rows[] = {
      {"two measures longer", MarkerFile({{0, "a"}, {4 * 1920, ""}}), false, {notEnough}},
      {"two measures longer, with the click track", MarkerFile({{0, "a"}, {4 * 1920, ""}}), true, {notEnough}},
      {"an eighth longer", MarkerFile({{0, "a"}, {2 * 1920 + 240, ""}}), false, {notEnough}},
      {"as long as the document in 3/4 measures", MarkerFile({{0, "a"}, {2 * 1920, ""}}, 3, 2), true,
       {u"Time signature mismatch at measure 1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder().Measures(2).Staff("Click").Build();
    Options(Write("take.mid", row.file), false, row.clicks);
    boxes_.clear();
    for (size_t i = 0; i < row.messages.size(); ++i) AnswerBox(u"OkBtn");
    const size_t steps = finale_standin::UndoSteps().size();
    Run(kMidiPage, 1, 2, 1, 1);
    EXPECT_EQ(boxes_, row.messages);
    EXPECT_EQ(ExpressionTexts(1).size(), 1u);
    ASSERT_EQ(finale_standin::UndoSteps().size(), steps + 1);
    EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Import");
  }
}

TEST_F(MidiImportTest, FileOfTheDocumentsLengthEndsQuietly) {
  testkit::ScoreBuilder().Measures(2).Staff("Click").Build();
  Options(Write("take1.mid", MarkerFile({{0, "a"}, {1920, "b"}, {2 * 1920, ""}})), false, false);
  Run(kMidiPage, 1, 2, 1, 1);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(ExpressionTexts(2).size(), 1u);
}

TEST(MidiImportText, BeatsAsDecimals) {
  EXPECT_EQ(MyFloatToStr(2.5, 4, 2), "2.50");
  EXPECT_EQ(MyFloatToStr(1.0, 4, 2), "1.00");
  EXPECT_EQ(MyFloatToStr(3.125, 4, 1), "3.1");
}

}  // namespace
