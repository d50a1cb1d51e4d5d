// Respell Notes (utility 42, "QD &Respell Notes"): chooses the enharmonic
// spelling of every note from its melodic context in its voice: white keys
// written with accidentals become naturals; black keys follow the two notes
// before and after them (plain intervals, rising chromatic lines in sharps,
// a pitch repeated two notes back spelled alike, no two notes of a chord on
// one staff step). No options.
#pragma once

#include <finale_plugin.h>

#include "engine/tool_seat.h"

class TMiscKernel;

// Semitones from b up to a, modulo the octave (0..11).
int dPitch(int a, int b);
// Diatonic steps from b up to a, modulo the octave (0..6).
int dSteps(int a, int b);
// How plain the interval between two spelled notes with key numbers kx, ky
// is: 1 for unisons, minor and major seconds and thirds, perfect fourths,
// tritones and their inversions; 0 for other sizes (augmented, diminished);
// -1 when the spelling runs against the sound (x written above y but
// sounding lower or alike, or the other way round).
int RateInterval(const EXNOTE& x, int kx, const EXNOTE& y, int ky);

// The staff walk's hook at a note entry: respells its notes; true when it
// changed the frame.
bool RespellNotes(TMiscKernel& run, WalkStep& step);
// The seat of utility 42.
ToolSeat RespellSeat();
