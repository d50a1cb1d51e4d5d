#include "testkit/keyboard.h"

#include <win_standin.h>

namespace testkit {

void TypeKey(BYTE key, BYTE modifier) {
  if (modifier != 0) keybd_event(modifier, 0, 0, 0);
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  if (modifier != 0) keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
  win_standin::Pump();
}

}  // namespace testkit
