// Arrays kept in 12-byte other records of one tag: the items of an array lie
// in the records (cmper, inci k), (cmper, k + 1), ... without gaps, where k is
// the key's inci; the array ends at the first inci without a record. Each body
// holds 12 / itemSize items packed from byte 0; the last one is zero-filled
// behind the last item. In memory an array is the concatenation of the bodies.
// Texts are arrays of 1-byte items without their terminator.
//
// Every failure is reported by the result; nothing is shown or thrown.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

constexpr int kArrayRecordBytes = 12;

// Number of items. Without stopAtEmpty every record counts 12 / itemSize items;
// with it the count ends at the first item whose bytes are all zero. An item
// size outside 1..12 counts 0; the count stops at 32767.
short EnigmaOtArray_GetSize(EXTAG tag, const EDataID* key, long itemSize, bool stopAtEmpty);
// Loads count items (count * itemSize bytes) into out. An item size that is
// not a divisor of 12 (1, 2, 3, 4, 6, 12) is refused before any host call: out
// could not hold the records' bytes. A count of 0 or less loads nothing.
bool EnigmaOtArray_Load(EXTAG tag, const EDataID* key, short count, long itemSize, void* out);
// Replaces the array by count items of data: deletes the old array first, then
// writes the records in inci order. A failed write leaves the records written
// before it, and the old array is gone. An item size that is not a divisor of
// 12, a negative count or a null data pointer with items to write is refused
// before any host call. A count of 0 deletes the array.
bool EnigmaOtArray_Save(EXTAG tag, const EDataID* key, short count, long itemSize, const void* data);
// Deletes the array's records from the key's inci up to the first missing
// inci, highest inci first.
void EnigmaOtArray_Delete(EXTAG tag, const EDataID* key);

// Reads a text stored as an array: text receives a new zero-terminated 8-bit
// text (free it with std::free) or null on failure. A key without records
// gives the empty text.
bool fx_loadotherstring(EXTAG tag, int cmper, int inci, char*& text);
// Stores a zero-terminated 8-bit text (at most 32767 bytes; a longer one is
// refused and leaves the stored array as it was).
bool fx_saveotherstring(EXTAG tag, int cmper, int inci, const char* text);

// Ascending order of integers, for the standard sort.
bool IntLessThan(const int& a, const int& b);
