// What the batch print (utility 50) and the batch save as audio (utility 89)
// share: the path of a batch file, the start and end of a batch, opening a
// file in Finale and the frame's timer that steps the batch.
#pragma once

#include <vcl.h>

class TMiscKernel;

// folder + "\" + name with every doubled backslash reduced to one, except the
// two that begin a network path ("\\server\share").
AnsiString BatchFilePath(const AnsiString& folder, const AnsiString& name);

// Number of copies a file may ask for; larger requests print this many.
constexpr int kMaxBatchCopies = 100;

// First call of a batch: the kernel becomes the running one (`running`), the
// key assignments are switched off and the timer starts stepping it.
void BeginBatch(TMiscKernel*& running, TMiscKernel& kernel);
// Ends a batch: the timer stops, the running pointer is cleared and the
// user's key assignments come back.
void EndBatch(TMiscKernel*& running, TMiscKernel& kernel);
// "A document could not be loaded."
void ReportNotLoaded();
// Opens the file as Finale's front document through its UTF-16 path spec, or
// through the older 8-bit one; false when the path is too long for the spec
// or Finale refuses it.
bool OpenDocumentWide(const AnsiString& path);
bool OpenDocumentNarrow(const AnsiString& path);
// The frame's timer: stopped, or running again with its interval.
void StopBatchTimer();
void ResumeBatchTimer();
