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
// The program defaults to 6 repetitions, reporting only the aggregates;
// command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/large_score.h>
#include <testkit/reset.h>

#include <filesystem>
#include <optional>
#include <string>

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

}  // namespace
