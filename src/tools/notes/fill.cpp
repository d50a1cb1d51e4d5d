// Fill with rests: per measure frame of the walk, the gap between the
// frame's music and the measure's duration is filled with rests by PadRests.
#include "tools/notes/fill.h"

#include <random>

#include "engine/misc_kernel.h"
#include "engine/tool_seats.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "tools/notes/fill_patterns.h"
#include "tools/common/rest_padding.h"

namespace {

constexpr int kWholePercent = 100;
constexpr int32_t kEighth = 512;
constexpr int kRestsPage = 1;             // "With Rests"; the others fill with patterns
constexpr uint16_t kNotFilled = 0x0040 | 0x0080;  // measure-spec bits that keep a measure as it is

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kEmptyMeasures{"emptyMeasures", 0, u"Fill empty measures?"};
constexpr CheckRow kNonEmptyMeasures{"nonEmptyMeasures", 1, u"Fill non-empty measures?"};
constexpr CheckRow kDottedRests{"dottedRests", 2, u"Allow offbeat dotted rests?"};
constexpr CheckRow kHideRests{"hideRests", 3, u"Hide the new rests?"};
constexpr NumberRow kPercent{"percent", 4, u"Fill up to how many percent (100=full)?"};
constexpr NumberRow kDeviation{"deviation", 5, u"Percentage of random deviation from that (0=none)?"};
constexpr OptionRow kOptionRows[] = {kEmptyMeasures, kNonEmptyMeasures, kDottedRests, kHideRests, kPercent,
                                     kDeviation};

// Fill's options of the "With Rests" page, read by field once a run.
struct FillOptions {
  bool emptyMeasures = true;
  bool nonEmptyMeasures = true;
  bool dottedRests = true;
  bool hideRests = false;
  int percent = kWholePercent;
  int deviation = 0;

  static FillOptions Read(const TOptionValues& values) {
    FillOptions o;
    o.emptyMeasures = kEmptyMeasures.Checked(values);
    o.nonEmptyMeasures = kNonEmptyMeasures.Checked(values);
    o.dottedRests = kDottedRests.Checked(values);
    o.hideRests = kHideRests.Checked(values);
    o.percent = kPercent.Value(values);
    o.deviation = kDeviation.Value(values);
    return o;
  }
};

struct FillState : TToolState {
  FillOptions options;
  std::minstd_rand coins{std::random_device{}()};
};

void BeginFill(TMiscKernel& run) { run.State<FillState>().options = FillOptions::Read(run.OptionValues); }

// Page "With Rests" walks the staves; the pattern pages write their rhythm.
bool RunFill(TMiscKernel& run, int) { return run.Mode != kRestsPage ? FillWithPatterns(run) : run.MainLoop2(); }

}  // namespace

int32_t FillAmount(int32_t gap, int percent, int deviation, int coin) {
  // A measure's gap may take most of 32 bits (thousands of beats of
  // thousands of EDU): its shares are worked out in 64.
  const int64_t base = int64_t{gap} * percent / kWholePercent;
  int64_t fill = base;
  if (deviation >= 1) fill = coin == 1 ? base + (gap - base) * deviation / kWholePercent : base * deviation / kWholePercent;
  return static_cast<int32_t>(fill / kEighth * kEighth);
}

bool FillWithRests(TMiscKernel& run, WalkStep& step) {
  if ((run.MeasureSpec.flags12 & kNotFilled) != 0) return false;
  FillState& state = run.State<FillState>();
  const FillOptions& o = state.options;
  EXTGF2005a& frame = *step.frame;
  // An empty frame is filled only in the first layer.
  const bool wanted = frame.entryCount > 0 ? o.nonEmptyMeasures : (o.emptyMeasures && step.layer == 0);
  if (!wanted) return false;
  const int32_t music = FX_GetTGFDuration(&frame, kVersionCurrent);
  if (music >= step.measureDuration) return false;
  const int coin = o.deviation >= 1 ? static_cast<int>(state.coins() % 2) : 0;
  const int32_t fill = FillAmount(step.measureDuration - music, o.percent, o.deviation, coin);
  if (fill <= 0) return false;
  PadRests(frame, fill, frame.entryCount, o.hideRests, false, run.MeasureSpec.beatDuration, o.dottedRests, false, 0);
  return true;
}

ToolSeat FillSeat() {
  return {.utility = kUtilityFill,
          .kind = RunKind::StaffWalk,
          .beginRun = BeginFill,
          .frameStart = FillWithRests,
          .run = RunFill};
}

ToolOptionRows FillOptionRows() { return {kUtilityFill, kOptionRows}; }
