#include <finale_standin.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include "testkit/reset.h"

namespace testkit {

void ResetAllStandins() {
  vcl_standin::Reset();
  finale_standin::Reset();
  win_standin::Reset();
}

}  // namespace testkit
