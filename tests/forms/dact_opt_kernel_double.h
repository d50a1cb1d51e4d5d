// Recording kernel for the options dialog's tests: a TFMisc whose Engine
// records each call (with the option values it saw) and runs the test's
// script instead of a tool; LoadLists and SpecialDefaults are counted and
// then do the engine's own work. Dialogs opened by the fixture own one.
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

class RecordingKernel : public TFMisc {
 public:
  ~RecordingKernel() override;
  int Engine(int utility, int variant, int mode, bool undo, bool getRegions) override;
  void LoadLists() override;
  void SpecialDefaults(int utility, TOptionValues& values, TExtraValues* extra, std::vector<TData>* grid,
                       int variant, int columns, int rows) override;
};

// The record of every recording kernel; cleared by ResetKernelDouble.
KernelDouble& Kernels();
void ResetKernelDouble();
