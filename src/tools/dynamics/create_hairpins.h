// Create Hairpins (utility 44, "QD Create Hair&pins..."): a crescendo or
// decrescendo hairpin between two successive dynamics of a staff whose
// levels differ, from just after the first to just before the second.
#pragma once

#include <string>

#include "engine/tool_seat.h"

class TExpressions;
class TMiscKernel;

// Create Hairpins' options, read by field.
struct HairpinOptions {
  bool crescendos = false;    // 0 "... Crescendos"
  bool decrescendos = false;  // 1 "Decrescendos"
  std::string left;           // 2 "Left marking must be": the first dynamic's text, or empty for any
  std::string right;          // 3 "Right marking": the second dynamic's text, or empty for any
  int leftOffset = 0;         // 4 "Left offset (EDUs)"
  int rightOffset = 0;        // 5 "Right offset"
  int maximumWidth = 0;       // 6 "Maximum width (how many measures wide)"
  int openingWidth = 0;       // 7 "Opening width", EVPU

  static HairpinOptions Read(const TData (&values)[30]);
};

// Places the hairpins among one staff's measure expressions, sorted in time:
// between each dynamic (a text expression whose definition the model
// classifies as dynamics) and the next whose levels differ. A marking of
// the options that is no dynamic says so and places nothing.
void CreateHairpins(const TExpressions& sorted, const HairpinOptions& options);
// The utility over the selected region, staff by staff, inside a mass edit
// of its own; false when the user cancelled.
bool RunCreateHairpins(TMiscKernel& run, int arg);
// The seat of utility 44.
ToolSeat CreateHairpinsSeat();
