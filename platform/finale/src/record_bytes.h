// A record's bytes as the store holds them, without a copy: valid until the
// record changes or leaves the store.
#pragma once

#include <cstdint>
#include <span>

namespace finale_standin::detail {

using RecordBytes = std::span<const uint8_t>;

}  // namespace finale_standin::detail
