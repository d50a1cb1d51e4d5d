/*
 * Reads the document's settings record and narrows the answer step by step: host year first, then
 * the main switch, then the trill bit. A record that fails to load counts as switched on.
 */
#include "model/human_playback.h"

#include <finale_plugin.h>

#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {

constexpr int kFirstYearWithHumanPlayback = 2004;
constexpr int kSettingsNumber = 1;
constexpr int16_t kSwitchedOff = 1;

}  // namespace

bool IsHumanPlaybackOnFor(int playbackKind) {
  if (Host.FinaleVersion < kFirstYearWithHumanPlayback) return false;
  EDTHumanPlayback settings{};
  if (!fx_loadother(kTagHumanPlayback, kSettingsNumber, 0, &settings, sizeof settings)) return true;
  if (settings.switchedOff == kSwitchedOff) return false;
  if (Host.FinaleVersion == kFirstYearWithHumanPlayback) return true;
  return playbackKind != HPTrillsAndTremolos || (settings.flags & kHumanPlaybackForTrills) != 0;
}
