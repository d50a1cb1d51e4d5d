// Every benchmark program's main: six repetitions reporting only their
// aggregates, unless the command line says otherwise. The allocator keeps no
// fast bins: with them, the first large allocation after one side freed its
// many small blocks pays for merging them all, which lands on whichever side
// (or step of a side) happens to come next. A benchmark that
// replaces one of Finale's exports (a counting FX_LoadTGF) has the call
// layer resolve its functions again.
#include <benchmark/benchmark.h>

#include <win_standin.h>

#include "host/fx_calls.h"

#include <malloc.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
  mallopt(M_MXFAST, 0);
  win_standin::SetExportsChangedListener(&ForgetHostFunctions);
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=6";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);  // argv[argc] is null, as for any main
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
