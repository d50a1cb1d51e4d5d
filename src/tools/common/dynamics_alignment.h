// The aligner of dynamics: Align/Move runs it over the selected region, the
// part distribution over the staves it wrote. It is Align/Move's own work
// and is defined with that tool (tools/dynamics/align_move.cpp); other tool
// groups reach it through this declaration.
#pragma once

#include <finale_plugin.h>

#include "forms/dialog_field.h"

class TInstruments;
class TMeasureExpressionIndex;
class TStaffSystems;

// Aligns the region with these option values (option 8 is switched on in
// place when only one side is aligned). Staff systems and staff lists not
// given are built for the run. `progress` is used as it is; without one the
// driver opens a mass edit of its own over the region (one step per staff),
// unless `progressSize` is -1: then it reports no progress at all. With
// `refreshCache` the smart-shape cache is brought up to date first. False
// when the user cancelled; the staves done before stay aligned. `index`, when
// given, holds the measure expressions of (at least) the region's measures
// as they stand, and the run reads none of its own; the caller keeps it
// while the run lasts.
bool AlignDynamics(EREGION region, TOptionValues& values, bool refreshCache, const TStaffSystems* systems,
                   const TInstruments* staves, FXMASSEDIT progress, int progressSize,
                   const TMeasureExpressionIndex* index = nullptr);
