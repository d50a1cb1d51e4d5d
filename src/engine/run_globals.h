// What the engine finds out about the document shown at the start of every
// run, for the tools to read.
#pragma once

#include <cstdint>

extern bool transposed;               // Finale shows transposed pitches
extern bool inscore;                  // the score is shown (not a part)
extern bool inpart;                   // a linked part is shown
extern int16_t CurrentPartID;         // 0 = the score

// Sets CurrentPartID, inscore and inpart from Finale (hosts with parts) or to
// the score.
void DetectScoreOrPart();
