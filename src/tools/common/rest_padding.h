// Rest padding: fills a stretch of one entry frame with new rests, the
// values chosen from a largest allowed value down. Fill's "With Rests" page
// uses it, as do the tools that leave time in a layer to be filled.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

// The rest values that fill `duration` EDU, largest first: from `maximum`
// down, a value that does not fit gives way to the largest power of two
// below it, else to its half; `whole` makes it one whole rest (4096) whatever
// the duration. Empty for a duration below 1, and for a maximum below 1
// without `whole` (no value could fit).
std::vector<int32_t> RestValues(int32_t duration, bool whole, int32_t maximum);

// Inserts at `index` of the frame rests that last `duration` EDU together,
// smallest first, each behind the one before; the entries behind them are
// not moved. `dotted` joins a value with the next larger ones while each is
// twice the one before and the sum stays within `maximum` (512, 1024, 2048
// under 4096 become one double-dotted half). The rests float (kEntryNewRest),
// hidden with `hidden`; with `placed` each holds one note whose displacement
// puts it at the usual rest height on `staff` (a rest of 4096 EDU or more
// two steps lower). Nothing is inserted when RestValues gives none; a frame
// that has no room for all of them (it holds at most 32767 entries) gets the
// smallest ones, as many as it holds.
void PadRests(EXTGF2005a& frame, int32_t duration, int index, bool hidden, bool whole, int32_t maximum, bool dotted,
              bool placed, int staff);
