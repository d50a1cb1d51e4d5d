/*
 * Compares each note, as the user sees it, with up to five pairs of note names and rewrites the
 * ones that match. ReadShownPitch turns the stored, key-relative note into steps from middle C and
 * an accidental, which is the form NameToTCD and NameToAlt give for a name. The hook then carries
 * the new name back into the stored form by the offset between the two and picks the octave
 * closest to the old pitch. BeginReplacePitches must have filled the run's state before the first
 * entry arrives.
 */
#include "tools/notes/replace_pitches.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "tools/notes/transpose.h"

namespace {

constexpr int kPairs = 5;
constexpr int kTenOctaves = 70;        // keeps letter arithmetic on positive numbers
constexpr int kStepsPerOctave = 7;
constexpr int kNearestOctave = 6;      // semitones a replacement may land from the old pitch
constexpr uint16_t kKeyC = 0;
constexpr int kModeMinor = 1;

// The rows of its options dialog that it reads, by name: five pairs of note
// names, a pitch and what it becomes.
constexpr NoteNameRow kFrom[kPairs] = {{"from1", 0, u"Change:"}, {"from2", 2, u"and:"}, {"from3", 4, u"and:"},
                                       {"from4", 6, u"and:"}, {"from5", 8, u"and:"}};
// The numbers interleave with those of kFrom: pair i, counted from 0, has its old name at 2i and
// its new one at 2i + 1, the order kOptionRows keeps.
constexpr NoteNameRow kTo[kPairs] = {{"to1", 1, u"into:"}, {"to2", 3, u"into:"}, {"to3", 5, u"into:"},
                                     {"to4", 7, u"into:"}, {"to5", 9, u"into:"}};
constexpr OptionRow kOptionRows[] = {kFrom[0], kTo[0], kFrom[1], kTo[1], kFrom[2],
                                     kTo[2],   kFrom[3], kTo[3], kFrom[4], kTo[4]};

// Replace Pitches' options, read by field once a run.
struct ReplacePitchesOptions {
  struct Pair {
    std::string from;
    std::string to;
  };
  std::array<Pair, kPairs> pairs;

  static ReplacePitchesOptions Read(const TOptionValues& values) {
    ReplacePitchesOptions options;
    for (int pair = 0; pair < kPairs; ++pair)
      options.pairs[static_cast<size_t>(pair)] = {kFrom[pair].Text(values), kTo[pair].Text(values)};
    return options;
  }
};

struct ReplacePitchesState : TToolState {
  ReplacePitchesOptions options;
};

void BeginReplacePitches(TMiscKernel& run) {
  run.State<ReplacePitchesState>().options = ReplacePitchesOptions::Read(run.OptionValues);
}

// Unlike %, never negative for positive b: Mod(-1, 7) is 6, so a B below middle C still counts as
// B.
int Mod(int a, int b) { return ((a % b) + b) % b; }

// Under kKeyC the displacement counts from middle C and the alteration is the accidental itself.
int Midi(int displacement, int alteration, uint16_t key) {
  EXNOTE note{};
  note.displacement = static_cast<int16_t>(displacement);
  note.alteration = static_cast<int16_t>(alteration);
  return FX_NoteToMidi(&note, key, kVersionCurrent);
}

// Letter of the key's tonic counted from C in the middle-C octave.
int TonicLetter(uint16_t key) {
  if (!IsStandardKey(key)) return 0;
  // The low byte is signed: sharps count up, flats down. A fifth is four letters, so D major (2)
  // gives 8 mod 7 = 1, D, and F major (-1) gives -4 mod 7 = 3, F; minor adds 5, so D minor (-1)
  // gives 1.
  const int fifths = static_cast<int8_t>(key & 0xFF);
  return Mod(4 * fifths + (GetLinearKeyMode(key) == kModeMinor ? 5 : 0), kStepsPerOctave);
}

struct ShownPitch {
  int displacement;  // diatonic steps from middle C as shown
  int accidental;    // semitones against the natural of that step
};

// The pitch as the user sees it: in concert pitch, or written for a staff
// with a chromatic transposition while Finale shows transposed pitches.
ShownPitch ReadShownPitch(const EXNOTE& note, uint16_t concertKey, const EDTStaffSpec2014& spec) {
  int displacement = note.displacement + TonicLetter(concertKey);
  int semitones = FX_NoteToMidi(&note, concertKey, kVersionCurrent);
  const uint16_t word = spec.transposition;
  if (Runs.transposed && (word & kTranspositionChromatic) != 0) {
    const int diatonic = static_cast<int8_t>(word & 0xFF);
    int alteration = (word >> 8) & 0xF;
    // The alteration is a signed four-bit field: 0xF means -1.
    if (alteration & 0x8) alteration -= 16;
    displacement += diatonic;
    semitones += ChromaticPitch(diatonic, alteration);
  }
  // What is left over the natural of the same step is the accidental. In D major, stored
  // displacement 2 is shown as step 3, an F, and sounds one semitone above F natural, giving 1.
  return {displacement, semitones - Midi(displacement, 0, kKeyC)};
}

}  // namespace

int NameToTCD(const std::string& name) {
  if (name.empty()) return 0;
  const int c = std::toupper(static_cast<unsigned char>(name[0]));
  // 'C' is 67, so subtracting 60 puts it on a multiple of 7: C gives 0, G gives 11 mod 7 = 4, A
  // gives 5.
  return Mod(c - 60, kStepsPerOctave);
}

int NameToAlt(const std::string& name) {
  int alteration = 0;
  // Starts after the letter, so the b of a lower-case "b" is the note and not a flat: "b" gives 0,
  // "bb" gives -1.
  for (size_t i = 1; i < name.size(); ++i) {
    if (name[i] == '#') ++alteration;
    if (name[i] == 'b') --alteration;
  }
  return alteration;
}

bool ReplacePitches(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasNotes) == 0) return true;
  const ReplacePitchesOptions& options = run.State<ReplacePitchesState>().options;
  const uint16_t concertKey = step.concertKey;
  const EDTStaffSpec2014& staffSpec = step.staffSpec;
  const int count = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
  for (int k = 0; k < count; ++k) {
    EXNOTE& note = entry.notes[k];
    // Read once, before the pairs, so a note turned from G into A is not then caught by a pair
    // that changes A.
    const ShownPitch shown = ReadShownPitch(note, concertKey, staffSpec);
    for (const ReplacePitchesOptions::Pair& pair : options.pairs) {
      const std::string& from = pair.from;
      const std::string& to = pair.to;
      // An empty name would otherwise read as C natural, because both name functions return 0 for
      // it.
      if (from.empty() || to.empty()) continue;
      if (NameToAlt(from) != shown.accidental ||
          NameToTCD(from) != Mod(shown.displacement + kTenOctaves, kStepsPerOctave))
        continue;
      const int before = FX_NoteToMidi(&note, kKeyC, kVersionCurrent);
      // Stored and shown notes differ by a number of steps and, both read in C, by a number of
      // semitones. An F sharp in D major is stored as step 2 and shown as step 3: offset -1,
      // semitones -2.
      const int offset = note.displacement - shown.displacement;
      const int storedAgainstShown = before - Midi(shown.displacement, shown.accidental, kKeyC);

      int displacement = NameToTCD(to) + offset - kTenOctaves;
      int alteration = NameToAlt(to);
      const int nowAgainstShown = Midi(displacement, alteration, kKeyC) - Midi(displacement - offset, alteration, kKeyC);
      // Keeps the semitone gap the old note had. F sharp into F in D major gives E against F, -1
      // where -2 is needed, so the alteration becomes -1 and lowers the key's F sharp.
      if (nowAgainstShown != storedAgainstShown) alteration += storedAgainstShown - nowAgainstShown;
      entry.flags2 |= kEntry2CheckAccidentals;
      // Climbs by octaves from ten below until within six semitones of the old pitch, both read in
      // C. At exactly a tritone either way the lower octave wins, being reached first; the guard
      // bounds the search.
      for (int guard = 0; guard < 2 * kTenOctaves && std::abs(Midi(displacement, alteration, kKeyC) - before) > kNearestOctave; ++guard)
        displacement += kStepsPerOctave;
      note.displacement = static_cast<int16_t>(displacement);
      note.alteration = static_cast<int16_t>(alteration);
    }
  }
  return true;
}

// The hook reads the concert key and the staff's transposition from the step, hence needsKeys and
// needsStaffSpec.
ToolSeat ReplacePitchesSeat() {
  return {.utility = kUtilityReplacePitches,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginReplacePitches,
          .needsKeys = true,
          .needsStaffSpec = true,
          .entryHook = ReplacePitches};
}

ToolOptionRows ReplacePitchesOptionRows() { return {kUtilityReplacePitches, kOptionRows}; }
