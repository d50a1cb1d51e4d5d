/*
 * Puts shared state back between inputs, turns raw input bytes into texts, and aborts the process
 * on a failed check.
 */
#include "fuzz_support.h"

#include <testkit/reset.h>

#include <cstdio>
#include <cstdlib>

#include "frame/library_state.h"

namespace fuzz {

void ResetEverything() {
  testkit::ResetAllStandins();
  ResetLibraryState();
}

std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

std::vector<std::string> Parts(const uint8_t* data, size_t size, size_t parts) {
  std::vector<std::string> out(parts);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    // With parts = 2, bytes 41 FF 42 FF 43 give 41 and 42 FF 43: in the last part 0xFF is plain
    // data.
    if (data[i] == 0xFF && part + 1 < parts) {
      ++part;
      continue;
    }
    out[part] += static_cast<char>(data[i]);
  }
  return out;
}

std::u16string Latin1(std::string_view text) {
  std::u16string out;
  // Without the step through unsigned char, a signed 0xE9 would widen to 0xFFE9.
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string Units(std::string_view bytes) {
  std::u16string out;
  // An odd last byte is dropped: 41 00 42 gives only 0x0041.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return out;
}

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
