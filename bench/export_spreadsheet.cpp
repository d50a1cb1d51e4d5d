// Export to spreadsheet over the generated large score (40 staves, 500
// measures of 4/4, four layers) against its floor: loading and freeing every
// layer-1 frame once through the same host calls, inside one edit block.
//
// BM_WholeDocumentExport: the five rows of every staff come from one pass
// over its frames, so the export loads each layer-1 frame once (counter
// loads_per_frame, goal 1) and stays within 1.3 of the floor (ratio_wall,
// ratio_cpu). Both sides are timed the same way, in alternating order.
// It also reports output_digest, a fingerprint of the file one run writes
// (the low 48 bits of its FNV-1a hash): compare it with the build before a
// change to the export's speed.
// BM_WholeDocumentExportAgainstItsHostCalls: the same export against the
// host calls its rule cannot do without: besides every layer-1 frame loaded
// once, the key of each staff and measure whose frame holds a note, asked
// once (FX_GetKeySig; every frame of the large score holds notes).
// BM_WholeDocumentExportAgainstItsOutput: the same export against a second
// floor that also formats the entries' numbers into one buffer and writes
// it once, so that the export's own excess shows apart from its output.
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

// Every layer-1 frame loaded and freed once, in one edit block.
void Floor() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int16_t slot = 1; slot <= kStaves; ++slot)
    for (int16_t m = 1; m <= kMeasures; ++m) {
      EXTGF2005a* frame = FX_LoadTGF(0, slot, m, 0, 1, kVersionCurrent);
      if (frame != nullptr) FX_FreeTGF(frame, kVersionCurrent);
    }
  FX_EndFinaleEdit(kVersionCurrent);
}

// The same frames loaded once each, and the key of each staff and measure
// asked once, as the export asks it for the notes' MIDI numbers.
void FloorWithKeys() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  for (int16_t slot = 1; slot <= kStaves; ++slot)
    for (int16_t m = 1; m <= kMeasures; ++m) {
      EXTGF2005a* frame = FX_LoadTGF(0, slot, m, 0, 1, kVersionCurrent);
      if (frame == nullptr) continue;
      benchmark::DoNotOptimize(FX_GetKeySig(m, slot, 0, 0, kVersionCurrent));
      FX_FreeTGF(frame, kVersionCurrent);
    }
  FX_EndFinaleEdit(kVersionCurrent);
}

// The low 48 bits of the FNV-1a hash of the file the export wrote.
double OutputDigest() {
  std::ifstream in(OutputPath(), std::ios::binary);
  uint64_t hash = 1469598103934665603ull;
  for (char c; in.get(c);) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<double>(hash & ((uint64_t{1} << 48) - 1));
}

// The same frames loaded once each, and the numbers the export writes of
// each entry (measure, position and duration in thousandths with three
// digits after the point, the first note's MIDI number from the host)
// formatted into one buffer and written once: what the output itself costs.
void FloorWithOutput() {
  FX_StartFinaleEdit_UTF16(u"Floor", kVersionCurrent);
  std::string out;
  char text[32];
  const auto number = [&](long long value) {
    const auto end = std::to_chars(text, text + sizeof text, value);
    out.append(text, end.ptr);
    out += ',';
  };
  for (int16_t slot = 1; slot <= kStaves; ++slot)
    for (int16_t m = 1; m <= kMeasures; ++m) {
      EXTGF2005a* frame = FX_LoadTGF(0, slot, m, 0, 1, kVersionCurrent);
      if (frame == nullptr) continue;
      const uint16_t key = FX_GetKeySig(m, slot, 0, 0, kVersionCurrent);
      number(m);
      for (int i = 0; i < frame->entryCount; ++i) {
        const EXENTRY& entry = frame->entries[i];
        number(int64_t{entry.position} * 1000);
        number(int64_t{entry.actualDuration} * 1000);
        if ((entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0)
          number(FX_NoteToMidi(&entry.notes[0], key, kVersionCurrent));
      }
      FX_FreeTGF(frame, kVersionCurrent);
    }
  std::ofstream(OutputPath(), std::ios::binary | std::ios::trunc) << out;
  FX_EndFinaleEdit(kVersionCurrent);
}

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
// did), then the export against `floor`; the file is removed afterwards.
void ExportAgainst(benchmark::State& state, void (*floor)(), const std::function<void()>& untimed = {}) {
  LargeScore();
  loads = 0;
  Export();
  if (untimed) untimed();
  qdbench::UndoAndForget();
  qdbench::AgainstTheFloor(state, {.floor = floor, .tool = Export});
  std::filesystem::remove(OutputPath());
}

void BM_WholeDocumentExport(benchmark::State& state) {
  ExportAgainst(state, Floor, [&state] {
    state.counters["loads_per_frame"] = static_cast<double>(loads) / kFrames;
    state.counters["output_digest"] = OutputDigest();
  });
}
BENCHMARK(BM_WholeDocumentExport)->Apply(qdbench::WithSpread);

// Against the frames and the keys the rule asks for.
void BM_WholeDocumentExportAgainstItsHostCalls(benchmark::State& state) { ExportAgainst(state, FloorWithKeys); }
BENCHMARK(BM_WholeDocumentExportAgainstItsHostCalls)->Apply(qdbench::WithSpread);

// Against the second floor, which formats and writes the same numbers.
void BM_WholeDocumentExportAgainstItsOutput(benchmark::State& state) { ExportAgainst(state, FloorWithOutput); }
BENCHMARK(BM_WholeDocumentExportAgainstItsOutput)->Apply(qdbench::WithSpread);

}  // namespace
