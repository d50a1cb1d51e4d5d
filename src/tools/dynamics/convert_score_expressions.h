// Expressions (utility 72, "QD E&xpressions..."): its page "Text blocks"
// turns text blocks attached to measures into measure expressions; its
// pages "Main" and "More" spread measure expressions shown on several staves
// into one per staff and rescale their positions.
#pragma once

#include <finale_plugin.h>

#include <string>

#include "engine/tool_seat.h"
#include "forms/dialog_field.h"
#include "forms/option_rows.h"

class TInstruments;
class TStaffSystems;

// The utility's options, read by field.
struct ExpressionsOptions {
  bool perStaff = false;
  bool dynamicsOnly = false;
  bool oneStaffOnly = false;
  bool noteAttached = false;
  bool removeOnEmpty = false;
  bool processAbove = false;
  bool processBelow = false;
  bool ignoreEnclosed = false;
  double factor = 0;            // 0 = no
  bool textBlocks = false;
  bool bounded = false;
  bool unbounded = false;
  bool multiline = false;

  // Option 11 is read as a decimal number ("0.5"); an empty text, or one
  // that is not a number, is 0.
  static ExpressionsOptions Read(const TOptionValues& values);
};

// The decimal number a text holds ("1.5", " -2 "), or 0 when it is empty or
// not a number.
double DecimalFactor(const std::string& text);

// The utility over measures first..last of the region: text blocks first
// (option 12), then the measure expressions through TScoreExpressions::Load
// when option 0 is on or the factor is not 0.
void ConvertScoreExpressions(const ExpressionsOptions& options, int first, int last, const EREGION& region,
                             const TInstruments* staves, const TStaffSystems* systems);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows ExpressionsOptionRows();
// The seat of utility 72.
ToolSeat ExpressionsSeat();
