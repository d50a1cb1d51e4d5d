// What the plug-in stored, as a script checks it: the program's registry key
// and the records of one tag in the current document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quodeck_host {

// The key below HKEY_CURRENT_USER where the program keeps its settings.
inline constexpr const char16_t* kProgramKey = u"Software\\BRELIMOR";

// The values below `keyPath`, in the registry's order (names without case),
// then its subkeys with theirs, one level deeper:
//   Registry Software\BRELIMOR:
//     ExplorerHotkeyV3 = "sC116"
//     Count = dword 5
//     Blob = binary 01 02 ff
//     [Subkey]
//       Value = "..."
// With `name`, only the value or the subkey of that name. Characters outside
// printable ASCII in strings are written \xHH (\u{HHHH} above 0xFF).
std::vector<std::string> DescribeRegistry(const char16_t* keyPath, const std::string& name);

// Every record of `tag` in the current document, in key order, one a line
// as the "records" part of a score document writes it (entry numbers as
// stored), under a heading with the count:
//   Records "SOMS": 2
//     {"tag": "SOMS", "cmper": 1, "inci": 0, "bytes": "00 04 ..."}
std::vector<std::string> DescribeRecords(uint32_t tag);

// The lines of a text file (`path` on the host), its 8-bit bytes written as
// the registry's strings are (\xHH outside printable ASCII), under a heading
// with the count; lines end at "\n", a "\r" before it is part of the line
// end. The file is read as every file the user names (scoredoc::ReadFileText:
// a fifo, device, socket or folder is refused at once). Throws
// std::runtime_error when the file cannot be read, naming it as shown
// ("out.txt: cannot open the file: not a regular file").
//   File $TMP/export.txt: 2 lines
//     Staff no. [ID],Staff Name,Data Type,Data
//     (an empty line shows as nothing)
std::vector<std::string> DescribeTextFile(const std::string& shownPath, const std::string& path);

}  // namespace quodeck_host
