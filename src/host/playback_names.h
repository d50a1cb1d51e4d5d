// Names of expression playback types, as the tools list them.
#pragma once

#include <string>

// Name of an expression playback type in the interface language (`language`,
// 0 English, 1 German), 8-bit: the low byte 1-8 names the lower types,
// 0xB0-0xEF the MIDI status types; anything else gives the empty text.
std::string fx_playbackname(short type);
