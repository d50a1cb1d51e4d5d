/*
 * Settles the run's region in Host.PSelRegion: the user's selection first, else the whole document
 * if the user agrees, else null.
 */
#include "engine/sel_region.h"

#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/title_table.h"
#include "host/host_globals.h"

bool IsSelection(const EREGION& region) { return region.start.measure != 0; }

EREGION* SelRegion(bool mayAsk, int question) {
  // With asking off, a region chosen earlier stands, and the fetched regions are not copied again.
  if (!Runs.selregioncanask) {
    if (mayAsk && Host.PSelRegion == nullptr) Host.PSelRegion = Host.DocRegion;
    return Host.PSelRegion;
  }
  Host._SelRegion = Host.Immediate_SelRegion;
  Host._DocRegion = Host.Immediate_DocRegion;
  // The pointer leads into Host, so it outlives this call, but the next call that may ask
  // overwrites the region behind it.
  Host.PSelRegion = IsSelection(Host._SelRegion) ? &Host._SelRegion : nullptr;
  if (Host.PSelRegion != nullptr) return Host.PSelRegion;
  if (mayAsk) {
    const int id = question == 0 ? kQuestionWholeDocument : question;
    if (AQuestion(nullptr, id, kTitleAskRegion, 0, true, false, nullptr, 0)) Host.PSelRegion = Host.DocRegion;
  } else {
    _AlertMessage(0, "Please select a region with the Selection tool before using this command.",
                  "Bitte markieren Sie zuerst einen Bereich mit dem 'Bewegen'-Werkzeug", 0, 0);
  }
  return Host.PSelRegion;
}
