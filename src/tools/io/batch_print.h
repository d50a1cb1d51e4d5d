// The batch print (utility 50, "QD P&rint multiple files..."): the engine's
// step opens the next chosen file; the frame's timer then types Finale's
// print commands and closes the file; then the engine's step runs again.
#pragma once

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The rows of the batch's values that its dialog fills on Go and the steps read.
inline constexpr NumberRow kPrintCopies{"copies", 0, u"Copies:"};
inline constexpr NumberRow kPrintPauseAfter{"pauseAfter", 1, u"Pause after:"};

// Opens the next chosen file of the kernel's print dialog, or ends the batch.
void RunBatchPrintStep(TMiscKernel& kernel);
// A warning in front stopped the running batch print: the dialog says
// "STOPPED" and the user hears why.
void StopBatchPrint(TMiscKernel& kernel);
// The rows it reads, for the test against the description table.
ToolOptionRows PrintFilesOptionRows();
// The seat of utility 50.
ToolSeat PrintFilesSeat();
