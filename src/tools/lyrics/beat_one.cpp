// Move long syllables on beat 1 to the right, and the seat of utility 5.
#include "tools/lyrics/beat_one.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "tools/lyrics/melisma_syllables.h"

namespace {

// Moves wide syllables to the right within one measure walk, in two variants that share their
// options. ReadOptions fills the run's state, and MoveSyllablesEntry then handles each entry the
// walk hands over. Variant 2 passes the entry to the melisma rules; otherwise an entry at position
// 0 goes through HandleBeatOneLyrics once per lyric kind. Both paths measure text through the
// TLyricTexts held in the state.
constexpr NumberRow kMinimumWidth{"minimumWidth", 0, u"Minimum width of syllables to modify (2 letters=about 15)"};
constexpr NumberRow kProportionality{"proportionality", 1, u"Proportionality factor in percent (default=100)"};
constexpr CheckRow kIgnorePrevious{"ignorePrevious", 2, u"Ignore previous adjustments?"};
constexpr OptionRow kOptionRows[] = {kMinimumWidth, kProportionality, kIgnorePrevious};

constexpr int kVariantMelismas = 2;
constexpr int kSyllableBytes = 100;

// melismaRules.texts points at this object's own texts, so a copy of the state would still refer
// to the texts of the object it was copied from.
struct MoveSyllablesState : TToolState {
  BeatOneOptions options;
  TMelismaRules melismaRules;
  TNSPchanges changes;
  TLyricTexts texts;
};

void ReadOptions(TMiscKernel& run) {
  MoveSyllablesState& state = run.State<MoveSyllablesState>();
  state.options.minimumWidth = kMinimumWidth.Value(run.OptionValues);
  state.options.proportionality = kProportionality.Value(run.OptionValues);
  state.options.ignorePrevious = kIgnorePrevious.Checked(run.OptionValues);
  // Starts the run with fresh texts. The assignment keeps the member's address, which the rules
  // take below.
  state.texts = TLyricTexts{};
  // Moving melisma syllables to the right handles every melisma start and
  // moves it by its width, on every host.
  state.melismaRules = TMelismaRules{};
  state.melismaRules.utility = kUtilityMoveSyllables;
  state.melismaRules.minimumWidth = state.options.minimumWidth;
  state.melismaRules.displacement = state.options.proportionality;
  state.melismaRules.ignorePrevious = state.options.ignorePrevious;
  state.melismaRules.texts = &state.texts;
}

bool MoveSyllablesEntry(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasLyrics) == 0) return false;
  MoveSyllablesState& state = run.State<MoveSyllablesState>();
  // Must come before the position test, because melisma syllables are handled at any position in
  // the measure.
  if (run.Variant == kVariantMelismas) {
    HandleSyllablesMain(state.melismaRules, step.region.start.staffList, step.slot, step.layer, *step.frame,
                        step.index, entry, state.changes, true);
    return false;
  }
  if (entry.position != 0) return false;
  for (const LyricKind& kind : kLyricKinds) HandleBeatOneLyrics(state.options, entry, kind, &state.texts);
  return false;
}

}  // namespace

void HandleBeatOneLyrics(const BeatOneOptions& options, const EXENTRY& entry, const LyricKind& kind,
                         TLyricTexts* texts) {
  // The callback returns true just when it has changed the record; each early exit returns false
  // and leaves the syllable as it was.
  ForEachAssignment(entry.entryNumber, kind.assignment, [&](int, EDTLyricAssign& record) {
    char text[kSyllableBytes] = {};
    int32_t length = 0;
    int16_t hyphen = 0;
    ETextStyle style{};
    if (FX_SyllableInfo(kind.assignment, record.lyric, record.syllable, text, kSyllableBytes, &length, &style,
                        &hyphen, nullptr, kVersionCurrent) == 0)
      return false;
    // A lone optional space with the hyphen value set has no text worth moving.
    if (hyphen != 0 && length == 1 && IsOptSpace(text[0])) return false;
    const int width = GetSyllableWidth(record, kind.text, texts);
    // The width must exceed the minimum: with 15, a width of 15 stays and 16 goes on. An offset
    // other than 0 counts as an earlier adjustment and is kept unless ignorePrevious is set.
    if (width <= options.minimumWidth || (record.hOffset != 0 && !options.ignorePrevious)) return false;
    // Replaces the old offset instead of adding to it, so repeated runs with ignorePrevious do not
    // pile up shifts.
    record.hOffset = OffsetForWidth(width, options.minimumWidth, options.proportionality);
    return true;
  });
}

ToolSeat MoveSyllablesSeat() {
  return {.utility = kUtilityMoveSyllables,
          .kind = RunKind::MeasureWalk,
          .beginRun = ReadOptions,
          .entryHook = MoveSyllablesEntry};
}

ToolOptionRows MoveSyllablesOptionRows() { return {kUtilityMoveSyllables, kOptionRows}; }
