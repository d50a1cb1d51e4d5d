// Analyze (utility 64, "QD &Analyze..."): looks for parallel intervals
// between any two voices of the selected staves, measure by measure, and
// marks each finding with a glissando line in both voices and, on request,
// changed noteheads. Intervals are counted in diatonic steps from the notes'
// staff positions; accidentals are not taken into account.
#pragma once

#include <cstdint>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

// The number of an interval of `steps` diatonic steps (upper minus lower):
// 1 unison, 2 second ... 7 seventh, 8 for octaves and their compounds.
int IntervalNumber(int steps);

// Writes one glissando from a note of one entry to a note of another on the
// staff (the shape, its measure and entry assignments) and marks every
// measure it spans as holding smart shapes; `number`, when given, receives
// the new shape's number. False when the document has no shape number left
// (nothing is written then) or an entry assignment failed.
bool CreateGlissando(int staff, int startMeasure, int32_t startEntry, int endMeasure, int32_t endEntry,
                     int startNoteId, int endNoteId, int* number = nullptr);

// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows AnalyzeOptionRows();
// The seat of utility 64.
ToolSeat AnalyzeSeat();
