/*
 * Supplies the checks that decide whether New Spacing may start, bundled into a seat for the
 * dispatch. One check looks only at the host, the active tool and the options; the other judges
 * the selected region. Both learn the current step from the NewSpacingState held by the run, and
 * most of their rules apply to the first step alone.
 */
#include "tools/layout/new_spacing.h"

#include <vcl.h>

#include "engine/run_checks.h"
#include "engine/run_globals.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"

namespace {

// From Finale 2004 on New Spacing runs without the keyboard hook.
constexpr int kFirstHostWithoutHook = 2004;
// The option rows the first step's checks read.
constexpr CheckRow kComplementary{"complementary", 6, u"Special preparation for complementary rhythms"};
constexpr CheckRow kGraceNotesIgnored{"graceNotesIgnored", 9, u"Have Finale's Note Spacing ignore grace notes"};
constexpr OptionRow kOptionRows[] = {kComplementary, kGraceNotesIgnored};

bool FirstStep(TMiscKernel& run) { return !run.State<NewSpacingState>().step2; }

// The first step in the score with Complementary Rhythm chosen.
bool Complementary(TMiscKernel& run) {
  // False in the second step whatever the option says, so the rules tied to it lapse there.
  return FirstStep(run) && Runs.inscore && kComplementary.Checked(run.OptionValues);
}

bool CheckBeforeRegion(TMiscKernel& run) {
  if (Host.FinaleVersion < kFirstHostWithoutHook && !RequireKeyboardHook()) return false;
  if (!RequireSelectionTool(run.SelectionToolActive)) return false;
  // The grace note option alone is no obstacle; it is refused only together with Complementary
  // Rhythm.
  if (Complementary(run) && kGraceNotesIgnored.Checked(run.OptionValues)) {
    _AlertMessage(0,
                  AnsiString("The options Complementary Rhythm and Grace Notes currently cannot be used together."),
                  AnsiString("Die Optionen Komplement\xE4rrhythmus und Vorschlagsnoten k\xF6nnen z. Zt. nicht "
                             "zusammen verwendet werden."),
                  0, 0);
    return false;
  }
  return true;
}

// The second step may ask for the whole document; the first needs a selection.
bool MayAskForTheDocument(TMiscKernel& run) { return !FirstStep(run); }

bool CheckRegion(TMiscKernel& run, const EREGION& region) {
  const bool complementary = Complementary(run);
  // In a document of 8 slots a region over slots 2 to 8 or 1 to 7 is refused.
  if (complementary && (region.start.slot > 1 || region.end.slot < Host.DocRegion->end.slot)) {
    _AlertMessage(0, AnsiString("The option for Complementary Rhythm requires that all instruments be selected."),
                  AnsiString("Die Option f\xFCr Komplement\xE4rrhythmus erfordert, dass alle Systeme ausgew\xE4hlt "
                             "sind."),
                  0, 0);
    return false;
  }
  // In the second step both remaining conditions fall away and the region is accepted as it is.
  if (FirstStep(run) && !RequireCompleteMeasures(region)) return false;
  return !complementary || RequireAllStavesInScrollView(region);
}

}  // namespace

ToolSeat NewSpacingSeat() {
  return {.utility = kUtilityNewSpacing,
          .precondition = CheckBeforeRegion,
          .regionAsked = MayAskForTheDocument,
          .regionCheck = CheckRegion};
}

ToolOptionRows NewSpacingOptionRows() { return {kUtilityNewSpacing, kOptionRows}; }
