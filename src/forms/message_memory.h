// The message memory: per message id whether the user skips it
// (ShowMessages) and the last answer (LastAnswers), one character per id at
// position id. Persisted under HKEY_CURRENT_USER "Software\BRELIMOR".
#pragma once

#include <string>

#include "forms/plugin_state.h"  // Plugin.ShowMessages, Plugin.LastAnswers

// Whether message `id` is to be shown: a "0" at its position skips it; any
// other character, a position beyond the end and an id of 0 or below show it.
bool MemoryShows(int id);

// The remembered answer of message `id`: its character minus "0"; a position
// beyond the end (and an id of 0 or below) reads as 1.
int MemoryAnswer(int id);

// Records the outcome of showing message `id` (above 0): position id of
// ShowMessages becomes "1" when the message stays shown, else "0", and
// position id of LastAnswers the digit of the answer. Shorter strings grow,
// ShowMessages with "1" and LastAnswers with "0".
void MemoryRecord(int id, bool keepShowing, int answer);

// Reads the memory at start-up with a registry object of its own (the key is
// created when missing); a missing key or value, or one that holds no text,
// leaves the string empty. What is read is repaired (RepairMessageMemory).
void LoadMessageMemory();

// Puts every unreadable position back to its default, so that nothing but
// the message box's own answers is ever given or stored again: in
// ShowMessages any character but "0" and "1" becomes "1" (shown, as it
// read); in LastAnswers any character but "0" and the digits of OK, Cancel,
// Yes and No becomes "0"; a skipped message without an answer is shown again.
void RepairMessageMemory();

// Writes the memory through QuodeckReg with all access at shutdown; nothing is
// written when QuodeckReg does not exist or the key does not open.
void SaveMessageMemory();
