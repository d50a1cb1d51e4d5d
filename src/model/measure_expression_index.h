// Where each staff's measure expressions stand, read once for a run that
// loads the staves one by one (Align/Move, Create Hairpins): without it each
// staff would read every expression of every measure again.
#pragma once

#include <span>
#include <vector>

#include "host/score_expression_wrap.h"

class TMeasureExpressionIndex {
 public:
  // Reads the expressions of measures first..last that carry flag 0x4000.
  TMeasureExpressionIndex(int first, int last);

  // The incis of measure m whose staff field is `staff`, in order; empty
  // when there are none (or the measure lies outside the index). Valid while
  // no expression of these measures is created or deleted.
  std::span<const int> Incis(int measure, int staff) const;
  // The incis and, in the same order, their records as the index read them.
  // A walk that reads each record once, before it changes any, may take
  // them from here instead of reading them again.
  struct Held {
    std::span<const int> incis;
    std::span<const EDTScoreExpressionWrap> records;
  };
  Held Of(int measure, int staff) const;
  // The staff fields of measure m's expressions, rising (a staff field
  // repeats for each of its expressions); empty outside the index.
  std::span<const int> StavesIn(int measure) const;

 private:
  // Where the staff's expressions of the measure lie in the flat arrays.
  struct Range {
    size_t from = 0;
    size_t to = 0;
  };
  Range Find(int measure, int staff) const;

  int first_;
  // Every expression read, grouped by measure, then by staff field, incis
  // rising within a staff; three arrays side by side. A measure's
  // expressions are [starts_[m - first], starts_[m - first + 1]).
  std::vector<int> staves_;
  std::vector<int> incis_;
  std::vector<EDTScoreExpressionWrap> records_;
  std::vector<size_t> starts_;
};
