// Slur collisions with articulations (Modify Slurs, "/Resolve Collisions/"):
// an entry-attached slur whose ends lie on one staff is checked at both ends
// against the articulations of its end notes on the slur's side. Where the
// slur end would run into one, the end is lifted (or lowered) past it;
// articulations that belong above the slur tip are moved past the slur end
// instead.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>

#include "forms/dialog_field.h"
#include "forms/option_rows.h"
#include "tools/tools_state.h"


// Tools.warnedEM: the metrics warning was shown; once while the library is
// loaded.

// Modify Slurs' collision options (fields 10 to 19), read by field. The lists
// hold articulation numbers separated by spaces, commas or semicolons.
struct SlurCollisionOptions {
  int smallAdjustment = 15;      // EVPU
  int bigAdjustment = 25;        // EVPU
  bool ignorePlaced = true;
  bool recognize = true;
  std::string ignored;
  std::string smallOnes;
  std::string bigOnes;
  std::string aboveTip;
  std::string offCenter;
  int offCenterCorrection = 15;  // EVPU

  static SlurCollisionOptions Read(const TOptionValues& values);
};

// Whether `number` stands in `list` as an item of its own: at the start or
// after a space, comma or semicolon, and before the end or one of them.
bool NumInString(int number, const std::string& list);

// How far a slur keeps away from an articulation of this music-font character
// and number with this font word (font number in the low byte, size in the
// high byte): the recognition table, then the lists of the options. Fills the
// outputs it is given: whether the articulation goes above the slur tip, the
// adjustment, and the off-centre correction scaled to the font size (all but
// the last left alone when nothing sets them). True when the adjustment is
// not 0.
bool RecognizeArticulation(int character, int number, uint16_t fontWord, const SlurCollisionOptions& o,
                           bool* aboveTip, int* adjustment, int* offCenter);

// Resolves the collisions at both ends of one entry-attached slur on one
// staff of the region: moves its ends in the record or saves moved
// articulation assignments. True when it changed the record.
bool ResolveSlurCollisions(const SlurCollisionOptions& o, EDTSmartShapeNative& record, const EREGION& region);
// The rows of its options dialog it reads, for the test against the description table.
ToolOptionRows SlurCollisionOptionRows();
