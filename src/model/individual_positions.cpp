#include "model/individual_positions.h"

#include <algorithm>

#include <finale_plugin.h>

#include "host/fx_records.h"

int GetMaxIndivPos(int measure) {
  int largest = 0;
  EDTIndividualPosition record{};
  int cmper = measure;
  int inci = 0;
  if (!fx_loadother(kTagIndividualPosition, cmper, inci, &record, static_cast<int>(sizeof record))) {
    // The first record of the measure may sit at a later inci: step to it.
    if (!fx_nextother(kTagIndividualPosition, cmper, inci, &record, static_cast<int>(sizeof record)) ||
        cmper != measure)
      return largest;
  }
  // A host that answers the same key again ends the walk instead of looping.
  for (int steps = 0; cmper == measure && steps <= 0xFFFF; ++steps) {
    largest = std::max(largest, static_cast<int>(record.position));
    const int before = inci;
    if (!fx_nextother(kTagIndividualPosition, cmper, inci, &record, static_cast<int>(sizeof record))) break;
    if (cmper == measure && inci == before) break;
  }
  return largest;
}
