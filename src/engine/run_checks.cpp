/*
 * Each check returns true silently when its condition holds; otherwise it shows one message and
 * returns false, so the caller only has to stop.
 */
#include "engine/run_checks.h"

#include <vcl.h>

#include <cstdint>

#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {

// From Finale 2013 on the Selection tool need not be chosen first.
constexpr uint32_t kFirstVersionWithoutSelectionTool = 0x0D000000;

}  // namespace

bool RequireKeyboardHook() {
  if (Plugin.HookHandle != nullptr) return true;
  HookErrorMsg();
  return false;
}

bool RequireSelectionTool(bool selectionToolActive) {
  if (Host.FinVersion >= kFirstVersionWithoutSelectionTool || selectionToolActive) return true;
  _AlertMessage(0, AnsiString("Please choose the Selection tool before using this plug-in."),
                AnsiString("Bitte aktivieren Sie das Auswahl-Werkzeug vor Benutzung dieses Plug-Ins."), 0, 0);
  return false;
}

bool RequireCompleteMeasures(const EREGION& region) {
  // Only the outer edges matter, since measures in between are covered whole. In a 4/4 measure of
  // 4096 EDU an end position of 4096 passes and 3072 does not; kEndOfMeasure passes without asking
  // for the duration.
  const bool complete =
      region.start.position <= 0 &&
      (region.end.position == kEndOfMeasure ||
       region.end.position >= SafeGetMeasureDuration(0, region.end.measure));
  if (complete) return true;
  // A hex escape takes in every hex digit that follows: the n and h here end it, but a letter from
  // a to f would need the string split.
  _AlertMessage(0, AnsiString("This plug-in requires that complete measures be selected."),
                AnsiString("Dieser Plug-In erfordert, dass vollst\xE4ndige Takte ausgew\xE4hlt sind."), 0, 0);
  return false;
}

bool RequireAllStavesInScrollView(const EREGION& region) {
  if (region.start.staffList == 0) return true;
  _AlertMessage(0, AnsiString("This plug-in can be used in scroll view only, and only with staff set: All Staves"),
                AnsiString("Bitte nur in der fortlaufenden Ansicht benutzen (mit Stimmenmsatz: alle Stimmen)"), 0,
                0);
  return false;
}
