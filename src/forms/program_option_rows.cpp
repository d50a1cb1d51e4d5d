/*
 * Gathers the named rows of the program options page into one static table and hands out a span
 * over it.
 */
#include "forms/program_option_rows.h"

#include "forms/utility_ids.h"

namespace {

using namespace program_option_rows;
constexpr OptionRow kRows[] = {kAutoUpdateLayout, kAlignHotkeyStep,      kSpacingHotkeyStep, kHotkeysAddRemoveSpace,
                               kAlwaysRehookKeyboard, kMenuInMenuBar, kListHeight};

}  // namespace

ToolOptionRows ProgramOptionRows() { return {kUtilityProgramOptions, kRows}; }
