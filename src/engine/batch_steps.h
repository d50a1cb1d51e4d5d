// The opening steps of the batch print (utility 50) and the batch save as
// audio (utility 89): each call opens the next chosen file of the kernel's
// dialog, or ends the batch. The timer (frame/now_timer) takes the steps in
// between and calls the kernel's Engine again when a file is done.
#pragma once

#include <vcl.h>

class TMiscKernel;

void RunBatchPrintStep(TMiscKernel& kernel);
void RunBatchSaveStep(TMiscKernel& kernel);

// folder + "\" + name with every doubled backslash reduced to one, except the
// two that begin a network path ("\\server\share").
AnsiString BatchFilePath(const AnsiString& folder, const AnsiString& name);

// Number of copies a file may ask for; larger requests print this many.
constexpr int kMaxBatchCopies = 100;
