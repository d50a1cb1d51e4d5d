/*
 * Loads a whole disk file into a byte vector and supplies the alert for a failed open. Handle,
 * file kind and size are checked before the buffer is allocated. Each refusal returns an empty
 * optional, and the handle's owner closes it.
 */
#include "tools/io/file_image.h"

#include <vcl.h>
#include <windows.h>

#include "forms/messages.h"

namespace {

// Closes the file on every way out.
class OpenFile {
 public:
  explicit OpenFile(const std::string& name)
      : handle_(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileImage(const std::string& name, size_t limit) {
  if (name.empty()) return std::nullopt;
  const OpenFile file(name);
  if (file.get() == INVALID_HANDLE_VALUE || GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  DWORD high = 0;
  const DWORD low = GetFileSize(file.get(), &high);
  // The high half matters: a file of 4 GiB plus 10 bytes reports low = 10 and would pass the
  // limit.
  if (low == INVALID_FILE_SIZE || high != 0 || low == 0 || low > limit) return std::nullopt;
  std::vector<uint8_t> image(low);
  DWORD read = 0;
  if (ReadFile(file.get(), image.data(), low, &read, nullptr) == FALSE || read != low) return std::nullopt;
  return image;
}

void FileOpenError() {
  // The literal is split because a hex escape would otherwise take in the following "ff" as
  // digits.
  _AlertMessage(0, AnsiString("Error opening this file"), AnsiString("Fehler beim \xD6" "ffnen der Datei"), 0, 0);
}
