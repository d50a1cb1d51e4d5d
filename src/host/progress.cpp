/*
 * Measures a job against the clock and feeds Finale's progress bar from a report the caller owns.
 * Start sets the time base, each update projects the total duration until a bar is open and then
 * passes on only the steps gained since the last report, and the end call settles the rest.
 * Cancelling is polled from the thread's message queue.
 */
#include "host/progress.h"

namespace {

constexpr uint32_t kMsPerTickStep = 50;
constexpr uint32_t kTicksPerStep = 3;
constexpr uint32_t kQuietTicks = 20;       // no work at the start of a job
constexpr uint32_t kCheckInterval = 2;     // ticks between two looks at the job
constexpr uint32_t kShortJobTicks = 40;    // jobs projected below this get no bar

// Dividing first makes the clock move in jumps of 3 ticks: 1049 ms gives 20 * 3 = 60.
uint32_t NowTicks() { return (GetTickCount() / kMsPerTickStep) * kTicksPerStep; }

}  // namespace

uint16_t FXUtilPRCalcJobSize(const EREGION* region, short flags) {
  uint16_t size = 1;
  if ((flags & kJobLayers) != 0) size = static_cast<uint16_t>(size * FX_GetMaxLayers(kVersionCurrent));
  // The layer factor is applied before this test, so it counts even without a region.
  if (region == nullptr) return size;
  if ((flags & kJobMeasures) != 0) {
    size = static_cast<uint16_t>(size * (region->end.measure - region->start.measure + 1));
  }
  if ((flags & kJobSlots) != 0) size = static_cast<uint16_t>(size * (region->end.slot - region->start.slot + 1));
  return size;
}

void FXUtilPRStart(tProgressReport* report, unsigned short total) {
  if (report == nullptr) return;
  const uint32_t now = NowTicks();
  report->progress = nullptr;
  report->startTime = now;
  report->nextCheck = now + kQuietTicks;
  report->totalSteps = total;
  report->stepsReported = 0;
}

uint16_t FXUtilPRUpdate(tProgressReport* report, unsigned short stepsDone) {
  // Comes before the null and time tests, so Esc is noticed on every call, even during the quiet
  // ticks.
  if (EventUtilCancelInQueue() == 1) return 0;
  if (report == nullptr) return 1;
  const uint32_t now = NowTicks();
  if (now < report->nextCheck || stepsDone <= report->stepsReported) return 1;
  report->nextCheck = now + kCheckInterval;
  if (stepsDone > report->totalSteps) stepsDone = report->totalSteps;
  if (report->progress == nullptr) {
    // Linear projection: 30 ticks for 50 of 100 steps gives 60. After the clamp stepsDone is 0
    // only when totalSteps is 0; the fixed value then avoids a division by zero.
    const uint32_t projected =
        stepsDone == 0 ? kShortJobTicks : (now - report->startTime) * report->totalSteps / stepsDone;
    if (projected < kShortJobTicks) {
      // Sleeps until the projected end: 21 ticks for 70 of 100 steps gives 30, so the next look
      // comes at tick 30 instead of 23. A job still running then is projected anew.
      if (report->startTime + projected > report->nextCheck) report->nextCheck = report->startTime + projected;
      return 1;
    }
    report->progress = FX_StartMassEdit(nullptr, report->totalSteps, kVersionCurrent);
    if (report->progress == nullptr) return 1;
  }
  // Tested again because the clamp above may have lowered stepsDone to the count already reported.
  if (stepsDone > report->stepsReported) {
    FX_MassEditProgress(report->progress, stepsDone - report->stepsReported, 0, 0, -1, kVersionCurrent);
  }
  report->stepsReported = stepsDone;
  return 1;
}

void FXUtilPREnd(tProgressReport* report, short cancelled) {
  if (report == nullptr || report->progress == nullptr) return;
  if (cancelled == 0 && report->totalSteps > report->stepsReported) {
    FX_MassEditProgress(report->progress, report->totalSteps - report->stepsReported, 0, 0, -1, kVersionCurrent);
    report->stepsReported = report->totalSteps;
  }
  FX_EndMassEdit(report->progress, cancelled, kVersionCurrent);
  // With the handle cleared, a second end call does nothing.
  report->progress = nullptr;
}

int EventUtilCancelInQueue() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE)) {
    if (KbdUtilIsCancelKey(&message) == 1) return 1;
  }
  return 0;
}

int KbdUtilIsCancelKey(const MSG* message) {
  if (message == nullptr) return 0;
  return message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE ? 1 : 0;
}
