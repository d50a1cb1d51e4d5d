// Articulation definitions and their assignments to entries.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// Definitions are numbered 1..kMaxArticulationDefinitions when searched.
constexpr int kMaxArticulationDefinitions = 1000;
// Bytes of a definition that decide whether two definitions are the same;
// the bytes after them are not compared.
constexpr int kArticulationComparedBytes = 50;

// The number of the first definition equal to `definition` in its compared
// bytes; a new definition (number chosen by Finale) when none is.
int FindOrCreateArticulation(EDTArticulationDefinition2012 definition);

// Appends an assignment of `definition` to the entry with the given
// adjustments and marks the entry as having articulations (the caller saves
// the frame). Returns whether Finale created the assignment.
bool AddArticulation(EXENTRY& entry, int definition, int hAdjust, int vAdjust);

// Sets the horizontal adjustment of every assignment of the entry whose
// definition has `mainChar` at byte 0 and `mainHOffset` at byte 18.
void AdjustArticulationX(int32_t entryNumber, uint32_t mainChar, int16_t mainHOffset, int hAdjust);
