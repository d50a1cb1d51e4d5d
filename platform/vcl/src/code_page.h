// ANSI code page conversions through the Windows stand-in (private).
#pragma once

#include <string>
#include <string_view>

namespace vcl_detail {

std::u16string AnsiToWide(std::string_view bytes);
std::string WideToAnsi(std::u16string_view text);  // unmappable -> '?'

}  // namespace vcl_detail
