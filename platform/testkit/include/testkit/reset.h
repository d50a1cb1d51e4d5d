// Resets every stand-in to its pristine state.
#pragma once

namespace testkit {

// Class library first (its forms are destroyed while their windows still
// exist), then Finale, then Windows.
void ResetAllStandins();

}  // namespace testkit
