// GlobalAlloc and friends, for clipboard data. A handle is the address of its
// block, so GlobalLock answers the handle itself.
#include <windows.h>

#include <map>
#include <memory>

#include "desktop_internal.h"

namespace {

struct Block {
  std::unique_ptr<BYTE[]> bytes;
  SIZE_T size;
};

std::map<HGLOBAL, Block>& Blocks() {
  static std::map<HGLOBAL, Block> blocks;
  return blocks;
}

Block* Find(HGLOBAL h) {
  auto it = Blocks().find(h);
  if (it == Blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if ((uFlags & ~static_cast<UINT>(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0) {
    win_standin::detail::Unsupported("GlobalAlloc flags " + std::to_string(uFlags));
  }
  // Always zero-filled: the stand-in has no reason to hand out garbage.
  auto bytes = std::make_unique<BYTE[]>(dwBytes == 0 ? 1 : dwBytes);
  HGLOBAL h = bytes.get();
  Blocks().emplace(h, Block{std::move(bytes), dwBytes});
  return h;
}

LPVOID GlobalLock(HGLOBAL hMem) { return Find(hMem) == nullptr ? nullptr : hMem; }

BOOL GlobalUnlock(HGLOBAL hMem) {
  Find(hMem);
  return FALSE;  // no lock count is kept: every unlock leaves the block unlocked
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (Blocks().erase(hMem) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
  }
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  const Block* b = Find(hMem);
  return b == nullptr ? 0 : b->size;
}
