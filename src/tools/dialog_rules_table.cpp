// One row per tool whose options dialog differs from every other's; the
// fields are described in forms/dialog_rules.h.
#include "tools/dialog_rules_table.h"

#include <array>

#include "forms/utility_ids.h"

namespace {

constexpr std::array kRules{
    // Its dialog lists the document's fonts; there is nothing to run.
    DialogRules{.utility = kUtilityFontInfo, .showsOnly = true},
    // A batch over files: nothing of the score to undo or redo.
    DialogRules{.utility = kUtilityPrintFiles, .withoutModelessControls = true},
    // The third page's options need Finale 2003.
    DialogRules{.utility = kUtilityTransfer, .pageHiddenBefore2003 = 3},
    // Its list shows which definitions already have an enclosure.
    DialogRules{.utility = kUtilityEnclosures, .marksEnclosures = true},
    // Its sort keys are ranked: a key counts as chosen only while two are.
    DialogRules{.utility = kUtilityTextExpressionSorter, .mastersRankInOrder = true},
};

}  // namespace

std::span<const DialogRules> DialogRulesTable() { return kRules; }
