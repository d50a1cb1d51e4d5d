// The "Bells Used" chart: the pitch list written as quarter notes, key by
// key, into the chart measure (or one measure per notehead kind).
#include "tools/notes/bells_chart.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "host/articulations.h"
#include "host/decoders.h"
#include "host/entry_geometry.h"
#include "host/fonts.h"
#include "host/fx_calls.h"
#include "host/fx_delete_entries.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_menu_commands.h"
#include "host/noteheads_accidentals.h"
#include "tools/common/custom_flag.h"
#include "tools/notes/pitches_used.h"

namespace {

constexpr int16_t kLoadOption = 1;
constexpr int16_t kChartLayer = 0;       // the first layer as users count it
constexpr int kMidiKeys = 128;
constexpr uint16_t kKeyC = 0;
constexpr int kOctave = 12;
constexpr int kStepsPerOctave = 7;
constexpr int16_t kChartNoteId = 1;
constexpr uint32_t kChartEntryFlags = kEntryLegal | kEntryHasNotes;
constexpr uint32_t kShownAccidental = kNoteShowAccidental | kNoteFreezeAccidental;
// The brackets: "(" and ")" at size 24, in both forms.
constexpr uint32_t kOpenBracketChar = '(';
constexpr uint32_t kCloseBracketChar = ')';
constexpr int16_t kBracketSize = 24;
// Where the brackets hang, EVPU; the Maestro font draws them lower.
constexpr int kMaestroOffset = 24;
constexpr int kOpenWithAccidental = -58;
constexpr int kOpenPlain = -25;
constexpr int kCloseX = 44;
constexpr int kOpenY = -30;
constexpr int kCloseY = -28;
constexpr int kOpenOctaveY = 54;
constexpr int kCloseOctaveY = 56;
// The chart measure's spec.
constexpr uint16_t kChartMeasureSet = 0x4018;
constexpr uint16_t kChartMeasureCleared = 0x00C0;
constexpr uint16_t kNoteheadMeasureBits = 0x00F0;
constexpr uint16_t kChartWord26 = 100;
constexpr int kNoPreviousKey = 12800;
constexpr int kFirstYearWithRespace = 2004;
constexpr int kFirstYearOfNewLayoutCommand = 2014;

// Whether the note shows an accidental: it is altered against its key
// signature.
bool ShowsAccidental(const EXNOTE& note) { return note.alteration != 0; }

// A concert pitch (diatonic steps from middle C and the semitones against
// that step's natural) as a note stores it under `key`: its steps counted
// from the key's tonic, its alteration against the key signature.
void WritePitch(EXNOTE& note, int displacement, int accidental, uint16_t key) {
  EXNOTE concert{};
  concert.displacement = static_cast<int16_t>(displacement);
  concert.alteration = static_cast<int16_t>(accidental);
  const int sounding = FX_NoteToMidi(&concert, kKeyC, kVersionCurrent);
  note.displacement = static_cast<int16_t>(displacement - keysig2dint(key));
  note.alteration = 0;
  note.alteration = static_cast<int16_t>(sounding - FX_NoteToMidi(&note, key, kVersionCurrent));
}

EDTArticulationDefinition2012 Bracket(uint32_t character) {
  EDTArticulationDefinition2012 definition{};
  definition.mainChar = definition.altChar = character;
  definition.size = definition.altSize = kBracketSize;
  return definition;
}

int MusicFontOffset() {
  char name[256] = {};
  if (!FX_FontNumToName(0, name)) return 0;
  return std::string_view(name).starts_with("Maestro") ? kMaestroOffset : 0;
}

// Where the chart goes: the region's first slot.
struct ChartPlace {
  uint16_t list = 0;
  int16_t slot = 0;
  int16_t staff = 0;
};

// The key signature the chart's notes are written in: their measure's.
uint16_t ChartKey(const ChartPlace& place, int measure) {
  return FX_GetKeySig(static_cast<int16_t>(measure), place.staff, 0, 0, kVersionCurrent);
}

bool AskOverwrite(int measure) {
  std::u16string english = u"Measure %1 is not enpty. Overwrite?";
  const std::string number = std::to_string(measure);
  english.replace(english.find(u"%1"), 2, std::u16string(number.begin(), number.end()));
  return _Question(Host.hMainWindow, english.c_str(), u"Takt ist nicht leer. Ersetzen?", 0, 0);
}

// The chart measure's spec: the chart's flags, room for every entry in
// quarter beats, the notehead kinds' bits only where each kind has its own
// measure.
void HandleBellsUsedMeasure(const PitchesUsedState& state, int measure, int entries) {
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return;
  spec.flags12 = static_cast<uint16_t>((spec.flags12 | kChartMeasureSet) & ~kChartMeasureCleared);
  spec.secondField = 0;
  spec.beats = static_cast<int16_t>(std::max<int>(spec.beats, entries));
  spec.beatDuration = static_cast<int16_t>(std::max<int>(spec.beatDuration, kEduPerQuarter));
  const bool kindsApart = state.NoteheadChars.size() >= 2 && state.options.noteheadsApart &&
                          state.options.measurePerNotehead;
  if (!kindsApart) spec.flags = static_cast<uint16_t>(spec.flags & ~kNoteheadMeasureBits);
  spec.word26 = kChartWord26;
  fx_savemeasurespec(static_cast<short>(measure), spec);
}

// Marks the chart's entries and gives the notes of the second and later
// measures the notehead of their kind: a key below the previous one (not its
// octave) starts the next kind. The kind counter runs over the whole chart.
void HandleBellsUsedNoteheads(const PitchesUsedState& state, int& kinds, int measure, const ChartPlace& place) {
  LoadedFrame frame(place.list, place.slot, measure, kChartLayer, kLoadOption);
  if (frame.get() == nullptr) return;
  const uint16_t chartKey = ChartKey(place, measure);
  int previous = kNoPreviousKey;
  for (int i = 0; i < frame->entryCount; ++i) {
    EXENTRY& entry = frame->entries[i];
    if ((entry.flags & kEntryHasNotes) == 0 || entry.noteCount < 1) continue;
    SetCustomFlag(entry, 0, true, true);
    const int key = FX_NoteToMidi(&entry.notes[0], chartKey, kVersionCurrent);
    if (key < previous && previous != key + kOctave) {
      ++kinds;
      if (kinds > static_cast<int>(state.NoteheadChars.size())) break;
    }
    if (kinds > 1) {
      const auto character = static_cast<uint32_t>(state.NoteheadChars[static_cast<size_t>(kinds - 1)]);
      const int notes = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
      for (int k = 0; k < notes; ++k) ChangeNotehead(entry, k, character);
    }
    previous = key;
  }
  FX_SaveTGF(frame.get(), kVersionCurrent);
}

// Finishes the measure in hand: its spec, the frame saved and given up, the
// noteheads.
void FinishChartMeasure(const PitchesUsedState& state, LoadedFrame& frame, int measure, int& kinds,
                        const ChartPlace& place) {
  HandleBellsUsedMeasure(state, measure, frame->entryCount);
  FX_SaveTGF(frame.get(), kVersionCurrent);
  frame.Reset(nullptr);
  HandleBellsUsedNoteheads(state, kinds, measure, place);
}

// The pitches of one key of one notehead class, with the pitches of its
// upper octave that join them, in chart order: each spelling that has its
// octave carries the octave mark, the octaves without a partner follow.
std::vector<TPitch> KeyGroup(std::vector<TPitch>& pitches, const std::vector<size_t>& atKey,
                             const std::vector<size_t>& atOctave, std::vector<bool>& used, bool withOctaves) {
  std::vector<size_t> group;
  for (size_t i : atKey)
    if (!used[i]) group.push_back(i);
  if (group.empty()) return {};
  std::vector<size_t> octaves;
  for (size_t i : group) used[i] = true;
  if (withOctaves)
    for (size_t i : atOctave)
      if (!used[i]) {
        used[i] = true;
        octaves.push_back(i);
      }
  for (size_t i : group) {
    const auto partner = std::find_if(octaves.begin(), octaves.end(), [&](size_t o) {
      return pitches[o].displacement == pitches[i].displacement + kStepsPerOctave &&
             pitches[o].accidental == pitches[i].accidental;
    });
    if (partner == octaves.end()) continue;
    pitches[i].octaveMark = 1;
    octaves.erase(partner);
  }
  group.insert(group.end(), octaves.begin(), octaves.end());
  std::vector<TPitch> chart;
  chart.reserve(group.size());
  for (size_t i : group) chart.push_back(pitches[i]);
  std::stable_sort(chart.begin(), chart.end(), SamePitchesLessThan);
  return chart;
}

// The brackets of pitch i of a key's group: around the spellings of the key
// and around those that carry its octave, where there are several.
ChartBrackets BracketsOf(const std::vector<TPitch>& group, size_t i, int key) {
  auto atKey = [&](const TPitch& p) { return p.midiKey == key; };
  auto withOctave = [&](const TPitch& p) { return p.octaveMark != 0 || p.midiKey == key + kOctave; };
  auto span = [&](auto test) {
    std::array<size_t, 3> s{0, 0, 0};  // count, first, last
    for (size_t j = 0; j < group.size(); ++j)
      if (test(group[j])) {
        if (s[0]++ == 0) s[1] = j;
        s[2] = j;
      }
    return s;
  };
  const auto first = span(atKey);
  const auto second = span(withOctave);
  ChartBrackets brackets;
  brackets.openKey = first[0] > 1 && i == first[1];
  brackets.closeKey = first[0] > 1 && i == first[2];
  brackets.openOctave = second[0] > 1 && i == second[1];
  brackets.closeOctave = second[0] > 1 && i == second[2];
  return brackets;
}

}  // namespace

void AddPitch(LoadedFrame& frame, const TPitch& pitch, uint16_t key, const ChartBrackets& brackets, int openBracket,
              int closeBracket) {
  EXTGF2005a* held = frame.get();
  if (held == nullptr) return;
  const int16_t index = held->entryCount;
  if (FX_InsertEXENTRY(held, index, 1, kVersionCurrent) == 0) return;
  EXENTRY& entry = held->entries[index];
  entry = EXENTRY{};
  entry.duration = static_cast<int16_t>(kEduPerQuarter);
  entry.flags = kChartEntryFlags;
  entry.position = kEduPerQuarter * index;
  entry.actualDuration = kEduPerQuarter;
  entry.noteCount = 1;
  EXNOTE& note = entry.notes[0];
  WritePitch(note, pitch.displacement, pitch.accidental, key);
  note.noteID = kChartNoteId;
  note.flags = kNoteProgramBuilt;
  const bool accidental = ShowsAccidental(note);
  if (accidental) note.flags |= kShownAccidental;
  if (pitch.octaveMark != 0) {
    EXNOTE& upper = entry.notes[1];
    WritePitch(upper, pitch.displacement + kStepsPerOctave, pitch.accidental, key);
    upper.flags = kNoteProgramBuilt | kNoteFreezeAccidental;
    if (ShowsAccidental(upper)) upper.flags |= kNoteShowAccidental;
    entry.noteCount = 2;
  }
  // A bracket whose definition could not be had is left out.
  const bool opens = openBracket != 0 && (brackets.openKey || brackets.openOctave);
  const bool closes = closeBracket != 0 && (brackets.closeKey || brackets.closeOctave);
  if (!opens && !closes) return;

  const uint16_t list = held->staffList;
  const int16_t slot = held->slot;
  const int16_t measure = held->measure;
  const int16_t layer = held->layer;
  FX_SaveTGF(held, kVersionCurrent);
  frame.Reset(FX_LoadTGF(list, slot, measure, layer, kLoadOption, kVersionCurrent));
  if (frame.get() == nullptr || index >= frame->entryCount) return;
  EXENTRY& saved = frame->entries[index];
  const int v = MusicFontOffset();
  const int openX = accidental ? kOpenWithAccidental : kOpenPlain;
  const bool octave = pitch.octaveMark != 0;
  if (brackets.openKey)
    AddArticulation(saved, openBracket, openX, v + kOpenY);
  else if (brackets.closeKey)
    AddArticulation(saved, closeBracket, kCloseX, v + kCloseY);
  if (brackets.openOctave)
    AddArticulation(saved, openBracket, openX, v + (octave ? kOpenOctaveY : kOpenY));
  else if (brackets.closeOctave)
    AddArticulation(saved, closeBracket, kCloseX, v + (octave ? kCloseOctaveY : kCloseY));
}

bool CreateBellsUsedChart(TMiscKernel& run) {
  PitchesUsedState& state = run.State<PitchesUsedState>();
  const PitchesUsedOptions& options = state.options;
  if (state.Pitches.empty()) {
    _AlertMessage(Host.hMainWindow, u"No notes were found.", u"Es wurden keine Noten gefunden.", 0, 0);
    return false;
  }
  std::stable_sort(state.Pitches.begin(), state.Pitches.end(), PitchesLessThan);
  int measure = options.chartMeasure;
  if (Host.PSelRegion == nullptr || measure < 1 || measure > Host.DocRegion->end.measure) {
    _AlertMessage(Host.hMainWindow, u"The specified measure does not exist.", u"Der angegebene Takt existiert nicht.", 0,
                  0);
    return false;
  }
  int openBracket = 0;
  int closeBracket = 0;
  if (options.enharmonicsApart) {
    openBracket = FindOrCreateArticulation(Bracket(kOpenBracketChar));
    closeBracket = FindOrCreateArticulation(Bracket(kCloseBracketChar));
  }
  ChartPlace place;
  place.list = Host.PSelRegion->start.staffList;
  place.slot = Host.PSelRegion->start.slot;
  place.staff = FX_SlotToInst(place.slot, place.list, kVersionCurrent);
  int steps = 0;
  EDTStaffSpec2014 spec{};
  if (fx_loadcurrstaffspec(place.staff, measure, 0, spec)) {
    const auto word = static_cast<int16_t>(spec.transposition);
    steps = (spec.transposition & kTranspositionChromatic) != 0 ? GetChromDia(word) : GetIntAdj(word);
  }
  const int octaveOffset = -kOctave - kOctave * (steps / kStepsPerOctave);
  const int octavesFrom = options.octavesFrom + octaveOffset;

  const int firstMeasure = measure;
  int lastMeasure = measure;
  int kinds = 0;
  std::vector<bool> used(state.Pitches.size(), false);
  LoadedFrame frame(nullptr);
  for (const int32_t character : state.NoteheadChars) {
    const int headClass = CalcHeadType(character);
    if (frame.get() == nullptr) {
      frame.Reset(FX_LoadTGF(place.list, place.slot, static_cast<int16_t>(measure), kChartLayer, kLoadOption,
                             kVersionCurrent));
      if (frame.get() == nullptr) return false;
      if (frame->entryCount > 0 && !AskOverwrite(measure)) return false;
    }
    if (frame->entryCount > 0) FX_DeleteEXENTRY_PreservingEnharmonics(frame.get(), 0, frame->entryCount);
    const uint16_t chartKey = ChartKey(place, measure);
    // The class's pitches by key, in list order.
    std::vector<std::vector<size_t>> byKey(kMidiKeys + kOctave);
    for (size_t i = 0; i < state.Pitches.size(); ++i) {
      const TPitch& p = state.Pitches[i];
      if (p.headClass == headClass && p.midiKey >= 0 && p.midiKey < kMidiKeys + kOctave)
        byKey[static_cast<size_t>(p.midiKey)].push_back(i);
    }
    for (int key = 0; key < kMidiKeys; ++key) {
      const std::vector<TPitch> group =
          KeyGroup(state.Pitches, byKey[static_cast<size_t>(key)], byKey[static_cast<size_t>(key + kOctave)], used,
                   key >= octavesFrom);
      for (size_t i = 0; i < group.size(); ++i) {
        AddPitch(frame, group[i], chartKey, BracketsOf(group, i, key), openBracket, closeBracket);
        if (frame.get() == nullptr) return false;
      }
    }
    if (options.noteheadsApart) {
      FinishChartMeasure(state, frame, measure, kinds, place);
      lastMeasure = measure++;
    }
  }
  if (frame.get() != nullptr) {
    FinishChartMeasure(state, frame, measure, kinds, place);
    lastMeasure = measure;
  }

  if (Host.FinaleVersion >= kFirstYearWithRespace) {
    EREGION chart = *Host.DocRegion;
    chart.start.measure = static_cast<int16_t>(firstMeasure);
    chart.end.measure = static_cast<int16_t>(lastMeasure);
    FX_SetCurERegion(&chart, kVersionCurrent);
    FX_ExecuteMenuItem(kMenuSelectionTool, kVersionCurrent);
    if (Host.FinaleVersion >= kFirstYearOfNewLayoutCommand) FX_ExecuteMenuItem(kMenuUpdateLayout2014, kVersionCurrent);
    FX_ExecuteMenuItem(kMenuUpdateLayout, kVersionCurrent);
    FX_ExecuteMenuItem(kMenuRespace, kVersionCurrent);
  }
  return true;
}
