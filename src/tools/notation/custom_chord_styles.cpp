// Custom Chord Styles in the staff walk: once per staff and measure on hosts
// after 2009 (no frames loaded), per entry before.
#include "tools/notation/custom_chord_styles.h"

#include "engine/later_subsystems.h"
#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"

namespace {

constexpr int kLastYearOfEntryChords = 2009;

bool MeasureChords() { return FinaleVersion > kLastYearOfEntryChords; }

// The measure's chords, in the staff's first shown layer; no frame in any layer.
bool ChordsOfMeasure(TMiscKernel& run, WalkStep& step) {
  if (!MeasureChords()) return false;
  if (step.firstShownLayer) run.RenameChord2010s(step.staff, step.measure, step.staffSpec, step.concertKey, step.shownKey);
  return true;
}

// The chords of an entry change records of their own, not the frame.
bool ChordsOfEntry(TMiscKernel& run, WalkStep& step) {
  run.RenameChords(step.Entry().entryNumber, step.staffSpec, step.concertKey, step.shownKey);
  return false;
}

bool RunCustomChordStyles(TMiscKernel& run, int) {
  if ((MeasureChords() ? LaterSubsystems.RenameChord2010s == nullptr : LaterSubsystems.RenameChords == nullptr)) {
    ReportToolNotAvailable(kUtilityCustomChordStyles);
    return false;
  }
  return run.MainLoop2();
}

}  // namespace

ToolSeat CustomChordStylesSeat() {
  return {.utility = kUtilityCustomChordStyles,
          .kind = RunKind::StaffWalk,
          .entryHook = ChordsOfEntry,
          .measureInPlaceOfFrames = ChordsOfMeasure,
          .run = RunCustomChordStyles};
}
