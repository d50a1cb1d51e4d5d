// Adjustments, Baselines: the reset pages and the seat of utility 56.
#include "tools/lyrics/lyric_adjustments.h"

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "tools/lyrics/lyric_baselines.h"
#include "tools/common/syllables.h"

namespace {

// Resets chosen offsets and layout settings of syllables, or hands the run to the baseline code.
// BeginAdjustments copies the checks into the run's state first, since both branches of
// RunAdjustments read it. Modes 2 and 3 go to LyricsBaselines; other modes enter MainLoop, where
// ResetEntry passes each entry with lyrics to RemoveLyrics, which works through the chosen lyric
// kinds.
constexpr CheckRow kHorizontal{"horizontal", 0, u"Horizontal lyrics adjustments"};
constexpr CheckRow kVertical{"vertical", 1, u"Vertical lyrics adjustments"};
constexpr CheckRow kAlignment{"alignment", 2, u"Lyrics alignment settings"};
constexpr CheckRow kJustification{"justification", 3, u"Lyrics justification settings"};
constexpr CheckRow kVersesRow{"verses", 24, u"Apply to: verses"};
constexpr CheckRow kChorusesRow{"choruses", 25, u"choruses"};
constexpr CheckRow kSectionsRow{"sections", 26, u"sections"};
constexpr OptionRow kOptionRows[] = {kHorizontal, kVertical, kAlignment, kJustification,
                                     kVersesRow,  kChorusesRow, kSectionsRow};

constexpr int kPageBaselines1 = 2;
constexpr int kPageBaselines2 = 3;

struct AdjustmentsState : TToolState {
  LyricResetOptions options;
};

void BeginAdjustments(TMiscKernel& run) {
  LyricResetOptions& o = run.State<AdjustmentsState>().options;
  o.horizontal = kHorizontal.Checked(run.OptionValues);
  o.vertical = kVertical.Checked(run.OptionValues);
  o.alignment = kAlignment.Checked(run.OptionValues);
  o.justification = kJustification.Checked(run.OptionValues);
  o.verses = kVersesRow.Checked(run.OptionValues);
  o.choruses = kChorusesRow.Checked(run.OptionValues);
  o.sections = kSectionsRow.Checked(run.OptionValues);
}

// Handles one lyric kind. Offsets sit in the assignment record, while alignment and justification
// sit in a separate entry detail found by the same index. The detail is therefore saved here, and
// the offsets are reported through the callback's return value.
void RemoveLyricsDetails(const LyricResetOptions& o, const EXENTRY& entry, bool resetLayout, bool resetOffsets,
                         EXTAG tag) {
  ForEachAssignment(entry.entryNumber, tag, [&](int index, EDTLyricAssign& record) {
    if (resetLayout) {
      EDTLyricEntryDetail layout{};
      // A syllable without a layout detail has nothing to clear, and none is created for it; its
      // offsets are still reset below.
      if (fx_loadentrydetail(kTagLyricEntryDetail, entry.entryNumber, index, &layout, sizeof layout)) {
        // Clears just the justification bits, so alignment survives unless it was chosen too. The
        // cast brings the inverted mask, widened to int by ~, back to 16 bits.
        if (o.justification) layout.layout &= static_cast<uint16_t>(~kLyricLayoutJustification);
        if (o.alignment) layout.layout &= static_cast<uint16_t>(~kLyricLayoutAlignment);
        fx_saveentrydetail(kTagLyricEntryDetail, entry.entryNumber, index, &layout, sizeof layout);
      }
    }
    // False reports the assignment as unchanged, even when its layout detail was saved above.
    if (!resetOffsets) return false;
    // Each axis is reset on its own: with horizontal alone, offsets of 12 and -6 become 0 and -6.
    if (o.horizontal) record.hOffset = 0;
    if (o.vertical) record.vOffset = 0;
    return true;
  });
}

bool ResetEntry(TMiscKernel& run, WalkStep& step) {
  const EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasLyrics) == 0) return false;
  RemoveLyrics(run.State<AdjustmentsState>().options, entry);
  return false;
}

// Pages 2 and 3 set baselines inside the run's mass edit; pages 1 and 4 walk
// the region's entries.
bool RunAdjustments(TMiscKernel& run, int arg) {
  if (run.Mode == kPageBaselines1 || run.Mode == kPageBaselines2) {
    const LyricResetOptions& o = run.State<AdjustmentsState>().options;
    // Just the three lyric kinds are passed on; the four reset checks have no effect on these
    // pages.
    return LyricsBaselines(run, {o.verses, o.choruses, o.sections});
  }
  return run.MainLoop(arg);
}

}  // namespace

// Sorts the four checks into two groups by where the settings are stored, so that horizontal alone
// never loads a layout detail. Without a reset check, or without a chosen lyric kind, nothing is
// touched.
void RemoveLyrics(const LyricResetOptions& o, const EXENTRY& entry) {
  const bool resetLayout = o.alignment || o.justification;
  const bool resetOffsets = o.horizontal || o.vertical;
  if (!resetLayout && !resetOffsets) return;
  if (o.verses) RemoveLyricsDetails(o, entry, resetLayout, resetOffsets, kVerses.assignment);
  if (o.sections) RemoveLyricsDetails(o, entry, resetLayout, resetOffsets, kSections.assignment);
  if (o.choruses) RemoveLyricsDetails(o, entry, resetLayout, resetOffsets, kChoruses.assignment);
}

// OwnRun lets RunAdjustments choose the path; the entry hook serves the pages that go through
// MainLoop.
ToolSeat LyricAdjustmentsSeat() {
  return {.utility = kUtilityLyricsAdjustments,
          .kind = RunKind::OwnRun,
          .beginRun = BeginAdjustments,
          .entryHook = ResetEntry,
          .run = RunAdjustments};
}

ToolOptionRows LyricAdjustmentsOptionRows() { return {kUtilityLyricsAdjustments, kOptionRows}; }
