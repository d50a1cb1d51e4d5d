/*
 * Keeps the user's choices in two strings of Plugin, so a skipped message can be answered from
 * memory. MemoryRecord writes both strings, and MemoryShows and MemoryAnswer read them, with
 * defaults for ids beyond the end. Loading repairs the strings before use; saving writes them as
 * they stand.
 */
#include "forms/message_memory.h"

#include <vcl.h>

#include <string>
#include <string_view>

#include "forms/plugin_state.h"
#include "host/host_globals.h"
#include "host/stored_text.h"

namespace {

const char* const kSettingsKey = "Software\\BRELIMOR";
const char* const kShowMessagesValue = "ShowMessagesV3";
const char* const kLastAnswersValue = "LastAnswersV3";
constexpr char kSkipped = '0';
constexpr char kShown = '1';
constexpr char kNoAnswer = '0';
// The digits of the answers the message box gives: OK, Cancel, Yes, No.
constexpr std::string_view kButtonAnswers = "1267";

bool HasPosition(const std::string& memory, int id) {
  return id > 0 && memory.size() >= static_cast<size_t>(id);
}

void SetPosition(std::string& memory, int id, char fill, char value) {
  // Recording id 5 as skipped with answer 6 in empty strings gives "11110" and "00006": the gap
  // reads as shown and unanswered.
  if (memory.size() < static_cast<size_t>(id)) memory.resize(id, fill);
  memory[id - 1] = value;
}

}  // namespace

bool MemoryShows(int id) {
  return !HasPosition(Plugin.ShowMessages, id) || Plugin.ShowMessages[id - 1] != kSkipped;
}

int MemoryAnswer(int id) {
  return HasPosition(Plugin.LastAnswers, id) ? Plugin.LastAnswers[id - 1] - '0' : 1;
}

void MemoryRecord(int id, bool keepShowing, int answer) {
  if (id <= 0) return;
  SetPosition(Plugin.ShowMessages, id, kShown, keepShowing ? kShown : kSkipped);
  // The answer must be a single digit, as it is stored in one character.
  SetPosition(Plugin.LastAnswers, id, kNoAnswer, static_cast<char>('0' + answer));
}

void LoadMessageMemory() {
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  // Both strings keep their contents when the key does not open.
  if (!registry.OpenKey(kSettingsKey, true)) return;
  // A value that holds no text counts as absent.
  if (const auto text = ReadStoredText(registry, kShowMessagesValue)) Plugin.ShowMessages = AnsiString(*text).str();
  if (const auto text = ReadStoredText(registry, kLastAnswersValue)) Plugin.LastAnswers = AnsiString(*text).str();
  registry.CloseKey();
  RepairMessageMemory();
}

void RepairMessageMemory() {
  for (char& c : Plugin.ShowMessages) {
    if (c != kSkipped) c = kShown;
  }
  for (char& c : Plugin.LastAnswers) {
    if (c != kNoAnswer && kButtonAnswers.find(c) == std::string_view::npos) c = kNoAnswer;
  }
  // A skipped message must have an answer to give.
  for (size_t i = 0; i < Plugin.ShowMessages.size() && i < Plugin.LastAnswers.size(); ++i) {
    // This needs both loops above, which reduce invalid characters to the two defaults tested
    // here. A skip beyond the end of LastAnswers is kept, since MemoryAnswer gives 1 there.
    if (Plugin.ShowMessages[i] == kSkipped && Plugin.LastAnswers[i] == kNoAnswer) Plugin.ShowMessages[i] = kShown;
  }
}

void SaveMessageMemory() {
  if (Host.QuodeckReg == nullptr) return;
  // Access and root key must be set before OpenKey, which uses them.
  Host.QuodeckReg->SetAccess(KEY_ALL_ACCESS);
  Host.QuodeckReg->SetRootKey(HKEY_CURRENT_USER);
  if (!Host.QuodeckReg->OpenKey(kSettingsKey, true)) return;
  Host.QuodeckReg->WriteString(kShowMessagesValue, UnicodeString(AnsiString(Plugin.ShowMessages)));
  Host.QuodeckReg->WriteString(kLastAnswersValue, UnicodeString(AnsiString(Plugin.LastAnswers)));
  Host.QuodeckReg->CloseKey();
}
