// The rest optimiser of extracted parts: after the notes of the other parts
// became rests, the short rests at the steps where they stood are merged
// with their neighbours into longer rests a reader takes in at a glance.
#pragma once

#include <finale_plugin.h>

class TNInfo;

// Merges the rest at `index` (A) with the rest after it (B) when both are
// rests of one voice, their sum is a value one rest shows (count x unit, the
// unit a power of two up to a half, the count neither 5 nor above 8), both
// have the same tuplet ratio, and they lie in one beat or the sum is whole
// beats. With `keepFirst` A grows and B goes (A losing its articulation and
// lyric flags with `clearMarks`); otherwise B moves to A's place and grows,
// and A goes. A beat duration below 1 merges nothing. True when merged.
bool CombineRests(EXTGF2005a& frame, int index, const EDTMeasureSpec& spec, bool clearMarks, bool keepFirst);

// Merges, pass after pass until a pass merges nothing, each rest that starts
// at a step carrying the extraction-rest mark with the entry before it and
// with the entry after it. Measures whose flag word has a compound-time bit
// are left alone. The caller saves the frame.
void OptimizeRests(int measure, EXTGF2005a& frame, const TNInfo& steps);
// The same with the measure's attributes the caller loaded (one load serves
// every layer of the measure).
void OptimizeRests(const EDTMeasureSpec& spec, EXTGF2005a& frame, const TNInfo& steps);
