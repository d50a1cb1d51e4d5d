/*
 * Finds the user manual by trying a fixed list of file names in a few folders and hands the first
 * hit to the shell. OpenUserManual derives Finale's folder from the running program's path, makes
 * it the current directory and calls TryFile for one name after another. The result travels
 * through Frame.PDFPath, where an empty string means that nothing was found.
 */
#include "frame/manual.h"

#include <vcl.h>
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "forms/messages.h"
#include "frame/globals.h"

namespace {

constexpr DWORD kModulePathLimit = 300;

const char* const kManualNames[] = {
    "Quodeck200de.pdf", "Quodeck2.0D.pdf",    "Quodeck200.pdf",  "Quodeck188.pdf",
    "Quodeck-SE.pdf",   "Quodeck188-One.pdf", "Quodeck1.80.pdf", "Quodeck160.pdf",
};

const char* const kSubfolders[] = {"\\Plug-Ins\\", "\\User Manual\\", "\\On-line Documentation\\"};

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ModuleOrCurrentFolder() {
  char buffer[kModulePathLimit + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, buffer, kModulePathLimit);
  // A length equal to the limit means the path was cut off, so it is refused like a failure (0)
  // and the current folder is used instead.
  if (length > 0 && length < kModulePathLimit) return std::string(buffer, length);
  char current[kModulePathLimit + 1] = {};
  const DWORD n = GetCurrentDirectoryA(kModulePathLimit, current);
  return n > 0 && n < kModulePathLimit ? std::string(current, n) : std::string();
}

}  // namespace

bool TryFile(const std::string& folder, const std::string& name) {
  // A bare name resolves against the current directory, which OpenUserManual has set to Finale's
  // folder.
  if (FileExists(name)) {
    Frame.PDFPath = name;
    return true;
  }
  for (const char* subfolder : kSubfolders) {
    const std::string path = folder + subfolder + name;
    if (FileExists(path)) {
      Frame.PDFPath = path;
      return true;
    }
  }
  return false;
}

std::string FinaleFolderOf(const std::string& modulePath) {
  std::string upper = modulePath;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Upper-casing keeps the length, so a position in the copy fits the original: "C:\Finale
  // 2012\Finale.exe" is cut at 14 and leaves "C:\Finale 2012".
  size_t at = upper.find("\\PLUG-INS");
  if (at == std::string::npos) at = upper.find("\\FINALE.EXE");
  // Everything from the marker on goes, so that Finale's folder remains
  // whatever the length of the rest of the path.
  return at != std::string::npos ? modulePath.substr(0, at) : modulePath;
}

void OpenUserManual() {
  const std::string folder = FinaleFolderOf(ModuleOrCurrentFolder());
  SetCurrentDirectoryA(folder.c_str());
  // A hit from an earlier call must not count as found now.
  Frame.PDFPath.clear();
  // The order of names outranks that of folders: the first name in the last subfolder still beats
  // the second name in the current folder.
  for (const char* name : kManualNames) {
    if (TryFile(folder, name)) break;
  }
  if (!Frame.PDFPath.empty()) {
    const UnicodeString path{AnsiString(Frame.PDFPath)};
    ShellExecuteW(Host.hMainWindow, u"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  _AlertMessage(0,
                "The user manual could not be found. Please copy a file called Quodeck(.pdf) or "
                "similar into Finale's plug-ins folder. You can download it from "
                "https://quodeck.example.org/manual",
                "Das Handbuch wurde nicht gefunden. Bitte kopieren Sie die Datei mit dem Namen "
                "Quodeck(.pdf) oder \xe4hnlich in Finales Plug-Ins Ordner. Sie finden die Datei im "
                "Drittanbieter-Ordner der Finale-CD oder unter "
                "https://quodeck.example.org/manual",
                0, 0);
}
