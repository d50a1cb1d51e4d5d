#include "tools/layout/shift_system_optimization.h"

#include "forms/utility_ids.h"

namespace {

// The numbered question asked without a selection: start at the beginning
// of the file?
constexpr int kQuestionStartOfFile = 23;

}  // namespace

ToolSeat ShiftSystemOptimizationSeat() {
  return {.utility = kUtilityShiftSystemOptimization, .regionQuestion = kQuestionStartOfFile};
}
