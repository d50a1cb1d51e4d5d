// What the frame's timer asks of the running batches between two files. The
// batch print types into Finale's main window: it takes its step only while
// that window is in front, and a warning or another window in front stops
// it. The batch save as audio takes its step whatever is in front; its
// dialog shows the time, or the title of the window in front, in its
// caption, and closing the dialog ends the batch.
#pragma once

#include <string>

class TTimer;

// First at every tick: a running batch whose dialog is gone ends, and the
// tick with it (true); else the dialog of a running save shows the time.
bool EndBatchWithoutDialog();
// Whether a batch runs that takes its steps only in Finale's main window.
bool MainWindowBatchRunning();
// Whether a batch runs that takes its steps whatever window is in front.
bool AnyWindowBatchRunning();
// The title of the window in front, in the dialogs of the batches that show it.
void ShowFrontTitle(const std::string& title);
// A warning or another window is in front: the batches that wait for
// Finale's main window stop.
void StopMainWindowBatches();
// The step of the batch that types into Finale's main window, or of the
// batch that does not; each through its seat (timerStep).
void TakeMainWindowBatchStep(TTimer& timer);
void TakeAnyWindowBatchStep(TTimer& timer);
