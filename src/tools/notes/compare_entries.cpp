// Compare Entries: both passes live inside the measure walk; the read pass
// (pass code 3) records, every other pass compares.
#include "tools/notes/compare_entries.h"

#include <vcl.h>

#include <string>

#include "engine/measure_walk.h"
#include "engine/misc_kernel.h"
#include "engine/score_comments.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fx_records.h"
#include "model/text_expressions_2012.h"

namespace {

constexpr int kReadPass = 3;
// Both passes read at most this many, so a fifth articulation takes no part in the comparison.
constexpr int kMaxArticulations = 4;
constexpr int kFirstCommentY = -260;   // EVPU below the top staff line
// Every further word at the same entry goes one step lower: the first stands at -260, the second
// at -320.
constexpr int kCommentStep = 60;
constexpr int kFewerHereStep = 50;     // after "<-FEWER"
constexpr int kTimeSigCommentY = -210;
constexpr int kCommentSize = 12;
constexpr const char* kCommentFont = "Times New Roman";
// Moves the beat count into the upper 16 bits, so beats and beat duration share one int32_t.
constexpr int32_t kBeatsShift = 65536;

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kMark{"mark", 1, u"Mark changes in score:"};
constexpr CheckRow kIgnoreEnharmonics{"ignoreEnharmonics", 2, u"Ignore enharmonics:"};
constexpr CheckRow kIgnoreShownAccidentals{"ignoreShownAccidentals", 3, u"Ignore visibility of accidentals:"};
constexpr CheckRow kIgnoreFrozenAccidentals{"ignoreFrozenAccidentals", 4, u"Ignore whether accidentals are frozen:"};
constexpr CheckRow kIgnoreStems{"ignoreStems", 5, u"Ignore stem directions:"};
constexpr CheckRow kIgnoreAdjustments{"ignoreAdjustments", 6, u"Ignore notehead and acci adjustments:"};
// A new option needs its row here and its line in CompareOptions::Read.
constexpr OptionRow kOptionRows[] = {kMark, kIgnoreEnharmonics, kIgnoreShownAccidentals, kIgnoreFrozenAccidentals,
                                     kIgnoreStems, kIgnoreAdjustments};

// Compare Entries' options, read by field once a run (field 0 is the result list).
struct CompareOptions {
  bool mark = true;
  bool ignoreEnharmonics = false;
  bool ignoreShownAccidentals = false;
  bool ignoreFrozenAccidentals = false;
  bool ignoreStems = false;
  bool ignoreAdjustments = false;

  static CompareOptions Read(const TOptionValues& values) {
    CompareOptions o;
    o.mark = kMark.Checked(values);
    o.ignoreEnharmonics = kIgnoreEnharmonics.Checked(values);
    o.ignoreShownAccidentals = kIgnoreShownAccidentals.Checked(values);
    o.ignoreFrozenAccidentals = kIgnoreFrozenAccidentals.Checked(values);
    o.ignoreStems = kIgnoreStems.Checked(values);
    o.ignoreAdjustments = kIgnoreAdjustments.Checked(values);
    return o;
  }
};

// Kept apart from CompareEntriesState, so that reading the options afresh leaves the recorded
// source alone.
struct CompareOptionsState : TToolState {
  CompareOptions options;
};

void BeginCompare(TMiscKernel& run) {
  run.State<CompareOptionsState>().options = CompareOptions::Read(run.OptionValues);
}

// Only one staff: then the read pass starts a new source, and both passes
// an empty list.
bool PrepareCompare(TMiscKernel& run, WalkStep& step) {
  // Tested before any state is touched: a refused region leaves the recorded source and the list
  // as they were.
  if (step.region.start.slot != step.region.end.slot) {
    _AlertMessage(0, AnsiString("Please select exactly one staff."), AnsiString("Bitte genau ein System markieren."),
                  0, 0);
    return false;
  }
  CompareEntriesState& state = run.State<CompareEntriesState>();
  // Only the read pass clears the source; a compare pass needs what was recorded before it.
  if (step.passCode == kReadPass) {
    state.CompareSource.clear();
    state.CompareTimeSigs.clear();
    TE2012->Load();
  }
  // The cursor runs through the source once per walk, so each walk has to start it at the first
  // record again.
  state.cursor = 0;
  run.ClearList();
  return true;
}

// Two signatures of equal length still differ: 4 beats of 1024 give 263168, 2 beats of 2048 give
// 133120.
int32_t TimeSignatureOf(const EDTMeasureSpec2014& spec) {
  return int32_t{spec.beats} * kBeatsShift + spec.beatDuration;
}

// Writes one comment word at the walk's staff, with the measure's spec
// flagged as holding expressions: the run's spec for the current measure, the
// other measure's own spec for an earlier one.
void Comment(TMiscKernel& run, const WalkStep& step, int measure, int32_t position, int y, const char* word) {
  // With marking off nothing is written, but callers still move their y and so still notice the
  // difference.
  if (!run.State<CompareOptionsState>().options.mark) return;
  if (measure == step.measure) {
    AttachComment(measure, step.staff, position, y, word, kCommentFont, kCommentSize, run.MeasureSpec, 0);
    return;
  }
  EDTMeasureSpec2014 spec{};
  // If the spec can't be loaded, the word is left out.
  if (fx_loadmeasurespec(static_cast<short>(measure), spec))
    AttachComment(measure, step.staff, position, y, word, kCommentFont, kCommentSize, spec, 0);
}

// The time signatures: recorded, or compared with the source's.
void CompareTimeSignature(TMiscKernel& run, WalkStep& step, bool&) {
  CompareEntriesState& state = run.State<CompareEntriesState>();
  const int32_t value = TimeSignatureOf(run.MeasureSpec);
  if (step.passCode == kReadPass) {
    state.CompareTimeSigs.push_back(value);
    return;
  }
  // Counted from the start of the region, so the source may come from other measures: read from 1
  // to 8 and compared with 21 to 28, measure 23 looks up index 2. This relies on the read pass
  // pushing one value per measure, in order.
  const auto index = static_cast<size_t>(step.measure - step.region.start.measure);
  // A measure past the end of the source compares with 0, which no signature with beats in it
  // equals, so it is reported.
  const int32_t source = index < state.CompareTimeSigs.size() ? state.CompareTimeSigs[index] : 0;
  if (value == source) return;
  if (run.State<CompareOptionsState>().options.mark)
    AttachComment(step.measure, 0, 0, kTimeSigCommentY, "!!TIMESIG!!", kCommentFont, kCommentSize, run.MeasureSpec,
                  0);
  step.found = true;
}

// The definition numbers of the entry's articulations, at most four.
int ReadArticulations(const EXENTRY& entry, int16_t (&numbers)[kMaxArticulations]) {
  if ((entry.flags & kEntryHasArticulations) == 0) return 0;
  int count = 0;
  for (; count < kMaxArticulations; ++count) {
    // The assignments are numbered from 0; the first one that fails to load ends the list.
    EDTArticulationAssign assignment{};
    if (!fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, count, &assignment,
                            static_cast<int>(sizeof assignment)))
      break;
    numbers[count] = assignment.definition;
  }
  return count;
}

void Record(TMiscKernel& run, const WalkStep& step) {
  TEntryRecord record;
  // The measure is stored relative to the region, as for the time signatures, so that both passes
  // count alike wherever their regions start.
  record.measureIndex = step.measure - step.region.start.measure;
  record.layer = step.layer;
  record.entry = step.Entry();
  // Articulations are details looked up by entry number and not part of the entry, so their
  // definitions are stored with the record now.
  record.articulationCount = static_cast<uint8_t>(ReadArticulations(record.entry, record.articulations));
  run.State<CompareEntriesState>().CompareSource.push_back(record);
}

bool SameNote(const CompareOptions& options, const EXNOTE& current, const EXNOTE& source, uint16_t concertKey) {
  uint32_t mask = ~uint32_t{0};
  if (options.ignoreFrozenAccidentals) mask &= ~kNoteFreezeAccidental;
  if (options.ignoreShownAccidentals) mask &= ~kNoteShowAccidental;
  // The flags must agree before pitch is looked at; two enharmonic spellings with different
  // remaining flags are still different notes.
  if ((current.flags & mask) != (source.flags & mask)) return false;
  if (current.displacement == source.displacement && current.alteration == source.alteration) return true;
  if (!options.ignoreEnharmonics) return false;
  // Only the current note is respelled, which is enough, as the source may hold either of the two
  // spellings.
  const EXNOTE respelled = EnharmonicSwap(current, concertKey);
  return respelled.displacement == source.displacement && respelled.alteration == source.alteration;
}

bool SameNotes(const CompareOptions& options, const EXENTRY& current, const EXENTRY& source, uint16_t concertKey) {
  if (current.noteCount != source.noteCount) return false;
  // Keeps the loop inside the fixed note array. Two entries without notes compare as equal.
  const int count = current.noteCount < kMaxNotesPerEntry ? current.noteCount : kMaxNotesPerEntry;
  for (int k = 0; k < count; ++k)
    if (!SameNote(options, current.notes[k], source.notes[k], concertKey)) return false;
  return true;
}

bool SameArticulations(const EXENTRY& current, const TEntryRecord& source) {
  int16_t numbers[kMaxArticulations] = {};
  const int count = ReadArticulations(current, numbers);
  if (count != source.articulationCount) return false;
  // Compared in stored order: the same articulations assigned in another order count as a
  // difference.
  for (int k = 0; k < count; ++k)
    if (numbers[k] != source.articulations[k]) return false;
  return true;
}

// The current entry against the source: skipped source records ("FEWER",
// "<-FEWER"), no record left ("MORE"), a record elsewhere ("DIFF"), or the
// differences of the matching record ("EF", "DUR", "ARTIC", "NOTE").
void CompareEntry(TMiscKernel& run, WalkStep& step) {
  CompareEntriesState& state = run.State<CompareEntriesState>();
  const CompareOptions& options = run.State<CompareOptionsState>().options;
  const std::vector<TEntryRecord>& source = state.CompareSource;
  const EXENTRY current = step.Entry();
  const int measureIndex = step.measure - step.region.start.measure;
  int y = kFirstCommentY;

  bool skippedEarlier = false;
  bool skippedHere = false;
  // Passes over source records that lie before the current entry. With source positions 0, 1024,
  // 2048 and current positions 0, 2048, the second entry skips the record at 1024, gets "<-FEWER",
  // and is then compared with the record at 2048.
  while (state.cursor < source.size()) {
    const TEntryRecord& record = source[state.cursor];
    const bool earlierMeasure = record.measureIndex < measureIndex;
    if (!earlierMeasure && !(record.measureIndex == measureIndex && record.entry.position < current.position)) break;
    if (earlierMeasure) {
      const int missing = step.region.start.measure + record.measureIndex;
      step.missingMeasure = missing;
      // While the result list is open, only a record at position 0 writes the word. A missing
      // measure with entries at 0, 1024 and 2048 is thus marked once, at its start, instead of
      // three times.
      if (!(step.results != nullptr && step.results->IsOpen() && record.entry.position != 0)) {
        Comment(run, step, missing, 0, y, "FEWER");
        y -= kCommentStep;
      }
      if (step.results != nullptr) step.results->OpenAt(missing);
      skippedEarlier = true;
    } else {
      skippedHere = true;
    }
    ++state.cursor;
  }
  // Left out when records of earlier measures were skipped too.
  if (skippedHere && !skippedEarlier) {
    Comment(run, step, step.measure, current.position, y, "<-FEWER");
    y -= kFewerHereStep;
  }

  // Must come first, since source[cursor] may only be read while the cursor is inside the source.
  if (state.cursor >= source.size()) {
    Comment(run, step, step.measure, current.position, y, "MORE");
    y -= kCommentStep;
  } else if (const TEntryRecord& record = source[state.cursor];
             record.measureIndex != measureIndex || record.entry.position != current.position) {
    // The record lies after the current entry, so the cursor stays and the record waits. With the
    // source at 0, 2048 and the staff at 0, 1024, 2048, the entry at 1024 gets "DIFF" and the one
    // at 2048 finds its match.
    Comment(run, step, step.measure, current.position, y, "DIFF");
    y -= kCommentStep;
  } else {
    // Copies, because the ignored flags are cleared on both sides and the recorded source must
    // stay whole.
    EXENTRY mine = current;
    EXENTRY theirs = record.entry;
    if (options.ignoreStems) {
      mine.flags &= ~kEntryStemUp;
      theirs.flags &= ~kEntryStemUp;
    }
    if (options.ignoreAdjustments) {
      mine.flags &= ~kEntryHasNoteDetails;
      theirs.flags &= ~kEntryHasNoteDetails;
    }
    auto differs = [&](const char* word) {
      Comment(run, step, step.measure, current.position, y, word);
      y -= kCommentStep;
    };
    // The flags include the one for articulations, so an entry that lost all of them can get both
    // "EF" and "ARTIC".
    if (mine.flags != theirs.flags) differs("EF");
    if (mine.actualDuration != theirs.actualDuration || mine.duration != theirs.duration) differs("DUR");
    // Articulations are looked at only when the notes agree, so an entry gets one of these two
    // words at most.
    if (!SameNotes(options, mine, theirs, step.concertKey))
      differs("NOTE");
    else if (!SameArticulations(current, record))
      differs("ARTIC");
    ++state.cursor;
  }
  // Each reported word has moved y, whether or not it was written into the score, so a changed y
  // means a difference was found.
  if (y != kFirstCommentY) step.found = true;
}

bool CompareEntriesHook(TMiscKernel& run, WalkStep& step) {
  if (step.passCode == kReadPass)
    Record(run, step);
  else
    CompareEntry(run, step);
  return false;
}

bool ListsWhenComparing(int passCode) { return passCode != kReadPass; }

void EndCompare(TMiscKernel& run, WalkStep& step) {
  const CompareEntriesState& state = run.State<CompareEntriesState>();
  if (step.passCode == kReadPass) {
    run.ListAdd("Data has been read.");
    return;
  }
  // CompareEntry passes over records only when it meets a later entry; source records after the
  // last entry of the staff are noticed only here.
  if (state.cursor < state.CompareSource.size()) run.ListAdd("Source is larger!");
  if (run.ResultLines == 0) run.ListAdd("No changes detected.");
}

}  // namespace

// The options are read in beginRun because the later hooks take them from the run's state. The
// concert key of the step is what SameNote hands to EnharmonicSwap.
ToolSeat CompareEntriesSeat() {
  return {.utility = kUtilityCompareEntries,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginCompare,
          .fullTextExpressionReload = true,
          .needsKeys = true,
          .prepareWalk = PrepareCompare,
          .measureStep = CompareTimeSignature,
          .entryHook = CompareEntriesHook,
          .resultLines = ListsWhenComparing,
          .epilogue = EndCompare};
}

ToolOptionRows CompareEntriesOptionRows() { return {kUtilityCompareEntries, kOptionRows}; }
