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
#include "tools/tools_state.h"


// Tools.warnedEM: the metrics warning was shown; once while the library is
// loaded.

// Modify Slurs' collision options (fields 10 to 19), read by field. The lists
// hold articulation numbers separated by spaces, commas or semicolons.
struct SlurCollisionOptions {
  int smallAdjustment = 15;      // 10 "Adjustment type 1 (small: staccato, tenuto, etc.)" (EVPU)
  int bigAdjustment = 25;        // 11 "Adjustment type 2 (big: accents etc.)" (EVPU)
  bool ignorePlaced = true;      // 12 "Ignore manually or plug-in positioned slurs"
  bool recognize = true;         // 13 "Recognize articulation types automatically"
  std::string ignored;           // 14 "but ignore these:"
  std::string smallOnes;         // 15 "Set these articulations to adj. type 1:"
  std::string bigOnes;           // 16 "type 2:"
  std::string aboveTip;          // 17 "Move these articulation numbers above the slur tip:"
  std::string offCenter;         // 18 "Articulations with vertically off-center handles ..."
  int offCenterCorrection = 15;  // 19 "Correct off-centered handles by:" (EVPU)

  static SlurCollisionOptions Read(const TData (&values)[30]);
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
