// Transpose: every note of an entry moves by an interval and whole octaves, or
// gets a moved copy beside it.
#include "tools/notes/transpose.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/messages.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"

namespace {

constexpr std::array<int, 7> kMajorScale = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kNaturalMinorScale = {0, 2, 3, 5, 7, 8, 10};
constexpr int kStepsPerOctave = 7;
constexpr int kSemitonesPerOctave = 12;
constexpr int kModeMinor = 1;
// Quarter-tone correction settles within three passes for every alteration it
// is meant for; beyond that it would swing between two spellings.
constexpr int kMaxCorrectionPasses = 4;
constexpr int kAlterationLimit = 3;
// A note's step is a 16-bit number: an interval of more diatonic steps than
// that range spans moves every note out of it, so longer numbers are refused
// before any arithmetic.
constexpr int64_t kMinNoteStep = std::numeric_limits<int16_t>::min();
constexpr int64_t kMaxNoteStep = std::numeric_limits<int16_t>::max();
constexpr int kMaxIntervalNumber = static_cast<int>(kMaxNoteStep - kMinNoteStep + 1);

// The rows of its options dialog that it reads, by name.
constexpr TextRow kInterval{"interval", 0, u"Transpose notes by (ex. -maj3,+dia3,+4,-aug5,+min7)"};
constexpr NumberRow kPlusOctaves{"plusOctaves", 1, u"Plus Octaves"};
constexpr CheckRow kPreserveOriginal{"preserveOriginal", 2, u"Preserve Original Notes"};
constexpr CheckRow kFixQuartertones{"fixQuartertones", 3, u"Fix Quartertones"};
constexpr OptionRow kOptionRows[] = {kInterval, kPlusOctaves, kPreserveOriginal, kFixQuartertones};

// Transpose's options, read by field once a run.
struct TransposeOptions {
  std::string interval;           // empty: octaves only
  int plusOctaves = 0;
  bool preserveOriginal = false;  // add the moved note beside the old one
  bool fixQuartertones = false;   // correct quarter-tone alterations (editable keys)

  static TransposeOptions Read(const TOptionValues& values) {
    TransposeOptions options;
    options.interval = kInterval.Text(values);
    options.plusOctaves = kPlusOctaves.Value(values);
    options.preserveOriginal = kPreserveOriginal.Checked(values);
    options.fixQuartertones = kFixQuartertones.Checked(values);
    return options;
  }
};

// Below every key word.
constexpr int32_t kNoKey = -1;

struct TransposeState : TToolState {
  TransposeOptions options;
  std::optional<TInterval> interval;  // the interval text read once a run; none when malformed
  std::optional<TIntervalMoves> moves;  // the interval's moves, each worked out once a run
  // The concert key of the last entry (kNoKey before the first), and the moves under it.
  int32_t key = kNoKey;
  std::optional<TIntervalMoves::InKey> inKey;
  int octaveSteps = 0;      // the octaves added, in steps
  bool byInterval = false;  // the interval text is not empty
};

// The text as a whole signed decimal number; 0 when it is not one, or when it
// is larger than any interval a note can move by.
int ReadWholeNumber(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return 0;
  if (value > kMaxIntervalNumber || value < -kMaxIntervalNumber) return 0;
  return value;
}

bool IsDigitAt(const std::string& text, size_t at) {
  return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0;
}

// Semitones of (step, alteration) in 64 bits, so that no step or alteration a
// caller passes can overflow.
int64_t WideChromaticPitch(int64_t step, int64_t alteration, bool minorKey) {
  const auto& scale = minorKey ? kNaturalMinorScale : kMajorScale;
  const int64_t octaves = (step >= 0 ? step : step - (kStepsPerOctave - 1)) / kStepsPerOctave;  // floor
  const int64_t degree = step - octaves * kStepsPerOctave;
  return scale[static_cast<size_t>(degree)] + octaves * kSemitonesPerOctave + alteration;
}

}  // namespace

int ChromaticPitch(int step, int alteration, bool minorKey) {
  return static_cast<int>(WideChromaticPitch(step, alteration, minorKey));
}

std::optional<TInterval> ReadInterval(const std::string& text) {
  enum Keyword { kDia, kMaj, kMin, kAug, kDim, kKeywordCount };
  static constexpr const char* kKeywords[kKeywordCount] = {"dia", "maj", "min", "aug", "dim"};
  bool given[kKeywordCount] = {};
  int keywordsGiven = 0;
  std::string rest = text;
  for (int k = 0; k < kKeywordCount; ++k) {
    const size_t at = rest.find(kKeywords[k]);
    if (at == std::string::npos) continue;
    // A keyword inside the number ("20aug3") would join its digits.
    if (at > 0 && IsDigitAt(rest, at - 1) && IsDigitAt(rest, at + 3)) return std::nullopt;
    rest.erase(at, 3);
    given[k] = true;
    ++keywordsGiven;
  }
  if (keywordsGiven > 1) return std::nullopt;

  const int number = ReadWholeNumber(rest);
  if (number == 0) return std::nullopt;
  TInterval interval;
  interval.distance = number > 0 ? number - 1 : number + 1;
  interval.diatonic = given[kDia];
  if (interval.diatonic) return interval;

  const int intervalClass = std::abs(interval.distance) % kStepsPerOctave;
  int semitones = kMajorScale[static_cast<size_t>(intervalClass)];
  const bool perfect = intervalClass == 0 || semitones == 5 || semitones == 7;
  if (perfect) {
    if (given[kMaj] || given[kMin]) return std::nullopt;
    semitones += (given[kAug] ? 1 : 0) - (given[kDim] ? 1 : 0);
  } else {
    semitones += (given[kAug] ? 1 : 0) - (given[kMin] ? 1 : 0) - (given[kDim] ? 2 : 0);
  }
  const bool up = interval.distance > 0 || (interval.distance == 0 && rest.find('-') == std::string::npos);
  interval.semitones = up ? semitones : -semitones;
  return interval;
}

bool MoveByInterval(int& step, int& alteration, const TInterval& interval, bool normalise, int factor,
                    bool minorKey) {
  int64_t newStep = step;
  int64_t newAlteration = alteration;
  if (interval.diatonic) {
    newStep += interval.distance;
  } else {
    const int octaves = interval.distance / kStepsPerOctave;
    const int64_t target = WideChromaticPitch(step, alteration, minorKey) +
                           int64_t{kSemitonesPerOctave} * octaves + interval.semitones;
    newStep += interval.distance;
    bool settled = false;
    for (int pass = 0; pass < kMaxCorrectionPasses && !settled; ++pass) {
      newAlteration += (target - WideChromaticPitch(newStep, newAlteration, minorKey)) * factor;
      if (factor == 1 || (newAlteration >= -kAlterationLimit && newAlteration <= kAlterationLimit)) {
        settled = true;
        break;
      }
      // Two quarter tones more and one step down, as often as it takes (and
      // the other way round).
      if (newAlteration < -kAlterationLimit) {
        const int64_t moves = (-kAlterationLimit - newAlteration + 1) / 2;
        newAlteration += 2 * moves;
        newStep -= moves;
      }
      if (newAlteration > kAlterationLimit) {
        const int64_t moves = (newAlteration - kAlterationLimit + 1) / 2;
        newAlteration -= 2 * moves;
        newStep += moves;
      }
    }
    if (!settled) return false;
  }
  if (normalise) {
    const int64_t octavesAway = (newStep >= 0 ? newStep : newStep - (kStepsPerOctave - 1)) / kStepsPerOctave;
    newStep -= octavesAway * kStepsPerOctave;
  }
  // A pitch no note can hold: the interval fails like a malformed one.
  if (newStep < kMinNoteStep || newStep > kMaxNoteStep) return false;
  if (newAlteration < kMinNoteAlteration || newAlteration > kMaxNoteAlteration) return false;
  step = static_cast<int>(newStep);
  alteration = static_cast<int>(newAlteration);
  return true;
}

TIntervalMoves::TIntervalMoves(const TInterval& interval) : interval_(interval), kept_(kRowSize * 2 * 2) {}

TIntervalMoves::Kept TIntervalMoves::WorkOut(int step, int alteration, bool minorKey, int factor) const {
  if (!MoveByInterval(step, alteration, interval_, false, factor, minorKey)) return {0, 0, Outcome::Fails};
  // A move that succeeds gives a pitch a note holds: a 16-bit step and an
  // alteration within -8..7.
  return {static_cast<int16_t>(step), static_cast<int8_t>(alteration), Outcome::Moves};
}

bool iTranspose(int& step, int& alteration, const std::string& interval, bool normalise, int factor,
                bool minorKey) {
  if (alteration > 7) alteration -= 16;
  const std::optional<TInterval> read = ReadInterval(interval);
  return read.has_value() && MoveByInterval(step, alteration, *read, normalise, factor, minorKey);
}

namespace {

void BeginTranspose(TMiscKernel& run) {
  TransposeState& state = run.State<TransposeState>();
  state.options = TransposeOptions::Read(run.OptionValues);
  state.interval = ReadInterval(state.options.interval);
  // The moves under the last key point into the table of the last run: both
  // go, and the first entry of this run picks its key again.
  state.key = kNoKey;
  state.inKey.reset();
  state.moves.reset();
  if (state.interval) state.moves.emplace(*state.interval);
  state.octaveSteps = kStepsPerOctave * state.options.plusOctaves;
  state.byInterval = !state.options.interval.empty();
}

// An interval text that does not read as an interval refuses the run before
// any note moves (the octaves included), and the user is told why.
bool PrepareTranspose(TMiscKernel& run, WalkStep&) {
  const TransposeState& state = run.State<TransposeState>();
  if (state.options.interval.empty() || state.interval.has_value()) return true;
  const std::string& text = state.options.interval;
  _AlertMessage(0,
                AnsiString(("The interval \"" + text +
                            "\" cannot be used. Examples: -maj3, +dia3, +4, -aug5, +min7. Nothing was changed.")
                               .c_str()),
                AnsiString(("Das Intervall \"" + text +
                            "\" kann nicht verwendet werden. Beispiele: -maj3, +dia3, +4, -aug5, +min7. Es wurde "
                            "nichts ver\xE4ndert.")
                               .c_str()),
                0, 0);
  return false;
}

}  // namespace

namespace {

// The moves under the concert key of the entry at hand, when it is not the
// last entry's.
void UseKey(TransposeState& state, uint16_t concertKey) {
  state.key = concertKey;
  const bool minorKey = IsStandardKey(concertKey) && GetLinearKeyMode(concertKey) == kModeMinor;
  const int factor = IsEditableKey(concertKey) && state.options.fixQuartertones ? 2 : 1;
  if (state.moves) state.inKey = state.moves->ForKey(minorKey, factor);
}

// Moves `count` notes by the interval (when there is one) and the octaves in
// place. A note the interval cannot carry (out of the pitches a note holds)
// stays as it is, octaves and all; so does a note the octaves would carry out
// of the steps a note holds.
void MoveNotes(const TransposeState& state, EXNOTE* notes, int count) {
  const int octaveSteps = state.octaveSteps;
  EXNOTE* const end = notes + count;
  if (!state.byInterval) {
    for (EXNOTE* note = notes; note != end; ++note) {
      const int moved = note->displacement + octaveSteps;
      if (moved >= kMinNoteStep && moved <= kMaxNoteStep) note->displacement = static_cast<int16_t>(moved);
    }
    return;
  }
  // A malformed interval refuses the run before the walk; should one come
  // here all the same, no note moves.
  if (!state.inKey) return;
  const TIntervalMoves::InKey moves = *state.inKey;  // a copy, kept at hand through the loop
  for (EXNOTE* note = notes; note != end; ++note) {
    int noteStep = note->displacement;
    int alteration = note->alteration;
    if (alteration > 7) alteration -= 16;  // stored alterations 8..15 are -8..-1
    if (!moves.Move(noteStep, alteration)) continue;
    const int moved = noteStep + octaveSteps;
    if (moved < kMinNoteStep || moved > kMaxNoteStep) continue;
    note->displacement = static_cast<int16_t>(moved);
    note->alteration = static_cast<int16_t>(alteration);
  }
}

// The same with Preserve Original Notes: each moved note is added beside the
// old one while the entry has room, else the note itself moves.
void AddMovedNotes(const TransposeState& state, EXENTRY& entry, int arrived) {
  const int octaveSteps = state.octaveSteps;
  for (int k = 0; k < arrived; ++k) {
    EXNOTE& note = entry.notes[k];
    int noteStep = note.displacement;
    int alteration = note.alteration;
    if (state.byInterval) {
      if (alteration > 7) alteration -= 16;
      if (!state.inKey || !state.inKey->Move(noteStep, alteration)) continue;
    }
    if (noteStep + octaveSteps < kMinNoteStep || noteStep + octaveSteps > kMaxNoteStep) continue;
    const auto displacement = static_cast<int16_t>(noteStep + octaveSteps);
    if (entry.noteCount < kMaxNotesPerEntry) {
      EXNOTE copy = note;
      copy.displacement = displacement;
      copy.alteration = static_cast<int16_t>(alteration);
      copy.noteID = 0;
      entry.notes[entry.noteCount] = copy;
      entry.noteCount = static_cast<int16_t>(entry.noteCount + 1);
    } else {
      note.displacement = displacement;
      note.alteration = static_cast<int16_t>(alteration);
    }
  }
}

}  // namespace

bool Transpose(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasNotes) == 0) return false;
  const int arrived = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
  if (arrived <= 0) return false;
  TransposeState& state = run.State<TransposeState>();
  if (state.key != step.concertKey) UseKey(state, step.concertKey);
  if (state.options.preserveOriginal)
    AddMovedNotes(state, entry, arrived);
  else
    MoveNotes(state, entry.notes, arrived);
  entry.flags2 |= kEntry2CheckAccidentals;
  return true;
}

ToolSeat TransposeSeat() {
  return {.utility = kUtilityTranspose,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginTranspose,
          .needsKeys = true,
          .prepareWalk = PrepareTranspose,
          .entryHook = Transpose,
          .noteEntriesOnly = true};
}

ToolOptionRows TransposeOptionRows() { return {kUtilityTranspose, kOptionRows}; }
