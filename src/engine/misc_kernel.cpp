// Life of the tool-run object: construction defaults live in the class; the
// destructor releases what the run loaded.
#include "engine/misc_kernel.h"

TMiscKernel::~TMiscKernel() = default;

bool TMiscKernel::BatchPrintRunning() const { return Runs.PrintingFiles != nullptr; }

bool TMiscKernel::IsRunningBatchPrint() const { return Runs.PrintingFiles == this; }

void TMiscKernel::EndRunningBatchPrint() {
  if (Runs.PrintingFiles == this) Runs.PrintingFiles = nullptr;
}

TFMisc::TFMisc() = default;
TFMisc::~TFMisc() = default;
