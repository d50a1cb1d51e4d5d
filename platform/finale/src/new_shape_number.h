// The number a new smart shape takes where nothing else chooses one: Finale's
// paste after its own choices (entry_shapes.h, ShapeNumbers) and
// FX_CreateEData of a shape record ('O\x08Sx') asking for a new number.
#pragma once

#include "record_store.h"

#include <optional>

namespace finale_standin::detail {

// The first number no new shape takes: 0xFFFE is a number of its own and
// 0xFFFF asks for a new one (the assignments name a shape in 16 bits).
constexpr int kFirstNumberNoShapeTakes = 0xFFFE;

// One past the highest number a shape of the document has held
// (RecordStore::HighestShapeNumberHeld), never a number another shape held
// before, which a reader that looks for new shapes only above the highest
// number it has seen would not find elsewhere; only where no number above
// the highest is left, the lowest number no shape holds (a look-up in the
// store's index of the numbers held, however many are); none where every
// number below 0xFFFE is taken.
std::optional<int> NewShapeNumber(const RecordStore& records);

}  // namespace finale_standin::detail
