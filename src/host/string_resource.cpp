/*
 * Reads a string resource into a buffer emptied beforehand, so that a failed LoadStringA yields an
 * empty text.
 */
#include "host/string_resource.h"

#include <windows.h>

#include "host/host_globals.h"

char* PlugIn_GetStringResource(int id, char* buffer, short size) {
  if (size <= 0 || buffer == nullptr) return nullptr;  // no room for even the terminator
  buffer[0] = 0;
  LoadStringA(Host.hLibInst, static_cast<UINT>(id), buffer, size);
  buffer[size - 1] = 0;
  return buffer;
}
