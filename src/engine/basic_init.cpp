#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "host/fonts.h"
#include "host/window_state.h"

void TMiscKernel::BasicInit() {
  GUsingStandardMusicFontLayout = UsingStandardMusicFontLayout();
  transposed = FX_GetShowTransposed();
  DetectScoreOrPart();
}
