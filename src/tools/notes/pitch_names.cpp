// Add Pitch Names: a walk of its own over the region (measure, staff, shown
// layer, entry, note) that names each note as a staff expression or as the
// next syllable of a free verse.
#include "tools/notes/pitch_names.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/decoders.h"
#include "host/entry_geometry.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_texts.h"
#include "host/loaded_frame.h"
#include "host/score_data_ops.h"
#include "host/text_helpers.h"
#include "host/window_state.h"
#include "textexpr/text_expressions.h"

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kOctaveMark{"octaveMark", 0, u"Include octave speci" u"fication?"};
constexpr CheckRow kOctaveNumbers{"octaveNumbers", 1, u"Specify octaves using numbers?"};
constexpr CheckRow kMarkBeforeLow{"markBeforeLow", 2, u"Octave speci" u"fication precedes pitch name in low octaves?"};
constexpr NumberRow kOctaveShift{"octaveShift", 3, u"Octave shift:"};
constexpr TextRow kOctaveStart{"octaveStart", 4, u"Octaves start with"};
// The choices stand in the order of kNamingEnglish, kNamingGerman and kNamingSolfege, as Read
// keeps the index just as it comes; reordering them means renumbering those constants.
constexpr ChoiceRow kNaming{"naming", 5, u"Naming:[English,German,Solfege]"};
constexpr ChoiceRow kLyrics{"lyrics", 6, u"Add as:[Expressions,Lyrics]"};
constexpr TextRow kFont{"font", 7, u"Font"};
constexpr NumberRow kSize{"size", 8, u"Font size"};
// The position of the names of each layer.
constexpr NumberRow kLayerPositions[] = {{"layer1Position", 9, u"Position from top staff line (layer 1)"},
                                         {"layer2Position", 10, u"(layer 2)"},
                                         {"layer3Position", 11, u"(layer 3)"},
                                         {"layer4Position", 12, u"(layer 4)"}};
constexpr NumberRow kHOffset{"hOffset", 13, u"Horizontal offset"};
constexpr NumberRow kChordDistance{"chordDistance", 14, u"Vertical distance between pitch names in chords"};
// The solfege syllables of C, D, E, F, G, A and B.
constexpr TextRow kSolfege[] = {{"solfegeC", 15, u"C = "}, {"solfegeD", 16, u"D = "}, {"solfegeE", 17, u"E = "},
                                {"solfegeF", 18, u"F = "}, {"solfegeG", 19, u"G = "}, {"solfegeA", 20, u"A = "},
                                {"solfegeB", 21, u"B = "}};
constexpr TextRow kFlat{"flat", 22, u"For English, b = "};
constexpr TextRow kSharp{"sharp", 23, u"# = "};
constexpr TextRow kDoubleFlat{"doubleFlat", 24, u"bb = "};
constexpr TextRow kDoubleSharp{"doubleSharp", 25, u"x = "};
constexpr CheckRow kOtherKey{"otherKey", 26, u"SOLFEGE ONLY - Use a different key?"};
constexpr NumberRow kFifths{"fifths", 27, u"Amount of fifths to shift by (1=add a #, -1=add a flat)"};
constexpr ChoiceRow kMajor{"major", 28, u"[Minor,Major]"};
// Listed by row number, 0 to 28, and handed out by AddPitchNamesOptionRows.
constexpr OptionRow kOptionRows[] = {kOctaveMark, kOctaveNumbers, kMarkBeforeLow, kOctaveShift, kOctaveStart, kNaming,
                                     kLyrics, kFont, kSize, kLayerPositions[0], kLayerPositions[1],
                                     kLayerPositions[2], kLayerPositions[3], kHOffset, kChordDistance, kSolfege[0],
                                     kSolfege[1], kSolfege[2], kSolfege[3], kSolfege[4], kSolfege[5], kSolfege[6],
                                     kFlat, kSharp, kDoubleFlat, kDoubleSharp, kOtherKey, kFifths, kMajor};


constexpr int kStepsPerOctave = 7;
constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int kExpressionFlags = 0xC000;   // the flag word of the names' definitions
constexpr int16_t kNoShapeFlag = static_cast<int16_t>(0x8000);  // a staff expression, not a shape
constexpr int kHorizontalCorrection = 10;  // EVPU, less the font size
constexpr int kEnglishOctaveShift = 3;
constexpr int kMaxAccidentalText = 10;
constexpr size_t kMaxSyllable = 4;
constexpr int kModeMinor = 1;
constexpr int kOctaveDigitZero = 49;       // "1" marks octave 0
constexpr int kLowOctaveDigit = 46;        // "1" for octave -3, "2" for -4 ...
constexpr int kMaxVerses = 32767;

// Rows run from double flat to double sharp, so PitchName picks one with accidental + 2; columns
// run from C to B. The natural seventh letter is "h" and its flat "b".
constexpr const char* kGermanNames[5][7] = {
    {"ceses", "deses", "eses", "feses", "geses", "asas", "heses"},
    {"ces", "des", "es", "fes", "ges", "as", "b"},
    {"c", "d", "e", "f", "g", "a", "h"},
    {"cis", "dis", "eis", "fis", "gis", "ais", "his"},
    {"cisis", "disis", "eisis", "fisis", "gisis", "aisis", "hisis"},
};
constexpr char kEnglishLetters[] = "CDEFGAB";
// Rows are flat, natural and sharp, columns the degrees of the key. An empty cell (the flat of Do,
// the sharp of Mi) leaves the note without a name, and the walk passes it over.
constexpr const char* kBuiltInSolfege[3][7] = {
    {"", "Ru", "Mu", "", "Su", "Lu", "Tu"},
    {"Do", "Re", "Mi", "Fa", "So", "La", "Ti"},
    {"Di", "Ri", "", "Fi", "Si", "Li", ""},
};

// The remainder of % takes the sign of a, while notes below the reference have negative
// displacements; this keeps the result in 0 to b - 1. FloorMod(-1, 7) is 6, the B below C.
int FloorMod(int a, int b) { return ((a % b) + b) % b; }
// Rounds down, not towards zero: FloorDiv(-1, 7) is (-1 - 6) / 7 = -1, so the B below C falls into
// the octave below.
int FloorDiv(int a, int b) { return (a - FloorMod(a, b)) / b; }
// A raw value above kMaxNoteAlteration stands for a lowering, stored 16 too high: 15 is read as
// -1.
int SignedAlteration(int alteration) { return alteration > kMaxNoteAlteration ? alteration - 16 : alteration; }

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  // Without this return a text of blanks alone would pass npos to substr as its start, which
  // throws.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The letter index of option 4's octave start: D, E, F, G, A, H give 1..6,
// anything else C.
int OctaveStartLetter(const std::string& text) {
  static constexpr char kStarts[] = "CDEFGAH";
  if (text.size() != 1) return 0;
  // The end of the search leaves out the terminating zero of kStarts.
  const char* at = std::find(kStarts, kStarts + kStepsPerOctave, text[0]);
  return at == kStarts + kStepsPerOctave ? 0 : static_cast<int>(at - kStarts);
}

// The name with its octave mark.
std::string WithOctave(std::string name, int displacement, const PitchNameOptions& o) {
  // English names take a digit whether or not octaveNumbers is set; for the other namings the
  // option chooses between digits and apostrophes.
  const bool english = o.naming == kNamingEnglish;
  const bool digits = o.octaveNumbers || english;
  // Taking off the start letter moves the point where the number changes: with "D", displacement 0
  // gives FloorDiv(-1, 7) = -1, so that C still counts to the octave below. With "C" and no shift,
  // displacement 0 is octave 0 in German and 3 in English.
  const int octave = FloorDiv(displacement - OctaveStartLetter(o.octaveStart), kStepsPerOctave) + o.octaveShift +
                     (english ? kEnglishOctaveShift : 0);
  // German octave 0 gives "c1" or "c'", octave 1 "c2" or "c''". English octave 3 gives the
  // character 49 + 3, the digit 4, hence "C4".
  if (octave >= 0) {
    if (digits)
      name += static_cast<char>(kOctaveDigitZero + octave);
    else
      name.append(static_cast<size_t>(octave + 1), '\'');
    return name;
  }
  // The octave below the marked ones has the bare name; the one below that is told apart only by
  // its capital, and marks begin again at -3. So German C runs "c", "C", then "C1" or "1C" as
  // markBeforeLow asks.
  if (octave == -1) return name;
  // The name must not be empty here. Both callers' branches in PitchName start it with a letter,
  // and the cast keeps toupper within the range it is defined for.
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (octave >= -2) return name;
  const std::string mark = digits ? std::string(1, static_cast<char>(kLowOctaveDigit - octave))
                                  : std::string(static_cast<size_t>(-2 - octave), '\'');
  return o.markBeforeLow ? mark + name : name + mark;
}

std::string SolfegeName(const EXNOTE& note, const PitchNameOptions& o, const SolfegeTable& table,
                        uint16_t concertKey) {
  // The displacement counts from the tonic of the key, so degree 0 is Do whatever the key; the
  // accidental is likewise an alteration against the key.
  int degree = FloorMod(note.displacement, kStepsPerOctave);
  int accidental = SignedAlteration(note.alteration);
  const int mode = GetKeyMode(concertKey);
  bool minor = mode == kModeMinor;
  if (o.otherKey) {
    const int n = o.fifths;
    // The degree that the first added flat or sharp alters: the seventh or the fourth in major,
    // the second or the sixth in minor. In C major these are B and F.
    const int flatStart = mode == 0 ? 6 : 1;
    const int sharpStart = mode == 0 ? 3 : 5;
    for (int k = 0; k < -n; ++k)
      if (degree == FloorMod(flatStart - 3 * k, kStepsPerOctave)) ++accidental;
    for (int k = 0; k < n; ++k)
      if (degree == FloorMod(sharpStart + 3 * k, kStepsPerOctave)) --accidental;
    // The degree is counted anew from the new tonic. One fifth up from C major, C becomes degree 3
    // of G; F becomes degree 6, and the loop above has already lowered it by one, since G major
    // has F sharp.
    degree = FloorMod(degree + 3 * n, kStepsPerOctave);
    // Relative keys share their signature, so only the degree moves and the accidental stays: the
    // tonic of A minor becomes degree 5 of C major, and the tonic of C major degree 2 of A minor.
    if (o.major && minor) {
      degree = FloorMod(degree + 5, kStepsPerOctave);
      minor = false;
    } else if (!o.major && !minor) {
      degree = FloorMod(degree + 2, kStepsPerOctave);
      minor = true;
    }
  }
  // The syllables are those of the major scale on the same tonic, where these three degrees lie a
  // semitone higher. An unaltered third in minor thus reads "Mu", and a raised seventh goes from
  // +1 to 0 and reads "Ti".
  if (minor && (degree == 2 || degree == 5 || degree == 6)) --accidental;
  // The table has three rows only; the check also keeps the index below within them.
  if (accidental < -1 || accidental > 1) return {};
  return table[static_cast<size_t>(accidental + 1)][static_cast<size_t>(degree)];
}

// What one run keeps while it walks.
class PitchNamesRun {
 public:
  // The options are held by reference and must outlive the object; RunAddPitchNames keeps them in
  // a local until Walk returns.
  PitchNamesRun(TMiscKernel& run, const PitchNameOptions& options)
      : run_(run), o_(options), solfege_(MakeSolfegeTable(options)) {}

  // Goes measure by measure, then staff by staff, and hands the actual work to Staff. False means
  // that there is no region or that the progress call ended the run; names already written in
  // earlier measures are not taken back here.
  bool Walk() {
    if (Host.PSelRegion == nullptr) return false;
    const EREGION region = *Host.PSelRegion;
    // Chosen once before anything is written, so that the syllables of all staves and layers go
    // into one verse.
    if (o_.lyrics) lyric_ = FirstFreeVerse();
    for (int m = region.start.measure; m <= region.end.measure; ++m) {
      if (FX_MassEditProgress(run_.MassEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) return false;
      // AddExpression hands this to fx_addstaffexpression; it has to be true again at the start of
      // each measure.
      firstExpression_ = true;
      // Only the first and the last measure are cut by the region's positions; those between are
      // taken whole.
      const int32_t lo = m == region.start.measure ? region.start.position : 0;
      const int32_t hi = m == region.end.measure ? region.end.position : kEndOfMeasure;
      for (int slot = region.start.slot; slot <= region.end.slot; ++slot) Staff(region.start.staffList, slot, m, lo, hi);
    }
    return true;
  }

 private:
  // The first verse from 1 on that has no text yet.
  static int FirstFreeVerse() {
    // A verse that cannot be read counts as free, like an empty one. The search stays within 16
    // bits, as the number is stored in an int16_t of the lyric assignment; when none is free, the
    // last number is returned.
    for (int verse = 1; verse < kMaxVerses; ++verse) {
      std::u16string text;
      if (!ReadWholeRawText(kTagRawTextVerse, verse, text) || text.empty()) return verse;
    }
    return kMaxVerses;
  }

  // Both keys are asked for once, so all entries of the staff in this measure are named by the
  // same pair. Layers that are not shown get no names.
  void Staff(uint16_t list, int slot, int m, int32_t lo, int32_t hi) {
    const int16_t staff = FX_SlotToInst(static_cast<int16_t>(slot), list, kVersionCurrent);
    const uint16_t concertKey = FX_GetKeySig(static_cast<int16_t>(m), staff, 0, 0, kVersionCurrent);
    const uint16_t shownKey = FX_GetKeySig(static_cast<int16_t>(m), staff, Runs.transposed ? 1 : 0, 0, kVersionCurrent);
    EDTStaffSpec2014 spec{};
    fx_loadother(kTagStaffSpec, staff, 0, &spec, static_cast<int>(sizeof spec));
    for (int layer = 0; layer < kLayers; ++layer) {
      if (!QD_GetShowLayer(layer)) continue;
      LoadedFrame frame(list, slot, m, layer, kLoadOption);
      if (frame.get() == nullptr) continue;
      bool changed = false;
      for (int i = 0; i < frame->entryCount; ++i) {
        // A reference into the frame, not a copy: AddLyric sets a flag in it that the save below
        // must write.
        EXENTRY& entry = frame->entries[i];
        // Both ends count: an entry that starts exactly at hi is still named.
        if (entry.position < lo || entry.position > hi) continue;
        if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) continue;
        const int notes = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
        for (int k = 0; k < notes; ++k) {
          const EXNOTE& note = entry.notes[k];
          // A note held over by a tie is named once, where it is struck, even if that lies before
          // the region.
          if ((note.flags & kNoteTiedBackward) != 0) continue;
          const std::string name = PitchName(note, o_, solfege_, concertKey, shownKey, Runs.transposed, &spec);
          if (name.empty()) continue;
          if (o_.lyrics)
            changed |= AddLyric(entry, name, k, notes);
          else
            AddExpression(m, staff, layer, entry, name, notes - 1 - k);
        }
      }
      // Only lyrics change the entries themselves; expressions are stored apart, so with them the
      // frame is not saved.
      if (changed) FX_SaveTGF(frame.get(), kVersionCurrent);
    }
  }

  // `above` is the number of notes over this one in its chord. The top note keeps the layer's
  // position and each lower one drops by chordDistance: with -200 and 45, the lowest of three
  // stands at -200 - 90 = -290.
  void AddExpression(int m, int staff, int layer, const EXENTRY& entry, const std::string& name, int above) {
    const int definition = TE->GetDy(name, o_.font.c_str(), o_.size, 0, kExpressionFlags, 0, 0, 0);
    if (definition <= 0) return;
    EDTStaffExpression record{};
    record.definition = static_cast<int16_t>(definition);
    record.word8 = kNoShapeFlag;
    const int vOffset = o_.layerPositions[static_cast<size_t>(layer)] - o_.chordDistance * above;
    // A larger font moves the name further left: with no offset set, size 12 gives 10 - 12 = -2.
    fx_addstaffexpression(m, staff, entry.position, vOffset, entry.entryNumber, record,
                          o_.hOffset + kHorizontalCorrection - o_.size, firstExpression_, kExprOneStaff);
  }

  // Appends the name to the verse and ties it to the entry. The verse text and the count in
  // syllables_ must advance together, since the assignment finds its syllable by number; a name
  // with nothing left to print therefore returns before either changes.
  bool AddLyric(EXENTRY& entry, const std::string& name, int index, int notes) {
    std::string cleaned = Trim(name);
    // In lyric text a hyphen parts syllables, so one inside a name would throw off the numbering.
    // Taking it out can bare a blank at the edge, hence the second Trim.
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), '-'), cleaned.end());
    cleaned = Trim(cleaned);
    if (cleaned.empty()) return false;
    // Font and size are set once, ahead of the first syllable, and hold for the text that follows.
    const std::string syllable =
        syllables_ == 0 ? "^font(" + o_.font + ")^size(" + std::to_string(o_.size) + ")" + cleaned : cleaned;
    AddSyllable(kTagRawTextVerse, lyric_, syllable);
    // Raised before it is used, as the assignments count syllables from 1.
    ++syllables_;
    EDTLyricAssign assignment{};
    assignment.lyric = static_cast<int16_t>(lyric_);
    assignment.syllable = static_cast<int16_t>(syllables_);
    // In a chord of three at distance 45 the offsets are -90, -45 and 0, spaced as for expressions
    // but without a layer position.
    assignment.vOffset = static_cast<int16_t>(o_.chordDistance * (index - notes + 1));
    int32_t number = entry.entryNumber;
    // Asks for a new record each time, so that several notes of a chord can each have their
    // syllable on the same entry.
    int inci = kNewInci;
    fx_createentrydetail(kTagVerseAssign, number, inci, &assignment, static_cast<int>(sizeof assignment),
                         kVersionCurrent);
    // Set in the loaded frame only; returning true makes Staff save it.
    entry.flags |= kEntryHasLyrics;
    return true;
  }

  TMiscKernel& run_;
  const PitchNameOptions& o_;
  const SolfegeTable solfege_;
  // The verse written to; set by Walk, and only when lyrics are asked for.
  int lyric_ = 0;
  // Runs on through the whole region and is not reset by measure, staff or layer.
  int syllables_ = 0;
  bool firstExpression_ = true;
};

bool RunAddPitchNames(TMiscKernel& run, int) {
  // The octave start is kept upper-cased, as the dialog then shows and saves it.
  std::string& start = kOctaveStart.Text(run.OptionValues);
  // Must come before Read, which copies the text; OctaveStartLetter knows capitals only.
  std::transform(start.begin(), start.end(), start.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const PitchNameOptions options = PitchNameOptions::Read(run.OptionValues);
  return PitchNamesRun(run, options).Walk();
}

}  // namespace

PitchNameOptions PitchNameOptions::Read(const TOptionValues& values) {
  PitchNameOptions o;
  o.octaveMark = kOctaveMark.Checked(values);
  o.octaveNumbers = kOctaveNumbers.Checked(values);
  o.markBeforeLow = kMarkBeforeLow.Checked(values);
  o.octaveShift = kOctaveShift.Value(values);
  o.octaveStart = kOctaveStart.Text(values);
  o.naming = kNaming.Value(values);
  o.lyrics = kLyrics.Value(values) == 1;
  o.font = kFont.Text(values);
  o.size = kSize.Value(values);
  for (size_t layer = 0; layer < o.layerPositions.size(); ++layer) o.layerPositions[layer] = kLayerPositions[layer].Value(values);
  o.hOffset = kHOffset.Value(values);
  o.chordDistance = kChordDistance.Value(values);
  for (size_t letter = 0; letter < o.solfege.size(); ++letter) o.solfege[letter] = kSolfege[letter].Text(values);
  o.flat = kFlat.Text(values);
  o.sharp = kSharp.Text(values);
  o.doubleFlat = kDoubleFlat.Text(values);
  o.doubleSharp = kDoubleSharp.Text(values);
  o.otherKey = kOtherKey.Checked(values);
  o.fifths = kFifths.Value(values);
  o.major = kMajor.Value(values) != 0;
  return o;
}

// Starts from the built-in syllables and then replaces whole columns. The options are labelled by
// letter but serve as degrees: what is entered for C names the tonic of any key.
SolfegeTable MakeSolfegeTable(const PitchNameOptions& options) {
  SolfegeTable table;
  for (size_t row = 0; row < table.size(); ++row)
    for (size_t degree = 0; degree < table[row].size(); ++degree) table[row][degree] = kBuiltInSolfege[row][degree];
  for (size_t degree = 0; degree < options.solfege.size(); ++degree) {
    AnsiString rest(options.solfege[degree]);
    std::array<std::string, 3> parts;
    // The parts are taken in the order flat, natural, sharp, each cut to four characters:
    // "Du,Do,Di" fills the rows from top to bottom.
    for (std::string& part : parts) part = FirstWord(rest, ',').str().substr(0, kMaxSyllable);
    // Without a natural syllable the built-in column stays. With one, all three rows are replaced,
    // so a flat or sharp left empty leaves such notes unnamed.
    if (parts[1].empty()) continue;
    for (size_t row = 0; row < table.size(); ++row) table[row][degree] = parts[row];
  }
  return table;
}

std::string PitchName(const EXNOTE& note, const PitchNameOptions& o, const SolfegeTable& solfege,
                      uint16_t concertKey, uint16_t shownKey, bool shownTransposed, const EDTStaffSpec2014* spec) {
  // Solfege leaves here, so it takes neither an octave mark nor the shown key; only the concert
  // key's mode matters to it.
  if (o.naming == kNamingSolfege) return SolfegeName(note, o, solfege, concertKey);
  int accidental = 0;
  const int displacement = GetNormTCD(note, concertKey, shownKey, shownTransposed, spec, &accidental);
  // Both tables below have five rows, for -2 to 2; anything beyond has no name.
  if (accidental < -2 || accidental > 2) return {};
  const int letter = FloorMod(displacement, kStepsPerOctave);
  std::string name;
  if (o.naming == kNamingGerman) {
    name = kGermanNames[accidental + 2][letter];
  } else {
    name = std::string(1, kEnglishLetters[letter]);
    // A natural adds no text, hence the null in the middle.
    const std::string* texts[5] = {&o.doubleFlat, &o.flat, nullptr, &o.sharp, &o.doubleSharp};
    if (const std::string* text = texts[accidental + 2]) name += text->substr(0, kMaxAccidentalText);
  }
  return o.octaveMark ? WithOctave(name, displacement, o) : name;
}

// The tool walks the region itself in RunAddPitchNames, so the seat names no hooks for a measure
// walk.
ToolSeat AddPitchNamesSeat() {
  return {.utility = kUtilityAddPitchNames, .kind = RunKind::OwnRun, .run = RunAddPitchNames};
}

ToolOptionRows AddPitchNamesOptionRows() { return {kUtilityAddPitchNames, kOptionRows}; }
