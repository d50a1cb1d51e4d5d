// Rests: the four rest tools of the measure walk, each on the current entry.
#include "tools/notes/rests.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "model/staff_systems.h"
#include "tools/common/rest_minimiser.h"

namespace {

constexpr int16_t kWhole = 4096;
constexpr int16_t kDoubleWhole = 8192;
constexpr int kDefaultOnlyDuration = 4;  // "4=quarter", also for a text that is no number
constexpr int64_t kCentreDivisor = 20000;
// The triple metres whose rests split: the measure lasts a multiple of three
// of the rest's halves, and (for half and quarter rests) the beat is the
// dotted or plain value of the rest.
constexpr int32_t kThreeHalves = 6144;
constexpr int32_t kThreeQuarters = 3072;
constexpr int32_t kThreeEighths = 1536;
constexpr int kCentreCorrection = 44;

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kSplitWholeRests{"splitWholeRests", 0, u"Split whole rests in time signatures like 3/2, 6/2, 9/2, ..."};
constexpr CheckRow kSplitHalfRests{"splitHalfRests", 1, u"Split half rests in time signatures like 3/4, 6/4, 9/4, ..."};
constexpr CheckRow kSplitQuarterRests{"splitQuarterRests", 2, u"Split quarter rests in time signatures like 3/8, 6/8, 9/8, ..."};
constexpr CheckRow kMinimize{"minimize", 3, u"Minimize rests by expanding the preceding notes"};
constexpr CheckRow kAllowTies{"allowTies", 4, u"Allow ties"};
constexpr CheckRow kResolveTies{"resolveTies", 5, u"Resolve unnecessary ties"};
constexpr CheckRow kSimplifyRhythm{"simplifyRhythm", 6, u"Simplify rhythm"};
constexpr CheckRow kSplitNotes{"splitNotes", 7, u"Divide note values in halves by inserting rests"};
constexpr TextRow kOnlyDuration{"onlyDuration", 8, u"But only this duration (4=quarter):"};
constexpr CheckRow kKeepTieStarts{"keepTieStarts", 9, u"Leave alone notes which start a tie"};
constexpr CheckRow kKeepTieEnds{"keepTieEnds", 10, u"end a tie"};
constexpr CheckRow kKeepBeforeRests{"keepBeforeRests", 11, u"Leave alone notes before rests in the same measure"};
constexpr CheckRow kRestFirst{"restFirst", 12, u"Reverse order (rest first, then note)"};
constexpr CheckRow kCentre{"centre", 13, u"Center whole-measure rests in measure"};
constexpr CheckRow kCentreDoubleWholes{"centreDoubleWholes", 14, u"Double whole rests"};
constexpr CheckRow kCentreOthers{"centreOthers", 15, u"Others"};
constexpr OptionRow kOptionRows[] = {kSplitWholeRests, kSplitHalfRests, kSplitQuarterRests, kMinimize, kAllowTies,
                                     kResolveTies, kSimplifyRhythm, kSplitNotes, kOnlyDuration, kKeepTieStarts,
                                     kKeepTieEnds, kKeepBeforeRests, kRestFirst, kCentre, kCentreDoubleWholes,
                                     kCentreOthers};

// Rests' options, read by field once a run. Its pages are only for reading;
// the code reads the options, whatever page Go was pressed on.
struct RestOptions {
  bool splitWholeRests = false;
  bool splitHalfRests = false;
  bool splitQuarterRests = false;
  bool minimize = false;
  bool allowTies = false;
  bool resolveTies = false;
  bool simplifyRhythm = false;
  bool splitNotes = false;
  std::string onlyDuration;           // empty: every duration
  bool keepTieStarts = true;
  bool keepTieEnds = true;
  bool keepBeforeRests = true;
  bool restFirst = false;
  bool centre = false;
  bool centreDoubleWholes = true;
  bool centreOthers = true;

  static RestOptions Read(const TOptionValues& values) {
    RestOptions o;
    o.splitWholeRests = kSplitWholeRests.Checked(values);
    o.splitHalfRests = kSplitHalfRests.Checked(values);
    o.splitQuarterRests = kSplitQuarterRests.Checked(values);
    o.minimize = kMinimize.Checked(values);
    o.allowTies = kAllowTies.Checked(values);
    o.resolveTies = kResolveTies.Checked(values);
    o.simplifyRhythm = kSimplifyRhythm.Checked(values);
    o.splitNotes = kSplitNotes.Checked(values);
    o.onlyDuration = kOnlyDuration.Text(values);
    o.keepTieStarts = kKeepTieStarts.Checked(values);
    o.keepTieEnds = kKeepTieEnds.Checked(values);
    o.keepBeforeRests = kKeepBeforeRests.Checked(values);
    o.restFirst = kRestFirst.Checked(values);
    o.centre = kCentre.Checked(values);
    o.centreDoubleWholes = kCentreDoubleWholes.Checked(values);
    o.centreOthers = kCentreOthers.Checked(values);
    return o;
  }
};

struct RestsState : TToolState {
  RestOptions options;
};

void BeginRests(TMiscKernel& run) { run.State<RestsState>().options = RestOptions::Read(run.OptionValues); }

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// The option-8 text as a whole number; 4 when it is none.
int OnlyDuration(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return kDefaultOnlyDuration;
  return value;
}

// Halves the note at `step.index` by inserting a rest after it, or before it
// with `restFirst`; true when the note was split.
bool SplitNote(const RestOptions& options, WalkStep& step) {
  const EXENTRY& note = step.Entry();
  // A note without a notated duration has no half to give.
  if (note.duration <= 0) return false;
  if (!options.onlyDuration.empty() && kWhole / note.duration != OnlyDuration(options.onlyDuration)) return false;
  if (note.noteCount > 0) {
    const uint32_t firstNote = note.notes[0].flags;
    if ((firstNote & kNoteTiedForward) != 0 && options.keepTieStarts) return false;
    if ((firstNote & kNoteTiedBackward) != 0 && options.keepTieEnds) return false;
  }
  if (const EXENTRY* next = step.Next(); next != nullptr && !IsNote(*next) && options.keepBeforeRests) return false;

  const int at = options.restFirst ? step.index : step.index + 1;
  if (!FX_InsertEXENTRY(step.frame, static_cast<int16_t>(at), 1, kVersionCurrent)) return false;
  // The entry array may have moved: read both entries afresh.
  const int noteIndex = options.restFirst ? step.index + 1 : step.index;
  EXENTRY& split = step.frame->entries[noteIndex];
  EXENTRY& rest = step.frame->entries[at];
  split.duration = static_cast<int16_t>(split.duration / 2);
  split.actualDuration /= 2;
  rest.flags = kEntryLegal;
  rest.duration = split.duration;
  rest.actualDuration = split.actualDuration;
  if (options.restFirst) {
    rest.position = split.position;
    split.position += rest.actualDuration;
    step.index = noteIndex;  // the walk goes on after the moved note
  } else {
    rest.position = split.position + split.actualDuration;
  }
  return true;
}

// Splits a rest that lasts as written in two, by the first of the three
// triple-metre rules that applies; true when it did.
bool SplitRest(const RestOptions& options, TMiscKernel& run, WalkStep& step) {
  EXENTRY& rest = step.Entry();
  const int32_t measure = step.measureDuration;
  const int16_t beat = run.MeasureSpec.beatDuration;
  if (measure <= 0) return false;
  const bool split = (options.splitWholeRests && measure % kThreeHalves == 0 && rest.duration == kWhole) ||
                     (options.splitHalfRests && (beat == kThreeQuarters || beat == kWhole / 4) &&
                      measure % kThreeQuarters == 0 && rest.duration == kWhole / 2) ||
                     (options.splitQuarterRests && (beat == kThreeEighths || beat == kWhole / 8) &&
                      measure % kThreeEighths == 0 && rest.duration == kWhole / 4);
  if (!split) return false;
  if (!FX_InsertEXENTRY(step.frame, static_cast<int16_t>(step.index + 1), 1, kVersionCurrent)) return false;
  EXENTRY& first = step.frame->entries[step.index];
  EXENTRY& second = step.frame->entries[step.index + 1];
  first.duration = static_cast<int16_t>(first.duration / 2);
  first.actualDuration /= 2;
  second.flags = kEntryLegal;
  second.duration = first.duration;
  second.actualDuration = first.actualDuration;
  second.position = first.position + first.duration;
  return true;
}

// Centres the frame's only entry, a whole-measure rest, in its measure.
bool CentreRest(const RestOptions& options, const TMiscKernel& run, WalkStep& step) {
  EXENTRY& rest = step.Entry();
  const bool chosen = rest.duration == kDoubleWhole ? options.centreDoubleWholes
                                                    : rest.duration != kWhole && options.centreOthers;
  if (!chosen || step.systems == nullptr || step.system < 1 || step.system > step.systems->Count()) return false;
  const int64_t width = run.MeasureSpec.width;
  const int64_t scale = HandleHorzPercent(step.systems->Systems[static_cast<size_t>(step.system - 1)].scaling);
  rest.hOffset = ClampedWord(width * scale / kCentreDivisor - kCentreCorrection);
  return true;
}

}  // namespace

bool RestsHook(TMiscKernel& run, WalkStep& step) {
  const RestOptions& options = run.State<RestsState>().options;
  if (options.minimize && MinimizeRests(*step.frame, step.index, step.index + 1, true, options.allowTies,
                                        options.resolveTies, run.MeasureSpec)) {
    if (options.simplifyRhythm) step.reduce = true;
    step.endEntryHooks = true;
    return true;
  }
  if (options.splitNotes && IsNote(step.Entry()) && SplitNote(options, step)) {
    step.endEntryHooks = true;
    return true;
  }
  if (!IsNote(step.Entry()) && step.Entry().actualDuration == step.Entry().duration && SplitRest(options, run, step)) {
    step.endEntryHooks = true;
    return true;
  }
  if (options.centre && step.frame->entryCount == 1 && !IsNote(step.Entry())) return CentreRest(options, run, step);
  return false;
}

ToolSeat RestsSeat() {
  return {.utility = kUtilityRests,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginRests,
          .needsStaffSystems = true,
          .entryHook = RestsHook};
}

ToolOptionRows RestsOptionRows() { return {kUtilityRests, kOptionRows}; }
