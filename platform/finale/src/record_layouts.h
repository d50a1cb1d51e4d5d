// Records kept in several layouts are one stored body (the current layout)
// seen through a view chosen by the version word (and, for 'SOTX', by the
// caller's buffer size). What one layout writes, the others read.
#pragma once

#include "record_bytes.h"

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace finale_standin::detail {

// 'otDY' and 'SODY' are the same records: the store keeps them under 'SODY'.
EXTAG StoredTag(EXTAG tag);

// Size of the stored (current) layout of a tag, 0 when the tag has no fixed size.
size_t StoredSize(EXTAG tag);

// Where a layout's inline 8-bit text (zero-terminated, kept in another record)
// begins, 0 for a layout without one. The oldest 'SODT' layout shows the text
// of the definition's text block from byte 12 (text_expression_layouts.h).
size_t InlineTextOffset(EXTAG tag, EVERSION ver);

// The bytes a caller sees: `capacity` is the caller's buffer size (0 for a
// size query); `inlineText` follows the fixed bytes of a layout with an
// inline text.
std::vector<uint8_t> ToView(EXTAG tag, EVERSION ver, size_t capacity, RecordBytes stored,
                            const std::string& inlineText = {});

// Whether a caller with a buffer of `capacity` bytes (0 for a size query)
// sees the stored body as it is: no other layout, no inline text.
bool SeenAsStored(EXTAG tag, EVERSION ver, size_t capacity);

// The stored body after a caller wrote `size` bytes in its layout over
// `stored` (empty for a new record). Throws std::logic_error for a layout that
// can only be read. An inline text is not part of the stored body: the caller
// stores it where it lives.
std::vector<uint8_t> FromView(EXTAG tag, EVERSION ver, const uint8_t* view, size_t size, std::vector<uint8_t> stored);

}  // namespace finale_standin::detail
