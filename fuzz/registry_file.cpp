// The stand-in registry file, and the settings in it as the plug-in meets
// them at start-up: any file either loads or is refused with
// std::runtime_error; a loaded tree saves, loads and saves again to the same
// file; and the plug-in starts over it, whatever type and bytes its values
// hold (a number where a text belongs, bytes without a terminator ...), stops
// (writing its message memory), and starts and stops again. Input: the file.
#include <finale_standin.h>
#include <win_standin.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "fuzz_support.h"
#include "menu_driver.h"

namespace {

std::string Path(const char* what) {
  return "/tmp/qd-fuzz-registry-" + std::to_string(::getpid()) + "-" + what + ".json";
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  const std::string input = Path("input");
  const std::string first = Path("first");
  const std::string second = Path("second");
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out << fuzz::Text(data, size);
  }
  try {
    win_standin::LoadRegistry(input);
  } catch (const std::runtime_error&) {
    return 0;  // refused, naming why
  }
  win_standin::SaveRegistry(first);
  win_standin::LoadRegistry(first);
  win_standin::SaveRegistry(second);
  fuzz::Check(Contents(first) == Contents(second), "a saved registry file loads and saves otherwise");

  for (const auto language : {finale_standin::Language::English, finale_standin::Language::German}) {
    StartPluginIn(language);
    StopPluginAndDialogs();
  }
  return 0;
}
