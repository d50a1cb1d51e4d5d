// The whole library's state as it is when the library is loaded, in one call:
// every layer's state object, the shared models and caches, and the function
// tables the lower layers call up through, back to their values at load time.
// The plug-in's state lives in these objects (each layer's own):
//   host     Host             (host/host_globals.h)
//   model    SmS, *TE2012     (model/smart_shapes.h, model/text_expressions_2012.h)
//   textexpr *TE              (textexpr/text_expressions.h)
//   forms    Plugin           (forms/plugin_state.h)
//   engine   Runs, the later subsystems' seats (engine/run_globals.h, engine/later_subsystems.h)
//   tools    Tools            (tools/tools_state.h)
//   frame    Frame, the frame's services (frame/globals.h, frame/frame_services.h)
#pragma once

// Puts all of it back; the frame's timer object, if one exists, is destroyed,
// and the frame's services and the later subsystems' seats are the library's
// own again (empty for the later subsystems). Tests call it before and after
// each test.
void ResetLibraryState();
