// The text expression tools over the large score (40 staves, 500 measures)
// with a text expression in every staff and measure (20000 measure
// expressions of 20 definitions), each against the bare host calls it cannot
// do without:
//
// BM_RenumberingSave: TTextExpressions::Save after a sort that reverses the
//   definitions (every expression renumbered), against reading every measure
//   expression and writing it back with another definition number.
// BM_CalcUsage: TTextExpressions::CalcUsage, against reading every measure
//   expression once.
// BM_CharacterSetConversion: utility 30 over the six kinds of raw texts
//   (2000 lyrics with font commands, the staves' names and the definitions'
//   texts), against asking Finale for every raw text number of the six kinds
//   and reading each text there is; the conversion also writes the 2000
//   lyrics it changes.
//
// Both sides are timed the same way (wall and CPU time), in alternating
// order, inside an edit block each, and undone (untimed) after each run.
// Counters: each side's times and their ratio. The program defaults to 6
// repetitions, reporting only the aggregates; command-line flags override
// both.
#include <benchmark/benchmark.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/large_score.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "textexpr/character_set_lists.h"
#include "textexpr/text_expressions.h"
#include "tools/seat_table.h"

namespace {

constexpr int kDefinitions = 20;
constexpr int kLyrics = 2000;
constexpr EXTAG kRawKinds[] = {kTagRawTextVerse, kTagRawTextSection, kTagRawTextChorus,
                               kTagRawTextBlock, kTagRawTextSS,      kTagRawTextExpression};

std::vector<uint8_t> Units(const std::u16string& text) {
  std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
  std::copy(reinterpret_cast<const uint8_t*>(text.data()), reinterpret_cast<const uint8_t*>(text.data() + text.size()),
            bytes.begin());
  return bytes;
}

// The large score with its expressions and lyrics, built once; every case
// leaves it as it found it.
void ScoreWithExpressions() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::BuildLargeScore();
  hMainWindow = finale_standin::MainWindow();
  RegisterToolSeats(ToolSeatTable());
  language = 0;
  FinVersion = finale_standin::kDefaultHostVersion;
  FinaleVersion = 2014;
  _DocRegion = finale_standin::DocumentRegion();
  finale_standin::SetSelection(finale_standin::DocumentRegion());

  TE->Load();
  for (int d = kDefinitions - 1; d >= 0; --d)
    TE->GetDy("expression " + std::to_string(100 + d), "Times New Roman", 12, 0, 0, 0, 0, 0);
  for (int m = 1; m <= testkit::kLargeScoreMeasures; ++m) {
    for (int staff = 1; staff <= testkit::kLargeScoreStaves; ++staff) {
      EDTScoreExpressionWrap expression{};
      expression.definition = static_cast<int16_t>(1 + (m + staff) % kDefinitions);
      expression.staff = static_cast<int16_t>(staff);
      expression.flags = kExprOneStaff;
      int inci = -1;
      expression.fxcreate(m, inci);
    }
    EDTMeasureSpec2014 spec{};
    fx_loadmeasurespec(static_cast<short>(m), spec);
    spec.flags |= kMeasureHasExpressions;
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
  for (uint16_t n = 1; n <= kLyrics; ++n)
    finale_standin::PutRecord(kTagRawTextVerse, finale_standin::OtherKey(n),
                              Units(u"^font(Times New Roman,1)M\u2020ller und Sch\u2020n, Nummer " +
                                    std::u16string(1, static_cast<char16_t>(u'0' + n % 10))));
}

struct Times {
  double wall = 0;
  double cpu = 0;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One side inside an edit block of its own, so that it can be undone.
Times Timed(const std::function<void()>& run) {
  FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent);
  const double cpu = CpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  run();
  const Times t{std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), CpuSeconds() - cpu};
  FX_EndAllFinaleEdit();
  return t;
}

// Takes the last step back and drops it from the journal, untimed.
void UndoAndForget() {
  finale_standin::Undo();
  FX_StartFinaleEdit_UTF16(u"Forget", kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
}

// Every measure expression of the document read once (and written back with
// `write`, pointing at another definition), measure by measure with progress,
// as the model's walk reads them.
void EveryExpression(bool write) {
  const EREGION region = *DocRegion;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, region.end.measure, kVersionCurrent);
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    FX_MassEditProgress(massEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent);
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) continue;
    EDTScoreExpressionWrap expression{};
    for (int inci = 0; expression.fxload(m, inci); ++inci) {
      benchmark::DoNotOptimize(expression.definition);
      if (!write) continue;
      expression.definition = static_cast<int16_t>(1 + expression.definition % kDefinitions);
      expression.fxsave(m, inci);
    }
  }
  FX_EndMassEdit(massEdit, 0, kVersionCurrent);
}

void ReadAndWriteEveryExpression() { EveryExpression(true); }
void ReadEveryExpression() { EveryExpression(false); }

// Every raw text number of the six kinds asked for once, and every text there
// is read whole.
void ReadEveryRawText() {
  std::u16string text;
  for (const EXTAG tag : kRawKinds)
    for (int n = 0; n < 0x10000; ++n) {
      EDataID key{};
      key.other.cmper = static_cast<uint16_t>(n);
      uint32_t size = 0;
      if (FX_LoadEData(tag, &key, nullptr, &size, kVersionCurrent) == 0) continue;
      text.assign(size / 2 + 1, u'\0');
      FX_LoadEData(tag, &key, text.data(), &size, kVersionCurrent);
      benchmark::DoNotOptimize(text.data());
    }
}

void SortedModel() {
  TE->Load();
  TE->sortTables.Load("");
  TE->Sort(false);
}

void ConvertEverything() {
  TFMisc run;
  run.OptionValues[0].Text = AnsiString(UnicodeString(kConversionFromList)).str();
  run.OptionValues[1].Text = AnsiString(UnicodeString(kConversionToList)).str();
  run.OptionValues[3].Text = " ";
  run.Engine(kUtilityCharacterSetConversion, 1, 1, false, true);
}

// `prepare` runs untimed before the measured side.
void AgainstTheFloor(benchmark::State& state, const std::function<void()>& floorSide,
                     const std::function<void()>& prepare, const std::function<void()>& tool) {
  ScoreWithExpressions();
  Times floor;
  Times measured;
  bool floorFirst = true;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      const bool isFloor = (side == 0) == floorFirst;
      state.PauseTiming();
      if (!isFloor) prepare();
      state.ResumeTiming();
      const Times t = Timed(isFloor ? floorSide : tool);
      state.PauseTiming();
      Times& sum = isFloor ? floor : measured;
      sum.wall += t.wall;
      sum.cpu += t.cpu;
      UndoAndForget();
      state.ResumeTiming();
    }
    floorFirst = !floorFirst;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["floor_wall_s"] = floor.wall / n;
  state.counters["floor_cpu_s"] = floor.cpu / n;
  state.counters["tool_wall_s"] = measured.wall / n;
  state.counters["tool_cpu_s"] = measured.cpu / n;
  state.counters["ratio_wall"] = floor.wall > 0 ? measured.wall / floor.wall : 0;
  state.counters["ratio_cpu"] = floor.cpu > 0 ? measured.cpu / floor.cpu : 0;
}

void BM_RenumberingSave(benchmark::State& state) {
  AgainstTheFloor(state, ReadAndWriteEveryExpression, SortedModel, [] { TE->Save(); });
}
void BM_CalcUsage(benchmark::State& state) {
  AgainstTheFloor(state, ReadEveryExpression, [] { TE->Load(); }, [] { TE->CalcUsage(); });
}
void BM_CharacterSetConversion(benchmark::State& state) {
  AgainstTheFloor(state, ReadEveryRawText, [] {}, ConvertEverything);
}

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_RenumberingSave)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_CalcUsage)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest);
BENCHMARK(BM_CharacterSetConversion)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest)
    ->ComputeStatistics("max", Largest);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=6";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
