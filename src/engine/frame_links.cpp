/*
 * Gives the frame's two links their storage, both null at start-up.
 */
#include "engine/frame_links.h"

void (*ReinstallKeyboardHook)() = nullptr;
TTimer* FrameTimer = nullptr;
