// Finale's MIDI expression lists (one per staff and measure) as the playback
// tool writes them: pitch bends of glissandi, the bender range setting and
// volume changes of hairpins. Every writer creates its records and then puts
// the measure's list into order with SortBends.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <vector>

#include "forms/dialog_field.h"

class TSmartShape;
class TMiscKernel;

#pragma pack(push, 1)
// One MIDI event of a staff's measure.
struct EDTMidiExpression {  // 'dtME', key detail (staff, measure, inci), 10 bytes
  int32_t position;         // EDU in the measure
  int16_t status;           // kStatusPitchBend or kStatusController
  int16_t data1;            // controller number; low 7 bits of a bend
  int16_t data2;            // controller value; high 7 bits of a bend
};
#pragma pack(pop)
static_assert(sizeof(EDTMidiExpression) == 10);

constexpr EXTAG kTagMidiExpression = MakeExtag('d', 't', 'M', 'E');
constexpr int kStatusPitchBend = 0xE0;
constexpr int kStatusController = 0xB0;
constexpr int kControllerVolume = 7;
constexpr int kControllerRangeHigh = 101;  // registered parameter, high byte
constexpr int kControllerRangeLow = 100;   // registered parameter, low byte
constexpr int kControllerDataEntry = 6;    // the bender range in semitones
constexpr int kBendCentre = 8192;
constexpr int kBendDataBase = 128;
constexpr int kVolumeCentre = 64;

// Appends an event to the list of (staff, measure).
bool CreateMidiExpression(int staff, int measure, int32_t position, int status, int data1, int data2);
// The list of (staff, measure) in index order.
std::vector<EDTMidiExpression> LoadMidiExpressions(int staff, int measure);

// Deletes the events of the kind asked for whose position lies in
// from...to (both included): with kStatusPitchBend also the bender range
// controllers (101, 100, 6); with a controller status only that controller.
// True when at least one record was deleted.
bool CleanBends(int measure, int staff, int32_t from, int32_t to, int status, int controller);
// Writes the list back in ascending position (stable among equal positions),
// dropping an event that repeats the kind of the one written just before it
// at the same position, and deletes what is left behind.
void SortBends(int measure, int staff);
// The second data word of the last matching event at or before the point,
// searching back measure by measure (any controller when `controller` is 0);
// `fallback` when none.
int FindCurrentValue(int staff, int measure, int32_t position, int status, int controller, int fallback);

// A crescendo (type 3) or decrescendo (type 2) as a ramp of volume events:
// true when at least one ramp record was written. Reads options 8, 9, 10.
bool PlayHairpins(TMiscKernel& run, const TSmartShape& hairpin, const TOptionValues& options);
