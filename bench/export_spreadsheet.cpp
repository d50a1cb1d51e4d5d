// Export to spreadsheet over the generated large score (40 staves, 500
// measures of 4/4, four layers) against the floor derived from its run
// (support/derived_floor.h): every frame and record it reads read once.
//
// BM_WholeDocumentExport: the five rows of every staff come from one pass
// over its frames, so the export loads each layer-1 frame once (counter
// loads_per_frame, goal 1) and stays within 1.3 of the floor (ratio_wall,
// ratio_cpu). Both sides are timed the same way, in alternating order.
// It also reports output_digest, a fingerprint of the file one run writes
// (the low 48 bits of its FNV-1a hash): compare it with the build before a
// change to the export's speed.
// BM_WholeDocumentExportAgainstItsHostCalls: the same export against the
// floor plus the host calls its rule cannot do without: the key of each
// staff and measure whose frame holds a note, asked once (FX_GetKeySig,
// `keys_asked`; every frame of the large score holds notes).
// BM_WholeDocumentExportAgainstItsOutput: the same export against the floor
// plus those keys, each note's MIDI number (FX_NoteToMidi) and the entries'
// numbers formatted into one buffer and written once, so that the export's
// own excess shows apart from its output.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>
#include <win_standin.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"

namespace {

constexpr int kStaves = testkit::kLargeScoreStaves;
constexpr int kMeasures = testkit::kLargeScoreMeasures;
constexpr double kFrames = double{kStaves} * kMeasures;

PFX_LoadTGF realLoad = nullptr;
long loads = 0;
EXTGF2005a* CountingLoad(uint16_t list, int16_t slot, int16_t measure, int16_t layer, int16_t option, EVERSION v) {
  ++loads;
  return realLoad(list, slot, measure, layer, option, v);
}

const std::string& OutputPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qd_bench_export_" + std::to_string(::getpid()) + ".txt")).string();
  return path;
}

void LargeScore() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  qdbench::PluginStartedOnTheDocument();
  realLoad = reinterpret_cast<PFX_LoadTGF>(GetProcAddress(GetModuleHandleW(nullptr), "FX_LoadTGF"));
  win_standin::PublishExport("FX_LoadTGF", reinterpret_cast<void*>(&CountingLoad));
}

// The staves and measures whose layer-1 frame holds a note, staff by staff
// (untimed; every frame of the large score holds notes).
std::vector<std::pair<int16_t, int16_t>> MeasuresWithNotes() {
  std::vector<std::pair<int16_t, int16_t>> cells;
  for (int16_t slot = 1; slot <= kStaves; ++slot)
    for (int16_t m = 1; m <= kMeasures; ++m)
      for (const EXENTRY& entry : finale_standin::GetCell(slot, m, 0))
        if ((entry.flags & kEntryHasNotes) != 0) {
          cells.emplace_back(slot, m);
          break;
        }
  return cells;
}

// The key of each staff and measure holding a note, asked once, as the
// export asks it for the notes' MIDI numbers.
void KeysOf(const std::vector<std::pair<int16_t, int16_t>>& cells) {
  for (const auto& [slot, m] : cells) benchmark::DoNotOptimize(FX_GetKeySig(m, slot, 0, 0, kVersionCurrent));
}

// The low 48 bits of the FNV-1a hash of the file the export wrote.
double OutputDigest() {
  std::ifstream in(OutputPath(), std::ios::binary);
  uint64_t hash = 1469598103934665603ull;
  for (char c; in.get(c);) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<double>(hash & ((uint64_t{1} << 48) - 1));
}

// The numbers the export writes of each entry (measure, position and
// duration in thousandths with three digits after the point, the first
// note's MIDI number from the host, with the key of its staff and measure)
// formatted into one buffer and written once: what the output itself costs.
// The entries are taken untimed.
class Output {
 public:
  Output() {
    for (int16_t slot = 1; slot <= kStaves; ++slot)
      for (int16_t m = 1; m <= kMeasures; ++m) cells_.push_back({slot, m, finale_standin::GetCell(slot, m, 0)});
  }
  void operator()() const {
    std::string out;
    char text[32];
    const auto number = [&](long long value) {
      const auto end = std::to_chars(text, text + sizeof text, value);
      out.append(text, end.ptr);
      out += ',';
    };
    for (const Cell& cell : cells_) {
      const uint16_t key = FX_GetKeySig(cell.measure, cell.slot, 0, 0, kVersionCurrent);
      number(cell.measure);
      for (const EXENTRY& entry : cell.entries) {
        number(int64_t{entry.position} * 1000);
        number(int64_t{entry.actualDuration} * 1000);
        if ((entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0)
          number(FX_NoteToMidi(&entry.notes[0], key, kVersionCurrent));
      }
    }
    std::ofstream(OutputPath(), std::ios::binary | std::ios::trunc) << out;
  }

 private:
  struct Cell {
    int16_t slot;
    int16_t measure;
    std::vector<EXENTRY> entries;
  };
  std::vector<Cell> cells_;
};

void Export() {
  TFMisc run;
  for (int field = 0; field < DialogFieldCount(kUtilityExportToSpreadsheet); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(kUtilityExportToSpreadsheet)][static_cast<size_t>(field)];
    run.OptionValues[field].Value = f.Defaults[0];
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) run.OptionValues[field].Text.push_back(static_cast<char>(*c));
  }
  run.OptionValues[0].Text = OutputPath();
  run.Engine(kUtilityExportToSpreadsheet, 1, 0, true, true);
  FX_EndAllFinaleEdit();
}

// The score built and exported once untimed (`untimed` reads what that run
// did), then the export against the floor derived from its run, with
// `besides` (the calls a second row adds); the file is removed afterwards.
void ExportAgainst(benchmark::State& state, const std::function<void()>& besides,
                   const std::function<void()>& untimed = {}) {
  LargeScore();
  loads = 0;
  Export();
  if (untimed) untimed();
  qdbench::UndoAndForget();
  qdbench::AgainstItsRun(state, Export, {.besides = besides});
  std::filesystem::remove(OutputPath());
}

void BM_WholeDocumentExport(benchmark::State& state) {
  ExportAgainst(state, nullptr, [&state] {
    state.counters["loads_per_frame"] = static_cast<double>(loads) / kFrames;
    state.counters["output_digest"] = OutputDigest();
  });
  state.SetLabel("floor: derived from the run");
}
BENCHMARK(BM_WholeDocumentExport)->Apply(qdbench::WithSpread);

// Against the floor with the keys the rule asks for.
void BM_WholeDocumentExportAgainstItsHostCalls(benchmark::State& state) {
  LargeScore();
  const std::vector<std::pair<int16_t, int16_t>> cells = MeasuresWithNotes();
  ExportAgainst(state, [&cells] { KeysOf(cells); });
  state.counters["keys_asked"] = static_cast<double>(cells.size());
  state.SetLabel("floor: derived from the run, with the key of each staff and measure holding a note");
}
BENCHMARK(BM_WholeDocumentExportAgainstItsHostCalls)->Apply(qdbench::WithSpread);

// Against the floor that also formats and writes the same numbers.
void BM_WholeDocumentExportAgainstItsOutput(benchmark::State& state) {
  LargeScore();
  const Output output;
  ExportAgainst(state, [&output] { output(); });
  state.SetLabel("floor: derived from the run, with the keys, the notes' MIDI numbers and the file written");
}
BENCHMARK(BM_WholeDocumentExportAgainstItsOutput)->Apply(qdbench::WithSpread);

}  // namespace
