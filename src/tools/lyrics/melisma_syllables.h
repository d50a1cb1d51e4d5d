// Left-align melisma syllables (utility 13): a syllable that starts a
// melisma (the melisma rules, tools/common/melisma_rules.h) is left-aligned
// with an extra displacement on newer hosts, else moved to the right by its
// width.
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"
#include "tools/common/melisma_rules.h"

// The seat of utility 13 and its rows.
ToolSeat MelismaSyllablesSeat();
ToolOptionRows MelismaSyllablesOptionRows();
