// The keyboard settings as the registry gives them back at start-up: the
// Browser hotkey, the metatool key and the key assignments. Whatever is
// stored, they read, name their keys, and write back a list that reads the
// same. Input: the three values, cut at bytes 0xFF.
#include <win_standin.h>

#include <string>

#include "forms/plugin_state.h"
#include "frame/globals.h"
#include "frame/program_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  const std::vector<std::string> parts = fuzz::Parts(data, size, 3);
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"ExplorerHotkeyV3", fuzz::Latin1(parts[0]));
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"ExplorerMetatool", fuzz::Latin1(parts[1]));
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"Assignments64", fuzz::Latin1(parts[2]));
  ReadOptions();
  for (const TAssignment& a : Frame.Assignments) {
    getkeyname(a.oldkey, false);
    getkeyname(static_cast<uint8_t>(a.newkey), false);
    identifykey(getkeyname(a.oldkey, false));
  }
  // The list as the Options dialog's OK writes it reads back the same.
  const std::string written = AssignmentsText(Plugin.enableassignments, Frame.Assignments);
  const std::vector<TAssignment> before = Frame.Assignments;
  const bool enabled = Plugin.enableassignments;
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"Assignments64", fuzz::Latin1(written));
  ReadOptions();
  fuzz::Check(Plugin.enableassignments == enabled && AssignmentsText(Plugin.enableassignments, Frame.Assignments) == written &&
                  Frame.Assignments.size() == before.size(),
              "a written key list reads back otherwise");
  return 0;
}
