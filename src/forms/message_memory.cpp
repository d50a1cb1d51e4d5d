#include "forms/message_memory.h"

#include <vcl.h>

#include <string>

#include "forms/plugin_state.h"
#include "host/host_globals.h"

std::string ShowMessages;
std::string LastAnswers;

namespace {

const char* const kSettingsKey = "Software\\BRELIMOR";
const char* const kShowMessagesValue = "ShowMessagesV3";
const char* const kLastAnswersValue = "LastAnswersV3";
constexpr char kSkipped = '0';
constexpr char kShown = '1';
constexpr char kNoAnswer = '0';

bool HasPosition(const std::string& memory, int id) {
  return id > 0 && memory.size() >= static_cast<size_t>(id);
}

void SetPosition(std::string& memory, int id, char fill, char value) {
  if (memory.size() < static_cast<size_t>(id)) memory.resize(id, fill);
  memory[id - 1] = value;
}

}  // namespace

bool MemoryShows(int id) {
  return !HasPosition(ShowMessages, id) || ShowMessages[id - 1] != kSkipped;
}

int MemoryAnswer(int id) {
  return HasPosition(LastAnswers, id) ? LastAnswers[id - 1] - '0' : 1;
}

void MemoryRecord(int id, bool keepShowing, int answer) {
  if (id <= 0) return;
  SetPosition(ShowMessages, id, kShown, keepShowing ? kShown : kSkipped);
  SetPosition(LastAnswers, id, kNoAnswer, static_cast<char>('0' + answer));
}

void LoadMessageMemory() {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  if (!registry.OpenKey(kSettingsKey, true)) return;
  if (registry.ValueExists(kShowMessagesValue)) {
    ShowMessages = AnsiString(registry.ReadString(kShowMessagesValue)).str();
  }
  if (registry.ValueExists(kLastAnswersValue)) {
    LastAnswers = AnsiString(registry.ReadString(kLastAnswersValue)).str();
  }
  registry.CloseKey();
}

void SaveMessageMemory() {
  if (QuodeckReg == nullptr) return;
  QuodeckReg->SetAccess(KEY_ALL_ACCESS);
  QuodeckReg->SetRootKey(HKEY_CURRENT_USER);
  if (!QuodeckReg->OpenKey(kSettingsKey, true)) return;
  QuodeckReg->WriteString(kShowMessagesValue, UnicodeString(AnsiString(ShowMessages)));
  QuodeckReg->WriteString(kLastAnswersValue, UnicodeString(AnsiString(LastAnswers)));
  QuodeckReg->CloseKey();
}
