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
#include "tools/dynamics/align_move.h"
#include "tools/slurs_beams/slurs/slur_collisions.h"

void ResetLibraryState() {
  Host.FinVersion = 0;
  Host.FinaleVersion = 1998;
  Host.language = 0;
  Host.finlanguage = Host.Italian = Host.French = false;
  Host.hMainWindow = nullptr;
  Host.QDVersion = " 3.00rc10";
  Host.GAvoidUpdateLayout = false;
  Host.PSelRegion = nullptr;
  Host._SelRegion = Host._DocRegion = Host.Immediate_SelRegion = Host.Immediate_DocRegion = EREGION{};
  Runs.selregioncanask = true;
  Plugin.ignorenextinvoke = false;
  Plugin.NextOkDAO = nullptr;
  Plugin.PartDistribution = nullptr;
  Plugin.SelfInvoke = 0;
  Plugin.HookHandle = nullptr;
  for (TData& option : Plugin.Options) option = TData{};
  Plugin.ShowMessages.clear();
  Plugin.LastAnswers.clear();
  Plugin.MsgDlg = nullptr;
  Host.FinaleEditDepth = 0;
  SmS = TSmartShapes{};
  Tools.warnedNonLinearKey = false;
  Tools.PercussionStavesReported = false;
  Tools.ArticulationDynamicsReported = false;
  *TE = TTextExpressions{};
  TE->CaseSensitive = false;
  Host.GUsingStandardMusicFontLayout = false;
  Runs.inscore = true;
  Runs.inpart = false;
  Runs.CurrentPartID = 0;
  Tools.warnedEM = false;
}
