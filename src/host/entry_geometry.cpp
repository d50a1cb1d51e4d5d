/*
 * Turns a note's key-relative level into a pitch code counted from C, and that code into a height
 * on the staff; it also respells notes and copies clef records between staves. GetNormTCD is the
 * centre: the GetEntryY overloads narrow down from an entry number to one note and use its code,
 * while NormalizeNote asks for the alteration each spelling would show. Clef copying stands apart:
 * it reads into a StaffClefs first and writes from that.
 */
#include "host/entry_geometry.h"

#include <bit>
#include <cstdlib>

#include "host/decoders.h"
#include "host/fx_records.h"

namespace {

constexpr int kStepsPerOctave = 7;
constexpr int kSemitonesPerOctave = 12;
constexpr int kMiddleC = 60;
constexpr int kKeyWordRange = 512;
constexpr int kClefOffset = -10;
constexpr uint16_t kMinorFirst = 0x100;
constexpr uint16_t kMinorLast = 0x1FF;
constexpr int kMinorTonicShift = 5;
constexpr int kStepsPerFifth = 4;
constexpr uint16_t kCustomLinesEnabled = 0x0001;

// The staff transposition word, through the shared decoders.
bool IsChromatic(uint16_t w) { return IsChromTrans(static_cast<int16_t>(w)) != 0; }
int ChromaticSteps(uint16_t w) { return GetChromDia(static_cast<int16_t>(w)); }
int ChromaticAlteration(uint16_t w) { return GetChromAlt(static_cast<int16_t>(w)); }
int IntervalAdjustment(uint16_t w) { return GetIntAdj(static_cast<int16_t>(w)); }

int Midi(const EXNOTE& note, int key) { return FX_NoteToMidi(&note, static_cast<uint16_t>(key), kVersionCurrent); }

// Adding a multiple of 12 keeps the remainder from going negative: -1 becomes 11999, which gives
// 11.
int PitchClass(int midi) { return (midi + 12000) % kSemitonesPerOctave; }

// The note of index `index` (-1 = the last) or the first.
const EXNOTE& NoteAt(const EXENTRY& entry, int index) {
  const int count = entry.noteCount;
  // An unusable count falls back to slot 0, so the array is never indexed by it.
  if (count <= 0 || count > kMaxNotesPerEntry) return entry.notes[0];
  if (index < 0 || index >= count) return entry.notes[count - 1];
  return entry.notes[index];
}

}  // namespace

int keysig2dint(int key) {
  const uint16_t k = static_cast<uint16_t>(key);
  const int shift = (k >= kMinorFirst && k <= kMinorLast) ? kMinorTonicShift : 0;
  // The low byte is signed: 0xFF is -1, giving -4 and then step 3 (F). The minor key 0x101 gives 5
  // + 4 = 9, which reduces to step 2 (E).
  const int16_t value = static_cast<int16_t>(shift + kStepsPerFifth * static_cast<int8_t>(k & 0xFF));
  // The remainder keeps the sign of its dividend in C++, so 7 is added and the remainder taken
  // again to land in 0..6.
  return ((value % kStepsPerOctave) + kStepsPerOctave) % kStepsPerOctave;
}

int GetSemitoneChromTrans(uint16_t transposition) {
  EXNOTE note{};
  // The transposition is turned into a note in key 0, so the host's own pitch conversion does the
  // arithmetic; subtracting middle C leaves the interval.
  note.displacement = static_cast<int16_t>(ChromaticSteps(transposition));
  note.alteration = static_cast<int16_t>(ChromaticAlteration(transposition));
  note.flags = kNoteProgramBuilt;
  return Midi(note, 0) - kMiddleC;
}

int GetNormTCD(const EXNOTE& note, int key, int key2, bool transposed, const EDTStaffSpec2014* spec, int* alteration) {
  const int k = key % kKeyWordRange;
  const int k2 = key2 % kKeyWordRange;
  const uint16_t word = spec != nullptr ? spec->transposition : 0;
  // Asking for transposition without a spec gives the untransposed code.
  const bool useSpec = transposed && spec != nullptr;
  int code = note.displacement;
  if (!useSpec) {
    code += keysig2dint(k);
  } else if (IsChromatic(word)) {
    code += ChromaticSteps(word) + keysig2dint(k);
  } else {
    const int adjust = IntervalAdjustment(word);
    const int base = adjust + keysig2dint(k);
    // g is the gap between the transposed tonic and the tonic of key2, both taken within one
    // octave, so it can be a whole octave off. The first matching case below shifts it by 7. With
    // key 3 (step 5), an adjustment of 1 and key2 0, base is 6 and g is 0 - 6 = -6; the first case
    // makes it 1, and the code rises by 7, the tonic of key2 an octave up.
    int g = keysig2dint(k2) % kStepsPerOctave - base % kStepsPerOctave;
    if (g <= -5 && g - adjust <= -7) g += 7;
    else if (g >= 5 && g - adjust >= 7) g -= 7;
    else if (base >= 6 && g >= 6) g -= 7;
    else if (base <= -6 && g <= -6) g += 7;
    code += base + g;
  }
  if (alteration != nullptr) {
    // The note as it sounds in key2 is compared with its code read in key 0, where no key
    // accidentals apply. Both carry the note's own alteration, so it cancels out and is added back
    // at the end.
    const int a = Midi(note, k2);
    EXNOTE plain = note;
    plain.displacement = static_cast<int16_t>(code);
    int b = Midi(plain, 0);
    // The code already contains the chromatic transposition steps; their semitones are taken out
    // again so that they do not show up as an alteration.
    if (useSpec && IsChromatic(word)) b -= GetSemitoneChromTrans(word);
    // The difference is what the key itself adds: 66 against 65 gives 1, a sharp. A value below -6
    // is an octave out, so -11 counts as 1.
    const int d = a - b;
    *alteration = (d < -6 ? d + kSemitonesPerOctave : d) % kSemitonesPerOctave + note.alteration;
  }
  return code;
}

int GetNormTCD(const EXENTRY& entry, int index, int key, int key2, bool transposed, const EDTStaffSpec2014* spec,
               int* alteration) {
  return GetNormTCD(NoteAt(entry, index), key, key2, transposed, spec, alteration);
}

EXNOTE EnharmonicSwap(EXNOTE note, int key) {
  const int pitchClass = PitchClass(Midi(note, key));
  int step = 0;
  // The alteration is relative to the key, so its sign picks the neighbour first; the pitch class
  // matters just for notes the key leaves unaltered.
  if (note.alteration > 0) step = 1;
  else if (note.alteration < 0) step = -1;
  else if (pitchClass == 0 || pitchClass == 5) step = -1;
  else if (pitchClass == 4 || pitchClass == 11) step = 1;
  if (step == 0) return note;

  EXNOTE swapped = note;
  swapped.displacement = static_cast<int16_t>(swapped.displacement + step);
  // This is a first guess for the loop below. C sharp moves to D with alteration 0, which sounds
  // too high, and one more step gives -1, D flat. C natural moves to B with alteration 1 and fits
  // at once.
  swapped.alteration = static_cast<int16_t>(swapped.alteration - step);
  // A letter is at most two semitones from its neighbour, so a few steps find
  // the pitch again; the bound keeps a host with odd answers from looping.
  for (int tries = 0; tries < kSemitonesPerOctave && PitchClass(Midi(swapped, key)) != pitchClass; ++tries)
    swapped.alteration = static_cast<int16_t>(swapped.alteration - step);
  return swapped;
}

void NormalizeNote(EXNOTE& note, int key, int key2, bool transposed, const EDTStaffSpec2014* spec) {
  for (int rounds = 0; rounds < kSemitonesPerOctave; ++rounds) {
    const EXNOTE swapped = EnharmonicSwap(note, key);
    int swappedAlteration = 0;
    int currentAlteration = 0;
    GetNormTCD(swapped, key, key2, transposed, spec, &swappedAlteration);
    GetNormTCD(note, key, key2, transposed, spec, &currentAlteration);
    // Requiring a strictly smaller size ends the loop on a tie, so two equally good spellings do
    // not alternate. A note that has no other spelling compares equal to itself and also stops
    // here.
    if (std::abs(swappedAlteration) >= std::abs(currentAlteration)) return;
    note = swapped;
  }
}

int GetStaffCode(int staff, int measure, const EDTStaffSpec2014*, int32_t position) {
  EDTStaffSpec2014 spec{};
  if (!fx_loadcurrstaffspec(staff, measure, position, spec)) return 0;
  // A zero mask is excluded because counting its trailing zeros would give the full width of the
  // mask, not a line.
  if ((spec.customLines & kCustomLinesEnabled) == 0 || spec.lineMask == 0) return 0;
  // A mask ending in binary 1000 gives -3.
  return -std::countr_zero(spec.lineMask);
}

int GetCoffset(int, int, int32_t, bool, const EDTStaffSpec2014*) { return kClefOffset; }

int GetEntryY(int staff, int measure, const EXENTRY& entry, int key, bool transposed, const EDTStaffSpec2014* spec,
              int noteIndex, int key2) {
  EDTStaffSpec2014 current{};
  // The spec at the entry's own position decides the transposition. If it cannot be loaded, the
  // null passed on below yields the untransposed code.
  const bool loaded = fx_loadcurrstaffspec(staff, measure, entry.position, current);
  // A rest has no pitch and starts from the middle line: staff code 0 gives -48, and -3 gives -36
  // - 48 = -84.
  if ((entry.flags & kEntryHasNotes) == 0)
    return GetStaffCode(staff, measure, spec, 0) * kYUnitsPerStep + kMiddleLineY;
  const int16_t code = static_cast<int16_t>(
      GetNormTCD(entry, noteIndex, key, key2, transposed, loaded ? &current : nullptr, nullptr));
  // Code 6 gives 72 - 120 = -48, the middle line.
  return code * kYUnitsPerStep + GetCoffset(staff, measure, entry.position, transposed, spec) * kYUnitsPerStep;
}

int GetEntryY(int staff, int measure, const EXENTRY& entry, int key, bool transposed, const EDTStaffSpec2014* spec,
              bool top, int key2) {
  const int index = top ? entry.noteCount - 1 : 0;
  return GetEntryY(staff, measure, entry, key, transposed, spec, index, key2);
}

int GetEntryY(int staff, int measure, int32_t entryNumber, bool transposed, const EDTStaffSpec2014* spec,
              int32_t* position, bool top) {
  const int key = FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 0, 0, kVersionCurrent);
  const int key2 = transposed
                       ? FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 1, 0, kVersionCurrent)
                       : key;
  const int16_t slot = FX_InstToSlot(static_cast<int16_t>(staff), 0, kVersionCurrent);
  for (int16_t layer = 0; layer < 4; ++layer) {
    EXTGF2005a* frame = FX_LoadTGF(0, slot, static_cast<int16_t>(measure), layer, 0, kVersionCurrent);
    if (frame == nullptr) continue;
    for (int i = 0; i < frame->entryCount; ++i) {
      // The entry is copied because the frame is freed before its height is computed; a reference
      // would then dangle.
      const EXENTRY entry = frame->entries[i];
      if (entry.entryNumber != entryNumber) continue;
      FX_FreeTGF(frame, kVersionCurrent);
      if (position != nullptr) *position = entry.position;
      return GetEntryY(staff, measure, entry, key, transposed, spec, top, key2);
    }
    FX_FreeTGF(frame, kVersionCurrent);
  }
  if (position != nullptr) *position = 0;
  return 0;
}

StaffClefs ReadClefs(int source, int first, int last) {
  StaffClefs clefs;
  clefs.first = first;
  // A reversed range gives no measures, so copying from the result does nothing.
  const size_t count = last >= first ? static_cast<size_t>(last - first + 1) : 0;
  clefs.holders.assign(count, EDTGfhold2004{});
  clefs.present.assign(count, false);
  for (size_t i = 0; i < count; ++i)
    clefs.present[i] =
        fx_loaddetail(kTagFrameHolder, source, first + static_cast<int>(i), &clefs.holders[i], sizeof clefs.holders[i], 0);
  return clefs;
}

void CopyClefs(int source, int destination, int first, int last) {
  CopyClefs(ReadClefs(source, first, last), destination);
}

void CopyClefs(const StaffClefs& clefs, int destination) {
  for (size_t i = 0; i < clefs.holders.size(); ++i) {
    if (!clefs.present[i]) continue;
    const int m = clefs.first + static_cast<int>(i);
    const EDTGfhold2004& from = clefs.holders[i];
    EDTGfhold2004 to{};
    // The destination's record is loaded first so that its fields other than clef and flags are
    // kept. A measure without a record is left without one.
    if (!fx_loaddetail(kTagFrameHolder, destination, m, &to, sizeof to, 0)) continue;
    // A measure whose clef already matches keeps its record as it is.
    const bool clefList = (from.flags & kFrameHolderClefList) != 0;
    if (!clefList && to.clef == from.clef && to.flags == from.flags) continue;
    to.clef = from.clef;
    to.flags = from.flags;
    fx_savedetail(kTagFrameHolder, destination, m, &to, sizeof to, 0);
    if (!clefList) continue;

    EDTOther12 change{};
    // The clef field is signed but holds a list number here; 40000 is stored as -25536 and must be
    // read back unsigned.
    const int sourceList = static_cast<uint16_t>(from.clef);
    if (!fx_loadother(kTagClefList, sourceList, 0, &change, sizeof change)) continue;
    int list = kNewCmper;
    int inci = 0;
    // The list is duplicated under a new number, so that later edits to one staff's clef changes
    // do not alter the other staff.
    if (!fx_createother(kTagClefList, list, inci, &change, sizeof change)) continue;
    // Copying ends at the first missing index, so the source list is taken to be numbered without
    // gaps.
    for (int n = 1; fx_loadother(kTagClefList, sourceList, n, &change, sizeof change); ++n)
      fx_saveother(kTagClefList, list, n, &change, sizeof change);
    to.clef = static_cast<int16_t>(list);
    fx_savedetail(kTagFrameHolder, destination, m, &to, sizeof to, 0);
  }
}
