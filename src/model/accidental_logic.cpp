/*
 * Reads one document setting and gates it by the host's year, so older hosts are never asked for
 * the record.
 */
#include "model/accidental_logic.h"

#include <finale_plugin.h>

#include <cstdint>

#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {
constexpr EXTAG kTagAccidentalLogic = MakeExtag('o', 't', '2', '2');
// The same 16 bits as -2.
constexpr int kDocumentSettings = 0xFFFE;
constexpr int kFirstYearWith2004Logic = 2004;

// The accidental placement record: its first field switches the 2004 rules on.
struct AccidentalLogicRecord {
  int16_t uses2004Logic;
  int16_t rest[5];
};
// The record's size is passed to the load, so the structure has to stay at 2 + 5 * 2 = 12 bytes.
static_assert(sizeof(AccidentalLogicRecord) == 12);
}  // namespace

bool GetUsing2004AccidentalLogic() {
  if (Host.FinaleVersion < kFirstYearWith2004Logic) return false;
  AccidentalLogicRecord record{};
  if (!fx_loadother(kTagAccidentalLogic, kDocumentSettings, 0, &record, sizeof(record))) return false;
  return record.uses2004Logic != 0;
}
