// Finale's menu commands the plug-in sends with FX_ExecuteMenuItem. What they
// do is Finale's business; the plug-in relies only on their order.
#pragma once

#include <cstdint>

constexpr int32_t kMenuSelectionTool = 33005;     // choose the Selection tool
constexpr int32_t kMenuUpdateLayout = 33017;      // update the layout (older hosts)
constexpr int32_t kMenuUpdateLayout2014 = 33000;  // the same on newer hosts (each caller names its first year)
constexpr int32_t kMenuRespace = 12106;           // respace the region (from Finale 2008 on)
constexpr int32_t kMenuNoteSpacing = 16028;       // Finale's note spacing of the region (hosts before 2008)
constexpr int32_t kMenuCheckAccidentals = 16021;  // check accidentals of the region
constexpr int32_t kMenuShowSystemNumbers = 33019;  // show the system numbers (Staff List Manager)
