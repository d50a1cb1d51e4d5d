/*
 * Finds or creates articulation definitions, attaches them to entries and changes the offsets of
 * existing assignments, all through Finale's stored records. An assignment holds only a
 * definition's number and its own offsets, so matching one by its symbol means loading the
 * definition too.
 */
#include "host/articulations.h"

#include <cstring>

#include "host/fx_records.h"

int FindOrCreateArticulation(EDTArticulationDefinition2012 definition) {
  for (int number = 1; number <= kMaxArticulationDefinitions; ++number) {
    EDTArticulationDefinition2012 stored{};
    // Numbers may have gaps, so a failed load moves on to the next number instead of ending the
    // search.
    if (!fx_loadother(kTagArticulationDef, number, 0, &stored, sizeof stored)) continue;
    if (std::memcmp(&stored, &definition, kArticulationComparedBytes) == 0) return number;
  }
  int number = kNewCmper;
  int inci = 0;
  fx_createother(kTagArticulationDef, number, inci, &definition, sizeof definition);
  return number;
}

bool AddArticulation(EXENTRY& entry, int definition, int hAdjust, int vAdjust) {
  EDTArticulationAssign assign{};
  assign.definition = static_cast<int16_t>(definition);
  assign.hOffset = static_cast<int16_t>(hAdjust);
  assign.vOffset = static_cast<int16_t>(vAdjust);
  int inci = kNewInci;
  const bool created = fx_createentrydetail(kTagArticulationAssign, static_cast<uint32_t>(entry.entryNumber), inci,
                                            &assign, sizeof assign, kVersionCurrent);
  // Changes only the caller's entry in memory, whatever the creation returned.
  entry.flags |= kEntryHasArticulations;
  return created;
}

void AdjustArticulationX(int32_t entryNumber, uint32_t mainChar, int16_t mainHOffset, int hAdjust) {
  EDTArticulationAssign assign{};
  for (int inci = 0; fx_loadentrydetail(kTagArticulationAssign, entryNumber, inci, &assign, sizeof assign); ++inci) {
    EDTArticulationDefinition2012 definition{};
    if (!fx_loadother(kTagArticulationDef, assign.definition, 0, &definition, sizeof definition)) continue;
    if (definition.mainChar != mainChar || definition.mainHOffset != mainHOffset) continue;
    assign.hOffset = static_cast<int16_t>(hAdjust);
    // The whole loaded record is written back, so the vertical offset is kept, while the new
    // horizontal offset replaces the old one instead of adding to it.
    fx_saveentrydetail(kTagArticulationAssign, entryNumber, inci, &assign, sizeof assign);
  }
}
