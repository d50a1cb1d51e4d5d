/*
 * Marks an entry through its stem records: one function picks the up record, the down record or
 * both, the other loads, changes and saves a single record.
 */
#include "tools/common/custom_flag.h"

#include "host/fx_records.h"

void SetCustomFlag(EXENTRY& entry, uint16_t value, bool both, bool overwrite) {
  const bool stemUp = (entry.flags & kEntryStemUp) != 0;
  if (stemUp || both) SetCustomFlagTag(kTagStemUpCustom, entry, value, overwrite);
  if (!stemUp || both) SetCustomFlagTag(kTagStemDownCustom, entry, value, overwrite);
}

void SetCustomFlagTag(EXTAG tag, EXENTRY& entry, uint16_t value, bool overwrite) {
  // An existing record is updated, whether or not the entry's flag says so.
  EDTStemCustom record{};
  if (!fx_loadentrydetail(tag, entry.entryNumber, 0, &record, static_cast<int>(sizeof record)))
    record = EDTStemCustom{};
  // Leaves before the entry's flag is touched; a record that did not load is zero and passes.
  if (!overwrite && record.customFlag != 0) return;
  record.customFlag = value;
  entry.flags |= kEntryHasStemDetails;
  fx_saveentrydetail(tag, entry.entryNumber, 0, &record, static_cast<int>(sizeof record));
}
