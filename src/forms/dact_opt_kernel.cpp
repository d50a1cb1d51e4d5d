// The options dialog's view of the running batch print.
#include "forms/dact_opt_kernel.h"

TMiscKernel* RunningBatchPrint() { return PrintingFiles; }

void ClearRunningBatchPrint() { PrintingFiles = nullptr; }
