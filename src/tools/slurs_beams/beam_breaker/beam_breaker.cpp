// Utility 8: a fresh kernel with the run's options, one Go.
#include "tools/slurs_beams/beam_breaker/beam_breaker.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "tools/slurs_beams/beam_breaker/sbb_kernel.h"

namespace {

constexpr int32_t kShortGroupParts = 2;  // groups as long as a 16th or a 32nd note

bool RunBeamBreaker(TMiscKernel& run, int) {
  TSBBKernel kernel;
  FillFromOptions(kernel, run.OptionValues);
  kernel.Go();
  return true;
}

}  // namespace

void FillFromOptions(TSBBKernel& kernel, const TData (&values)[30]) {
  kernel.BreakPrimary = values[0].Value != 0;         // "/Primary/*Break primary beams on beats?"
  kernel.PrimaryBeat = values[1].Value;               // "EDUs per beat:"
  kernel.BPonlywhen = values[2].Value != 0;           // "But only when note values are smaller than ..."
  kernel.BPonlywhenEDUs = values[3].Value;            // "... EDUs:"
  kernel.OrStrangeRests = values[4].Value != 0;       // "Or when there's rests that aren't multiples of beats"
  kernel.BreakWhole = values[5].Value != 0;           // "If so, break all beats in a measure:"
  kernel.Secondary = values[6].Value != 0;            // "/Secondary/*Break secondary beams?"
  kernel.in_4 = values[7].Value;                      // "Break groups with total length of quarter notes into"
  kernel.in_8 = values[8].Value;                      // "... of eighth notes into"
  kernel.break4 = values[9].Value != 0;               // "Break groups of four equal durations in two?"
  kernel.BreakAll = values[10].Value != 0;            // "Break all secondary beams in each case?"
  kernel.OverWrite = values[11].Value != 0;           // "Remove existing secondary beam breaks?"
  kernel.SimpleBreakAllRests = values[12].Value != 0; // "/Rests/*Exclude all rests from beaming?"
  kernel.ForBeamedRests = values[13].Value != 0;      // "'Beam Over Rests' is on?"
  kernel.Simplify = values[14].Value != 0;            // "*Simplify these beamed rests?"
  kernel.BreakMore = values[15].Value != 0;           // "*Break group if first half of a beat ends with a rest?"
  kernel.BreakAllRests = values[16].Value != 0;       // "*Break all beamed rests out of beam groups?"
  kernel.BeamRestsToEighths = values[17].Value != 0;  // "In that case, beam the measure to eighths?"
  kernel.in_16 = kShortGroupParts;
  kernel.in_32 = kShortGroupParts;
}

ToolSeat BeamBreakerSeat() { return {.utility = kUtilityBeamBreaker, .kind = RunKind::EngineRun, .run = RunBeamBreaker}; }
