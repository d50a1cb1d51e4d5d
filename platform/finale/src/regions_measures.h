// Regions of a document.
#pragma once

#include "standin_state.h"

namespace finale_standin::detail {

// Every measure and every slot of the global staff list (start measure 0 when
// the document has no measures).
// The whole document as Finale shows it: every measure and every slot of the
// staff list shown (0 = all staves, the global list).
EREGION DocumentRegionOf(const DocumentData& data, int16_t shownStaffList = 0);

// Appends a measure after the last one ('SOMS' of the next number) with the
// width, time and key of the measure before it, the rest of its record 0.
// False, adding nothing, where the document has no measure or as many as a
// measure number holds.
bool AppendMeasure(DocumentData& data);

}  // namespace finale_standin::detail
