#include "engine/sel_region.h"

#include "forms/messages.h"
#include "forms/plugin_state.h"
#include "forms/title_table.h"
#include "host/host_globals.h"

bool selregioncanask = true;

bool IsSelection(const EREGION& region) { return region.start.measure != 0; }

EREGION* SelRegion(bool mayAsk, int question) {
  if (!selregioncanask) {
    if (mayAsk && PSelRegion == nullptr) PSelRegion = DocRegion;
    return PSelRegion;
  }
  _SelRegion = Immediate_SelRegion;
  _DocRegion = Immediate_DocRegion;
  PSelRegion = IsSelection(_SelRegion) ? &_SelRegion : nullptr;
  if (PSelRegion != nullptr) return PSelRegion;
  if (mayAsk) {
    const int id = question == 0 ? kQuestionWholeDocument : question;
    if (AQuestion(nullptr, id, kTitleAskRegion, 0, true, false, nullptr, 0)) PSelRegion = DocRegion;
  } else {
    _AlertMessage(0, "Please select a region with the Selection tool before using this command.",
                  "Bitte markieren Sie zuerst einen Bereich mit dem 'Bewegen'-Werkzeug", 0, 0);
  }
  return PSelRegion;
}
