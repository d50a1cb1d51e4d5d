// Pitches Used: the pitches of the region, counted by the measure walk and
// listed in the info window; the chart and the harmonica page have files of
// their own.
#include "tools/notes/pitches_used.h"

#include <algorithm>
#include <string>

#include "engine/run_globals.h"
#include "forms/info_form.h"
#include "forms/option_rows.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "model/smart_shapes.h"
#include "tools/notes/bells_chart.h"
#include "tools/notes/harmonica.h"

namespace {

constexpr int kModePitches = 1;
constexpr int kModeHarmonica = 2;
constexpr uint32_t kLowByte = 0xFF;
constexpr int kLowestListed = -60;   // displacements listed, from ...
constexpr int kHighestListed = 66;   // ... to
constexpr int kLongestLine = 50;     // a line longer than this is added to the window
constexpr int kStepsPerOctave = 7;
constexpr int kOctaveNumberOfMiddleC = 4;

// Characters of the music font that draw the same head shape.
struct HeadShape {
  int characters[3];
  int headClass;
};
// A zero fills up a row with fewer than three characters; CalcHeadType passes over it.
constexpr HeadShape kHeadShapes[] = {
    {{119, 207, 250}, 1}, {{173, 208, 227}, 2}, {{121, 177, 209}, 3},
    {{198, 224, 0}, 4},   {{79, 225, 226}, 5},  {{76, 111, 247}, 6},
};

// Rounds down for negative values: -1 gives (-1 - 6) / 7 = -1, so the B below middle C is numbered
// 3, not 4.
int FloorDiv(int a, int b) { return (a >= 0 ? a : a - (b - 1)) / b; }

// "C5", "C#5", "Dbb3": the letter, the accidental and the octave number.
std::u16string PitchName(int displacement, int accidental, int octaveShift) {
  static constexpr char16_t kLetters[] = u"CDEFGAB";
  static constexpr const char16_t* kAccidentals[] = {u"bb", u"b", u"", u"#", u"x"};
  // 70 is a multiple of 7 and larger than the lowest listed displacement needs, so the index stays
  // positive without changing the letter: -60 gives 10 % 7 = 3, an F. The accidental must lie
  // within -2 to 2.
  std::u16string name(1, kLetters[(displacement + 70) % kStepsPerOctave]);
  name += kAccidentals[accidental + 2];
  const std::string octave =
      std::to_string(FloorDiv(displacement, kStepsPerOctave) + octaveShift + kOctaveNumberOfMiddleC);
  name.append(octave.begin(), octave.end());
  return name;
}

// Widens character by character, which is enough for the digits it is given here.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// RunPitchesUsed looks at the chart option before it starts the walk, so the options have to stand
// in the state by then.
void BeginPitchesUsed(TMiscKernel& run) {
  run.State<PitchesUsedState>().options = PitchesUsedOptions::Read(run.OptionValues);
}

// The smart shapes of the region are current before the harmonica page asks
// for its instrument shapes.
bool PreparePitchesUsed(TMiscKernel&, WalkStep& step) {
  SmS.Update(step.region.start.measure, step.region.end.measure);
  return true;
}

// Rows 9 and 10 of the walk: the harmonica page rewrites the notes; the first
// page only reads them.
bool PitchesUsedEntry(TMiscKernel& run, WalkStep& step) {
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasNotes) == 0) return false;
  const PitchesUsedState& state = run.State<PitchesUsedState>();
  // With the harmonica option off, this page leaves the entry alone. True can come only from
  // Harmonica; counting changes nothing in the entry.
  if (run.Mode == kModeHarmonica && state.options.harmonica)
    return Harmonica(step.measure, step.staff, entry, step.concertKey);
  if (run.Mode == kModePitches) CountPitchesUsed(run, entry, step.concertKey);
  return false;
}

// After the harmonica page every measure of the region has its second field
// cleared.
void PitchesUsedEpilogue(TMiscKernel& run, WalkStep& step) {
  if (run.Mode != kModeHarmonica) return;
  for (int m = step.region.start.measure; m <= step.region.end.measure; ++m) {
    EDTMeasureSpec2014 spec{};
    // A measure whose record cannot be loaded is passed over, so that no blank record is saved in
    // its place.
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) continue;
    spec.secondField = 0;
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
}

// The handler: the info window and the lists before the walk; after it the
// list or the chart, whose result is the run's.
bool RunPitchesUsed(TMiscKernel& run, int arg) {
  PitchesUsedState& state = run.State<PitchesUsedState>();
  const bool firstPage = run.Mode == kModePitches;
  if (firstPage) {
    if (!state.options.chart) {
      // The window is created at first need and used again by later runs; ShowPitchesInfo relies
      // on its being there.
      if (Plugin.FInfoForm == nullptr) Application->CreateForm(Plugin.FInfoForm);
      Plugin.FInfoForm->lbTitle->SetCaption(Host.language == 1 ? u"Liste der verwendeten Tonh\u00F6hen" : u"List Of Pitches Used");
      Plugin.FInfoForm->Show();
    }
    // CountPitchesUsed only adds to the lists, so without this the pitches of an earlier run would
    // remain in them.
    state.Clear();
  }
  // When the walk does not complete, neither the list nor the chart is made from the part counted
  // so far.
  if (!run.MainLoop(arg)) return false;
  if (!firstPage) return true;
  if (state.options.chart) return CreateBellsUsedChart(run);
  ShowPitchesInfo(run);
  return true;
}

}  // namespace

namespace {

// The rows of its options dialog that it reads, by name.
constexpr NumberRow kOctaves{"octaves", 0, u"Transposition by octaves"};
constexpr CheckRow kEnharmonicsApart{"enharmonicsApart", 1, u"Count enharmonic versions of same pitch separately?"};
constexpr CheckRow kNoteheadsApart{"noteheadsApart", 2, u"Count each special notehead separately?"};
constexpr ChoiceRow kChart{"chart", 3, u"Create:[List of Pitches,\"Bells Used\" Chart]"};
constexpr NumberRow kChartMeasure{"chartMeasure", 4, u"Put into which measure (physical measure number)"};
constexpr CheckRow kMeasurePerNotehead{"measurePerNotehead", 5, u"Use separate measure for each notehead?"};
constexpr NoteNameRow kOctavesFrom{"octavesFrom", 6, u"Use octaves from"};
constexpr CheckRow kHarmonica{"harmonica", 7, u"Normal to Harmonica Griffschrift conversion?"};
// Listed by row number, 0 to 7.
constexpr OptionRow kOptionRows[] = {kOctaves, kEnharmonicsApart, kNoteheadsApart, kChart, kChartMeasure,
                                     kMeasurePerNotehead, kOctavesFrom, kHarmonica};

}  // namespace

PitchesUsedOptions PitchesUsedOptions::Read(const TOptionValues& values) {
  PitchesUsedOptions options;
  options.octaves = kOctaves.Value(values);
  options.enharmonicsApart = kEnharmonicsApart.Checked(values);
  options.noteheadsApart = kNoteheadsApart.Checked(values);
  options.chart = kChart.Value(values) != 0;
  options.chartMeasure = kChartMeasure.Value(values);
  options.measurePerNotehead = kMeasurePerNotehead.Checked(values);
  options.octavesFrom = kOctavesFrom.Value(values);
  options.harmonica = kHarmonica.Checked(values);
  return options;
}

// The standard notehead, character 0 and class 0, is entered from the start. It therefore comes
// first in the list, and CountPitchesUsed need not add it.
void PitchesUsedState::Clear() {
  Pitches.clear();
  NoteheadChars.assign(1, 0);
  spellings_.clear();
  keys_.clear();
  classes_ = {0};
}

// Brings characters of the same shape to one class, so 119 and 207 both give 1. A character the
// table does not hold is its own class, and 0 stays 0.
int CalcHeadType(int character) {
  for (const HeadShape& shape : kHeadShapes)
    for (int c : shape.characters)
      if (c != 0 && c == character) return shape.headClass;
  return character;
}

// Sorts by sounding key first; of two spellings of one key the lower staff position comes first, C
// sharp before D flat.
bool PitchesLessThan(const TPitch& a, const TPitch& b) {
  return std::tie(a.midiKey, a.displacement, a.headClass) < std::tie(b.midiKey, b.displacement, b.headClass);
}

// For pitches of the same key: grouped by notehead, and within a group sharps before flats.
bool SamePitchesLessThan(const TPitch& a, const TPitch& b) {
  if (a.headClass != b.headClass) return a.headClass < b.headClass;
  return a.accidental > b.accidental;
}

// Adds each pitch of the entry that is not yet known to the state, in the order met. The lists
// thus hold distinct pitches, not a tally of how often each occurs.
void CountPitchesUsed(TMiscKernel& run, const EXENTRY& entry, uint16_t concertKey) {
  PitchesUsedState& state = run.State<PitchesUsedState>();
  const int notes = std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry);
  for (int k = 0; k < notes; ++k) {
    const EXNOTE& note = entry.notes[k];
    TPitch pitch;
    pitch.midiKey = FX_NoteToMidi(&note, concertKey, kVersionCurrent);
    int accidental = 0;
    // The concert key is given twice and transposition is off, so transposing staves are counted
    // by their sounding pitch.
    pitch.displacement = GetNormTCD(note, concertKey, concertKey, false, nullptr, &accidental);
    pitch.accidental = accidental;
    if (state.options.noteheadsApart) {
      EDTNoteheadMods2012 head{};
      short inci = 0;
      if (fx_loadnoteheadmod(entry.entryNumber, note.noteID, head, inci, kTagNoteheadMods) && head.character != 0)
        pitch.character = static_cast<int32_t>(head.character & kLowByte);
    }
    pitch.headClass = CalcHeadType(pitch.character);
    // Counted apart, C sharp and D flat are two pitches. Otherwise they share a key, and the
    // spelling met first stands for both.
    const bool known = state.options.enharmonicsApart
                           ? state.spellings_.contains({pitch.headClass, pitch.displacement, pitch.accidental})
                           : state.keys_.contains({pitch.headClass, pitch.midiKey});
    if (known) continue;
    state.Pitches.push_back(pitch);
    state.spellings_.insert({pitch.headClass, pitch.displacement, pitch.accidental});
    state.keys_.insert({pitch.headClass, pitch.midiKey});
    // The insertion succeeds only for a class not seen before, so NoteheadChars keeps one
    // character per shape, the first one met.
    if (pitch.character != 0 && state.classes_.insert(pitch.headClass).second)
      state.NoteheadChars.push_back(pitch.character);
  }
}

void ShowPitchesInfo(TMiscKernel& run) {
  if (Plugin.FInfoForm == nullptr) return;
  const PitchesUsedState& state = run.State<PitchesUsedState>();
  const bool german = Host.language == 1;
  TStrings* lines = Plugin.FInfoForm->Memo1->Lines();
  lines->Clear();
  // Pitches were stored in the order met; looking them up in this set lets the loops below list
  // them from low to high.
  std::set<std::tuple<int, int, int>> present;  // (class, displacement, accidental)
  for (const TPitch& pitch : state.Pitches) present.insert({pitch.headClass, pitch.displacement, pitch.accidental});
  for (const int32_t character : state.NoteheadChars) {
    if (state.options.noteheadsApart) {
      if (character == 0)
        lines->Add(german ? u"Standard-Notenkopf:" : u"Standard Notehead:");
      else
        lines->Add((german ? u"Notenkopf Nr. " : u"Notehead #") + Widen(std::to_string(character)) + u":");
    }
    // Must be the same mapping that CountPitchesUsed used, or the lookup would miss the stored
    // class.
    const int headClass = CalcHeadType(character);
    std::u16string line;
    int counter = 0;
    // Goes by staff position and then from double flat to double sharp. Pitches outside these
    // bounds are neither listed nor counted.
    for (int d = kLowestListed; d <= kHighestListed; ++d)
      for (int a = -2; a <= 2; ++a) {
        if (!present.contains({headClass, d, a})) continue;
        // The octave shift changes only the printed number; the lookup uses the pitch as counted.
        line += PitchName(d, a, state.options.octaves) + u"  ";
        ++counter;
        // Tested after the name is added, so a line may run past the limit by part of one name,
        // but no name is split.
        if (static_cast<int>(line.size()) > kLongestLine) {
          lines->Add(line);
          line.clear();
        }
      }
    // The count covers the whole notehead, not just the last line; a notehead without pitches
    // still gets its line with 0.
    line += u" (" + Widen(std::to_string(counter)) + (german ? u" Tonh\u00F6hen)" : u" pitches)");
    lines->Add(line);
  }
}

// The options are read first; RunPitchesUsed then starts the walk through MainLoop, and the hooks
// named here do the work in it.
ToolSeat PitchesUsedSeat() {
  return {.utility = kUtilityPitchesUsed,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginPitchesUsed,
          .needsKeys = true,
          .prepareWalk = PreparePitchesUsed,
          .entryHook = PitchesUsedEntry,
          .epilogue = PitchesUsedEpilogue,
          .run = RunPitchesUsed};
}

ToolOptionRows PitchesUsedOptionRows() { return {kUtilityPitchesUsed, kOptionRows}; }
