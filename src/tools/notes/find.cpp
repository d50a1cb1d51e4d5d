// Find: marks the measures of the walk that hold what the user looks for;
// the walk lists them as result lines ("meas 3-5").
#include "tools/notes/find.h"

#include <vcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/regions.h"
#include "host/score_expression_wrap.h"
#include "host/staff_lists.h"
#include "textexpr/text_expressions.h"
#include "tools/common/syllables.h"

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kEveryEntry{"everyEntry", 1, u"All measures with entries?"};
constexpr CheckRow kEnharmonicOddities{"enharmonicOddities", 2, u"Enharmonic oddities"};
constexpr TextRow kExpressionText{"expressionText", 3, u"Find text expressions:"};
constexpr CheckRow kMusicFontOnly{"musicFontOnly", 4, u"Must be music font"};
constexpr TextRow kSyllable{"syllable", 5, u"Find syllable:"};
constexpr OptionRow kOptionRows[] = {kEveryEntry, kEnharmonicOddities, kExpressionText, kMusicFontOnly, kSyllable};

// Find's options, read by field once a run (field 0 is the result list).
struct FindOptions {
  bool everyEntry = false;
  bool enharmonicOddities = false;
  std::string expressionText;
  bool musicFontOnly = false;
  std::string syllable;             // upper-cased when the walk starts

  static FindOptions Read(const TOptionValues& values) {
    FindOptions options;
    options.everyEntry = kEveryEntry.Checked(values);
    options.enharmonicOddities = kEnharmonicOddities.Checked(values);
    options.expressionText = kExpressionText.Text(values);
    options.musicFontOnly = kMusicFontOnly.Checked(values);
    options.syllable = kSyllable.Text(values);
    return options;
  }
};

struct FindState : TToolState {
  FindOptions options;
  // Whether each definition (by number - 1) holds the text looked for:
  // answered once a run, at the first expression that uses it.
  enum class Match : int8_t { Unknown, No, Yes };
  std::vector<Match> matches;
};

std::string UpperCase(const std::string& text) { return AnsiString(text).UpperCase().str(); }

void BeginFind(TMiscKernel& run) {
  FindState& state = run.State<FindState>();
  state.options = FindOptions::Read(run.OptionValues);
  state.matches.clear();
}

// A new search: an empty list, and the syllable upper-cased in the option
// itself, as the search compares it.
bool PrepareFind(TMiscKernel& run, WalkStep&) {
  run.ClearList();
  std::string& syllable = kSyllable.Text(run.OptionValues);
  syllable = UpperCase(syllable);
  run.State<FindState>().options.syllable = syllable;
  return true;
}

// Whether the definition's text holds the text looked for: in a music font
// and case-sensitive with "Must be music font", else in any case.
bool TextMatches(const FindOptions& options, const TTxtExprRec& rec) {
  if (options.musicFontOnly)
    return rec.musicFont != 0 && rec.Text().find(options.expressionText) != std::string::npos;
  return UpperCase(rec.Text()).find(UpperCase(options.expressionText)) != std::string::npos;
}

// The same, asked once a run per definition: the definitions do not change
// while Find walks.
bool DefinitionMatches(FindState& state, int definition) {
  if (definition < 1 || definition > TE->Count()) return false;
  const auto at = static_cast<size_t>(definition - 1);
  using Match = FindState::Match;
  const auto count = static_cast<size_t>(TE->Count());
  if (state.matches.size() != count) state.matches.assign(count, Match::Unknown);
  if (state.matches[at] == Match::Unknown)
    state.matches[at] = TextMatches(state.options, *TE->Get(definition - 1)) ? Match::Yes : Match::No;
  return state.matches[at] == Match::Yes;
}

// Whether the expression shows on one of the region's staves.
bool ShownInRegion(const EDTScoreExpressionWrap& expression, const EREGION& region) {
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
    const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
    if ((expression.flags & kExprOneStaff) != 0) {
      if (expression.staff == staff) return true;
    } else if (expression.staff == 0 || InstInLists(staff, expression.staff, Runs.inscore, Runs.inpart) > 0) {
      return true;
    }
  }
  return false;
}

// The measure's text expressions, before its staves: the first one with the
// text on a staff of the region marks the measure.
void SearchMeasureExpressions(TMiscKernel& run, WalkStep& step) {
  FindState& state = run.State<FindState>();
  if (state.options.expressionText.empty()) return;
  EDTScoreExpressionWrap expression{};
  for (int inci = 0; expression.fxload(step.measure, inci); ++inci) {
    if ((expression.flags & kExprShape) != 0) continue;
    if (!InRegion(step.measure, expression.getedu(), step.region, 0)) continue;
    if (!DefinitionMatches(state, expression.definition)) continue;
    if (ShownInRegion(expression, step.region)) {
      step.found = true;
      return;
    }
  }
}

// Two notes in a row written on different letters at the same pitch: the
// entry at `at` and the one before it in the frame.
bool EnharmonicOddity(const EXTGF2005a& frame, int at, uint16_t concertKey) {
  if (at < 1) return false;
  const EXENTRY& entry = frame.entries[at];
  const EXENTRY& previous = frame.entries[at - 1];
  if (previous.flags == 0) return false;
  // A rest's note slots hold no pitch to compare with.
  if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) return false;
  if ((previous.flags & kEntryHasNotes) == 0 || previous.noteCount < 1) return false;
  const EXNOTE& note = entry.notes[0];
  const EXNOTE& before = previous.notes[0];
  return note.displacement != before.displacement &&
         FX_NoteToMidi(&note, concertKey, kVersionCurrent) == FX_NoteToMidi(&before, concertKey, kVersionCurrent);
}

// The frame's entries within the staff's limits, searched in one pass: any
// entry with "All measures with entries?", an enharmonic oddity, a syllable
// (the first one found ends the frame's search).
bool SearchFrame(TMiscKernel& run, WalkStep& step) {
  const FindOptions& options = run.State<FindState>().options;
  if (!options.everyEntry && !options.enharmonicOddities && options.syllable.empty()) return false;
  const EXTGF2005a& frame = *step.frame;
  for (int at = 0; at < frame.entryCount; ++at) {
    const EXENTRY& entry = frame.entries[at];
    if (entry.position < step.lo || entry.position > step.hi) continue;
    if (options.everyEntry) {
      step.found = true;
      return false;
    }
    if (options.enharmonicOddities && EnharmonicOddity(frame, at, step.concertKey)) step.found = true;
    if (!options.syllable.empty()) {
      for (const LyricKind& kind : kLyricKinds)
        if (EntryHasSyllable(step.measure, entry, kind.assignment, kind.text, options.syllable)) {
          step.found = true;
          return false;
        }
    }
  }
  return false;
}

bool ResultLinesInEveryPass(int) { return true; }

void EndFind(TMiscKernel& run, WalkStep&) {
  if (run.ResultLines == 0) run.ListAdd("Nothing found.");
}

}  // namespace

ToolSeat FindSeat() {
  return {.utility = kUtilityFind,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginFind,
          .fullTextExpressionReload = true,
          .needsSortKeys = true,
          .loadsScoreLists = true,
          .needsKeys = true,
          .prepareWalk = PrepareFind,
          .measureStart = SearchMeasureExpressions,
          .frameStart = SearchFrame,
          .resultLines = ResultLinesInEveryPass,
          .epilogue = EndFind};
}

ToolOptionRows FindOptionRows() { return {kUtilityFind, kOptionRows}; }
