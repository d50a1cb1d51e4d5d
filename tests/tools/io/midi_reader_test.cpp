// The Standard MIDI File reader on small byte images: the event list, the
// measure counting, the measure window and every kind of bad input.
#include "tools/io/midi_reader.h"

#include <gtest/gtest.h>

#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <string>
#include <tuple>
#include <vector>

#include "smf_bytes.h"

namespace {

using namespace smf;

struct ReadResult {
  bool ok = false;
  std::vector<LEventRec> events;
  std::vector<std::string> messages;
  int division = 0;
};

ReadResult ReadImage(const Bytes& image, int first = 1, int last = TMidiRead::kNoLastMeasure,
                     bool documentTimeSigs = false) {
  ReadResult result;
  TMidiRead reader(image.data(), image.size(),
                   [&](const std::string& english, const std::string&) { result.messages.push_back(english); });
  reader.SetWindow(first, last);
  result.ok = reader.ReadAll(documentTimeSigs);
  result.events = reader.Events();
  result.division = reader.Division();
  return result;
}

std::vector<std::string> Markers(const ReadResult& result) {
  std::vector<std::string> markers;
  for (const LEventRec& e : result.events)
    if (!e.marker.empty()) markers.push_back(e.marker);
  return markers;
}

const LEventRec* FindMarker(const ReadResult& result, const std::string& marker) {
  for (const LEventRec& e : result.events)
    if (e.marker == marker) return &e;
  return nullptr;
}

class MidiReaderTest : public QdTest {};

TEST_F(MidiReaderTest, TrackWithoutEndOfTrackStillLoadsWithOneEndEvent) {
  const ReadResult r = ReadImage(File(0, 480, {Marker(0, "A")}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.messages, std::vector<std::string>{midi_messages::kMissingEndOfTrack});
  int ends = 0;
  for (const LEventRec& e : r.events) ends += e.endOfTrack ? 1 : 0;
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Markers(r), std::vector<std::string>{"A"});
}

TEST_F(MidiReaderTest, EventsOfOneTickShareARecordButASecondMarkerStartsAnother) {
  const ReadResult r = ReadImage(File(
      0, 480, {Cat({Tempo(0, 500000), TimeSig(0, 3, 2), Marker(0, "one"), Marker(0, "two"), EndOfTrack(480)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.empty());
  ASSERT_GE(r.events.size(), 3u);
  const LEventRec& first = r.events[0];
  EXPECT_EQ(first.tempo, 500000);
  EXPECT_DOUBLE_EQ(first.beatsPerMinute, 120.0);
  EXPECT_EQ(first.numerator, 3);
  EXPECT_EQ(first.denominator, 4);
  EXPECT_EQ(first.marker, "one");
  EXPECT_EQ(r.events[1].marker, "two");
  EXPECT_EQ(r.events[1].tick, 0);
  EXPECT_EQ(r.events[1].tempo, 0);
  EXPECT_TRUE(r.events.back().endOfTrack);
  EXPECT_EQ(r.events.back().tick, 480);
}

TEST_F(MidiReaderTest, EventOfALaterTrackLandsBeforeTheFirstLaterOne) {
  const ReadResult r = ReadImage(File(1, 480,
                                      {Cat({Marker(0, "t1 at 0"), Marker(960, "t1 at 960"), EndOfTrack(0)}),
                                       Cat({Marker(480, "t2 at 480"), Marker(0, "t2 again"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Markers(r), (std::vector<std::string>{"t1 at 0", "t2 at 480", "t2 again", "t1 at 960"}));
  for (size_t i = 1; i < r.events.size(); ++i) EXPECT_LE(r.events[i - 1].tick, r.events[i].tick);
}

TEST_F(MidiReaderTest, SixEightCountsBeatsAndPositionsInEighths) {
  const ReadResult r =
      ReadImage(File(0, 480, {Cat({TimeSig(0, 6, 3), Marker(1440 + 360, "m"), Marker(120, "beat"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.events[0].ticksPerBeat, 240);
  EXPECT_EQ(r.events[0].ticksPerMeasure, 1440);
  const LEventRec* m = FindMarker(r, "m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->measure, 2);
  EXPECT_EQ(m->tickInMeasure, 360);
  EXPECT_EQ(m->beat, 0);
  EXPECT_EQ(m->position, 1536);
  const LEventRec* beat = FindMarker(r, "beat");
  ASSERT_NE(beat, nullptr);
  EXPECT_EQ(beat->beat, 3);
  EXPECT_EQ(beat->position, 2048);
}

TEST_F(MidiReaderTest, WindowMakesEventsAtItsStartAndBehindItsEnd) {
  // 4/4 at 480: a marker in measure 2 and the next in measure 12.
  const ReadResult r =
      ReadImage(File(0, 480, {Cat({Marker(1920, "m2"), Marker(10 * 1920, "m12"), EndOfTrack(0)})}), 5, 8);
  ASSERT_TRUE(r.ok);
  std::vector<int> measures;
  for (const LEventRec& e : r.events) {
    if (!e.marker.empty() || e.endOfTrack) continue;
    measures.push_back(e.measure);
    EXPECT_EQ(e.numerator, 4);
    EXPECT_EQ(e.tickInMeasure, 0);
    EXPECT_EQ(e.tick, (e.measure - 1) * 1920);
  }
  EXPECT_EQ(measures, (std::vector<int>{5, 9}));
  EXPECT_EQ(FindMarker(r, "m12")->measure, 12);
}

// Counting in the document's measures, the window's events stand where the
// document's measures start, not where the file's do: a marker on the file's
// barline keeps the measure it lies in. A 4/4 file at 480 into 2/4 measures
// (960 ticks): the window 2-3 starts at tick 960 and ends at 2880, while "B"
// and "C", on the file's second and third barlines, lie in measures 3 and 5.
TEST_F(MidiReaderTest, WindowEventsStandWhereTheDocumentsMeasuresStart) {
  testkit::ScoreBuilder().Measures(12, "2/4").Staff("Click").Build();
  const ReadResult r = ReadImage(
      File(0, 480, {Cat({TimeSig(0, 4, 2), Marker(0, "A"), Marker(1920, "B"), Marker(1920, "C"), Marker(1920, "D"),
                         EndOfTrack(0)})}),
      2, 3, true);
  ASSERT_TRUE(r.ok);
  using Point = std::tuple<int32_t, int32_t, int32_t, std::string>;  // tick, measure, tick in measure, marker
  std::vector<Point> points;
  for (const LEventRec& e : r.events) points.emplace_back(e.tick, e.measure, e.tickInMeasure, e.marker);
  EXPECT_EQ(points, (std::vector<Point>{{0, 1, 0, "A"},
                                        {960, 2, 0, ""},
                                        {1920, 3, 0, "B"},
                                        {2880, 4, 0, ""},
                                        {3840, 5, 0, "C"},
                                        {5760, 7, 0, "D"}}));
  for (const LEventRec& e : r.events) {
    if (e.marker.empty()) {
      EXPECT_EQ(e.numerator, 4) << "the window's event at tick " << e.tick;
    }
  }
}

TEST_F(MidiReaderTest, OffbeatTimeSignatureMovesTheRestOfTheTrackBack) {
  const ReadResult r = ReadImage(File(0, 480, {Cat({TimeSig(720, 3, 2), Marker(480, "after"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.messages, std::vector<std::string>{midi_messages::kOffbeatTimeSignature});
  const LEventRec& sig = r.events[1];  // its own tick stays, behind the marker now
  EXPECT_EQ(sig.numerator, 3);
  EXPECT_EQ(sig.tick, 720);  // its own tick stays
  EXPECT_EQ(sig.beat, 1);
  const LEventRec* after = FindMarker(r, "after");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->tick, 480);  // 1.5 beats earlier than in the file
  EXPECT_EQ(after->measure, 1);
  EXPECT_EQ(after->beat, 2);
}

TEST_F(MidiReaderTest, RunningStatusOnTheFirstEventFails) {
  const ReadResult r = ReadImage(File(0, 480, {Cat({{0x00, 0x3C, 0x40}, EndOfTrack(0)})}));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.messages, std::vector<std::string>{midi_messages::kRunningStatus});
}

// System-exclusive packets and escaped blocks are read by the length they
// give, not up to an F7 byte: a short packet, one split in two (the first
// part has no F7) and an escaped block (none) leave the events behind them
// alone.
TEST_F(MidiReaderTest, ChannelMessagesSystemExclusiveAndRunningStatusAreReadOver) {
  const ReadResult r = ReadImage(File(
      0, 480,
      {Cat({{0x00, 0xC0, 0x05},                           // program change: one data byte
            NoteOn(0, 60), {0x00, 0x40, 0x00},            // running status: a velocity-0 note-off
            {0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7},         // a short system-exclusive packet
            {0x00, 0xF0, 0x03, 0x43, 0x12, 0x00},         // a packet split in two: its first part
            {0x00, 0xF7, 0x02, 0x01, 0xF7},               // and the rest, which closes it
            {0x00, 0xF7, 0x02, 0x90, 0x3C},               // an escaped block, status bytes inside
            {0x00, 0x3E, 0x40},                           // running status still stands
            Marker(480, "after"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.empty());
  const LEventRec* after = FindMarker(r, "after");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->tick, 480);
  EXPECT_EQ(after->beat, 2);
}

TEST_F(MidiReaderTest, SmpteDivisionCountsFramesTimesTicks) {
  const struct {
    uint8_t rateByte;
    int ticksPerFrame;
    int division;
    bool unusual;
  } rows[] = {{0xE8, 40, 960, false}, {0xE7, 40, 1000, false}, {0xE3, 4, 120, false},
              {0xE2, 10, 300, false}, {0xEC, 10, 200, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.rateByte);
    Bytes image = File(0, 0, {EndOfTrack(0)});
    image[12] = row.rateByte;
    image[13] = static_cast<uint8_t>(row.ticksPerFrame);
    const ReadResult r = ReadImage(image);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.division, row.division);
    std::vector<std::string> expected{midi_messages::kSmpteDivision};
    if (row.unusual) expected.push_back(midi_messages::kUnusualFrames);
    EXPECT_EQ(r.messages, expected);
  }
}

TEST_F(MidiReaderTest, UnusableMetaDataIsSkipped) {
  // Tempo 0, short tempo, short SMPTE offset, numerator 0 and a beat shorter
  // than a tick change nothing; the marker behind them counts in 4/4.
  const ReadResult r = ReadImage(File(
      0, 2, {Cat({Tempo(0, 0), Meta(0, 0x51, {0x07}), Meta(0, 0x54, {1, 2}), TimeSig(0, 0, 2), TimeSig(0, 3, 4),
                  Meta(0, 0x58, {3}), Marker(8, "m2"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.empty());
  for (const LEventRec& e : r.events) {
    EXPECT_EQ(e.tempo, 0);
    EXPECT_EQ(e.numerator, 0);
  }
  EXPECT_EQ(FindMarker(r, "m2")->measure, 2);
}

TEST_F(MidiReaderTest, BadInputShowsOneMessageAndFails) {
  const Bytes good = File(0, 480, {Cat({Marker(0, "x"), EndOfTrack(0)})});
  auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
  Bytes badHeaderId = good;
  badHeaderId[3] = '0';
  Bytes badTrackId = good;
  badTrackId[14] = 'm';
  Bytes shortHeader = Cat({{'M', 'T', 'h', 'd'}, Long(5), {0, 0, 0, 1, 1}});
  Bytes format3 = good;
  format3[9] = 3;
  Bytes lyingCount = good;
  lyingCount[11] = 2;
  lyingCount[9] = 1;
  Bytes hugeChunk = File(0, 480, {Marker(0, "x")});
  hugeChunk[18] = 0x7F;
  Bytes hugeMeta = File(0, 480, {Cat({{0x00, 0xFF, 0x06, 0x8F, 0xFF, 0xFF, 0x7F}, Text("abc")})});
  Bytes shortSysex = File(0, 480, {Cat({{0x00, 0xF0, 0x20, 0x01}})});
  Bytes fiveByteNumber = File(0, 480, {Cat({{0x81, 0x80, 0x80, 0x80, 0x00}, EndOfTrack(0)})});
  Bytes zeroDivision = File(0, 0, {EndOfTrack(0)});
  Bytes zeroTicksPerFrame = File(0, 0, {EndOfTrack(0)});
  zeroTicksPerFrame[12] = 0xE8;
  Bytes noTracks = Header(1, 0, 480);
  Bytes format0TwoTracks = File(0, 480, {EndOfTrack(0), EndOfTrack(0)});
  Bytes twoFiles = Cat({good, good});
  twoFiles[11] = 2;
  twoFiles[9] = 1;

  const struct {
    const char* name;
    Bytes image;
    const char* message;
  } rows[] = {
      {"empty", {}, midi_messages::kBeyondEof},
      {"MT0d", badHeaderId, midi_messages::kInvalidHeaderId},
      {"header length 5", shortHeader, midi_messages::kInvalidHeaderLength},
      {"format 3", format3, midi_messages::kInvalidFormat},
      {"no tracks", noTracks, midi_messages::kNoTracks},
      {"format 0 with two tracks", format0TwoTracks, midi_messages::kFormat0Tracks},
      {"division 0", zeroDivision, midi_messages::kZeroDivision},
      {"SMPTE division of 0 ticks per frame", zeroTicksPerFrame, midi_messages::kZeroDivision},
      {"mTrk", badTrackId, midi_messages::kInvalidTrackId},
      {"track count lies", lyingCount, midi_messages::kBeyondEof},
      {"cut in the header", cut(10), midi_messages::kBeyondEof},
      {"cut in the track head", cut(17), midi_messages::kBeyondEof},
      {"cut in a meta event", cut(good.size() - 5), midi_messages::kBeyondEof},
      {"chunk longer than the file", hugeChunk, midi_messages::kBeyondEof},
      {"meta length beyond the file", hugeMeta, midi_messages::kBeyondEof},
      {"system exclusive beyond the file", shortSysex, midi_messages::kBeyondEof},
      {"5-byte number", fiveByteNumber, midi_messages::kNumberTooLong},
      {"second file behind the first", twoFiles, midi_messages::kInvalidTrackId},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ReadResult r = ReadImage(row.image);
    EXPECT_FALSE(r.ok);
    std::vector<std::string> errors;
    for (const std::string& m : r.messages)
      if (m != midi_messages::kFormat2 && m != midi_messages::kSmpteDivision) errors.push_back(m);
    EXPECT_EQ(errors, std::vector<std::string>{row.message});
  }
}

TEST_F(MidiReaderTest, LongMarkerIsReadOverAndTheTrackGoesOn) {
  const ReadResult r = ReadImage(
      File(0, 480, {Cat({Marker(0, std::string(2048, 'x')), Marker(480, "short"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(Markers(r), std::vector<std::string>{"short"});
  EXPECT_EQ(FindMarker(r, "short")->tick, 480);
}

TEST_F(MidiReaderTest, FormatTwoReadsTrackOneOnly) {
  const ReadResult r =
      ReadImage(File(2, 480, {Cat({Marker(0, "one"), EndOfTrack(0)}), Cat({Marker(0, "two"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.messages, std::vector<std::string>{midi_messages::kFormat2});
  EXPECT_EQ(Markers(r), std::vector<std::string>{"one"});
}

TEST_F(MidiReaderTest, LaterTrackCountsWithTheTimeSignaturesOfAnEarlierOne) {
  const ReadResult r = ReadImage(File(1, 480,
                                      {Cat({TimeSig(0, 3, 2), EndOfTrack(1440 * 4)}),
                                       Cat({Marker(1440, "m2"), Marker(1440 * 5, "m7"), EndOfTrack(0)})}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(FindMarker(r, "m2")->measure, 2);
  // Only measure 1 holds the earlier track's 3/4; the others count with this
  // track's own 4/4: 8640 ticks are 1440 + 3 x 1920 + 1440, in measure 5.
  EXPECT_EQ(FindMarker(r, "m7")->measure, 5);
}

TEST_F(MidiReaderTest, DocumentTimeSignaturesCountTheirWholeLength) {
  // Two 5/16 measures (1280 EDU: 600 ticks at 480), then the document ends.
  testkit::ScoreBuilder().Measures(2, "5/16").Staff("Click").Build();
  const ReadResult r = ReadImage(
      File(0, 480, {Cat({Marker(600, "m2"), Marker(600, "m3"), Marker(1920 * 1000, "far"), EndOfTrack(0)})}),
      1, TMidiRead::kNoLastMeasure, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(FindMarker(r, "m2")->measure, 2);
  EXPECT_EQ(FindMarker(r, "m2")->tickInMeasure, 0);
  EXPECT_EQ(FindMarker(r, "m3")->measure, 3);
  // Beyond the document the file's 4/4 counts, a thousand measures at once.
  EXPECT_EQ(FindMarker(r, "far")->measure, 1003);
}

TEST_F(MidiReaderTest, DocumentMeasureShorterThanATickTakesTheFilesLength) {
  // At division 2 a 1/16 measure comes out 0 ticks long.
  testkit::ScoreBuilder().Measures(3, "1/16").Staff("Click").Build();
  const ReadResult r =
      ReadImage(File(0, 2, {Cat({Marker(8, "m2"), EndOfTrack(0)})}), 1, TMidiRead::kNoLastMeasure, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(FindMarker(r, "m2")->measure, 2);
}

}  // namespace
