// The measure expressions of a range of measures inside a region, walked for
// one of several edits (snapping short dynamics, copying to a staff,
// deleting, rescaling positions, spreading expressions of several staves
// into one per staff) or collected as alignable items; and collected items
// written back at another place, possibly in another document.
#pragma once

#include <finale_plugin.h>

#include "model/expressions.h"

class TInstruments;
class TMeasureExpressionIndex;
class TStaffSystems;
class TTextExpressions2012;

// The options of the expression conversion (utility 72) that spreading reads.
struct TSpreadOptions {
  bool dynamicsOnly = false;    // 1 "Dynamics only?"
  bool noteAttached = false;    // 3 "Make them note-attached?"
  bool removeOnEmpty = false;   // 4 "Remove them on staves where the measure is empty?"
  bool processAbove = false;    // 8 "/More/Process items above top staff line?"
  bool processBelow = false;    // 9 "Process items below top staff line?"
  bool ignoreEnclosed = false;  // 10 "Ignore expressions with enclosures?"
};

// What a walk does. Only expressions whose measure and position lie in
// `region`, and with `staff` only those whose staff field is that staff,
// are looked at.
struct TScoreExpressionsLoad {
  int first = 0;                            // measures first..last
  int last = 0;
  EREGION region{};
  const TAlignOptions* options = nullptr;   // the running utility's; collects in alignment mode when given
  int staff = 0;                            // 0 = all staves; also the staff of measure durations and items
  bool deleteThem = false;                  // delete (with `staff`, a shared expression only loses that staff)
  int targetStaff = 0;                      // copy to this staff (0 = no copies)
  int staffCode = 0;                        // handed to AddItem
  bool perStaff = false;                    // spread
  bool collectPerSlot = false;              // with perStaff: one item per staff of the region instead of records
  bool oneStaffOnly = false;                // with perStaff: one staff only
  const TInstruments* instruments = nullptr;  // the staves spreading walks; its last is the bottom staff
  const TSpreadOptions* kernel = nullptr;   // the running tool's options, or none
  bool inScore = true;                      // spreading asks the score's expression staff lists
  bool inPart = false;                      // and the parts' lists
  double factor = 0;                        // rescale positions by it (0 = no)
  const TStaffSystems* systems = nullptr;   // for the items' reference heights
  bool snapDynamics = false;                // snap short dynamics to snapOffset
  int snapOffset = 0;
  int snapDistance = 0;
  // With `staff`, where that staff's expressions stand and their records as
  // the index read them, so that they are not read again; used by a walk
  // that only collects (and snaps) each staff's expressions once, never by
  // one that creates, deletes, rescales or spreads.
  const TMeasureExpressionIndex* index = nullptr;
};

class TScoreExpressions : public TExpressions {
 public:
  TScoreExpressions() = default;

  // Walks the measures first..last that carry flag 0x4000. Each expression
  // in the region goes through these steps in order; each step but the first
  // ends its treatment: snap (a text expression whose definition is a
  // dynamic of at most 4 characters, within snapDistance of snapOffset),
  // copy (one-staff expressions, to targetStaff), delete, rescale, spread,
  // collect (or copy an expression of several staves to targetStaff). The
  // records a walk creates in a measure are not visited again.
  void Load(const TScoreExpressionsLoad& walk);

  // Writes the items collected per slot back: measure and staff slot counted
  // from the region's first; a text expression's definition is mapped from
  // `source` to an equal definition of `target` (made when missing); a shape
  // expression keeps its definition when both are the same definitions (one
  // document) and is skipped into another. Flags 0x4000 of each measure
  // written. The document to write into is the current one.
  void Save(const EREGION& region, TTextExpressions2012& source, TTextExpressions2012& target);

  // Orders the items in time (LessThan); items at the same measure and
  // position keep their order.
  void Sort();
};
