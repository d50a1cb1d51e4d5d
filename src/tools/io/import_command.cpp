/*
 * Joins the cue-sheet and MIDI imports into one utility. The seat hands the run to a dispatcher,
 * which picks the import by the kernel's page mode and returns that import's result unchanged. The
 * option rows of both imports are registered together under the same utility id.
 */
#include "tools/io/import_command.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/io/cue_sheet_import.h"
#include "tools/io/midi_import.h"

namespace {

constexpr int kCueSheetPage = 1;

// One table serves both pages, so a row either import reads through its option values belongs
// here.
constexpr OptionRow kOptionRows[] = {
    cue_sheet_rows::kFileName,          cue_sheet_rows::kImprovedStyle, cue_sheet_rows::kHits,
    cue_sheet_rows::kTempo,             cue_sheet_rows::kElapsed,       cue_sheet_rows::kSmpte,
    cue_sheet_rows::kVisuals,           cue_sheet_rows::kStreamers,     cue_sheet_rows::kFont,
    cue_sheet_rows::kFontSize,          cue_sheet_rows::kStreamerLength, midi_import_rows::kFileName,
    midi_import_rows::kNewClickTrack,   midi_import_rows::kClearStaff,  midi_import_rows::kImportTimeSigs,
    midi_import_rows::kMarkerVertical,  midi_import_rows::kMarkerHorizontal, midi_import_rows::kHitSize,
    midi_import_rows::kHitSymbol,       midi_import_rows::kBeatDecimals, midi_import_rows::kFont,
    midi_import_rows::kSize,            midi_import_rows::kBold,        midi_import_rows::kItalics,
};

}  // namespace

// Only mode 1 selects the cue sheet; every other value, 0 included, falls through to the MIDI
// import.
bool Import(TMiscKernel& run, int) { return run.Mode == kCueSheetPage ? ImportAuricle(run) : ImportMidi(run); }

ToolOptionRows ImportOptionRows() { return {kUtilityImport, kOptionRows}; }

ToolSeat ImportSeat() { return {.utility = kUtilityImport, .kind = RunKind::OwnRun, .run = Import}; }
