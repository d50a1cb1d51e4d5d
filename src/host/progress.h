// Progress report for long jobs: decides on its own whether a job runs long
// enough to deserve Finale's progress bar, feeds that bar, and lets the user
// cancel with Esc.
//
// Time is counted in ticks of 1/60 second taken from GetTickCount as
// (ms / 50) * 3. Nothing happens in the first 20 ticks of a job, then at most
// once per 2 ticks; a job projected to end within 40 ticks of its start never
// opens the bar. Order of calls: FXUtilPRCalcJobSize, FXUtilPRStart, then
// FXUtilPRUpdate after every step; when it answers 0 the job stops and calls
// FXUtilPREnd(.., 1), a job that runs to its end calls FXUtilPREnd(.., 0).
#pragma once

#include <windows.h>
#include <finale_plugin.h>

#include <cstdint>

struct tProgressReport {
  FXMASSEDIT progress = nullptr;  // Finale's progress bar; null until one is opened
  uint32_t startTime = 0;         // tick of FXUtilPRStart
  uint32_t nextCheck = 0;         // no work is done before this tick
  uint16_t totalSteps = 0;        // size of the job
  uint16_t stepsReported = 0;     // steps already passed to the bar
};

// Flags of FXUtilPRCalcJobSize: the factors the job size is made of.
constexpr short kJobMeasures = 1;  // end measure - start measure + 1
constexpr short kJobSlots = 2;     // end slot - start slot + 1
constexpr short kJobLayers = 4;    // Finale's number of layers
constexpr short kJobEveryFrame = kJobMeasures | kJobSlots | kJobLayers;

// Product of the selected factors (each product cut to 16 bits); 1 when the
// flags select none.
uint16_t FXUtilPRCalcJobSize(const EREGION* region, short flags);
void FXUtilPRStart(tProgressReport* report, unsigned short total);
// stepsDone is the running count of finished steps. Answers 0 when the user
// cancelled (Esc waiting), 1 to go on.
uint16_t FXUtilPRUpdate(tProgressReport* report, unsigned short stepsDone);
// Closes the bar if one was opened; a job not cancelled first fills it up.
void FXUtilPREnd(tProgressReport* report, short cancelled);

// Removes every keyboard message (WM_KEYDOWN..WM_UNICHAR) from the thread's
// queue up to and including the first Esc key-down; 1 when one was found.
int EventUtilCancelInQueue();
// 1 for a WM_KEYDOWN of VK_ESCAPE, else 0.
int KbdUtilIsCancelKey(const MSG* message);
