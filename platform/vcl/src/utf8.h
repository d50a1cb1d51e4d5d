// UTF-8 <-> UTF-16 for logs and the printing of strings (private).
#pragma once

#include <string>
#include <string_view>

namespace vcl_detail {

std::string ToUtf8(std::u16string_view text);      // lone surrogates become U+FFFD
std::u16string FromUtf8(std::string_view text);    // invalid bytes become U+FFFD

}  // namespace vcl_detail
