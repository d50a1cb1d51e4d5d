// Expressions (utility 72, "QD E&xpressions..."): its page "Text blocks"
// turns text blocks attached to measures into measure expressions; its
// pages "Main" and "More" spread measure expressions shown on several staves
// into one per staff and rescale their positions.
#pragma once

#include <finale_plugin.h>

#include <string>

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"

class TInstruments;
class TStaffSystems;

// The utility's options, read by field.
struct ExpressionsOptions {
  bool perStaff = false;        // 0 "/Main/*Convert measure-attached expressions into per-staff ones?"
  bool dynamicsOnly = false;    // 1 "Dynamics only?"
  bool oneStaffOnly = false;    // 2 "Leave them on one staff only?"
  bool noteAttached = false;    // 3 "Make them note-attached?"
  bool removeOnEmpty = false;   // 4 "Remove them on staves where the measure is empty?"
  bool processAbove = false;    // 8 "/More/Process items above top staff line?"
  bool processBelow = false;    // 9 "Process items below top staff line?"
  bool ignoreEnclosed = false;  // 10 "Ignore expressions with enclosures?"
  double factor = 0;            // 11 "Multiply horizontal positions of measure expressions by:"; 0 = no
  bool textBlocks = false;      // 12 "/Text blocks/*Convert measure-attached text blocks to text expressions:"
  bool bounded = false;         // 13 "Convert bounded text blocks?"
  bool unbounded = false;       // 14 "Convert unbounded text blocks?"
  bool multiline = false;       // 15 "Convert multiline text blocks?"

  // Option 11 is read as a decimal number ("0.5"); an empty text, or one
  // that is not a number, is 0.
  static ExpressionsOptions Read(const TData (&values)[30]);
};

// The decimal number a text holds ("1.5", " -2 "), or 0 when it is empty or
// not a number.
double DecimalFactor(const std::string& text);

// The utility over measures first..last of the region: text blocks first
// (option 12), then the measure expressions through TScoreExpressions::Load
// when option 0 is on or the factor is not 0.
void ConvertScoreExpressions(const ExpressionsOptions& options, int first, int last, const EREGION& region,
                             const TInstruments* staves, const TStaffSystems* systems);
// The seat of utility 72.
ToolSeat ExpressionsSeat();
