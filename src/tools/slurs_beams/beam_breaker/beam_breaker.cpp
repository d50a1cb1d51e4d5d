// Utility 8: a fresh kernel with the run's options, one Go.
#include "tools/slurs_beams/beam_breaker/beam_breaker.h"

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "tools/slurs_beams/beam_breaker/sbb_kernel.h"

namespace {

// Copies a run's option values into a kernel and starts it. The row constants bind each option's
// name, number and caption; FillFromOptions reads values through them, and BeamBreakerOptionRows
// hands out the same rows as a table. BeamBreakerSeat names RunBeamBreaker as its run function, so
// control goes from the seat to the fill and then to Go.
constexpr int32_t kShortGroupParts = 2;  // groups as long as a 16th or a 32nd note

// The kernel is a local, so no setting carries over from one run to the next. The mode argument is
// ignored, and the result is true whatever Go did.
bool RunBeamBreaker(TMiscKernel& run, int) {
  TSBBKernel kernel;
  FillFromOptions(kernel, run.OptionValues);
  kernel.Go();
  return true;
}

}  // namespace

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kBreakPrimary{"BreakPrimary", 0, u"Break primary beams on beats?"};
constexpr NumberRow kPrimaryBeat{"PrimaryBeat", 1, u"EDUs per beat:"};
constexpr CheckRow kBPonlywhen{"BPonlywhen", 2, u"But only when note values are smaller than ..."};
constexpr NumberRow kBPonlywhenEDUs{"BPonlywhenEDUs", 3, u"... EDUs:"};
constexpr CheckRow kOrStrangeRests{"OrStrangeRests", 4, u"Or when there's rests that aren't multiples of beats"};
constexpr CheckRow kBreakWhole{"BreakWhole", 5, u"If so, break all beats in a measure:"};
constexpr CheckRow kSecondary{"Secondary", 6, u"Break secondary beams?"};
// This row and the next feed kernel fields of other names, in_4 and in_8.
constexpr NumberRow kQuarterGroupsInto{"quarterGroupsInto", 7, u"Break groups with total length of quarter notes into"};
constexpr NumberRow kEighthGroupsInto{"eighthGroupsInto", 8, u"Break groups with total length of eighth notes into"};
constexpr CheckRow kBreak4{"break4", 9, u"Break groups of four equal durations in two?"};
constexpr CheckRow kBreakAll{"BreakAll", 10, u"Break all secondary beams in each case?"};
constexpr CheckRow kOverWrite{"OverWrite", 11, u"Remove existing secondary beam breaks?"};
constexpr CheckRow kSimpleBreakAllRests{"SimpleBreakAllRests", 12, u"Exclude all rests from beaming?"};
constexpr CheckRow kForBeamedRests{"ForBeamedRests", 13, u"'Beam Over Rests' is on?"};
constexpr CheckRow kSimplify{"Simplify", 14, u"Simplify these beamed rests?"};
constexpr CheckRow kBreakMore{"BreakMore", 15, u"Break group if first half of a beat ends with a rest?"};
constexpr CheckRow kBreakAllRests{"BreakAllRests", 16, u"Break all beamed rests out of beam groups?"};
constexpr CheckRow kBeamRestsToEighths{"BeamRestsToEighths", 17, u"In that case, beam the measure to eighths?"};
// Lists the rows in the order of their numbers, 0 to 17. A new row needs an entry here as well as
// a line in FillFromOptions: this table only reports rows, it does not fill the kernel.
constexpr OptionRow kOptionRows[] = {kBreakPrimary, kPrimaryBeat, kBPonlywhen, kBPonlywhenEDUs, kOrStrangeRests,
                                     kBreakWhole, kSecondary, kQuarterGroupsInto, kEighthGroupsInto, kBreak4,
                                     kBreakAll, kOverWrite, kSimpleBreakAllRests, kForBeamedRests, kSimplify,
                                     kBreakMore, kBreakAllRests, kBeamRestsToEighths};

}  // namespace

// Sets eighteen fields from the rows and two from a constant. PrimaryIfWrongDirection, tupletTable
// and the two rule part lists are not touched, so they keep what the kernel was constructed with.
void FillFromOptions(TSBBKernel& kernel, const TOptionValues& values) {
  kernel.BreakPrimary = kBreakPrimary.Checked(values);
  kernel.PrimaryBeat = kPrimaryBeat.Value(values);
  kernel.BPonlywhen = kBPonlywhen.Checked(values);
  kernel.BPonlywhenEDUs = kBPonlywhenEDUs.Value(values);
  kernel.OrStrangeRests = kOrStrangeRests.Checked(values);
  kernel.BreakWhole = kBreakWhole.Checked(values);
  kernel.Secondary = kSecondary.Checked(values);
  kernel.in_4 = kQuarterGroupsInto.Value(values);
  kernel.in_8 = kEighthGroupsInto.Value(values);
  kernel.break4 = kBreak4.Checked(values);
  kernel.BreakAll = kBreakAll.Checked(values);
  kernel.OverWrite = kOverWrite.Checked(values);
  kernel.SimpleBreakAllRests = kSimpleBreakAllRests.Checked(values);
  kernel.ForBeamedRests = kForBeamedRests.Checked(values);
  kernel.Simplify = kSimplify.Checked(values);
  kernel.BreakMore = kBreakMore.Checked(values);
  kernel.BreakAllRests = kBreakAllRests.Checked(values);
  kernel.BeamRestsToEighths = kBeamRestsToEighths.Checked(values);
  // No row exists for these two lengths, so both get the fixed 2; the dialog reads them from edits
  // instead.
  kernel.in_16 = kShortGroupParts;
  kernel.in_32 = kShortGroupParts;
}

ToolSeat BeamBreakerSeat() { return {.utility = kUtilityBeamBreaker, .kind = RunKind::EngineRun, .run = RunBeamBreaker}; }

ToolOptionRows BeamBreakerOptionRows() { return {kUtilityBeamBreaker, kOptionRows}; }
