#include <vcl_standin.h>
#include <win_standin.h>

#include "testkit/reset.h"

// The Finale stand-in's reset, when the Finale stand-in is linked in.
namespace finale_standin {
[[gnu::weak]] void Reset();
}

namespace testkit {

void ResetAllStandins() {
  vcl_standin::Reset();
  if (&finale_standin::Reset != nullptr) finale_standin::Reset();
  win_standin::Reset();
}

}  // namespace testkit
