// The text expression browser over a document of 5,000 definitions, opened
// in the one-dimensional view (the view of the last use, kept in its
// settings):
//
// BM_BrowserFirstPaint: from the command to the first paint of the grid:
//   the window and its sorter built, the definitions read (TTextExpressions::
//   Load), the layout calculated and the visible cells painted; closing is
//   not timed. Counters: `load_ms`, reading the definitions alone (the floor
//   the browser cannot go below), `browser_ms` and their `ratio`;
//   `rows_measured`, the rows whose height the browser set (only those near
//   the visible ones, not 5,000); `cells_painted`.
//
// The program defaults to 6 repetitions, reporting only the aggregates;
// command-line flags override both.
#include <benchmark/benchmark.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "host/host_globals.h"
#include "support/against_the_floor.h"
#include "textexpr/text_expressions.h"
#include "tools/text_expressions/browser/text_expr_form.h"

namespace {

constexpr int kDefinitions = 5000;
constexpr char16_t kSettings[] = u"Software\\BRELIMOR";

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The document, built once, and one untimed use that leaves the browser in
// the one-dimensional view.
void DocumentAndOneDimensionalView() {
  static bool built = false;
  if (built) return;
  built = true;
  testkit::ScoreBuilder b;
  b.Measures(4).Staff("Violin");
  const char* fonts[] = {"Times New Roman", "Arial", "Maestro"};
  for (int i = 0; i < kDefinitions; ++i)
    b.TextExpression({.text = "expression number " + std::to_string(i + 1) + (i % 7 == 0 ? " molto espressivo" : ""),
                      .font = fonts[i % 3],
                      .size = 8 + i % 20});
  b.Build();
  Host.hMainWindow = finale_standin::MainWindow();
  Host.FinaleWindowTitle = "Finale - [Test score]";
  Host._DocRegion = finale_standin::DocumentRegion();
  win_standin::SetRegistryString(kSettings, u"ExplorerInfoShown", u"1");
  vcl_standin::ExpectModal([](TForm& form) {
    auto& browser = dynamic_cast<TTextExprForm&>(form);
    vcl_standin::UserClick(browser.xTwoDim);
    vcl_standin::UserClick(browser.OkBtn);
  });
  ShowTextExpressionBrowser();
}

void BM_BrowserFirstPaint(benchmark::State& state) {
  DocumentAndOneDimensionalView();
  double load = 0;
  double browser = 0;
  int measured = 0;
  int painted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto loadStart = std::chrono::steady_clock::now();
    TE->Load();
    load += Seconds(loadStart);
    bool oneDimensional = false;
    std::chrono::steady_clock::time_point commandStart;
    vcl_standin::ExpectModal([&](TForm& form) {
      vcl_standin::PaintPending();
      browser += Seconds(commandStart);
      state.PauseTiming();
      auto& b = dynamic_cast<TTextExprForm&>(form);
      oneDimensional = !b.twoDimensional;
      measured = static_cast<int>(std::count(b.rowMeasured.begin(), b.rowMeasured.end(), true));
      painted = 0;
      for (int row = 0; row < b.Grid->RowCount() && row < 100; ++row)
        for (int col = 0; col < b.Grid->ColCount(); ++col)
          if (vcl_standin::PaintedCellOf(*b.Grid, col, row).painted) ++painted;
      vcl_standin::UserClick(b.CancelBtn);
    });
    commandStart = std::chrono::steady_clock::now();
    state.ResumeTiming();
    ShowTextExpressionBrowser();
    state.ResumeTiming();
    if (!oneDimensional) state.SkipWithError("the browser did not open in the one-dimensional view");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load / n * 1000;
  state.counters["browser_ms"] = browser / n * 1000;
  state.counters["ratio"] = load > 0 ? browser / load : 0;
  state.counters["rows_measured"] = measured;
  state.counters["cells_painted"] = painted;
}

BENCHMARK(BM_BrowserFirstPaint)->Apply(qdbench::WithSpread)->Iterations(3);

}  // namespace
