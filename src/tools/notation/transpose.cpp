// Transpose: every note of an entry moves by an interval and whole octaves, or
// gets a moved copy beside it.
#include "tools/notation/transpose.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "engine/misc_kernel.h"
#include "engine/tool_seat.h"
#include "forms/utility_ids.h"

namespace {

// Semitones above the tonic for the seven scale steps. iTranspose also reads it as the size of an
// interval: two steps give 4, a major third.
constexpr std::array<int, 7> kMajorScale = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kNaturalMinorScale = {0, 2, 3, 5, 7, 8, 10};
constexpr int kStepsPerOctave = 7;
constexpr int kSemitonesPerOctave = 12;
constexpr int kModeMinor = 1;
// Quarter-tone correction settles within three passes for every alteration it
// is meant for; beyond that it would swing between two spellings.
constexpr int kMaxCorrectionPasses = 4;
// Applies only when iTranspose runs with factor 2; with factor 1 an alteration of any size is
// accepted.
constexpr int kAlterationLimit = 3;

// Transpose's options, read by field once a run.
struct TransposeOptions {
  std::string interval;           // 0 "Transpose notes by (ex. -maj3,+dia3,+4,-aug5,+min7):"; empty: octaves only
  int plusOctaves = 0;            // 1 "Plus Octaves:"
  bool preserveOriginal = false;  // 2: add the moved note beside the old one
  bool fixQuartertones = false;   // 3: correct quarter-tone alterations (editable keys)

  static TransposeOptions Read(const TData (&values)[30]) {
    TransposeOptions options;
    options.interval = values[0].Text;
    options.plusOctaves = values[1].Value;
    options.preserveOriginal = values[2].Value != 0;
    options.fixQuartertones = values[3].Value != 0;
    return options;
  }
};

struct TransposeState : TToolState {
  TransposeOptions options;
};

// The text as a whole signed decimal number; 0 when it is not one.
int ReadWholeNumber(const std::string& text) {
  // from_chars takes a leading minus but not a plus, so the plus is skipped by hand. Anything left
  // after the digits, even a space, makes the result 0.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return 0;
  return value;
}

}  // namespace

// Semitones from the tonic of a scale step plus its alteration. The step is first folded into 0 to
// 6 so it can index the table, 12 semitones a turn: step -1 in major becomes step 6 an octave
// down, 11 - 12 = -1, and step 9 becomes 4 + 12 = 16.
int ChromaticPitch(int step, int alteration, bool minorKey) {
  const auto& scale = minorKey ? kNaturalMinorScale : kMajorScale;
  int octaveSemitones = 0;
  while (step < 0) {
    step += kStepsPerOctave;
    octaveSemitones -= kSemitonesPerOctave;
  }
  while (step >= kStepsPerOctave) {
    step -= kStepsPerOctave;
    octaveSemitones += kSemitonesPerOctave;
  }
  return scale[static_cast<size_t>(step)] + octaveSemitones + alteration;
}

// Moves a step and its alteration by an interval text made of an optional keyword and a signed
// number. False means the text was refused or no spelling settled; the moved values are written
// only at the end, on success.
bool iTranspose(int& step, int& alteration, const std::string& interval, bool normalise, int factor,
                bool minorKey) {
  // Values 8 to 15 stand for negative alterations in four bits: 15 becomes -1.
  if (alteration > 7) alteration -= 16;

  enum Keyword { kDia, kMaj, kMin, kAug, kDim, kKeywordCount };
  static constexpr const char* kKeywords[kKeywordCount] = {"dia", "maj", "min", "aug", "dim"};
  bool given[kKeywordCount] = {};
  int keywordsGiven = 0;
  std::string rest = interval;
  for (int k = 0; k < kKeywordCount; ++k) {
    const size_t at = rest.find(kKeywords[k]);
    if (at == std::string::npos) continue;
    // Each keyword has three letters, and cutting it out joins the sign to the number: "-maj3"
    // leaves "-3".
    rest.erase(at, 3);
    given[k] = true;
    ++keywordsGiven;
  }
  if (keywordsGiven > 1) return false;

  const int number = ReadWholeNumber(rest);
  if (number == 0) return false;
  // Interval numbers count the starting note, so 3 moves two steps and -3 moves minus two, while 1
  // and -1 both give 0.
  const int distance = number > 0 ? number - 1 : number + 1;
  const int intervalClass = std::abs(distance) % kStepsPerOctave;
  // Division rounds towards zero, so the octaves keep the sign of the distance: -10 gives distance
  // -9, which is class 2 and -1 octave.
  const int octaves = distance / kStepsPerOctave;

  int newStep = step;
  int newAlteration = alteration;
  // A diatonic move stays within the key: only the step changes and the alteration is kept.
  if (given[kDia]) {
    newStep += distance;
  } else {
    int semitones = kMajorScale[static_cast<size_t>(intervalClass)];
    // Unisons, fourths, fifths and their octave compounds have no major or minor form, so "maj5"
    // is refused.
    const bool perfect = intervalClass == 0 || semitones == 5 || semitones == 7;
    if (perfect) {
      if (given[kMaj] || given[kMin]) return false;
      semitones += (given[kAug] ? 1 : 0) - (given[kDim] ? 1 : 0);
    } else {
      // The table holds the major size, so diminished is two semitones less: dim7 is 11 - 2 = 9.
      semitones += (given[kAug] ? 1 : 0) - (given[kMin] ? 1 : 0) - (given[kDim] ? 2 : 0);
    }
    int target = ChromaticPitch(step, alteration, minorKey) + kSemitonesPerOctave * octaves;
    // At distance 0 the number no longer tells the direction, so the minus is looked for in the
    // text: "-aug1" lowers by a semitone.
    if (distance > 0 || (distance == 0 && rest.find('-') == std::string::npos))
      target += semitones;
    else
      target -= semitones;

    newStep += distance;
    bool settled = false;
    for (int pass = 0; pass < kMaxCorrectionPasses && !settled; ++pass) {
      // The alteration absorbs what the new step misses. For "-maj3" from step 0 in major the
      // target is -4 and step -2 sounds -3, so the alteration becomes -1.
      newAlteration += (target - ChromaticPitch(newStep, newAlteration, minorKey)) * factor;
      // With factor 1 the first pass hits the target exactly. With factor 2 a result outside -3 to
      // 3 is respelled on a neighbouring step and measured again.
      if (factor == 1 || (newAlteration >= -kAlterationLimit && newAlteration <= kAlterationLimit)) {
        settled = true;
        break;
      }
      while (newAlteration < -kAlterationLimit) {
        newAlteration += 2;
        --newStep;
      }
      while (newAlteration > kAlterationLimit) {
        newAlteration -= 2;
        ++newStep;
      }
    }
    if (!settled) return false;
  }
  // Folding drops the octave, which is why Transpose passes false here.
  if (normalise) {
    while (newStep < 0) newStep += kStepsPerOctave;
    while (newStep >= kStepsPerOctave) newStep -= kStepsPerOctave;
  }
  step = newStep;
  alteration = newAlteration;
  return true;
}

namespace {

void BeginTranspose(TMiscKernel& run) { run.State<TransposeState>().options = TransposeOptions::Read(run.OptionValues); }

}  // namespace

bool Transpose(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasNotes) == 0) return false;
  // Taken before the loop because added copies raise noteCount; without it the copies would be
  // transposed in their turn.
  const int arrived = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
  if (arrived <= 0) return false;
  const TransposeOptions& options = run.State<TransposeState>().options;
  const uint16_t concertKey = step.concertKey;
  const bool minorKey = IsStandardKey(concertKey) && GetLinearKeyMode(concertKey) == kModeMinor;
  const int factor = IsEditableKey(concertKey) && options.fixQuartertones ? 2 : 1;
  const int octaveSteps = kStepsPerOctave * options.plusOctaves;

  for (int k = 0; k < arrived; ++k) {
    EXNOTE& note = entry.notes[k];
    int noteStep = note.displacement;
    int alteration = note.alteration;
    // A refused interval leaves noteStep as it was, and the octaves below still apply.
    if (!options.interval.empty()) iTranspose(noteStep, alteration, options.interval, false, factor, minorKey);
    const auto displacement = static_cast<int16_t>(noteStep + octaveSteps);
    // In a full entry there is no room for a copy, so the note itself is moved.
    if (options.preserveOriginal && entry.noteCount < kMaxNotesPerEntry) {
      EXNOTE copy = note;
      copy.displacement = displacement;
      copy.alteration = static_cast<int16_t>(alteration);
      // The copy must not carry the ID of the note it was taken from.
      copy.noteID = 0;
      entry.notes[entry.noteCount] = copy;
      entry.noteCount = static_cast<int16_t>(entry.noteCount + 1);
    } else {
      note.displacement = displacement;
      note.alteration = static_cast<int16_t>(alteration);
    }
  }
  entry.flags2 |= kEntry2CheckAccidentals;
  return true;
}

ToolSeat TransposeSeat() {
  return {.utility = kUtilityTranspose,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginTranspose,
          .needsKeys = true,
          .entryHook = Transpose};
}
