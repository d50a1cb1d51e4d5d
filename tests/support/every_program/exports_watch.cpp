// Linked into every test program: whenever a test withdraws, restores or
// replaces one of Finale's exports (or a reset restores them), the call layer
// forgets the addresses it resolved, so that its next call of each function
// sees the export table as it now is.
#include <win_standin.h>

#include "host/fx_calls.h"

namespace {

const bool kWatching = [] {
  win_standin::SetExportsChangedListener(&ForgetHostFunctions);
  return true;
}();

}  // namespace
