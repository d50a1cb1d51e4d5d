// The remembered messages and answers as the registry gives them back at
// start-up: whatever is stored, a skipped message answers with one of the
// message box's own results, and only such memory is kept. Input: the two
// values, cut at a byte 0xFF.
#include <win_standin.h>

#include <string>

#include "forms/message_memory.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetEverything();
  const std::vector<std::string> parts = fuzz::Parts(data, size, 2);
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"ShowMessagesV3", fuzz::Latin1(parts[0]));
  win_standin::SetRegistryString(u"Software\\BRELIMOR", u"LastAnswersV3", fuzz::Latin1(parts[1]));
  LoadMessageMemory();
  for (char c : Plugin.ShowMessages) fuzz::Check(c == '0' || c == '1', "a remembered message that is neither shown nor skipped");
  for (char c : Plugin.LastAnswers) fuzz::Check(std::string("01267").find(c) != std::string::npos, "a remembered answer no button gives");
  const int ids = static_cast<int>(std::max(Plugin.ShowMessages.size(), Plugin.LastAnswers.size())) + 1;
  for (int id = 1; id <= ids; ++id) {
    if (MemoryShows(id)) continue;
    const int answer = MemoryAnswer(id);
    fuzz::Check(answer == 1 || answer == 2 || answer == 6 || answer == 7, "a skipped message answers no button's result");
  }
  return 0;
}
