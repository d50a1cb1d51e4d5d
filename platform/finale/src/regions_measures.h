// Regions of a document.
#pragma once

#include "standin_state.h"

namespace finale_standin::detail {

// Every measure and every slot of the global staff list (start measure 0 when
// the document has no measures).
EREGION DocumentRegionOf(const DocumentData& data);

}  // namespace finale_standin::detail
