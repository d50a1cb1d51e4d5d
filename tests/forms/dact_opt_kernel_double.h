// Test double of the utility engine's kernel for the options dialog's tests:
// the kernel's members that the dialog calls, defined here for this test
// program only until the engine itself is linked. Engine records each call
// (with the option values it saw) and runs the test's script.
#pragma once

#include <functional>
#include <vector>

#include "engine/misc_kernel.h"

struct EngineCall {
  int utility, variant, mode;
  bool undo, getRegions;
  std::vector<TData> optionValues;  // the kernel's 30 values when the run started
};

struct KernelDouble {
  std::vector<EngineCall> engineCalls;
  std::function<void(TMiscKernel&)> duringEngine;  // runs inside Engine
  int loadListsCalls = 0;
  int specialDefaultsCalls = 0;
  int kernelsDestroyed = 0;
};

// The double's record; cleared by ResetKernelDouble.
KernelDouble& Kernels();
void ResetKernelDouble();
