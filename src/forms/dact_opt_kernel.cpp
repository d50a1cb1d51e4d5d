// The options dialog's weak references to the utility engine: each is null
// until the code that defines it is linked.
#include "forms/dact_opt_kernel.h"

// Every call of the kernel's functions goes through this file.
asm(".weak _ZN11TMiscKernel6EngineEiiibb");
asm(".weak _ZN11TMiscKernel9LoadListsEv");
asm(".weak _ZN11TMiscKernel15SpecialDefaultsEiRA30_5TDataPA2_S1_PSt6vectorIS0_SaIS0_EEiii");

namespace {
// The same symbols seen as addresses: null while the function is missing.
extern "C" char qd_kernel_engine __asm__("_ZN11TMiscKernel6EngineEiiibb") __attribute__((weak));
extern "C" char qd_kernel_load_lists __asm__("_ZN11TMiscKernel9LoadListsEv") __attribute__((weak));
extern "C" char qd_kernel_special_defaults __asm__(
    "_ZN11TMiscKernel15SpecialDefaultsEiRA30_5TDataPA2_S1_PSt6vectorIS0_SaIS0_EEiii") __attribute__((weak));
}  // namespace

extern TMiscKernel* PrintingFiles __attribute__((weak));

bool KernelLinked() { return &qd_kernel_engine != nullptr; }

int KernelEngine(TMiscKernel& kernel, int utility, int variant, int mode, bool undo, bool getRegions) {
  if (!KernelLinked()) return 0;
  return kernel.Engine(utility, variant, mode, undo, getRegions);
}

void KernelLoadLists(TMiscKernel& kernel) {
  if (&qd_kernel_load_lists != nullptr) kernel.LoadLists();
}

void KernelSpecialDefaults(TMiscKernel& kernel, int utility, TData (&values)[30], TData (*extra)[2][30],
                           std::vector<TData>* grid, int variant, int columns, int rows) {
  if (&qd_kernel_special_defaults != nullptr) kernel.SpecialDefaults(utility, values, extra, grid, variant, columns, rows);
}

TMiscKernel* RunningBatchPrint() { return &PrintingFiles != nullptr ? PrintingFiles : nullptr; }

void ClearRunningBatchPrint() {
  if (&PrintingFiles != nullptr) PrintingFiles = nullptr;
}
