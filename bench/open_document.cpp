// Opening the generated large score (40 staves, 500 measures of 4/4, four
// layers) from its document file, as the host opens a score: the file read
// and parsed, then installed as a new document of the stand-in Finale.
//
// BM_OpenLargeScore: one open a run, the document closed again (untimed)
// after it. Counters: the file's size (json_MiB), the document's own bytes
// as the store keeps them (doc_MiB: every record's body and every entry as
// the pool packs it), the resident memory before the open and at its peak,
// the peak over the document (peak_to_doc, goal: at most 2) and what the
// open adds to the process at its peak (growth_MiB), from an untimed round
// on a fresh process state. Instruction counts come from callgrind over
// qdbench::Timed (bench/README.md).
//
// BM_OpenSmartShapes/N: one open of a score of 4 staves and 128 measures of
//   quarter notes whose every measure holds N smart shapes, a quarter of them
//   in each staff: slurs attached to two entries of the measure, hairpins
//   into the next measure and over the one after it. Each shape adds an
//   assignment to every measure it spans and a slur one to both its entries,
//   so a measure holds some 1.75 N assignments and an entry some N / 16.
//   Goal: the instructions of an open grow at most 2.1 times per doubling of
//   N (16, 32, 64): a shape costs the same however many share its measure.
// BM_SaveSmartShapes/N: one save of that score, opened once: the document
//   captured (its readable part installed again to find what stays raw),
//   written, read back and put on the disk. Goal: as the open's.
// BM_OpenShapesOnEntriesGone/N: one open of that score's music whose every
//   measure holds N smart shapes as raw records, a quarter of them in each
//   staff, every other one attached to an entry of the measure and to one
//   that no cell holds: opening drops those with their assignments and
//   marks. The others stay: slurs on two entries of the measure and
//   hairpins. Each measure's list of assignments and each entry's list of
//   marks holds both kinds in turn, so that the records that stay move down
//   past those that go. Goal: the instructions of the drop (callgrind's
//   inclusive count of its functions) grow at most 2.15 times per doubling
//   of N (16, 32, 64, 128): each list is rewritten once, however many of
//   its records go. The open as a whole is nearly all reading the records.
//
// The program defaults to 6 repetitions, reporting only the aggregates;
// command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/large_score.h>
#include <testkit/reset.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <unistd.h>

#include "support/against_the_floor.h"

namespace {

namespace fs = finale_standin;

constexpr double kMiB = 1024.0 * 1024.0;

// The large score written to a file once, with the size of its document.
struct ScoreFile {
  std::string path;
  double fileBytes = 0;
  double documentBytes = 0;

  ScoreFile() {
    testkit::BuildLargeScore();
    path = (std::filesystem::temp_directory_path() / ("qd_bench_open_" + std::to_string(::getpid()) + ".json"))
               .string();
    scoredoc::SaveScoreDocumentFile(scoredoc::CaptureCurrentDocument(), path);
    fileBytes = static_cast<double>(std::filesystem::file_size(path));
    // The document as opening the file leaves it (the same entries and
    // records the builder made, numbered as loading numbers them).
    testkit::ResetAllStandins();
    scoredoc::InstallScoreDocument(scoredoc::LoadScoreDocumentFile(path), "Large score");
    for (const fs::Record& r : fs::AllRecords()) documentBytes += static_cast<double>(r.bytes.size());
    documentBytes += static_cast<double>(fs::PackedEntryBytes());
    testkit::ResetAllStandins();
  }
  ~ScoreFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

const ScoreFile& File() {
  static const ScoreFile file;
  return file;
}

// What the host does on "open": the document read, then installed.
std::optional<int> opened;
void Open() {
  opened = scoredoc::OpenScoreDocumentFile(File().path, "Large score").id;
}

void CloseOpened() {
  if (opened) fs::CloseDocument(*opened);
  opened.reset();
}

void BM_OpenLargeScore(benchmark::State& state) {
  const ScoreFile& file = File();
  // The warm-up round measures memory: one open on a process holding no
  // document.
  static qdbench::Resident memory;
  static bool warm = false;
  if (!warm) {
    warm = true;
    testkit::ResetAllStandins();
    memory = qdbench::ResidentOf(Open);
    CloseOpened();
  }
  double cpu = 0;
  for (auto _ : state) {
    cpu += qdbench::Timed(Open).cpu;
    state.PauseTiming();
    CloseOpened();
    state.ResumeTiming();
  }
  state.counters["open_cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["json_MiB"] = file.fileBytes / kMiB;
  state.counters["doc_MiB"] = file.documentBytes / kMiB;
  state.counters["rss_start_MiB"] = memory.startMiB;
  state.counters["peak_rss_MiB"] = memory.peakMiB;
  state.counters["growth_MiB"] = memory.peakMiB - memory.startMiB;
  state.counters["peak_to_doc"] = memory.peakMiB * kMiB / file.documentBytes;
}

BENCHMARK(BM_OpenLargeScore)->Apply(qdbench::WithSpread);

constexpr int kShapeStaves = 4;
constexpr int kShapeMeasures = 128;
constexpr int kEntriesAMeasure = 4;

// The entry a slur of the score with shapes names: as opening numbers them,
// staff by staff, then measure by measure (one layer).
int ShapeScoreEntry(int staff, int measure, int k) {
  return ((staff - 1) * kShapeMeasures + (measure - 1)) * kEntriesAMeasure + k + 1;
}

// The file of the score with `perMeasure` smart shapes in every measure.
std::string ShapeScoreText(int perMeasure) {
  std::string text = R"({"title": "Shapes", "measures": [)";
  for (int m = 1; m <= kShapeMeasures; ++m) text += m == 1 ? "{}" : ", {}";
  text += R"(], "staves": [)";
  for (int s = 1; s <= kShapeStaves; ++s)
    text += (s == 1 ? "" : ", ") + std::string(R"({"staff": )") + std::to_string(s) + "}";
  text += R"(], "music": [)";
  for (int s = 1; s <= kShapeStaves; ++s) {
    text += (s == 1 ? "" : ", ") + std::string(R"({"staff": )") + std::to_string(s) + R"(, "measures": ")";
    for (int m = 1; m <= kShapeMeasures; ++m) text += m == 1 ? "c5/q d5/q e5/q f5/q" : " | c5/q d5/q e5/q f5/q";
    text += "\"}";
  }
  text += R"(], "smartShapes": [)";
  int number = 0;
  const auto end = [](int staff, int measure, const char* what, int value) {
    return R"({"staff": )" + std::to_string(staff) + R"(, "measure": )" + std::to_string(measure) + ", \"" + what +
           "\": " + std::to_string(value) + "}";
  };
  for (int m = 1; m <= kShapeMeasures; ++m) {
    for (int s = 1; s <= kShapeStaves; ++s) {
      for (int k = 0; k < perMeasure / kShapeStaves; ++k) {
        text += number == 0 ? "" : ", ";
        text += R"({"number": )" + std::to_string(++number);
        if (k % 2 == 0) {
          // A slur from one of the first three quarters to the next.
          const int from = (k / 2) % (kEntriesAMeasure - 1);
          text += R"(, "type": "slur", "start": )" + end(s, m, "entry", ShapeScoreEntry(s, m, from)) +
                  R"(, "end": )" + end(s, m, "entry", ShapeScoreEntry(s, m, from + 1)) + "}";
        } else {
          // A hairpin into the next measure, or over it into the one after.
          const int last = std::min(kShapeMeasures, m + (k % 4 == 1 ? 1 : 2));
          text += R"(, "type": "crescendo", "start": )" + end(s, m, "position", 256 * (k % 8)) + R"(, "end": )" +
                  end(s, last, "position", 3072) + "}";
        }
      }
    }
  }
  return text + "]}";
}

// The score with shapes written to a file once per row.
struct ShapeScoreFile {
  std::string path;
  explicit ShapeScoreFile(int perMeasure)
      : path((std::filesystem::temp_directory_path() /
              ("qd_bench_shapes_" + std::to_string(::getpid()) + "_" + std::to_string(perMeasure) + ".json"))
                 .string()) {
    std::ofstream(path, std::ios::binary) << ShapeScoreText(perMeasure);
  }
  ~ShapeScoreFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

// Every shape of the file opened readable, or the row is skipped.
bool OpensEveryShape(benchmark::State& state, std::size_t shapes) {
  const std::size_t opened = scoredoc::CaptureCurrentDocument(false).smartShapes.size();
  if (opened == shapes) return true;
  state.SkipWithError(("opened " + std::to_string(opened) + " of " + std::to_string(shapes) + " shapes").c_str());
  return false;
}

void BM_OpenSmartShapes(benchmark::State& state) {
  const int perMeasure = static_cast<int>(state.range(0));
  const ShapeScoreFile file(perMeasure);
  const auto shapes = static_cast<std::size_t>(perMeasure * kShapeMeasures);
  testkit::ResetAllStandins();
  int id = scoredoc::OpenScoreDocumentFile(file.path, "Shapes").id;
  const bool opens = OpensEveryShape(state, shapes);
  fs::CloseDocument(id);
  if (!opens) return;
  for (auto _ : state) {
    qdbench::Timed([&] { id = scoredoc::OpenScoreDocumentFile(file.path, "Shapes").id; });
    state.PauseTiming();
    fs::CloseDocument(id);
    state.ResumeTiming();
  }
  state.counters["shapes"] = static_cast<double>(shapes);
}

BENCHMARK(BM_OpenSmartShapes)->Arg(16)->Arg(32)->Arg(64)->Apply(qdbench::WithSpread);

void BM_SaveSmartShapes(benchmark::State& state) {
  const int perMeasure = static_cast<int>(state.range(0));
  const ShapeScoreFile file(perMeasure);
  const auto shapes = static_cast<std::size_t>(perMeasure * kShapeMeasures);
  testkit::ResetAllStandins();
  const int id = scoredoc::OpenScoreDocumentFile(file.path, "Shapes").id;
  const std::string saved = file.path + ".saved";
  if (OpensEveryShape(state, shapes)) {
    for (auto _ : state) qdbench::Timed([&] { scoredoc::SaveCurrentDocumentFile(saved); });
    state.counters["shapes"] = static_cast<double>(shapes);
  }
  fs::CloseDocument(id);
  std::error_code ignored;
  std::filesystem::remove(saved, ignored);
}

BENCHMARK(BM_SaveSmartShapes)->Arg(16)->Arg(32)->Arg(64)->Apply(qdbench::WithSpread);

// The record ('O\x08Sx') of a slur attached to the entries (first, last)
// of (staff, measure), or, without entries, of a hairpin over the measure.
std::vector<uint8_t> ShapeBytes(int staff, int measure, std::optional<std::pair<int, int>> entries) {
  EDTSmartShapeNative shape{};
  const auto s = static_cast<int16_t>(staff);
  const auto m = static_cast<int16_t>(measure);
  if (entries) {
    shape.type = 15;
    shape.flags2 = kShapeEntryAttached;
    shape.start.endPoint = {s, m, entries->first};
    shape.end.endPoint = {s, m, entries->second};
  } else {
    shape.type = 3;
    shape.start.endPoint = {s, m, 0};
    shape.end.endPoint = {s, m, 3072};
  }
  std::vector<uint8_t> bytes(sizeof shape);
  std::memcpy(bytes.data(), &shape, sizeof shape);
  return bytes;
}

// An assignment ('otMx') or a mark ('edEx') of the shape.
std::vector<uint8_t> MarkBytes(int shape) {
  EDTSmartShapeEntMarkNative mark{};
  mark.shape = static_cast<int16_t>(shape);
  std::vector<uint8_t> bytes(sizeof mark);
  std::memcpy(bytes.data(), &mark, sizeof mark);
  return bytes;
}

// The shapes of the score whose every other shape names an entry no cell
// holds, and how many of them and of their assignments and marks stay.
struct GoneShapeScore {
  std::string text;
  std::size_t shapesKept = 0;
  std::size_t marksKept = 0;  // 'edEx'
};

GoneShapeScore GoneShapeScoreText(int perMeasure) {
  scoredoc::ScoreDocument doc = scoredoc::ReadScoreDocument(ShapeScoreText(0), "Shapes");
  GoneShapeScore score;
  std::map<int, int> measureIncis;  // the next inci of each list
  std::map<int, int> entryIncis;
  const auto add = [&doc](EXTAG tag, int cmper, int inci, std::vector<uint8_t> bytes) {
    doc.records.push_back({tag, scoredoc::KeyShapeOfTag(tag), cmper, 0, inci, std::move(bytes)});
  };
  int number = 0;
  for (int m = 1; m <= kShapeMeasures; ++m) {
    for (int s = 1; s <= kShapeStaves; ++s) {
      // One number for each staff and measure, above every entry's.
      const int missing = kShapeStaves * kShapeMeasures * kEntriesAMeasure + (s - 1) * kShapeMeasures + m;
      for (int k = 0; k < perMeasure / kShapeStaves; ++k) {
        ++number;
        const int held = ShapeScoreEntry(s, m, (k / 4) % (kEntriesAMeasure - 1));
        std::optional<std::pair<int, int>> entries;
        if (k % 4 == 0) entries = {held, held + 1};  // a slur that stays
        if (k % 4 == 1) entries = {held, missing};   // slurs that go
        if (k % 4 == 3) entries = {missing, held};
        add(kTagSmartShape, number, 0, ShapeBytes(s, m, entries));
        add(kTagSmartShapeMeasMark, m, measureIncis[m]++, MarkBytes(number));
        if (entries) {
          add(kTagSmartShapeEntMark, entries->first, entryIncis[entries->first]++, MarkBytes(number));
          add(kTagSmartShapeEntMark, entries->second, entryIncis[entries->second]++, MarkBytes(number));
        }
        if (k % 2 == 0) ++score.shapesKept;
        if (k % 4 == 0) score.marksKept += 2;
      }
    }
  }
  std::sort(doc.records.begin(), doc.records.end(), [](const scoredoc::RawRecord& a, const scoredoc::RawRecord& b) {
    return std::tie(a.tag, a.cmper, a.inci) < std::tie(b.tag, b.cmper, b.inci);
  });
  score.text = scoredoc::WriteScoreDocument(doc);
  return score;
}

void BM_OpenShapesOnEntriesGone(benchmark::State& state) {
  const int perMeasure = static_cast<int>(state.range(0));
  const GoneShapeScore score = GoneShapeScoreText(perMeasure);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qd_bench_gone_shapes_" + std::to_string(::getpid()) + ".json"))
                               .string();
  std::ofstream(path, std::ios::binary) << score.text;
  testkit::ResetAllStandins();
  int id = scoredoc::OpenScoreDocumentFile(path, "Shapes").id;
  // What stays: the shapes that name no entry gone, an assignment each, and
  // the marks of the slurs among them.
  const std::size_t shapes = scoredoc::CurrentRawRecords(kTagSmartShape).size();
  const std::size_t assignments = scoredoc::CurrentRawRecords(kTagSmartShapeMeasMark).size();
  const std::size_t marks = scoredoc::CurrentRawRecords(kTagSmartShapeEntMark).size();
  fs::CloseDocument(id);
  if (shapes != score.shapesKept || assignments != score.shapesKept || marks != score.marksKept) {
    state.SkipWithError(("kept " + std::to_string(shapes) + " shapes, " + std::to_string(assignments) +
                         " assignments and " + std::to_string(marks) + " marks of " +
                         std::to_string(score.shapesKept) + ", " + std::to_string(score.shapesKept) + " and " +
                         std::to_string(score.marksKept))
                            .c_str());
  } else {
    for (auto _ : state) {
      qdbench::Timed([&] { id = scoredoc::OpenScoreDocumentFile(path, "Shapes").id; });
      state.PauseTiming();
      fs::CloseDocument(id);
      state.ResumeTiming();
    }
    state.counters["shapes"] = static_cast<double>(perMeasure * kShapeMeasures);
    state.counters["shapes_dropped"] = static_cast<double>(perMeasure * kShapeMeasures) - static_cast<double>(shapes);
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

BENCHMARK(BM_OpenShapesOnEntriesGone)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Apply(qdbench::WithSpread);

}  // namespace
