// Text conversions of outside text: the ANSI code page and UTF-8 both ways
// (as settings, menu texts and file names pass them), the class library's
// 8-bit and UTF-16 strings, and the stripping of caret commands from host
// texts. Input: a selector byte, then the text.
#include <vcl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/caret_strip.h"
#include "host/eu16string.h"

namespace {

std::u16string ToWide(UINT codePage, const std::string& bytes) {
  if (bytes.empty()) return {};
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  fuzz::Check(units > 0, "no units for a text");
  std::u16string out(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), units);
  return out;
}

std::string ToBytes(UINT codePage, const std::u16string& text) {
  if (text.empty()) return {};
  const int bytes =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  fuzz::Check(bytes > 0, "no bytes for a text");
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
  return out;
}

void CodePages(const std::string& bytes) {
  // Every byte of the ANSI code page has a character and comes back as itself.
  fuzz::Check(ToBytes(CP_ACP, ToWide(CP_ACP, bytes)) == bytes, "an ANSI text changed on its way back");
  // UTF-8: what one conversion gives is stable.
  const std::u16string wide = ToWide(CP_UTF8, bytes);
  fuzz::Check(ToWide(CP_UTF8, ToBytes(CP_UTF8, wide)) == wide, "a UTF-8 text changed on its second way back");
  const std::u16string units = fuzz::Units(bytes);
  ToBytes(CP_ACP, units);
  ToBytes(CP_UTF8, units);
}

void Strings(const std::string& bytes) {
  const AnsiString ansi(bytes);
  const UnicodeString unicode(ansi);
  fuzz::Check(AnsiString(unicode).str() == bytes.substr(0, bytes.find('\0')) || AnsiString(unicode).str() == bytes,
              "an 8-bit text changed through UTF-16");
  const UnicodeString wide(fuzz::Units(bytes));
  AnsiString back(wide);
  (void)back.Length();
  (void)wide.UpperCase();
  (void)wide.Pos(u"^");
}

void Carets(const std::string& bytes) {
  std::vector<char> narrow(bytes.begin(), bytes.end());
  narrow.push_back('\0');
  const size_t before = std::string(narrow.data()).size();
  txt_strip_carets(narrow.data());
  fuzz::Check(std::string(narrow.data()).size() <= before, "stripping made an 8-bit text longer");

  std::vector<unsigned short> wide;
  for (char16_t unit : fuzz::Units(bytes)) wide.push_back(unit);
  wide.push_back(0);
  size_t length = 0;
  while (wide[length] != 0) ++length;
  txt_strip_carets(wide.data());
  size_t after = 0;
  while (wide[after] != 0) ++after;
  fuzz::Check(after <= length, "stripping made a 16-bit text longer");

  const std::u16string units = fuzz::Units(bytes);
  eu16string text(units.c_str());
  txt_strip_carets(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes = fuzz::Text(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      CodePages(bytes);
      break;
    case 1:
      Strings(bytes);
      break;
    default:
      Carets(bytes);
      break;
  }
  return 0;
}
