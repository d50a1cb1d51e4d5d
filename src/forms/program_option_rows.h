// The rows of the program options page (utility kUtilityProgramOptions) that
// the library reads, by name. Its values live in `Plugin.Options`; the frame,
// the dispatch and the options dialog read them only through these rows.
// Rows 4 ("Allow window positions on second monitor") and 8 ("Avoid
// system-wide keyboard hook") are shown and stored but read by nothing.
#pragma once

#include "forms/option_rows.h"

namespace program_option_rows {

// When the Staff List Manager's dialog closes, Finale's layout is updated only when this is on.
constexpr CheckRow kAutoUpdateLayout{"autoUpdateLayout", 0, u"Automatic update layout when needed?"};
// The step of the Align/Move hotkeys (Alt with keypad "+" and "-"), EVPUs.
constexpr NumberRow kAlignHotkeyStep{"alignHotkeyStep", 1, u"Dynamics align hotkeys move by"};
// The step of the spacing hotkeys (Shift with keypad "+" and "-"), EVPUs.
constexpr NumberRow kSpacingHotkeyStep{"spacingHotkeyStep", 2, u"Spacing hotkeys stepping"};
// Shift alone with keypad "+" and "-" adds or removes space (rather than expanding or compressing).
constexpr CheckRow kHotkeysAddRemoveSpace{"hotkeysAddRemoveSpace", 3,
                                          u"Spacing hotkeys add/remove space (rather than expand/compress)"};
// On: every invocation installs the keyboard hook again at its end; off: a run
// that leaves a re-invocation of its own pending installs it itself.
constexpr CheckRow kAlwaysRehookKeyboard{"alwaysRehookKeyboard", 5, u"Always re-hook keyboard (compatibility option)"};
// Read once at start-up: the Quodeck menu in Finale's menu bar rather than its Plug-ins menu.
constexpr CheckRow kMenuInMenuBar{"menuInMenuBar", 6, u"Put Quodeck menu in menu bar?"};
// The height in pixels of every list of the options dialogs; outside 100..1000 the default.
constexpr NumberRow kListHeight{"listHeight", 7, u"Default height for selection lists (pixels):"};

}  // namespace program_option_rows

// Every row above, for the test that holds them against the table.
ToolOptionRows ProgramOptionRows();
