// What the options dialog uses of the utility engine's kernel, reached
// through one door: the library is linked and loaded before the engine is
// part of it, so the dialog refers to the engine's members weakly and asks
// KernelLinked() before it calls them. Include only from the dialog's own
// source files.
#pragma once

#include <vector>

#include "engine/misc_kernel.h"

// The run-time type checks of the kernel's members refer to its classes'
// type information, which comes with the engine as well.
asm(".weak _ZTI11TMiscKernel");
asm(".weak _ZTI6TFMisc");

// Whether the engine's run (TMiscKernel::Engine) is part of the program.
bool KernelLinked();
// TMiscKernel::Engine; 0 (refused) when the engine is not linked.
int KernelEngine(TMiscKernel& kernel, int utility, int variant, int mode, bool undo, bool getRegions);
// TMiscKernel::LoadLists; nothing while the engine lacks it.
void KernelLoadLists(TMiscKernel& kernel);
// TMiscKernel::SpecialDefaults; nothing while the engine lacks it.
void KernelSpecialDefaults(TMiscKernel& kernel, int utility, TData (&values)[30], TData (*extra)[2][30],
                           std::vector<TData>* grid, int variant, int columns, int rows);
// The kernel of the running batch print, null when none (or no engine).
TMiscKernel* RunningBatchPrint();
// Clears the running batch print.
void ClearRunningBatchPrint();
