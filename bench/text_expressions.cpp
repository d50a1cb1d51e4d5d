// The text expression tools over the large score (40 staves, 500 measures)
// with a text expression in every staff and measure (20000 measure
// expressions of 20 definitions), each against the floor derived from its
// run (support/derived_floor.h): every record it reads read once, every
// record it leaves changed saved once as it leaves it.
//
// BM_RenumberingSave: TTextExpressions::Save after a sort that reverses the
//   definitions (every expression renumbered).
// BM_CalcUsage: TTextExpressions::CalcUsage.
// BM_CharacterSetConversion: utility 30 over the six kinds of raw texts
//   (2000 lyrics with font commands, the staves' names and the definitions'
//   texts); the conversion writes the 2000 lyrics it changes.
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

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "support/against_the_floor.h"
#include "support/plugin_started.h"
#include "textexpr/character_set_lists.h"
#include "textexpr/text_expressions.h"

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
  qdbench::PluginStartedOnTheDocument();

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

// `prepare` runs untimed before the tool's side; each side runs inside an
// edit block of its own (opened and closed untimed), so that it can be undone.
void AgainstItsRun(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& tool) {
  ScoreWithExpressions();
  qdbench::AgainstItsRun(state, tool,
                         {.beforeTool = prepare,
                          .beforeEach = [] { FX_StartFinaleEdit_UTF16(u"Measured", kVersionCurrent); },
                          .afterEach = [] { FX_EndAllFinaleEdit(); }});
  state.SetLabel("floor: derived from the run");
}

void BM_RenumberingSave(benchmark::State& state) { AgainstItsRun(state, SortedModel, [] { TE->Save(); }); }
void BM_CalcUsage(benchmark::State& state) { AgainstItsRun(state, [] { TE->Load(); }, [] { TE->CalcUsage(); }); }
void BM_CharacterSetConversion(benchmark::State& state) { AgainstItsRun(state, [] {}, ConvertEverything); }

BENCHMARK(BM_RenumberingSave)->Apply(qdbench::WithSpread);
BENCHMARK(BM_CalcUsage)->Apply(qdbench::WithSpread);
BENCHMARK(BM_CharacterSetConversion)->Apply(qdbench::WithSpread);

}  // namespace
