// Records the stand-in answers from other parts of the document than its
// record store: font names from the font table, and the marking category of
// a category made through its settings record.
#pragma once

#include "standin_state.h"

#include <optional>

namespace finale_standin::detail {

// 'SOFN' (font number, 0): the font table's entry as a 1036-byte record, its
// number as the value at byte 0 and its name at byte 12; nothing for a font
// the table does not have.
// 'SOMC' (number, 0) that is not stored, for a category whose settings
// record 'O\x03MC' exists: 296 bytes, the number at byte 0 and the name at
// byte 2 from its 'otmn' record (empty without one), the rest zero.
// 'SDGF' (staff, measure) of a staff and measure the document has: 12 bytes,
// the frame numbers of layers 1 to 4 at bytes 4, 6, 8 and 10, non-zero
// exactly when the layer's cell holds entries.
std::optional<RecordStore::Bytes> DerivedRecord(const DocumentData& data, EXTAG tag, const StoreKey& key);

// 'SOFN' records are the font table: they cannot be saved, created, deleted
// or walked (std::logic_error).
bool IsFontTableRecord(EXTAG tag);

// The number a new category takes: one past every category number in use,
// in 'SOMC' and in 'O\x03MC'.
int64_t NewCategoryNumber(const RecordStore& records);

}  // namespace finale_standin::detail
