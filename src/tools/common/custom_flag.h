// The custom flag of an entry: a 16-bit value the program keeps in the first
// word of one of the entry's two stem records ('edSU' for the up stem, 'edsl'
// for the down stem), to mark entries it made or changed (trill notes,
// tremolos, stems removed, bells charts).
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// Writes `value` into the record of the entry's stem side ('edSU' when its
// stem-up bit is set, else 'edsl'), or into both with `both`, through
// SetCustomFlagTag; up first.
void SetCustomFlag(EXENTRY& entry, uint16_t value, bool both, bool overwrite);
// Writes `value` into the first word of the entry's record `tag` (inci 0),
// keeping its other bytes: the record is read when the entry has stem
// records (a record that does not load reads as zeros). Without `overwrite`
// a record whose first word is not 0 stays as it is. Otherwise the entry gets
// its stem-records flag (the caller saves the frame) and the record is saved.
void SetCustomFlagTag(EXTAG tag, EXENTRY& entry, uint16_t value, bool overwrite);
