// Where each staff's measure expressions stand, read once for a run that
// loads the staves one by one (Align/Move, Create Hairpins): without it each
// staff would read every expression of every measure again.
#pragma once

#include <unordered_map>
#include <vector>

#include "host/score_expression_wrap.h"

class TMeasureExpressionIndex {
 public:
  // Reads the expressions of measures first..last that carry flag 0x4000.
  TMeasureExpressionIndex(int first, int last);

  // The incis of measure m whose staff field is `staff`, in order; null
  // when there are none (or the measure lies outside the index). Valid while
  // no expression of these measures is created or deleted.
  const std::vector<int>* Incis(int measure, int staff) const;
  // Their records as the index read them, in the same order; null with the
  // incis. A walk that reads each record once, before it changes any, may
  // take them from here instead of reading them again.
  const std::vector<EDTScoreExpressionWrap>* Records(int measure, int staff) const;

 private:
  struct StaffExpressions {
    std::vector<int> incis;
    std::vector<EDTScoreExpressionWrap> records;
  };
  const StaffExpressions* Find(int measure, int staff) const;
  int first_;
  std::vector<std::unordered_map<int, StaffExpressions>> measures_;
};
