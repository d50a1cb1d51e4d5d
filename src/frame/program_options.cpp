/*
 * Carries the keyboard settings between registry texts and the fields of Frame and Plugin, and
 * translates key codes to names and back. ReadOptions opens and closes the registry key itself,
 * whereas WriteOptions stores only the remapper list and needs the key open; the Options dialog
 * writes the hotkey and metatool texts. AssignmentsText and AssignmentsOf are counterparts, as are
 * getkeyname and identifykey for virtual keys, so a change to one side needs the same change to
 * the other.
 */
#include "frame/program_options.h"

#include <vcl.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "frame/globals.h"
#include "frame/menu_cache.h"
#include "host/option_text.h"
#include "host/stored_text.h"

namespace {

// The Options dialog has its own copies of the key and of the first two value names; they must
// stay equal or its settings will not be found here.
const char* const kSettingsKey = "Software\\BRELIMOR";
const char* const kHotkeyValue = "ExplorerHotkeyV3";
const char* const kMetatoolValue = "ExplorerMetatool";
const char* const kAssignmentsValue = "Assignments64";
const char* const kNumLockMarker = "asknl2k";     // hosts of 2000 and later
const char* const kOldNumLockMarker = "asknl";
constexpr int kMarkerYear = 2000;
constexpr int kNumLock = 144;
constexpr int kHotkeyDigits = 10;      // characters 4 to 13
constexpr int kMenuTextUnits = 100;
constexpr int kIdentifyDigits = 3;     // "#" and up to three digits

std::string Narrow(const UnicodeString& text) { return AnsiString(text).str(); }

// Leading decimal integer of `digits` (blanks skipped, optional sign); 0 when
// the text is no number.
long LeadingNumber(const std::string& digits) {
  size_t i = 0;
  while (i < digits.size() && digits[i] == ' ') ++i;
  bool negative = false;
  // The index moves past the sign within the comparison, so the digits start right after it.
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
  long value = 0;
  bool any = false;
  for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i) {
    value = value * 10 + (digits[i] - '0');
    any = true;
  }
  if (!any) return 0;
  return negative ? -value : value;
}

// "ScA65" gives shift and alt without ctrl, and hotkey 65. Each position is checked against the
// length, so a shorter text leaves the rest false or 0. Only the low 8 bits of the code are kept:
// 300 would become 44.
void ReadHotkey(const std::string& text) {
  Frame.shift = text.size() > 0 && text[0] == 'S';
  Frame.ctrl = text.size() > 1 && text[1] == 'C';
  Frame.alt = text.size() > 2 && text[2] == 'A';
  const std::string digits = text.size() > 3 ? text.substr(3, kHotkeyDigits) : std::string();
  Frame.hotkey = static_cast<uint8_t>(LeadingNumber(digits) & 0xFF);
}

// Only the first character counts. An empty text gives 0, meaning no metatool key.
char MetatoolOf(const std::string& text) {
  if (text.empty()) return 0;
  const char first = text[0];
  return (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
}

// A stored list the program wrote: the switch "0" or "1", then hexadecimal
// digits. Anything else is unreadable and counts as absent (an empty text
// too).
bool IsAssignmentList(const std::string& text) {
  // The test for empty comes first because begin() + 1 needs at least one character. A lone "1" is
  // valid: the remapper is on with no records.
  return !text.empty() && (text[0] == '0' || text[0] == '1') &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The remapper list of a stored text: whole records of 40 digits counted
// from the text's length (the switch character included).
std::vector<TAssignment> AssignmentsOf(const std::string& text) {
  std::vector<TAssignment> list;
  // Two records make 1 + 80 = 81 characters; 81 / 40 gives 2, and they start at 1 and 41. A tail
  // of fewer than 39 digits is dropped.
  const size_t records = text.size() / kAssignmentHexDigits;
  for (size_t i = 0; i < records; ++i) {
    const size_t start = 1 + i * kAssignmentHexDigits;
    const std::string digits = start < text.size() ? text.substr(start, kAssignmentHexDigits) : "";
    TAssignment record;
    HexToData(digits, &record, sizeof(TAssignment));
    list.push_back(record);
  }
  return list;
}

}  // namespace

std::vector<TAssignment> DefaultAssignments() {
  std::vector<TAssignment> list;
  for (int16_t key : {int16_t{46}, int16_t{8}, int16_t{36}, int16_t{35}}) {
    TAssignment record;
    record.oldkey = key;
    record.newkey = key;
    // enabled keeps its initial 0, so these records are listed but unticked.
    record.flags = kAssignAsk;
    list.push_back(record);
  }
  return list;
}

// Absent values are treated differently: without a hotkey text Frame's hotkey fields stay as they
// are, while the metatool key becomes '1' and the list becomes the default one.
void ReadOptions() {
  if (Host.QuodeckReg == nullptr) return;
  Host.QuodeckReg->SetRootKey(HKEY_CURRENT_USER);
  // The second argument lets TRegistry create the key, so a first start finds it empty and does
  // not fail.
  if (!Host.QuodeckReg->OpenKey(kSettingsKey, true)) return;
  // A value that holds no text counts as absent.
  if (const auto text = ReadStoredText(*Host.QuodeckReg, kHotkeyValue)) ReadHotkey(Narrow(*text));

  const auto metatoolText = ReadStoredText(*Host.QuodeckReg, kMetatoolValue);
  Plugin.metatool = metatoolText ? MetatoolOf(Narrow(*metatoolText)) : '1';

  const std::string stored = Narrow(ReadStoredText(*Host.QuodeckReg, kAssignmentsValue).value_or(UnicodeString()));
  if (!IsAssignmentList(stored)) {
    Frame.Assignments = DefaultAssignments();
    Plugin.enableassignments = true;
  } else {
    Plugin.enableassignments = stored[0] == '1';
    Frame.Assignments = AssignmentsOf(stored);
  }

  const bool hasNumLock = std::any_of(Frame.Assignments.begin(), Frame.Assignments.end(),
                                      [](const TAssignment& a) { return a.oldkey == kNumLock; });
  const char* const marker = Host.FinaleVersion >= kMarkerYear ? kNumLockMarker : kOldNumLockMarker;
  // Written only when the list does not remap key 144 and the marker does not exist yet; a marker
  // already there is left alone.
  if (!hasNumLock && !Host.QuodeckReg->ValueExists(marker)) Host.QuodeckReg->WriteString(marker, "1");
  // QuodeckReg is shared and has no key open after this, so a caller must reopen the key before
  // using WriteOptions.
  Host.QuodeckReg->CloseKey();
}

// One switch character and 40 digits per record, so four records give 161 characters. The raw
// bytes are written, which carries the reserved fields and unknown flag bits along unchanged.
std::string AssignmentsText(bool enabled, const std::vector<TAssignment>& list) {
  std::string text = enabled ? "1" : "0";
  for (const TAssignment& record : list) text += DataToHex(&record, sizeof(TAssignment));
  return text;
}

// Stores the current state of Plugin and Frame, so the caller has to bring the switch and the
// records' enabled bytes up to date first.
void WriteOptions() {
  if (Host.QuodeckReg == nullptr) return;
  Host.QuodeckReg->WriteString(kAssignmentsValue, UnicodeString(AnsiString(AssignmentsText(Plugin.enableassignments, Frame.Assignments).c_str())));
}

std::string getkeyname(int code, bool menu) {
  if (menu) {
    WCHAR buffer[kMenuTextUnits] = {};
    CachedGetMenuString(GetMenu(Host.hMainWindow), code, buffer, kMenuTextUnits, MF_BYCOMMAND, false, true);
    if (buffer[0] != 0) return clean(Narrow(UnicodeString(buffer)), true);
    // EditBtnClick recognises an inaccessible command by the leading "#", so the prefix must stay.
    return "#" + std::to_string(code) + " (menu currently inaccessible)";
  }
  if (code == 0) return "";
  // Virtual key codes of digits and letters equal their ASCII codes, so 65 is simply "A" and needs
  // no table row.
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
  for (const TKeyName& row : KeyNameTable) {
    if (row.code == code) return row.name;
  }
  return "#" + std::to_string(code);
}

// The trailing hyphen lets the key name follow directly, as in "Shift-Ctrl-" and "A".
std::string getshiftname(bool withShift, bool withCtrl, bool withAlt) {
  std::string text;
  if (withShift) text += "Shift-";
  if (withCtrl) text += "Ctrl-";
  if (withAlt) text += "Alt-";
  return text;
}

int identifykey(const std::string& name) {
  if (name.empty()) return 0;
  if (name[0] == '#') {
    // Three digits cover the virtual keys, which end below 256; further digits are ignored, so
    // "#1234" gives 123.
    const std::string digits = name.substr(1, kIdentifyDigits);
    return static_cast<int>(LeadingNumber(digits));
  }
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  for (const TKeyName& row : KeyNameTable) {
    // Only the entered name is upper-cased, so a table name with lower-case letters would never
    // match.
    if (upper == row.name) return row.code;
  }
  // Reached only when no table row matches; "a" gives 65 from the upper-cased copy.
  if (name.size() == 1) return static_cast<unsigned char>(upper[0]);
  return 0;
}
