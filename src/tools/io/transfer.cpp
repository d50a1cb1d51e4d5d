// Transfer: its options, its seat and the page-text filter; the two modes
// live in transfer_copy.cpp and transfer_paste.cpp.
#include "tools/io/transfer.h"

#include <vcl.h>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"

namespace {

// The rows stand in the order of their field numbers, 0 to 20, with the text row at 5 among the
// check rows.
constexpr OptionRow kOptionRows[] = {
    kTransferExpressions,     kTransferClearExisting,      kTransferClearGlobal,
    kTransferPageGraphics,    kTransferPageTexts,          kTransferPageTextWords,
    kTransferBeatCharts,      kTransferMeasureAttributes,  kTransferLockedGroups,
    kTransferSystems,         kTransferPlacement,          kTransferSlurContour,
    kTransferScorePageFormat, kTransferPartsPageFormat,    kTransferTiePlacement,
    kTransferTieOptions,      kTransferExtractParts,       kTransferMultimeasureRests,
    kTransferMiscDocument,    kTransferArticulationMetatools, kTransferExpressionMetatools,
};

// The region is asked for only when a region-bound option is on.
bool RegionNotAsked(const TOptionValues& values) {
  // These four options are the ones for which Copy and Paste use the region. With only page
  // graphics on, for example, this answers true; a new option that reads the region has to be
  // added here.
  return !kTransferExpressions.Checked(values) && !kTransferBeatCharts.Checked(values) &&
         !kTransferMeasureAttributes.Checked(values) && !kTransferLockedGroups.Checked(values);
}

}  // namespace

bool PageTextPassesFilter(const std::string& text, const std::string& filter) {
  if (filter.empty()) return true;
  const AnsiString lowered = AnsiString(text).LowerCase();
  size_t at = 0;
  // Take "Solo, tutti", 11 characters long: the first round tests "solo" and sets at to 5, the
  // second finds no comma, tests "tutti" and sets at to 12, which ends the loop. A filter of
  // commas alone is not empty but holds no word, so it rejects every text.
  while (at <= filter.size()) {
    size_t comma = filter.find(',', at);
    if (comma == std::string::npos) comma = filter.size();
    const AnsiString word = AnsiString(filter.substr(at, comma - at)).Trim().LowerCase();
    // Pos counts from 1 and gives 0 for no match. A hit inside a longer word counts too.
    if (!word.IsEmpty() && lowered.Pos(word) > 0) return true;
    at = comma + 1;
  }
  return false;
}

bool Transfer(TMiscKernel& run, int mode) {
  if (mode == kTransferCopy) return TransferCopy(run);
  if (mode == kTransferPaste) return TransferPaste(run);
  return true;
}

ToolOptionRows TransferOptionRows() { return {kUtilityTransfer, kOptionRows}; }

ToolSeat TransferSeat() {
  return {.utility = kUtilityTransfer, .kind = RunKind::OwnRun, .regionNotAsked = RegionNotAsked, .run = Transfer};
}
