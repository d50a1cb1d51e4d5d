// The user's keyboard settings (Browser hotkey, metatool key, key remapper)
// kept in the registry, and the names in which keys are shown and entered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One key remapping; stored byte for byte as 40 hexadecimal digits, so the
// layout is a stored format (little-endian multi-byte fields).
#pragma pack(push, 1)
struct TAssignment {
  int16_t oldkey = 0;      // virtual key to remap; 0 = none
  uint8_t reserved1[2] = {};
  int32_t newkey = 0;      // replacement virtual key, or Finale's command id when ismenu
  uint8_t enabled = 0;     // the assignment acts
  uint8_t flags = 0;       // kAssignAsk, kAssignSpeedyOnly; other bits pass through
  uint8_t ismenu = 0;      // newkey is a menu command id
  uint8_t oldshift = 0;    // modifiers held with oldkey
  uint8_t oldctrl = 0;
  uint8_t oldalt = 0;
  uint8_t newshift = 0;    // modifiers sent with newkey
  uint8_t newctrl = 0;
  uint8_t newalt = 0;
  uint8_t reserved2[3] = {};
};
#pragma pack(pop)
static_assert(sizeof(TAssignment) == 20, "TAssignment is a stored 20-byte record");

constexpr uint8_t kAssignAsk = 0x01;         // ask for confirmation before the key acts
constexpr uint8_t kAssignSpeedyOnly = 0x02;  // act only while Speedy Entry is present
constexpr int kAssignmentHexDigits = 40;

// Bool bytes are tested on bit 0 only.
inline bool IsSet(uint8_t boolByte) { return (boolByte & 1) != 0; }

// The settings are Frame's: hotkey, shift, ctrl, alt and Assignments
// (globals.h).

// The list used when none is stored: DEL, BACKSP, HOME, END mapped onto
// themselves, asking for confirmation, not enabled.
std::vector<TAssignment> DefaultAssignments();

struct TKeyName {
  const char* name;
  uint16_t code;
};
constexpr int kKeyNameCount = 33;
extern const TKeyName KeyNameTable[kKeyNameCount];

// Loads the keyboard settings from "Software\BRELIMOR"; changes nothing when
// the key cannot be opened.
void ReadOptions();
// Writes "Assignments64" under the key the caller has opened on QuodeckReg.
void WriteOptions();
// The "Assignments64" text of the remapper switch and list.
std::string AssignmentsText(bool enabled, const std::vector<TAssignment>& list);

// Display name of a virtual key (menu false) or of Finale's menu command.
std::string getkeyname(int code, bool menu);
std::string getshiftname(bool shift, bool ctrl, bool alt);
// Virtual key named by a key name; 0 when the text names none.
int identifykey(const std::string& name);
