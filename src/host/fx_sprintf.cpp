// Formatted print into a zero-terminated 16-bit buffer (vswprintf_s rules).
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/eu16string.h"

namespace {

using Units = std::basic_string<unsigned short>;

// The subtraction is signed, so a body longer than the width gives a negative pad and is appended
// whole, never cut. Width 5 with a body of three units adds two blanks, before or after it. Only
// the text and character conversions come through here; numbers carry their width in the printf
// spec.
void AppendPadded(Units& out, const Units& body, long long width, bool left) {
  const long long pad = width - static_cast<long long>(body.size());
  if (!left && pad > 0) out.append(static_cast<size_t>(pad), ' ');
  out += body;
  if (left && pad > 0) out.append(static_cast<size_t>(pad), ' ');
}

// Reads a 16-bit text through an untyped pointer, unit by unit, whichever
// 16-bit type (unsigned short or WCHAR) the caller passed.
Units ReadWideText(const void* text, long long precision) {
  // Returned before the precision is looked at, so a null text prints in full even under "%.2s".
  if (text == nullptr) return Units{'(', 'n', 'u', 'l', 'l', ')'};
  Units units;
  const auto* bytes = static_cast<const unsigned char*>(text);
  for (;; bytes += sizeof(unsigned short)) {
    // Tested before the next unit is read: with precision 3 a text of three units needs no
    // terminator. A negative precision means no limit, and the terminating zero alone ends the
    // loop.
    if (precision >= 0 && static_cast<long long>(units.size()) >= precision) break;
    unsigned short unit = 0;
    // Copying bytes avoids reading the caller's memory through a type it may not have, and needs
    // no alignment.
    std::memcpy(&unit, bytes, sizeof unit);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units;
}

// Each byte is widened on its own, and the precision is compared with the 16-bit units produced so
// far.
Units ReadNarrowText(const char* text, long long precision) {
  if (text == nullptr) return Units{'(', 'n', 'u', 'l', 'l', ')'};
  Units units;
  for (; *text != 0; ++text) {
    if (precision >= 0 && static_cast<long long>(units.size()) >= precision) break;
    units += eu16string(*text).units();
  }
  return units;
}

// The type T must match the length and conversion in spec, because snprintf takes the value as an
// untyped variadic argument. The first call only measures, the second writes.
template <typename T>
Units FormatNumber(const std::string& spec, T value) {
  const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n < 0) return Units{};
  // One byte more than measured, since snprintf also writes a terminator; the resize below drops
  // it again. For "%5d" and 42, n is 5, the buffer 6 and the result 5 units.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
  text.resize(static_cast<size_t>(n));
  return Units(text.begin(), text.end());  // digits, signs and letters only
}

}  // namespace

// Returns the number of units without the terminator, or -1. The result grows in `out` and reaches
// dst only at the end, so a failed call with a usable dst leaves an empty text, not half a result.
// Arguments are taken strictly in format order: a starred width, a starred precision, then the
// value. The caller keeps the duty to call va_end.
int fx_vsprintf(unsigned short* dst, unsigned long long size, const unsigned short* fmt, va_list args) {
  if (dst == nullptr || size == 0) return -1;
  if (fmt == nullptr) {
    dst[0] = 0;
    return -1;
  }
  Units out;
  for (const unsigned short* p = fmt; *p != 0;) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    ++p;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    // Flags, width, precision, length, conversion: rebuilt as an 8-bit
    // printf spec for the numeric conversions.
    std::string spec = "%";
    // The flags are kept twice: `left` serves AppendPadded for texts, `spec` serves snprintf for
    // numbers.
    bool left = false;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
      left = left || *p == '-';
      spec += static_cast<char>(*p++);
    }
    long long width = 0;
    if (*p == '*') {
      ++p;
      width = va_arg(args, int);
      if (width < 0) {
        // A negative starred width means left alignment: -8 becomes width 8 and the spec "%-8".
        // Negation cannot overflow, because width is wider than the int it came from.
        left = true;
        width = -width;
        spec += '-';
      }
      spec += std::to_string(width);
    } else {
      while (*p >= '0' && *p <= '9') {
        width = width * 10 + (*p - '0');
        // Capping at every digit keeps the next multiplication within range, however many digits
        // follow.
        if (width > INT32_MAX) width = INT32_MAX;
        spec += static_cast<char>(*p++);
      }
    }
    long long precision = -1;
    if (*p == '.') {
      ++p;
      // A dot without digits means precision 0, so "%.s" appends no text.
      precision = 0;
      if (*p == '*') {
        ++p;
        precision = va_arg(args, int);
      } else {
        while (*p >= '0' && *p <= '9') {
          precision = precision * 10 + (*p - '0');
          if (precision > INT32_MAX) precision = INT32_MAX;
          ++p;
        }
      }
      // A negative starred precision counts as none given: 2 adds ".2" to the spec, -1 adds
      // nothing.
      if (precision >= 0) spec += "." + std::to_string(precision);
    }
    // Kept apart from spec, because the branches below compare it as a whole and write their own
    // length letters.
    std::string length;
    while (*p == 'h' || *p == 'l' || *p == 'z' || *p == 'j' || *p == 't' || *p == 'L') {
      length += static_cast<char>(*p++);
    }
    const unsigned short conversion = *p;
    // The format ended inside a conversion, as in "%5". Checked before p moves on, so the loop
    // cannot run past the terminator.
    if (conversion == 0) {
      dst[0] = 0;
      return -1;
    }
    ++p;
    switch (conversion) {
      case 'c':
        // A character arrives promoted to int and is cut back to one 16-bit unit; precision and
        // length have no effect on it.
        AppendPadded(out, Units(1, static_cast<unsigned short>(va_arg(args, int))), width, left);
        break;
      case 's':
        // Plain "%s" takes 16-bit text, as in Microsoft's wide print functions; only "%hs" takes
        // 8-bit text here, while "%S" does so with whatever length.
        if (length == "h") {
          AppendPadded(out, ReadNarrowText(va_arg(args, const char*), precision), width, left);
        } else {
          AppendPadded(out, ReadWideText(va_arg(args, const void*), precision), width, left);
        }
        break;
      case 'S':
        AppendPadded(out, ReadNarrowText(va_arg(args, const char*), precision), width, left);
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o': {
        const bool is_signed = conversion == 'd' || conversion == 'i';
        const char c = static_cast<char>(conversion);
        if (length == "ll" || length == "j") {
          // Only the chosen arm of the conditional runs, so exactly one argument is consumed. "j"
          // is spelled "ll" too, which keeps the spec in step with the type read.
          out += is_signed ? FormatNumber(spec + "ll" + c, va_arg(args, long long))
                           : FormatNumber(spec + "ll" + c, va_arg(args, unsigned long long));
        } else if (length == "l" || length == "z" || length == "t") {
          out += is_signed ? FormatNumber(spec + "l" + c, va_arg(args, long))
                           : FormatNumber(spec + "l" + c, va_arg(args, unsigned long));
        } else {
          // int and the promoted short and char lengths.
          int value = va_arg(args, int);
          // The spec carries no "h", so the value is narrowed here: 70000 under "%hd" prints 4464,
          // and -1 under "%hu" prints 65535.
          if (length == "h") value = is_signed ? static_cast<short>(value) : static_cast<unsigned short>(value);
          if (length == "hh") value = is_signed ? static_cast<signed char>(value) : static_cast<unsigned char>(value);
          out += is_signed ? FormatNumber(spec + c, value) : FormatNumber(spec + c, static_cast<unsigned int>(value));
        }
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (length == "L") {
          out += FormatNumber(spec + "L" + static_cast<char>(conversion), va_arg(args, long double));
        } else {
          // A float argument arrives promoted to double, so no separate case is needed for it.
          out += FormatNumber(spec + static_cast<char>(conversion), va_arg(args, double));
        }
        break;
      case 'p':
        spec += 'p';
        out += FormatNumber(spec, va_arg(args, void*));
        break;
      default:
        // An unknown conversion is an invalid format.
        dst[0] = 0;
        return -1;
    }
  }
  // The terminator counts: five units need a size of 6. A longer result is refused, not truncated.
  if (out.size() + 1 > size) {
    dst[0] = 0;
    return -1;
  }
  std::copy(out.begin(), out.end(), dst);
  dst[out.size()] = 0;
  return static_cast<int>(out.size());
}

int fx_sprintf(unsigned short* dst, unsigned long long size, const unsigned short* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int result = fx_vsprintf(dst, size, fmt, args);
  va_end(args);
  return result;
}

// Only the format is converted; 16-bit text arguments pass through unchanged, since ReadWideText
// accepts either type. `format` must stay alive until fx_vsprintf returns, because its buffer is
// read directly.
int fx_sprintf(unsigned short* dst, unsigned long long size, const WCHAR* fmt, ...) {
  const eu16string format(fmt);
  va_list args;
  va_start(args, fmt);
  const int result = fx_vsprintf(dst, size, format.c_str(), args);
  va_end(args);
  return result;
}
