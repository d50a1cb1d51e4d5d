// Byte layouts of Finale's text expression definition record ('SODT') in its
// three interface versions, and of the marking category record ('SOMC'): the
// offsets the program reads and writes. The records are kept as raw bytes.
#pragma once

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/eu16string.h"

namespace sodt {

// Interface words of the three layouts.
constexpr EVERSION kLayoutOld = kVersionOldRecords;  // text inline from byte 12
constexpr EVERSION kLayout2004 = kVersion2009;      // text block at 0, description from byte 34
constexpr EVERSION kLayout2012 = kVersionCurrent;   // as 2004, plus category at 26

// Oldest layout: words 0..5 then the 8-bit text.
constexpr size_t kOldFontSize = 0;   // font number low byte, size high byte
constexpr size_t kOldStyle = 2;
constexpr size_t kOldAttr4 = 4;
constexpr size_t kOldAttr6 = 6;
constexpr size_t kOldFlags = 10;
constexpr size_t kOldText = 12;
constexpr size_t kOldAttributes = 14;  // bytes kept as the old attributes

// 2004 and 2012 layouts.
constexpr size_t kTextBlock = 0;
constexpr size_t kAttr4 = 4;
constexpr size_t kAttr6 = 6;
constexpr size_t kFlags = 10;
constexpr size_t kWord12 = 12;
constexpr size_t kCategory = 26;  // low 14 bits: marking category
constexpr size_t kDescription = 34;
constexpr size_t k2004Attributes = 36;  // bytes kept as the 2004 attributes
constexpr size_t kMinimumSize = 38;     // header plus an empty UTF-16 description

constexpr uint16_t kHasEnclosure = 0x0800;
constexpr uint16_t kCategoryMask = 0x3FFF;
constexpr int16_t kCreatedWord12 = 7;  // byte 12 of a definition GetDy makes
constexpr uint16_t kExpressionKind = 0x7870;  // 'xp': raw texts 'txxp'

// Marking category ('SOMC', 296 bytes): its name from byte 2.
constexpr size_t kCategoryRecordSize = 296;
constexpr size_t kCategoryName = 2;

constexpr int kMaxDefinitions = 10000;
constexpr int kBufferSize = 1000;  // bytes of the buffer the model reads into

inline int16_t Word(const uint8_t* bytes, size_t offset) {
  int16_t v = 0;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}
inline void SetWord(uint8_t* bytes, size_t offset, int16_t v) { std::memcpy(bytes + offset, &v, sizeof v); }

// A zero-terminated UTF-16 text from `offset`, read within `size` bytes.
inline eu16string Utf16At(const uint8_t* bytes, size_t size, size_t offset) {
  eu16string::unit_string units;
  for (size_t i = offset; i + 1 < size; i += 2) {
    unsigned short u = 0;
    std::memcpy(&u, bytes + i, sizeof u);
    if (u == 0) break;
    units.push_back(u);
  }
  return eu16string(units);
}

// A zero-terminated 8-bit text from `offset`, read within `size` bytes.
inline std::string AnsiAt(const uint8_t* bytes, size_t size, size_t offset) {
  std::string text;
  for (size_t i = offset; i < size && bytes[i] != 0; ++i) text.push_back(static_cast<char>(bytes[i]));
  return text;
}

}  // namespace sodt
