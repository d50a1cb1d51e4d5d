// Result lines of Find and Compare Entries: counted in the run; the options
// dialog's result list shows them when one is attached.
#include "engine/misc_kernel.h"

void TMiscKernel::ListAdd(AnsiString) { ++ResultLines; }

void TMiscKernel::ClearList() { ResultLines = 0; }
