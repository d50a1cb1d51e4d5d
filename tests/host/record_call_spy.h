// Test spy over Finale's record functions: logs every load, save, create and
// delete the plug-in makes (after Install) and can make chosen calls fail.
// It replaces the published exports by forwarding wrappers; the stand-in's
// Reset publishes the originals again.
#pragma once

#include <finale_plugin.h>
#include <win_standin.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace record_call_spy {

struct Call {
  std::string function;  // "load", "save", "create", "delete"
  EXTAG tag;
  EDataID key;
};

inline std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}

// When set and answering true for (function, tag), the call fails without
// reaching Finale.
inline std::function<bool(const std::string&, EXTAG)>& FailWhen() {
  static std::function<bool(const std::string&, EXTAG)> rule;
  return rule;
}

struct Originals {
  PFX_LoadEData load = nullptr;
  PFX_SaveEData save = nullptr;
  PFX_CreateEData create = nullptr;
  PFX_DeleteEData remove = nullptr;
};
inline Originals& Saved() {
  static Originals originals;
  return originals;
}

inline bool Fails(const std::string& function, EXTAG tag) { return FailWhen() && FailWhen()(function, tag); }

inline FXBOOL SpyLoad(EXTAG tag, EDataID* key, void* buffer, uint32_t* size, EVERSION ver) {
  Calls().push_back({"load", tag, *key});
  return Fails("load", tag) ? 0 : Saved().load(tag, key, buffer, size, ver);
}
inline FXBOOL SpySave(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  Calls().push_back({"save", tag, *key});
  return Fails("save", tag) ? 0 : Saved().save(tag, key, buffer, size, ver);
}
inline FXBOOL SpyCreate(EXTAG tag, EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  Calls().push_back({"create", tag, *key});
  return Fails("create", tag) ? 0 : Saved().create(tag, key, buffer, size, ver);
}
inline FXBOOL SpyDelete(EXTAG tag, const EDataID* key, EVERSION ver) {
  Calls().push_back({"delete", tag, *key});
  return Fails("delete", tag) ? 0 : Saved().remove(tag, key, ver);
}

template <typename Fn>
Fn Published(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(nullptr), name)));
}

// Call after the stand-ins were reset (the originals are taken from the table).
inline void Install() {
  Calls().clear();
  FailWhen() = nullptr;
  Saved().load = Published<PFX_LoadEData>("FX_LoadEData");
  Saved().save = Published<PFX_SaveEData>("FX_SaveEData");
  Saved().create = Published<PFX_CreateEData>("FX_CreateEData");
  Saved().remove = Published<PFX_DeleteEData>("FX_DeleteEData");
  win_standin::PublishExport("FX_LoadEData", reinterpret_cast<void*>(&SpyLoad));
  win_standin::PublishExport("FX_SaveEData", reinterpret_cast<void*>(&SpySave));
  win_standin::PublishExport("FX_CreateEData", reinterpret_cast<void*>(&SpyCreate));
  win_standin::PublishExport("FX_DeleteEData", reinterpret_cast<void*>(&SpyDelete));
}

// The calls of one function under one tag, by the key's cmper (other keys).
inline std::vector<int> CmpersOf(const std::string& function, EXTAG tag) {
  std::vector<int> cmpers;
  for (const Call& call : Calls()) {
    if (call.function == function && call.tag == tag) cmpers.push_back(call.key.other.cmper);
  }
  return cmpers;
}

inline std::vector<int> IncisOf(const std::string& function, EXTAG tag) {
  std::vector<int> incis;
  for (const Call& call : Calls()) {
    if (call.function == function && call.tag == tag) incis.push_back(call.key.other.inci);
  }
  return incis;
}

}  // namespace record_call_spy
