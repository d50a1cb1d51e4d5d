// Create Hairpins (utility 44, "QD Create Hair&pins..."): a crescendo or
// decrescendo hairpin between two successive dynamics of a staff whose
// levels differ, from just after the first to just before the second.
#pragma once

#include <string>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TExpressions;
class TMiscKernel;

// Create Hairpins' options, read by field.
struct HairpinOptions {
  bool crescendos = false;
  bool decrescendos = false;
  std::string left;           // the first dynamic's text, or empty for any
  std::string right;          // the second dynamic's text, or empty for any
  int leftOffset = 0;
  int rightOffset = 0;
  int maximumWidth = 0;
  int openingWidth = 0;       // EVPU

  static HairpinOptions Read(const TOptionValues& values);
};

// Places the hairpins among one staff's measure expressions, sorted in time:
// between each dynamic (a text expression whose definition the model
// classifies as dynamics) and the next whose levels differ. A marking of
// the options that is no dynamic says so and places nothing.
void CreateHairpins(const TExpressions& sorted, const HairpinOptions& options);
// The utility over the selected region, staff by staff, inside a mass edit
// of its own; false when the user cancelled.
bool RunCreateHairpins(TMiscKernel& run, int arg);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows CreateHairpinsOptionRows();
// The seat of utility 44.
ToolSeat CreateHairpinsSeat();
