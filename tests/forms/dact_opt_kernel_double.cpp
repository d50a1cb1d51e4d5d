#include "dact_opt_kernel_double.h"

// Every definition here is weak: once the engine's own kernel code is linked
// into this program, its definitions take precedence and the link never
// sees two of them.
#define QD_TEST_DOUBLE __attribute__((weak))

QD_TEST_DOUBLE TMiscKernel* PrintingFiles = nullptr;
QD_TEST_DOUBLE TMiscKernel* SavingFiles = nullptr;

KernelDouble& Kernels() {
  static KernelDouble record;
  return record;
}

void ResetKernelDouble() {
  Kernels() = KernelDouble{};
  PrintingFiles = nullptr;
  SavingFiles = nullptr;
}

QD_TEST_DOUBLE TMiscKernel::~TMiscKernel() { ++Kernels().kernelsDestroyed; }

QD_TEST_DOUBLE int TMiscKernel::Engine(int utility, int variant, int mode, bool undo, bool getRegions) {
  Kernels().engineCalls.push_back(
      {utility, variant, mode, undo, getRegions, std::vector<TData>(OptionValues, OptionValues + 30)});
  if (Kernels().duringEngine) Kernels().duringEngine(*this);
  return 1;
}

QD_TEST_DOUBLE void TMiscKernel::LoadLists() { ++Kernels().loadListsCalls; }

QD_TEST_DOUBLE void TMiscKernel::SpecialDefaults(int, TData (&)[30], TData (*)[2][30], std::vector<TData>*, int, int, int) {
  ++Kernels().specialDefaultsCalls;
}

QD_TEST_DOUBLE TFMisc::TFMisc() = default;
QD_TEST_DOUBLE TFMisc::~TFMisc() = default;
