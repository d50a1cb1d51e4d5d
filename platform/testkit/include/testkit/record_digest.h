// The whole document of the stand-in Finale folded into one number, for tests
// that hold a run's output against the output an earlier version left.
#pragma once

#include <cstdint>

namespace testkit {

// Every record of the current document (tag, key and bytes, in the store's key
// order) folded into one FNV-1a hash.
uint64_t RecordDigest();

}  // namespace testkit
