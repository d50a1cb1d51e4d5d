// What the options dialog uses of the utility engine's kernel besides its
// members: the batch print that may own the dialog's kernel. Include only
// from the dialog's own source files.
#pragma once

#include "engine/misc_kernel.h"

// The kernel of the running batch print, null when none.
TMiscKernel* RunningBatchPrint();
// Clears the running batch print.
void ClearRunningBatchPrint();
