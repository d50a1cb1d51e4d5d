// Reset: every concern back to its pristine state.
#include <win_standin.h>

#include "desktop_internal.h"

namespace win_standin {

void Reset() {
  detail::ResetMessageQueue();
  detail::ResetTimers();
  detail::ResetKeyboard();
  detail::ResetWindows();
  detail::ResetMenus();
  detail::ResetRegistry();
  detail::ResetFileHandles();
  detail::ResetFiles();
  detail::ResetShell();
  detail::ResetMessageBoxes();
  detail::ResetClipboard();
  detail::ResetModules();
  detail::ResetProcess();
  detail::ResetScreen();
}

}  // namespace win_standin
