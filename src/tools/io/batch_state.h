// What a batch print or a batch save as audio keeps in its kernel from one
// file to the next. The kernel belongs to the batch's dialog; the state lives
// as long as the kernel.
#pragma once

#include <vcl.h>

#include <cstdint>

#include "engine/misc_kernel.h"

class TPrintMultipleFiles;
class TFSaveMultipleFiles;

struct TBatchRun : TToolState {
  int32_t BatchIndex = 0;                    // next row of the batch dialog's file list
  int32_t BatchStep = 0;                     // step of the timer's machine for the current file
  int32_t PrintedCount = 0;                  // files opened for printing so far
  int32_t SavedCount = 0;                    // files opened for saving so far
  TPrintMultipleFiles* PrintForm = nullptr;  // the dialog driving a batch print (not owned)
  TFSaveMultipleFiles* SaveForm = nullptr;   // the dialog driving a batch save (not owned)
  AnsiString BatchFile;                      // path of the current batch file
  bool LeavePrintDialogOpen = false;         // Finale's print dialog was left open once for the user
  bool SavedAssignments = false;             // enableassignments before the batch began
};

// The batch state of `kernel`, made on first use.
inline TBatchRun& BatchOf(TMiscKernel& kernel) { return kernel.State<TBatchRun>(); }
