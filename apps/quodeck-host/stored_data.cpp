/*
 * Reads registry keys, raw document records and text files, and returns each as a list of lines
 * with a heading first. A registry key passes through Values and Subkeys, which copy its contents
 * out, and then through DescribeKey, which walks down the tree; strings from the registry and from
 * files share one escaping. No state is kept between calls. A missing key is reported in the
 * heading, whereas a file that cannot be read throws.
 */
#include "stored_data.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <score_document.h>
#include <win_standin.h>
#include <windows.h>

namespace quodeck_host {

namespace {

constexpr UINT kUtf8 = 65001;
constexpr DWORD kNameCapacity = 16384;  // the longest value or key name the registry allows, and its terminator

// A stored text as a line of the transcript: printable ASCII as it is, other
// characters escaped.
std::string Printable(const std::u16string& text) {
  std::string out;
  char buffer[16];
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out += static_cast<char>(c);
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (c <= 0xFF) {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
      out += buffer;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

std::string HexBytes(const std::vector<BYTE>& bytes) {
  std::string out;
  // Room for a blank, two digits and the terminator.
  char buffer[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%s%02x", i == 0 ? "" : " ", bytes[i]);
    out += buffer;
  }
  return out;
}

std::string ValueText(DWORD type, const std::vector<BYTE>& data) {
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // The size is in bytes, so an odd last byte is dropped: 5 bytes give 2 units. Stored strings
    // may or may not carry a terminator; trailing nulls are cut so that both print alike.
    std::u16string text(data.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(char16_t));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return "\"" + Printable(text) + "\"";
  }
  // A dword of another size falls through to the last line and prints as "type 4" with its bytes.
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    return "dword " + std::to_string(value);
  }
  return (type == REG_BINARY ? "binary " : "type " + std::to_string(type) + " ") + HexBytes(data);
}

// An open key, closed on every way out.
class OpenKey {
 public:
  OpenKey(HKEY parent, const std::u16string& path) {
    // A failed open leaves a null handle, which callers test through get() and the destructor
    // skips.
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenKey() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // A copy would close the same handle a second time.
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

std::vector<Value> Values(HKEY key) {
  std::vector<Value> values;
  for (DWORD index = 0;; ++index) {
    std::u16string name(kNameCapacity, u'\0');
    // Capacity on the way in, length without terminator on the way out, so it has to be set again
    // for each value.
    DWORD nameLength = kNameCapacity;
    DWORD size = 0;
    Value value;
    // No data buffer is passed here: the call yields the name, type and size, and the query below
    // fetches the bytes.
    if (RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) break;
    value.name = name.substr(0, nameLength);
    value.data.resize(size);
    DWORD read = size;
    if (RegQueryValueExW(key, value.name.c_str(), nullptr, nullptr, value.data.data(), &read) != ERROR_SUCCESS) {
      // A value that cannot be read, for instance because it grew since its size was taken, is
      // left out and the listing goes on with the next index.
      continue;
    }
    // The value may have shrunk between the two calls; keep only what was read.
    value.data.resize(read);
    values.push_back(std::move(value));
  }
  return values;
}

std::vector<std::u16string> Subkeys(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    std::u16string name(kNameCapacity, u'\0');
    DWORD length = kNameCapacity;
    if (RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name.substr(0, length));
  }
  return names;
}

// Registry names compare without case (the program's names are ASCII).
bool SameName(const std::u16string& a, const std::u16string& b) {
  // Folds A to Z only; other letters must match exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Appends to `out`, values before subkeys, two blanks deeper at each level. A subkey that cannot
// be opened still shows its bracketed name, with nothing below it.
void DescribeKey(HKEY key, const std::string& indent, std::vector<std::string>& out) {
  for (const Value& v : Values(key)) out.push_back(indent + Printable(v.name) + " = " + ValueText(v.type, v.data));
  for (const std::u16string& name : Subkeys(key)) {
    out.push_back(indent + "[" + Printable(name) + "]");
    const OpenKey sub(key, name);
    if (sub.get() != nullptr) DescribeKey(sub.get(), indent + "  ", out);
  }
}

}  // namespace

std::vector<std::string> DescribeRegistry(const char16_t* keyPath, const std::string& name) {
  const std::u16string path = keyPath;
  const std::string heading = "Registry " + win_standin::Narrow(path, kUtf8);
  // The heading stays the only line until something is found, so a size of 1 further down means
  // nothing was, and the heading is then replaced.
  std::vector<std::string> out{heading + ":"};
  const OpenKey key(HKEY_CURRENT_USER, path);
  if (key.get() == nullptr) {
    out.back() = heading + ": no such key.";
    return out;
  }
  if (name.empty()) {
    DescribeKey(key.get(), "  ", out);
    if (out.size() == 1) out.back() = heading + ": empty.";
    return out;
  }
  const std::u16string wanted = win_standin::Widen(name, kUtf8);
  for (const Value& v : Values(key.get())) {
    if (SameName(v.name, wanted)) out.push_back("  " + Printable(v.name) + " = " + ValueText(v.type, v.data));
  }
  // A value and a subkey may share a name; both are then listed.
  for (const std::u16string& sub : Subkeys(key.get())) {
    if (!SameName(sub, wanted)) continue;
    out.push_back("  [" + Printable(sub) + "]");
    const OpenKey subKey(key.get(), sub);
    if (subKey.get() != nullptr) DescribeKey(subKey.get(), "    ", out);
  }
  if (out.size() == 1) out.back() = heading + ": no value or key \"" + name + "\".";
  return out;
}

std::vector<std::string> DescribeRecords(uint32_t tag) {
  const std::vector<scoredoc::RawRecord> records = scoredoc::CurrentRawRecords(tag);
  std::vector<std::string> out{"Records \"" + scoredoc::FormatTag(tag) + "\": " + std::to_string(records.size())};
  for (const scoredoc::RawRecord& record : records) out.push_back("  " + scoredoc::FormatRawRecord(record));
  return out;
}

std::vector<std::string> DescribeTextFile(const std::string& shownPath, const std::string& path) {
  std::string text;
  try {
    text = scoredoc::ReadFileText(path);
  } catch (const scoredoc::DocumentError& e) {
    // Name the file as the script wrote it.
    std::string what = e.what();
    // Tests whether the message starts with the host path and swaps just that part: "/run/out.txt:
    // reason" becomes "out.txt: reason".
    if (what.rfind(path, 0) == 0) what = shownPath + what.substr(path.size());
    throw std::runtime_error(what);
  }
  std::vector<std::string> lines;
  // A final "\n" adds no empty line: "a\r\nb" and "a\nb\n" both give two lines, and an empty file
  // gives none.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // Taken before `end` is moved back over a "\r", so the next line starts in the right place.
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > at && text[end - 1] == '\r') --end;
    std::u16string units;
    for (size_t i = at; i < end; ++i) units.push_back(static_cast<unsigned char>(text[i]));
    lines.push_back("  " + Printable(units));
    at = next;
  }
  std::vector<std::string> out{"File " + shownPath + ": " + std::to_string(lines.size()) +
                               (lines.size() == 1 ? " line" : " lines")};
  // Also removes the indentation of an empty line. Blanks at the end of a line in the file are
  // therefore not shown.
  for (std::string& line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace quodeck_host
