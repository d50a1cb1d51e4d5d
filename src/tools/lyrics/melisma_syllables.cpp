// Left-align melisma syllables (utility 13), with the melisma rules of
// tools/common/melisma_rules.h.
#include "tools/lyrics/melisma_syllables.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"

namespace {

constexpr CheckRow kIgnorePrevious{"ignorePrevious", 2, u"Ignore previous adjustments?"};
constexpr NumberRow kMinimumWidth{"minimumWidth", 0, u"Minimum width of syllables to modify (2 letters=about 15)"};
constexpr NumberRow kDisplacement{"displacement", 1, u"Additional horizontal displacement"};
constexpr TextRow kTolerated{"tolerated", 3, u"Punctuation marks tolerated"};
// Ordered by the second number each row carries, 0 to 3, which differs from the order the rows are
// declared in above.
constexpr OptionRow kOptionRows[] = {kMinimumWidth, kDisplacement, kIgnorePrevious, kTolerated};

// From this version word on, a melisma syllable is left-aligned.
constexpr uint32_t kLeftAlignVersion = 0x3FFFFFF;

// ReadRules fills this and LeftAlignEntry reads it for every entry with lyrics. The rules hold a
// pointer to texts in the same object, so a copy of the state would still point into the original.
struct MelismaState : TToolState {
  TMelismaRules rules;
  TNSPchanges changes;
  TLyricTexts texts;
};

void ReadRules(TMiscKernel& run) {
  MelismaState& state = run.State<MelismaState>();
  state.texts = TLyricTexts{};
  TMelismaRules& rules = state.rules;
  // The reset has to come before the assignments below; done later it would wipe the texts pointer
  // and the option values.
  rules = TMelismaRules{};
  rules.texts = &state.texts;
  rules.utility = kUtilityLeftAlignMelismas;
  rules.minimumWidth = kMinimumWidth.Value(run.OptionValues);
  rules.displacement = kDisplacement.Value(run.OptionValues);
  rules.ignorePrevious = kIgnorePrevious.Checked(run.OptionValues);
  rules.tolerated = kTolerated.Text(run.OptionValues);
  // The comparison is strict: a version word of 0x3FFFFFF gives false, 0x4000000 is the first to
  // give true.
  rules.leftAlign = Host.FinVersion > kLeftAlignVersion;
}

bool LeftAlignEntry(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  // Entries without the lyrics flag leave here, before the state is touched.
  if ((entry.flags & kEntryHasLyrics) == 0) return false;
  MelismaState& state = run.State<MelismaState>();
  return HandleSyllablesMain(state.rules, step.region.start.staffList, step.slot, step.layer, *step.frame,
                             step.index, entry, state.changes, true);
}

}  // namespace

ToolSeat MelismaSyllablesSeat() {
  return {.utility = kUtilityLeftAlignMelismas,
          .kind = RunKind::MeasureWalk,
          .beginRun = ReadRules,
          .entryHook = LeftAlignEntry};
}

ToolOptionRows MelismaSyllablesOptionRows() { return {kUtilityLeftAlignMelismas, kOptionRows}; }
