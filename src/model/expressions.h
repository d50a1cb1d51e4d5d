// A list of alignable items that owns them and gathers their height
// statistics as they join. The measure-expression list and the smart-shape
// cache derive from it.
#pragma once

#include <finale_plugin.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "model/align_stats.h"
#include "model/expression.h"

// The options of Align/Move that the lists read, by its fields, read by its
// caller: which items join a list (0, 3, 6, 7, 8, 9 and 10) and how Go moves
// them (4, 5, 6, 7 and 21).
struct TAlignOptions {
  bool textExpressions = false;     // 0 "/Main/Text expressions?"
  bool shapeExpressions = false;    // 3 "Shape expressions?"
  int move = 0;                     // 4 "Move vertically:", EVPU
  int mode = 0;                     // 5 "Align": 0 nearest, 1 farthest, 2 average, 3 the value of option 4
  bool alignBelow = false;          // 6 "/What/Align what's below the staff:"
  bool alignAbove = false;          // 7 "Align what's above the staff:"
  bool aboveBelowSeparately = false;  // 8 "Align above/below separately:"
  bool onlyDynamics = false;        // 9 "Align only 'dynamical' text expressions:"
  bool adjustOthers = false;        // 10 "Adjust other expressions appropriately?"
  bool straightenOnly = false;      // 21 "Straighten smart shapes only (do not align anything):"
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

  // ---- alignment ----
  // Moves the items to the heights `stats` gives, as seen from the measures
  // first..last: followers are not touched (moved distance 0), an item of a
  // side the options do not align keeps its last moved distance, and every
  // other item goes to its group's target (options move and mode; mode 3 and
  // `avoidCollisions` use the limit staffCode x 24 - 156, below which nothing
  // below the staff goes, while an item above stays at 20 or higher), or is
  // only straightened with straightenOnly; each is saved and remembers how
  // far it moved. An empty group leaves the item at its height.
  void Go(const TAlignStats& stats, const TAlignOptions& options, int staffCode, bool avoidCollisions, int first,
          int last);
  // Moves each follower of this list by the moved distance of the nearest
  // item in time (by sort key) of `first`, `second` and `third` (the last
  // two may be null), and saves it; the nearest across the lists wins, ties
  // in list order and, within a list, the earlier item. A follower with no
  // item to follow is left as it is.
  void AdjustOthers(const TExpressions& firstList, const TExpressions* secondList, const TExpressions* thirdList,
                    int first, int last);

  int Count() const { return static_cast<int>(Items.size()); }

  std::vector<std::unique_ptr<TExpression>> Items;
  TAlignStats Stats;

 private:
  // What each text definition the list has met reads as (dynamic, musical or
  // other), asked once per definition while the list is filled: a list
  // lives for one walk over expressions, during which no definition changes.
  std::unordered_map<int, int> definitionKinds_;
};

// Time order: a before b when its measure is smaller, or the measures are
// equal and its position is smaller.
bool LessThan(const TExpression& a, const TExpression& b);

// measure x 1000 + position x 1000 / duration (integer arithmetic); a
// duration of 0 or less counts as none: measure x 1000.
int CalcSortKey(int measure, int position, int measureDuration);
