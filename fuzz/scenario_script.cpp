// Scenario scripts as the host program reads them: every text is a list of
// commands or a ScriptError naming its line.
#include "fuzz_support.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const std::vector<quodeck_host::Command> commands = quodeck_host::ParseScript(fuzz::Text(data, size));
    for (const quodeck_host::Command& command : commands) fuzz::Check(command.line >= 1, "a command without its line");
  } catch (const quodeck_host::ScriptError& e) {
    fuzz::Check(e.Line() >= 1, "an error without its line");
  }
  return 0;
}
