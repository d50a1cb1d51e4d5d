// Life of the tool-run object: construction defaults live in the class; the
// destructor releases what the run loaded.
#include "engine/misc_kernel.h"

TMiscKernel* PrintingFiles = nullptr;
TMiscKernel* SavingFiles = nullptr;

TMiscKernel::~TMiscKernel() { DisposeOfLists(); }

TFMisc::TFMisc() = default;
TFMisc::~TFMisc() = default;
