/*
 * Writes engine runs, list loads, defaults and destructions to one shared record that outlives the
 * kernels, so a test can still read it after a dialog has taken its kernel with it.
 */
#include "dact_opt_kernel_double.h"

KernelDouble& Kernels() {
  static KernelDouble record;
  return record;
}

void ResetKernelDouble() {
  Kernels() = KernelDouble{};
  RunningBatch(kUtilityPrintFiles) = nullptr;
  RunningBatch(kUtilitySaveAudioFiles) = nullptr;
}

RecordingKernel::~RecordingKernel() { ++Kernels().kernelsDestroyed; }

int RecordingKernel::Engine(int utility, int variant, int mode, bool undo, bool getRegions) {
  // The values are copied before the script runs, so what the script changes in them stays out of
  // the record.
  Kernels().engineCalls.push_back(
      {utility, variant, mode, undo, getRegions, std::vector<TData>(OptionValues, OptionValues + 30)});
  if (Kernels().duringEngine) Kernels().duringEngine(*this);
  return 1;
}

void RecordingKernel::LoadLists() {
  ++Kernels().loadListsCalls;
  TFMisc::LoadLists();
}

void RecordingKernel::SpecialDefaults(int utility, TOptionValues& values, TExtraValues* extra,
                                      std::vector<TData>* grid, int variant, int columns, int rows) {
  ++Kernels().specialDefaultsCalls;
  TFMisc::SpecialDefaults(utility, values, extra, grid, variant, columns, rows);
}
