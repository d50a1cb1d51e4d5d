/*
 * Converts between ANSI and UTF-16 text with the system's active code page, calling the Windows
 * function once to measure and once to fill a buffer of that size.
 */
#include "code_page.h"

#include <windows.h>

#include <stdexcept>

namespace vcl_detail {

std::u16string AnsiToWide(std::string_view bytes) {
  // The Windows function treats a length of zero as an error, so empty input is answered before
  // the call.
  if (bytes.empty()) return {};
  const int n = static_cast<int>(bytes.size());
  const int need = MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, nullptr, 0);
  if (need <= 0) throw std::runtime_error("stand-in: MultiByteToWideChar failed");
  std::u16string out(static_cast<size_t>(need), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), n, out.data(), need);
  return out;
}

std::string WideToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const int n = static_cast<int>(text.size());
  // The explicit length means no terminator is needed or counted, and embedded zeros are converted
  // too. With no default character given, the system's own replaces what cannot be mapped.
  const int need = WideCharToMultiByte(CP_ACP, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (need <= 0) throw std::runtime_error("stand-in: WideCharToMultiByte failed");
  std::string out(static_cast<size_t>(need), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), n, out.data(), need, nullptr, nullptr);
  return out;
}

}  // namespace vcl_detail
