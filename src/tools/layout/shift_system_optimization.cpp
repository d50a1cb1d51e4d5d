/*
 * Moves the staff lists of all systems from the selected one onwards by a number of systems, on
 * request with their margins, flags and scaling. ShiftSystems checks that the shift stays inside
 * the document and picks the direction of the loop; ShiftOne copies system x - d onto system x.
 */
#include "tools/layout/shift_system_optimization.h"

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/instruments.h"
#include "model/staff_systems.h"

namespace {

// The numbered question asked without a selection: start at the beginning
// of the file?
constexpr int kQuestionStartOfFile = 23;

constexpr NumberRow kDistance{"distance", 0, u"Shift optimizations how far from selected system (left=negative):"};
constexpr CheckRow kWithProperties{"withProperties", 1, u"Shift staff system properties (margins etc.) also?"};
constexpr OptionRow kOptionRows[] = {kDistance, kWithProperties};

// What moves with a system's optimization: its margins, flags and scaling;
// its measures stay.
void CopyProperties(const EDTStaffSystemSpec2005& from, EDTStaffSystemSpec2005& to) {
  to.top = from.top;
  to.left = from.left;
  to.right = from.right;
  to.bottom = from.bottom;
  to.flags = from.flags;
  to.scaling14 = from.scaling14;
  to.scaling = from.scaling;
}

void ShiftOne(TStaffSystems& systems, int x, int d, bool withProperties) {
  if (withProperties)
    CopyProperties(systems.Systems[static_cast<size_t>(x - d - 1)], systems.Systems[static_cast<size_t>(x - 1)]);
  systems.SaveSystem(x);
  // Loads the list of one system and stores it under another number.
  TInstruments(x - d).SaveSystem(x);
}

bool ShiftSystems(TMiscKernel& run, int) {
  const int d = kDistance.Value(run.OptionValues);
  const bool withProperties = kWithProperties.Checked(run.OptionValues);
  if (d == 0) return false;
  // The layout is updated before the systems are read, so that the snapshot matches it.
  FX_UpdateLayout(1, 0, kVersionCurrent);
  TStaffSystems systems;
  if (systems.Count() == 0) return false;
  const int S = systems.GetSystemOfMeasure(Host.PSelRegion != nullptr ? Host.PSelRegion->start.measure : 1);
  const int N = systems.Count();
  if (S == 0) return false;
  if (d < 0) {
    if (S + d < 1) {
      // The literal is split after \xFC because the b that follows is a hex digit and would be
      // taken into the escape.
      _AlertMessage(0, AnsiString("That would be beyond the beginning of the file."),
                    AnsiString("Das ginge \xFC" "ber den Anfang der Datei hinaus."), 0, 0);
      return false;
    }
    // Goes upwards because the sources lie higher: with 10 systems, S = 4 and d = -2, systems 2 to
    // 8 take from 4 to 10, each read before it is overwritten. Systems 9 and 10 keep their own
    // lists.
    for (int x = S + d; x <= N + d; ++x) ShiftOne(systems, x, d, withProperties);
  } else {
    if (S + d > N) {
      _AlertMessage(0, AnsiString("That would be beyond the end of the file."),
                    AnsiString("Das ginge \xFC" "ber das Ende der Datei hinaus."), 0, 0);
      return false;
    }
    // Goes downwards for the same reason: with S = 4 and d = 2, systems 10 to 6 take from 8 to 4,
    // and 4 and 5 keep theirs.
    for (int x = N; x >= S + d; --x) ShiftOne(systems, x, d, withProperties);
  }
  FX_UpdateLayout(1, 0, kVersionCurrent);
  return true;
}

}  // namespace

ToolOptionRows ShiftSystemOptimizationOptionRows() { return {kUtilityShiftSystemOptimization, kOptionRows}; }

ToolSeat ShiftSystemOptimizationSeat() {
  return {.utility = kUtilityShiftSystemOptimization, .regionQuestion = kQuestionStartOfFile, .run = ShiftSystems};
}
