// The program's own view of a 'SODY' measure expression: the 24-byte body
// itself, with named accessors and its load, save and create through the
// generic record access.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// A measure expression's position, EDU from the start of the measure: the
// position word (byte 2) holds its low 16 bits, the word at byte 16 the bits
// above them, so that a measure longer than 65535 EDU places its
// expressions as far in as it lasts.
inline int32_t ExpressionPosition(const EDTScoreExpression2009& record) {
  return static_cast<int32_t>(record.positionHigh) * 0x10000 + static_cast<uint16_t>(record.position);
}
inline void SetExpressionPosition(EDTScoreExpression2009& record, int32_t position) {
  record.position = static_cast<int16_t>(position & 0xFFFF);
  record.positionHigh = static_cast<int16_t>(position >> 16);
}

struct EDTScoreExpressionWrap : EDTScoreExpression2009 {
  // The definition: a text expression definition, or a shape expression
  // definition with flag 0x2000; 0 = none.
  int getdynumber() const { return definition; }
  void setdynumber(int number) { definition = static_cast<int16_t>(number); }
  // EDU from the start of the measure (ExpressionPosition).
  int getedu() const { return ExpressionPosition(*this); }
  void setedu(int edu) { SetExpressionPosition(*this, edu); }
  // EVPU from the top staff line: 0 or more at or above it, below 0 below it.
  int getlineadd() const { return vOffset; }
  // The flag word (kExprShape, kExprOneStaff).
  int getflag() const { return flags; }
  // Shown on one staff only: the staff field is a staff, not a staff list.
  bool isoneinstonly() const { return (flags & kExprOneStaff) != 0; }
  // The staff field: a staff, or the expression staff list of an expression
  // on several staves (0 = all staves).
  int getinst() const { return staff; }

  // Loads the body at (measure, inci).
  bool fxload(int measure, int inci);
  // Saves the body at (measure, inci).
  bool fxsave(int measure, int inci);
  // Creates the body under the measure at inci (-1 appends); `inci`
  // receives the inci Finale gave it.
  bool fxcreate(int measure, int& inci);
};
static_assert(sizeof(EDTScoreExpressionWrap) == sizeof(EDTScoreExpression2009));
