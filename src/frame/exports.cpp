// The seven entry points Finale calls and the entry point the operating system
// calls at load and unload: the library's only exported symbols.
#include <finale_plugin.h>

#include "frame/invoke.h"
#include "frame/startup.h"

#define QD_EXPORT extern "C" __attribute__((visibility("default")))

QD_EXPORT uint32_t FinaleExtensionVersion(uint32_t hostVersion) {
  return ExtensionVersion(hostVersion);
}

QD_EXPORT int32_t FinaleExtensionInit(HWND mainWindow, uint32_t* result) {
  return ExtensionInit(mainWindow, result);
}

// The 8-bit enumeration offers no items.
QD_EXPORT int32_t FinaleExtensionEnumerate(void*, int16_t, void*) { return 0; }

QD_EXPORT int32_t FinaleExtensionEnumerate_UTF16(void*, int16_t index, FinaleItemRecord* item) {
  return ExtensionEnumerate(index, item);
}

// Every item is enabled.
QD_EXPORT int32_t FinaleExtensionGetMenuStatus(int16_t) { return 1; }

QD_EXPORT int16_t FinaleExtensionInvoke(HWND mainWindow, int16_t index, const EREGION* selection,
                                        const EREGION* document) {
  return ExtensionInvoke(mainWindow, index, selection, document);
}

QD_EXPORT void FinaleExtensionTerminate(void*) { ExtensionTerminate(); }

QD_EXPORT int32_t DllEntryPoint(HINSTANCE instance, uint32_t reason, void*) { return LibraryEntry(instance, reason); }
