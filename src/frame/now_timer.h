// The timer object: builds the menu at its first ticks, watches the front
// window while a batch runs that types into Finale's main window, takes the
// steps of the running batches between the files (tools/io/batch_timer.h
// says what each batch asks of it) and sends Finale the library's first
// command when a tool waits to be re-entered.
#pragma once

#include <vcl.h>

#include <cstdint>

#include "engine/frame_links.h"  // kTimerStartMs

class TNow : public TComponent {
 public:
  explicit TNow(TComponent* owner);
  UnicodeString ClassName() const override { return u"TNow"; }

  // Sets the interval and enables the timer.
  void Restart(unsigned milliseconds);
  void Timer1Timer(TObject* sender);

  TTimer* Timer1;  // owned by this object
};

// Frame.NowEvent is the timer object while it exists.

constexpr unsigned kReentryMs = 50;

// Creates the timer object once (the keyboard hook's installation does).
void CreateNowEvent();
// Destroys the timer object, if one exists.
void DestroyNowEvent();
