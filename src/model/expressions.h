// A list of alignable items that owns them and gathers their height
// statistics as they join. The measure-expression list and the smart-shape
// cache derive from it.
#pragma once

#include <finale_plugin.h>

#include <memory>
#include <vector>

#include "model/align_stats.h"
#include "model/expression.h"

// The options of Align/Move that decide which items join a list (its fields
// 0, 3, 6, 7, 8, 9 and 10), read by its caller.
struct TAlignOptions {
  bool textExpressions = false;     // 0 "/Main/Text expressions?"
  bool shapeExpressions = false;    // 3 "Shape expressions?"
  bool alignBelow = false;          // 6 "/What/Align what's below the staff:"
  bool alignAbove = false;          // 7 "Align what's above the staff:"
  bool aboveBelowSeparately = false;  // 8 "Align above/below separately:"
  bool onlyDynamics = false;        // 9 "Align only 'dynamical' text expressions:"
  bool adjustOthers = false;        // 10 "Adjust other expressions appropriately?"
};

class TExpressions {
 public:
  TExpressions() = default;
  TExpressions(TExpressions&&) = default;
  TExpressions& operator=(TExpressions&&) = default;
  virtual ~TExpressions() = default;

  // Decides whether the item joins the list; when it does, sets its position,
  // sort key, reference height and above flag, appends it and, unless it is a
  // follower, enters it into the statistics. An item that does not join is
  // destroyed. `options` null: no options given. The reference height is
  // `referenceHeight` when `staffPosition` is 2147483647, else (staffPosition
  // - 10) x 12. A measure duration of 0 (a damaged or missing measure) gives
  // the sort key measure x 1000. The staff attributes and code are not used.
  bool AddItem(std::unique_ptr<TExpression> item, const TAlignOptions* options, int measureDuration, int position,
               int staffPosition, int referenceHeight, const EDTStaffSpec2014* staffAttributes, int staffCode,
               bool alignmentMode, int first, int last);
  // Index of the non-follower whose sort key is closest to `sortKey`; the
  // earlier item wins a tie; -1 when there is none.
  int FindNearest(int sortKey) const;

  int Count() const { return static_cast<int>(Items.size()); }

  std::vector<std::unique_ptr<TExpression>> Items;
  TAlignStats Stats;
};

// measure x 1000 + position x 1000 / duration (integer arithmetic); a
// duration of 0 or less counts as none: measure x 1000.
int CalcSortKey(int measure, int position, int measureDuration);
