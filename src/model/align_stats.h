// Statistics of item heights (EVPU, positive is up) in two groups, below and
// above the staff, from which alignment picks a target height.
#pragma once

#include <climits>
#include <cstdint>

class TAlignStats {
 public:
  TAlignStats() { Clear(); }

  void Clear();
  // Enters the height y + reference into the above or the below group.
  void Add(bool above, int y, int reference);
  // Merges the groups of `other`: the below group when takeBelow, or when
  // onlyIntoEmpty and this below group is empty; the above group likewise.
  void ConditionalAdd(const TAlignStats& other, bool takeAbove, bool takeBelow, bool onlyIntoEmpty);
  // The target height of an item of the above or below group. Modes: 0 the
  // nearest height (above: the lowest, below: the highest), 1 the farthest,
  // 3 the limit, any other the average (truncated toward zero); `move` is
  // added. An empty group gives the fallback, except in mode 3.
  int SelectNewY(bool above, int mode, int move, int fallback, int limit) const;

  int32_t BelowCount = 0;
  int32_t BelowSum = 0;
  int32_t AboveCount = 0;
  int32_t AboveSum = 0;
  int32_t BelowMin = INT32_MAX;
  int32_t BelowMax = INT32_MIN;
  int32_t AboveMin = INT32_MAX;
  int32_t AboveMax = INT32_MIN;
};
