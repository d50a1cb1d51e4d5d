// The reader against mido, on real files: a table of files mido writes
// (midi_fixtures/write_fixtures.py: formats 0 to 2, running status and
// velocity-0 note-offs, tempo changes, 6/8, 5/4 and 9/8, markers, texts and
// cue points with bytes 128 to 255, an SMPTE offset and division, system
// exclusive) and the files of Debian packages that the build fetches
// (scripts/fetch_midi_files.sh). Per file: what mido refuses the reader
// refuses; otherwise format, tracks, division, every event of every track
// read with its tick and bytes, and the tempos, time signatures, texts and
// SMPTE offsets of the event list equal mido's reading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <testkit/fixture.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/io/midi_reader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using TimedBytes = std::pair<int64_t, Bytes>;

const fs::path kSourceDir = QD_SOURCE_DIR;
const fs::path kFetchedFiles = fs::path(QD_PLUGIN_PATH).parent_path() / "midi-files";

Bytes ReadAllBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mido's events of one track with the ticks the reader gives them: a time
// signature that falls between beats moves the rest of its track back to the
// start of its measure.
std::vector<TimedBytes> ShiftedAsTheReaderCounts(const nlohmann::json& events, int division) {
  std::vector<TimedBytes> out;
  int64_t shift = 0;
  int64_t previous = 0;
  int64_t inMeasure = 0;
  int64_t perBeat = division;
  int64_t perMeasure = 4 * int64_t{division};
  for (const auto& e : events) {
    const int64_t tick = e["tick"].get<int64_t>();
    const Bytes bytes = e["bytes"].get<Bytes>();
    inMeasure += tick - previous;
    previous = tick;
    while (inMeasure >= perMeasure) inMeasure -= perMeasure;
    out.emplace_back(tick - shift, bytes);
    const bool timeSig = bytes.size() >= 5 && bytes[0] == 0xFF && bytes[1] == 0x58 && bytes[2] >= 2;
    if (!timeSig || bytes[3] == 0 || bytes[4] > 30 || (int64_t{division} * 4 >> bytes[4]) < 1) continue;
    if (inMeasure % perBeat != 0) {
      shift += inMeasure;
      inMeasure = 0;
    }
    perBeat = int64_t{division} * 4 >> bytes[4];
    perMeasure = bytes[3] * perBeat;
  }
  return out;
}

// The division the reader counts in: SMPTE as frames x ticks per frame.
int ReaderDivision(const Bytes& image) {
  const int word = image[12] << 8 | image[13];
  if ((word & 0x8000) == 0) return word;
  int frames = -static_cast<int8_t>(image[12]);
  if (frames == 29) frames = 30;
  return (word & 0xFF) * frames;
}

std::string UpToZero(const Bytes& data) { return std::string(data.begin(), std::find(data.begin(), data.end(), 0)); }

// What the event list holds, by kind: (kind, tick, value) in a sorted list.
using Facts = std::vector<std::tuple<std::string, int64_t, std::string>>;

Facts FactsOf(const std::vector<LEventRec>& events) {
  Facts facts;
  for (const LEventRec& e : events) {
    if (e.tempo != 0) facts.emplace_back("tempo", e.tick, std::to_string(e.tempo));
    if (e.numerator != 0) facts.emplace_back("time", e.tick, std::to_string(e.numerator) + "/" + std::to_string(e.denominator));
    if (!e.text.empty()) facts.emplace_back("text", e.tick, e.text);
    if (!e.marker.empty()) facts.emplace_back("marker", e.tick, e.marker);
    if (!e.cue.empty()) facts.emplace_back("cue", e.tick, e.cue);
    if (std::any_of(std::begin(e.smpte), std::end(e.smpte), [](uint8_t b) { return b != 0; }))
      facts.emplace_back("smpte", e.tick, std::string(std::begin(e.smpte), std::end(e.smpte)));
  }
  std::sort(facts.begin(), facts.end());
  return facts;
}

// Mido's facts as the event list keeps them: within a track, the meta events
// of one tick share a record, where a later tempo, time signature or SMPTE
// offset replaces an earlier one, and a second text of a kind starts the
// next record.
Facts FactsOf(const std::vector<std::vector<TimedBytes>>& tracks, int division) {
  Facts facts;
  for (const auto& track : tracks) {
    std::map<std::string, std::string> record;
    int64_t recordTick = -1;
    auto flush = [&] {
      for (const auto& [kind, value] : record) facts.emplace_back(kind, recordTick, value);
      record.clear();
    };
    for (const auto& [tick, b] : track) {
      if (b.size() < 3 || b[0] != 0xFF) continue;
      size_t at = 2;
      uint32_t length = 0;
      while (at < b.size()) {
        length = length << 7 | (b[at] & 0x7F);
        if ((b[at++] & 0x80) == 0) break;
      }
      if (length > TMidiRead::kMetaBufferSize) continue;
      if (tick != recordTick) {
        flush();
        recordTick = tick;
      }
      const Bytes data(b.begin() + static_cast<long>(at), b.end());
      switch (b[1]) {
        case 0x51:
          if (data.size() >= 3 && (data[0] | data[1] | data[2]) != 0)
            record["tempo"] = std::to_string(data[0] << 16 | data[1] << 8 | data[2]);
          break;
        case 0x58:
          if (data.size() >= 2 && data[0] != 0 && data[1] <= 30 && (int64_t{division} * 4 >> data[1]) >= 1)
            record["time"] = std::to_string(data[0]) + "/" + std::to_string(1 << data[1]);
          break;
        case 0x01:
        case 0x06:
        case 0x07: {
          const std::string kind = b[1] == 0x01 ? "text" : b[1] == 0x06 ? "marker" : "cue";
          if (record.count(kind) != 0) flush();
          if (!UpToZero(data).empty()) record[kind] = UpToZero(data);
          break;
        }
        case 0x54:
          if (data.size() >= 5 && std::any_of(data.begin(), data.begin() + 5, [](uint8_t x) { return x != 0; }))
            record["smpte"] = std::string(data.begin(), data.begin() + 5);
          break;
        default:
          break;
      }
    }
    flush();
  }
  std::sort(facts.begin(), facts.end());
  return facts;
}

// Compares the reader with mido's reading of every .mid and .kar file of the
// folder (written beside each as NAME.json); the number of files compared.
int CompareFolder(const fs::path& folder) {
  int compared = 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".mid" || ext == ".kar" || ext == ".MID" || ext == ".KAR") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream jsonFile(file.string() + ".json");
    if (!jsonFile) {
      ADD_FAILURE() << "no reading of mido";
      continue;
    }
    const nlohmann::json mido = nlohmann::json::parse(jsonFile);
    const Bytes image = ReadAllBytes(file);
    std::map<int, std::vector<TimedBytes>> seen;
    TMidiRead reader(image.data(), image.size(), [](const std::string&, const std::string&) {});
    reader.SetObserver([&](int track, int64_t tick, const Bytes& bytes) { seen[track].emplace_back(tick, bytes); });
    const bool ok = reader.ReadAll(false);
    ++compared;
    if (mido.value("rejected", false)) {
      EXPECT_FALSE(ok) << "mido refuses this file";
      continue;
    }
    if (!ok) {
      ADD_FAILURE() << "the reader refuses a file mido reads";
      continue;
    }
    EXPECT_EQ(reader.Format(), mido["format"].get<int>());
    EXPECT_EQ(reader.TrackCount(), static_cast<int>(mido["tracks"].size()));
    const int division = ReaderDivision(image);
    EXPECT_EQ(reader.Division(), division);
    std::vector<std::vector<TimedBytes>> expected;
    for (int t = 0; t < reader.TracksToRead(); ++t)
      expected.push_back(ShiftedAsTheReaderCounts(mido["tracks"][static_cast<size_t>(t)], division));
    for (int t = 0; t < reader.TracksToRead(); ++t) {
      SCOPED_TRACE("track " + std::to_string(t + 1));
      std::vector<TimedBytes> wanted;
      for (const TimedBytes& e : expected[static_cast<size_t>(t)]) {
        // Meta data too long to keep is read over unseen.
        const bool longMeta = e.second.size() > TMidiRead::kMetaBufferSize + 6 && e.second[0] == 0xFF;
        if (!longMeta) wanted.push_back(e);
      }
      EXPECT_EQ(seen[t + 1], wanted);
    }
    EXPECT_EQ(FactsOf(reader.Events()), FactsOf(expected, division));
  }
  return compared;
}

class MidiFilesTest : public QdTest {};

TEST_F(MidiFilesTest, ReaderReadsTheFilesMidoWritesAsMidoDoes) {
  const fs::path folder = fs::temp_directory_path() / "qd_midi_fixtures";
  fs::remove_all(folder);
  const std::string command = "/usr/bin/python3 " + (kSourceDir / "tests/tools/io/midi_fixtures/write_fixtures.py").string() +
                              " " + folder.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << "python3-mido is needed (scripts/setup.sh installs it)";
  EXPECT_EQ(CompareFolder(folder), 8);
  fs::remove_all(folder);
}

TEST_F(MidiFilesTest, ReaderReadsTheFilesOfDebianPackagesAsMidoDoes) {
  ASSERT_TRUE(fs::is_directory(kFetchedFiles)) << kFetchedFiles << ": scripts/fetch_midi_files.sh fetches them";
  const std::string command = "/usr/bin/python3 " + (kSourceDir / "tests/tools/io/midi_fixtures/write_fixtures.py").string() +
                              " --read " + kFetchedFiles.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_GT(CompareFolder(kFetchedFiles), 0) << "no file found";
}

}  // namespace
