/*
 * Turns the low byte of a playback type into a display name through two constant tables whose rows
 * hold the English and the German text. Rows are picked by arithmetic on the type, so their order
 * carries the meaning, and the range checks in the lookup must change together with the tables.
 */
#include "host/playback_names.h"

#include "host/host_globals.h"

namespace {

struct PlaybackName {
  const char* english;
  const char* german;
};

// strLowerPlaybacks: types 1 to 8.
constexpr PlaybackName kLowerPlaybacks[] = {
    {"Tempo", "Tempo"},                    // 1
    {"Key velocity", "Anschlagst."},       // 2
    {"Transpose", "Transpose"},            // 3
    {"Dump", "Dump"},                      // 4
    {"Channel", "Kanal"},                  // 5
    {"Restrike", "Restrike"},              // 6
    {"Play Tempos", "Tempo beachten"},     // 7
    {"Ignore Tempos", "Tempo ignor."},     // 8
};

// strUpperPlaybacks: MIDI status types, one row per 16 statuses from 0xB0.
constexpr PlaybackName kUpperPlaybacks[] = {
    {"Controller", "Controller"},  // 0xB0-0xBF
    {"Patch", "Klang"},            // 0xC0-0xCF
    {"Pressure", "Druck"},         // 0xD0-0xDF
    {"Pitch", "H\xF6he"},          // 0xE0-0xEF (8-bit, Windows-1252)
};

constexpr int kFirstStatus = 0xB0;
constexpr int kLastStatus = 0xEF;

// Every language value other than 1 gets the English text.
std::string InLanguage(const PlaybackName& name) { return Host.language == 1 ? name.german : name.english; }

}  // namespace

std::string fx_playbackname(short type) {
  // The mask also makes negative shorts usable: 0xFFB0 becomes 0xB0.
  const int b = type & 0xFF;
  if (b >= 1 && b <= 8) return InLanguage(kLowerPlaybacks[b - 1]);
  // 0xC5 gives (0xC5 - 0xB0) / 16 = 1, the Patch row.
  if (b >= kFirstStatus && b <= kLastStatus) return InLanguage(kUpperPlaybacks[(b - kFirstStatus) / 16]);
  return std::string();
}
