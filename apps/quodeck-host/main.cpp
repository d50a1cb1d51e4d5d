// quodeck-host: plays Finale for the plug-in and runs a scenario script.
//
//   quodeck-host [--plugin PATH] SCRIPT
//
// Prints the transcript on standard output. Exit status 0 when every line ran,
// 1 with "SCRIPT:LINE: message" on standard error for a malformed line or a
// failed action, 2 for wrong usage.
#include <csignal>
#include <filesystem>
#include <iostream>

#include <finale_standin.h>
#include <score_document.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include "script.h"
#include "session.h"

#ifndef QD_PLUGIN_PATH
#define QD_PLUGIN_PATH "libquodeck.so"
#endif

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Usage() {
  std::cerr << "usage: quodeck-host [--plugin PATH] SCRIPT\n";
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptPath;
  std::string pluginPath = QD_PLUGIN_PATH;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--plugin") {
      if (i + 1 >= argc) return Usage();
      pluginPath = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (scriptPath.empty()) {
      scriptPath = arg;
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty()) return Usage();
  // A write that reaches the limit on the size of files (ulimit -f) fails
  // with "File too large", which the save reports, instead of ending the
  // program.
  std::signal(SIGXFSZ, SIG_IGN);

  // Read as every file the user names: a fifo, a device or a folder is
  // refused at once.
  std::string text;
  try {
    text = scoredoc::ReadFileText(scriptPath);
  } catch (const scoredoc::DocumentError& e) {
    std::cerr << e.what() << "\n";
    return kExitFailed;
  }

  std::vector<quodeck_host::Command> commands;
  try {
    commands = quodeck_host::ParseScript(text);
  } catch (const quodeck_host::ScriptError& e) {
    std::cerr << scriptPath << ":" << e.Line() << ": " << e.what() << "\n";
    return kExitFailed;
  }

  win_standin::Reset();
  vcl_standin::Reset();
  finale_standin::Reset();

  quodeck_host::SessionOptions options;
  options.scriptFolder = std::filesystem::path(scriptPath).parent_path().string();
  // The run works in the script's folder; the library is found from here.
  options.pluginPath = std::filesystem::absolute(pluginPath).string();
  int status = 0;
  {
    quodeck_host::Session session(std::move(commands), options, std::cout);
    try {
      session.Run();
    } catch (const quodeck_host::ActionError& e) {
      std::cout.flush();
      std::cerr << scriptPath << ":" << e.Line() << ": " << e.what() << "\n";
      status = kExitFailed;
    }
  }
  if (finale_standin::PluginRunning()) finale_standin::StopPlugin();
  finale_standin::Reset();
  vcl_standin::Reset();
  win_standin::Reset();
  return status;
}
