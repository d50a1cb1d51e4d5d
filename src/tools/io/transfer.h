// Transfer (utility 55, "QD &Transfer..."): copies chosen document settings,
// page-attached graphics and texts, metatools, locked measure groups, staff
// system margins, beat charts, measure widths and attributes and measure
// expressions of one document into another. "C&opy" (pass code 3) reads the
// document in front into the run's store (transfer_store.h), "&Paste" (pass
// code 1) writes the store into the document in front; the store lives with
// the modeless options dialog's run, so the user may bring another document
// to the front in between. Copy reads in transfer_copy.cpp, Paste writes in
// transfer_paste.cpp.
#pragma once

#include <string>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// The rows of utility 55's options.
inline constexpr CheckRow kTransferExpressions{"expressions", 0, u"Measure-attached expressions"};
inline constexpr CheckRow kTransferClearExisting{"clearExisting", 1, u"Clear existing ones from destination"};
inline constexpr CheckRow kTransferClearGlobal{"clearGlobal", 2, u"Clear global ones too"};
inline constexpr CheckRow kTransferPageGraphics{"pageGraphics", 3, u"Page graphics"};
inline constexpr CheckRow kTransferPageTexts{"pageTexts", 4, u"Page text"};
inline constexpr TextRow kTransferPageTextWords{"pageTextWords", 5, u"... must contain one of these words:"};
inline constexpr CheckRow kTransferBeatCharts{"beatCharts", 6, u"Beat charts and measure widths"};
inline constexpr CheckRow kTransferMeasureAttributes{"measureAttributes", 7, u"Measure attributes (including time sigs)"};
inline constexpr CheckRow kTransferLockedGroups{"lockedGroups", 8, u"Locked measure groups (measure layout)"};
inline constexpr CheckRow kTransferSystems{"systems", 9, u"Staff system margins and attributes"};
inline constexpr CheckRow kTransferPlacement{"placement", 10, u"Smart Shape Placement"};
inline constexpr CheckRow kTransferSlurContour{"slurContour", 11, u"Slur Contour"};
inline constexpr CheckRow kTransferScorePageFormat{"scorePageFormat", 12, u"Page Format For Score"};
inline constexpr CheckRow kTransferPartsPageFormat{"partsPageFormat", 13, u"Parts"};
inline constexpr CheckRow kTransferTiePlacement{"tiePlacement", 14, u"Tie Placement and Contour"};
inline constexpr CheckRow kTransferTieOptions{"tieOptions", 15, u"Tie Options"};
inline constexpr CheckRow kTransferExtractParts{"extractParts", 16, u"Extract Parts Dialog and Sub-Dialogs"};
inline constexpr CheckRow kTransferMultimeasureRests{"multimeasureRests", 17, u"Multimeasure Rests Settings"};
inline constexpr CheckRow kTransferMiscDocument{"miscDocument", 18, u"Miscellaneous Document Settings"};
inline constexpr CheckRow kTransferArticulationMetatools{"articulationMetatools", 19, u"Articulation metatools"};
inline constexpr CheckRow kTransferExpressionMetatools{"expressionMetatools", 20, u"Expression metatools"};

// The pass codes of the dialog's two buttons.
inline constexpr int kTransferPaste = 1;
inline constexpr int kTransferCopy = 3;

// Whether a page text's raw text (8-bit) passes the filter of field 5: an
// empty filter keeps every text; otherwise the filter is split at commas, each
// word trimmed, and the text is kept when it contains one of the words, case
// not regarded. An empty word matches nothing.
bool PageTextPassesFilter(const std::string& text, const std::string& filter);

// The run: Copy (mode 3) reads the document in front and answers false, so
// that the dispatch ends the mass edit as failed; Paste (mode 1) writes it
// and answers true; any other mode does nothing and answers true.
bool Transfer(TMiscKernel& run, int mode);
bool TransferCopy(TMiscKernel& run);
bool TransferPaste(TMiscKernel& run);

ToolOptionRows TransferOptionRows();
ToolSeat TransferSeat();
