/*
 * Stores the font-layout and transposed-display query results in Host and Runs, then calls
 * DetectScoreOrPart.
 */
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "host/fonts.h"
#include "host/window_state.h"

void TMiscKernel::BasicInit() {
  Host.GUsingStandardMusicFontLayout = UsingStandardMusicFontLayout();
  Runs.transposed = FX_GetShowTransposed();
  DetectScoreOrPart();
}
