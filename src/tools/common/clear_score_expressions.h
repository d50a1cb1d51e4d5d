// Clearing the measure expressions of a region: Process extracted parts and
// the part distribution clear the staves they rewrite, Transfer's paste the
// region it pastes into.
#pragma once

#include <finale_plugin.h>

// Deletes the measure expressions of the staff in measures first..last inside
// the region, or takes the staff out of their staff lists. `whole` changes
// nothing: with a staff, a shared expression always has a list and loses the
// staff from it; without one, every expression goes anyway.
void ClearScoreExpressions(int first, int last, const EREGION& region, int staff, bool whole, bool unused);
// The same for every staff of the region.
void ClearScoreExpressions(const EREGION& region, bool whole);
