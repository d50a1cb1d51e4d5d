/*
 * Puts the state objects back layer by layer, from the frame down to the host, and registers the
 * two function tables again in between.
 */
#include "frame/library_state.h"

#include "engine/later_subsystems.h"
#include "engine/run_globals.h"
#include "forms/plugin_state.h"
#include "frame/frame_services.h"
#include "frame/globals.h"
#include "host/host_globals.h"
#include "model/smart_shapes.h"
#include "model/text_expressions_2012.h"
#include "textexpr/text_expressions.h"
#include "tools/tools_state.h"

void ResetLibraryState() {
  // From the top down: the frame's timer goes before the engine forgets it.
  Frame.Reset();
  RegisterFrameServices(LibraryServices());
  Tools.Reset();
  Runs.Reset();
  // A default-constructed table replaces whatever calls were registered before.
  RegisterLaterSubsystems(LaterSubsystemCalls{});
  Plugin.Reset();
  *TE = TTextExpressions{};
  *TE2012 = TTextExpressions2012{};
  SmS = TSmartShapes{};
  Host.Reset();
}
