// The plug-in started from code linked into the test program: the stand-in
// Finale takes the seven exports as they are linked in, calls the version,
// init and enumeration exports, and adds the items to its Plug-ins menu.
#pragma once

#include <finale_plugin.h>
#include <finale_standin.h>

// The library's entry point, exported beside the seven (src/frame/exports.cpp).
extern "C" int32_t DllEntryPoint(HINSTANCE instance, uint32_t reason, void* reserved);

namespace testkit {

// The plug-in's seven exports and its entry point as linked into the calling program.
inline finale_standin::PluginExports LinkedPluginExports() {
  finale_standin::PluginExports exports;
  exports.version = &FinaleExtensionVersion;
  exports.init = &FinaleExtensionInit;
  exports.enumerate = &FinaleExtensionEnumerate;
  exports.enumerateUtf16 = &FinaleExtensionEnumerate_UTF16;
  exports.getMenuStatus = &FinaleExtensionGetMenuStatus;
  exports.invoke = &FinaleExtensionInvoke;
  exports.terminate = &FinaleExtensionTerminate;
  exports.entryPoint = &DllEntryPoint;
  return exports;
}

// Loads the linked exports into the stand-in Finale and starts the plug-in
// for a host of this version word.
inline void StartLinkedPlugin(uint32_t hostVersion = finale_standin::kDefaultHostVersion) {
  finale_standin::LoadPlugin(LinkedPluginExports());
  finale_standin::StartPlugin(hostVersion);
}

}  // namespace testkit
