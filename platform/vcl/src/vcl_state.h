// Process-wide state of the class-library stand-in (private).
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "vcl/dialogs.h"
#include "vcl/form.h"
#include <vcl_standin.h>

namespace vcl_detail {

struct VclState {
  std::unordered_map<HWND, TWinControl*> windows;
  std::deque<std::function<void(TForm&)>> modalQueue;
  std::vector<std::string> modalFailures;
  std::vector<UnicodeString> modalCaptions;
  std::deque<std::function<bool(TOpenDialog&)>> fileDialogQueue;
  std::vector<UnicodeString> shownExceptions;
  UnicodeString hint;
  TPoint hintPos;
  std::vector<TForm*> releaseList;
  int pumpHook = -1;
  std::map<int, vcl_standin::FormWatcher> formWatchers;
  int nextFormWatcher = 1;
};

VclState& State();

void RegisterWindow(HWND hwnd, TWinControl* control);
void UnregisterWindow(HWND hwnd);
// Release: the form is destroyed by the next pump of the message loop.
void ScheduleRelease(TForm* form);
void CancelRelease(TForm* form);
void ResetRuntimeState();  // FormatSettings, random seed
void AddModalFailure(const std::string& text);
// Tells every watcher registered now (one that goes meanwhile is skipped).
void NotifyFormWatchers(TForm& form, vcl_standin::FormChange change);

// The shift keys now down.
TShiftState CurrentShiftState();

}  // namespace vcl_detail

// Restore the application object and the screen (friends of their classes).
void ResetApplicationState();
void ResetScreenState();
