#include "host/fonts.h"

#include <finale_plugin.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/host_globals.h"

namespace {

constexpr uint32_t kFirstVersionWithSMuFL = 0x1B000000;
constexpr uint32_t kFirstVersionAnsweringSMuFL = 0x1B100000;
constexpr int16_t kMusicFont = 0;        // font number of the document's music font
constexpr int kFontNameUnits = 512;      // name buffer of FX_FontNumToName: more than the 8-bit name holds
constexpr int kMusicFontNameUnits = 512; // name buffer of the SMuFL test
constexpr int kEnvironmentUnits = 1024;
constexpr int kNoteNameSize = 10;
constexpr int16_t kWithOctave = 1;

std::u16string AsU16(const eu16string& text) { return text.ToU16(); }

// The 8-bit form of a font name in the ANSI code page, as FX_FontNameToNum
// widens it back.
std::string ToAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string ansi(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), bytes, nullptr, nullptr);
  return ansi;
}

// UTF-8 form of a 16-bit text.
std::string ToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

// The text of a zero-terminated buffer of `capacity` units.
std::u16string_view BufferText(const WCHAR* buffer, size_t capacity) {
  size_t length = 0;
  while (length < capacity && buffer[length] != 0) ++length;
  return {buffer, length};
}

// The value of an environment variable, or nothing when it is not set.
bool EnvironmentFolder(const WCHAR* name, eu16string& folder) {
  std::array<WCHAR, kEnvironmentUnits> value{};
  const DWORD length = GetEnvironmentVariableW(name, value.data(), kEnvironmentUnits);
  if (length == 0 || length >= kEnvironmentUnits) return false;
  folder = eu16string(value.data());
  return true;
}

}  // namespace

int16_t FX_FontNameToNum(const char* name) {
  const eu16string wide(name);
  return FX_FontNameToNum_UTF16(AsU16(wide).c_str(), kVersionCurrent);
}

bool FX_FontNumToName(int16_t number, char* out) {
  std::array<WCHAR, kFontNameUnits> name{};
  if (FX_FontNumToName_UTF16(number, name.data(), kFontNameUnits, kVersionCurrent) == 0) {
    out[0] = '\0';  // no such font: the empty name, and the answer says so
    return false;
  }
  const std::string ansi = ToAnsi(BufferText(name.data(), name.size()));
  if (ansi.size() >= static_cast<size_t>(kFontNameBufferSize)) return false;
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return true;
}

bool UsingStandardMusicFontLayout() {
  if (Host.FinVersion < kFirstVersionWithSMuFL) return false;
  return IsSMuFL();
}

bool IsSMuFL() {
  if (Host.FinVersion >= kFirstVersionAnsweringSMuFL) return FX_IsSMuFLFont(kMusicFont, kVersionCurrent) != 0;

  std::array<WCHAR, kMusicFontNameUnits> name{};
  if (FX_FontNumToName_UTF16(kMusicFont, name.data(), kMusicFontNameUnits, kVersionCurrent) == 0) return false;
  name.back() = 0;

  eu16string folder;
  if (EnvironmentFolder(u"LOCALAPPDATA", folder) && doesJsonExist(folder, name.data())) return true;
  if (EnvironmentFolder(u"COMMONPROGRAMFILES", folder)) return doesJsonExist(folder, name.data());
  return false;
}

bool doesJsonExist(const eu16string& folder, const WCHAR* name) {
  const std::u16string fontName(BufferText(name, kMusicFontNameUnits));
  const std::u16string path = AsU16(folder) + u"/SMuFL/Fonts/" + fontName + u"/" + fontName + u".json";
  std::FILE* file = std::fopen(ToUtf8(path).c_str(), "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::string NoteString(int note) {
  std::array<char, kNoteNameSize + 1> name{};
  FX_MidiNoteToString(static_cast<int16_t>(note), name.data(), kNoteNameSize, kWithOctave, kVersionCurrent);
  name.back() = '\0';
  return std::string(name.data());
}
