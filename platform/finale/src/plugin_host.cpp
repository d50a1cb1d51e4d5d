// The plug-in host: loads the plug-in, calls its exports in Finale's order and
// turns the Plug-ins menu items into FinaleExtensionInvoke.
#include "plugin_host.h"

#include "regions_measures.h"
#include "run_recording.h"
#include "standin_state.h"

#include <dlfcn.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <stdexcept>

namespace finale_standin {
namespace {

constexpr UINT kFirstPluginCommand = 0x7000;

struct PluginState {
  void* library = nullptr;
  HMODULE module = nullptr;  // the plug-in's module, handed to its entry point
  PluginExports exports;
  bool loaded = false;
  bool running = false;
  std::vector<PluginItem> items;
  std::vector<Invocation> invocations;
  int invoking = 0;  // invocations under way (one calls the next when the plug-in sends its own command)
};

PluginState& P() {
  static PluginState state;
  return state;
}

template <typename T>
T Resolve(void* library, const char* name, bool required) {
  void* symbol = dlsym(library, name);
  if (!symbol && required) throw std::runtime_error(std::string("plug-in does not export ") + name);
  return reinterpret_cast<T>(symbol);
}

// Finale takes an unloaded plug-in's items out of its menus, wherever the
// plug-in moved them; what the plug-in built around them is its own to remove.
void RemovePluginItems(const std::vector<PluginItem>& items) {
  const HWND main = MainWindow();
  const HMENU bar = GetMenu(main);
  if (bar == nullptr) return;
  for (const PluginItem& item : items) {
    while (DeleteMenu(bar, item.commandId, MF_BYCOMMAND)) {
    }
  }
  DrawMenuBar(main);
}

void RequireComplete(const PluginExports& e) {
  if (!e.version || !e.init || !e.enumerateUtf16 || !e.invoke || !e.terminate)
    throw std::logic_error("stand-in: the plug-in lacks one of Version, Init, Enumerate_UTF16, Invoke, Terminate");
}

}  // namespace

void LoadPluginLibrary(const std::string& path) {
  if (P().loaded) throw std::logic_error("stand-in: a plug-in is already loaded");
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) throw std::runtime_error("cannot load the plug-in " + path + ": " + dlerror());
  PluginExports e;
  try {
    e.version = Resolve<PFinaleExtensionVersion>(library, "FinaleExtensionVersion", true);
    e.init = Resolve<PFinaleExtensionInit>(library, "FinaleExtensionInit", true);
    e.enumerate = Resolve<PFinaleExtensionEnumerate>(library, "FinaleExtensionEnumerate", false);
    e.enumerateUtf16 = Resolve<PFinaleExtensionEnumerate_UTF16>(library, "FinaleExtensionEnumerate_UTF16", true);
    e.getMenuStatus = Resolve<PFinaleExtensionGetMenuStatus>(library, "FinaleExtensionGetMenuStatus", false);
    e.invoke = Resolve<PFinaleExtensionInvoke>(library, "FinaleExtensionInvoke", true);
    e.terminate = Resolve<PFinaleExtensionTerminate>(library, "FinaleExtensionTerminate", true);
    e.entryPoint = Resolve<PDllEntryPoint>(library, "DllEntryPoint", false);
    RequireComplete(e);
  } catch (...) {
    dlclose(library);
    throw;
  }
  P().library = library;
  LoadPlugin(e, win_standin::Widen(path));
}

void LoadPlugin(const PluginExports& exports, std::u16string modulePath) {
  if (P().loaded) throw std::logic_error("stand-in: a plug-in is already loaded");
  RequireComplete(exports);
  P().exports = exports;
  P().module = win_standin::RegisterModule(std::move(modulePath));
  P().loaded = true;
  if (exports.entryPoint) exports.entryPoint(P().module, DLL_PROCESS_ATTACH, nullptr);
}

HMODULE PluginModule() { return P().module; }

void StartPlugin(uint32_t hostVersion) {
  PluginState& p = P();
  if (!p.loaded) throw std::logic_error("stand-in: StartPlugin without a loaded plug-in");
  if (p.running) throw std::logic_error("stand-in: the plug-in is already started");
  HWND main = MainWindow();
  detail::S().hostVersion = hostVersion;  // the typed-key reactions follow the host's year
  p.exports.version(hostVersion);
  uint32_t initResult = 0;
  p.exports.init(main, &initResult);
  p.running = true;
  HMENU menu = PluginsMenu();
  for (int32_t index = 0; index <= INT16_MAX; ++index) {
    FinaleItemRecord item{};
    if (p.exports.enumerateUtf16(nullptr, static_cast<int16_t>(index), &item) == 0) break;
    std::u16string text;
    for (size_t i = 0; i < std::size(item.menuText) && item.menuText[i]; ++i) text.push_back(item.menuText[i]);
    const UINT id = kFirstPluginCommand + static_cast<UINT>(index);
    AppendMenuW(menu, MF_STRING, id, text.c_str());
    p.items.push_back({static_cast<int16_t>(index), text, id});
  }
  DrawMenuBar(main);
}

void StopPlugin() {
  PluginState& p = P();
  if (!p.running) throw std::logic_error("stand-in: StopPlugin without a started plug-in");
  p.exports.terminate(nullptr);
  RemovePluginItems(p.items);
  if (p.exports.entryPoint) p.exports.entryPoint(p.module, DLL_PROCESS_DETACH, nullptr);
  if (p.library) {
    vcl_standin::ForgetTerminateProcs();
    dlclose(p.library);
  }
  p = PluginState{};
}

bool PluginRunning() { return P().running; }

const std::vector<PluginItem>& PluginItems() { return P().items; }

int16_t ChoosePluginItem(int16_t index) {
  for (const PluginItem& item : P().items) {
    if (item.index != index) continue;
    const size_t before = P().invocations.size();
    SendMessageW(MainWindow(), WM_COMMAND, MAKEWPARAM(item.commandId, 0), 0);
    if (P().invocations.size() == before) throw std::logic_error("stand-in: the main window did not invoke the item");
    return P().invocations[before].result;
  }
  throw std::logic_error("stand-in: ChoosePluginItem of an index the plug-in did not enumerate");
}

const std::vector<Invocation>& Invocations() { return P().invocations; }

namespace detail {

std::optional<int16_t> PluginIndexOfCommand(UINT commandId) {
  for (const PluginItem& item : P().items)
    if (item.commandId == commandId) return item.index;
  return std::nullopt;
}

void InvokePluginItem(int16_t index) {
  PluginState& p = P();
  if (!p.running) return;
  Document* doc = CurrentOrNull();
  EREGION selection = doc ? doc->selection : EREGION{};
  EREGION document = doc ? DocumentRegionOf(doc->data, doc->shownStaffList) : EREGION{};
  const bool hasSelection = selection.start.measure != 0;
  // The record is made before the call, so nested invocations log in call order.
  const size_t slot = p.invocations.size();
  p.invocations.push_back({index, hasSelection, selection, document, 0});
  // Invoked from the message loop, the plug-in has returned from its last
  // invocation: a recorded run starts a new piece here. One it invokes
  // itself, from within an invocation, goes on in the same piece.
  if (p.invoking == 0 && detail::S().recording) detail::RunRecorder::Invoked(detail::S().recording);
  ++p.invoking;
  struct Returned {
    ~Returned() {
      if (P().invoking > 0) --P().invoking;
    }
  } returned;
  const int16_t result = p.exports.invoke(MainWindow(), index, hasSelection ? &selection : nullptr, &document);
  P().invocations[slot].result = result;
}

void ForgetPlugin() {
  // The library stays mapped: hooks or timers it left behind may still be
  // called before the Windows stand-in is reset.
  P() = PluginState{};
}

}  // namespace detail

}  // namespace finale_standin
