/*
 * Puts the library's globals back to fixed starting values by assignment, so that what one test
 * leaves in them does not reach the next. LibraryTest runs it after the base set-up and before the
 * base tear-down.
 */
#include "library_state.h"

#include <finale_plugin.h>

#include "engine/run_globals.h"
#include "engine/sel_region.h"
#include "forms/message_memory.h"
#include "forms/msg_dlg.h"
#include "forms/plugin_state.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "model/smart_shapes.h"
#include "textexpr/text_expressions.h"
#include "tools/notes/accidentals.h"
#include "tools/parts/process_parts.h"
#include "tools/dynamics/align_move.h"
#include "tools/slurs_beams/slurs/slur_collisions.h"

// Pointers set to null here are not deleted first; whoever created the objects still has to
// release them. A new global that tests can change needs a line here as well.
void ResetLibraryState() {
  FinVersion = 0;
  FinaleVersion = 1998;
  language = 0;
  finlanguage = Italian = French = false;
  hMainWindow = nullptr;
  hLibInst = nullptr;
  QDVersion = " 3.00rc10";
  GAvoidUpdateLayout = false;
  PSelRegion = nullptr;
  _SelRegion = _DocRegion = Immediate_SelRegion = Immediate_DocRegion = EREGION{};
  selregioncanask = true;
  ignorenextinvoke = false;
  NextOkDAO = nullptr;
  PartDistribution = nullptr;
  SelfInvoke = 0;
  HookHandle = nullptr;
  for (TData& option : Options) option = TData{};
  ShowMessages.clear();
  LastAnswers.clear();
  MsgDlg = nullptr;
  FinaleEditDepth = 0;
  SmS = TSmartShapes{};
  warnedNonLinearKey = false;
  PercussionStavesReported = false;
  ArticulationDynamicsReported = false;
  *TE = TTextExpressions{};
  CaseSensitive = false;
  GUsingStandardMusicFontLayout = false;
  inscore = true;
  inpart = false;
  CurrentPartID = 0;
  warnedEM = false;
  CanAddNoteRecordToRests = true;
  EntryLinks.clear();
}
