#include "utf8.h"

#include <win_standin.h>

namespace vcl_detail {

// The Windows stand-in's UTF-8 code page does the work: lone surrogates and
// invalid bytes become U+FFFD there.
std::string ToUtf8(std::u16string_view text) { return win_standin::Narrow(text, CP_UTF8); }

std::u16string FromUtf8(std::string_view text) { return win_standin::Widen(text, CP_UTF8); }

}  // namespace vcl_detail
