/*
 * Folds tag, key and bytes of each record into one running 64-bit hash, so the order of the
 * records counts as well as their content.
 */
#include "testkit/record_digest.h"

#include <finale_standin.h>

#include <cstddef>

namespace testkit {

uint64_t RecordDigest() {
  uint64_t hash = 1469598103934665603ull;
  const auto add = [&hash](const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Xor comes before the multiplication, as FNV-1a has it; the unsigned product wraps modulo
    // 2^64.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  for (const finale_standin::Record& record : finale_standin::AllRecords()) {
    add(&record.tag, sizeof record.tag);
    add(&record.key, sizeof record.key);
    add(record.bytes.data(), record.bytes.size());
  }
  return hash;
}

}  // namespace testkit
