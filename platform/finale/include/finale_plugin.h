// Finale's plug-in interface: everything a plug-in sees of Finale.
#pragma once

#include "finale/fx_types.h"
#include "finale/fx_entries.h"
#include "finale/fx_records.h"
#include "finale/fx_functions.h"
