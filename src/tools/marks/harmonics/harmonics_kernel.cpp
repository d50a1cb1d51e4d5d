/*
 * Turns two-note intervals in a Finale score into string harmonics, and treats circled single
 * notes as harp harmonics. HarmonicsKernel fetches the region and hands the options to a
 * HarmonicsRun, which walks measures, staves and shown layers. The first pass over a layer's frame
 * picks the entries, sets their playback, adds the sounding note and puts the diamond on the upper
 * note. The second pass shifts and sizes noteheads by stem side, with Marks telling it which
 * entries to visit. The frame is saved and reloaded in between, because an added note has no ID
 * until then.
 */
#include "tools/marks/harmonics/harmonics_kernel.h"

#include <vcl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/measure_walk.h"
#include "engine/sel_region.h"
#include "forms/messages.h"
#include "host/entry_lookup.h"
#include "host/fonts.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/per_note_details.h"
#include "host/window_state.h"
#include "model/accidental_logic.h"
#include "textexpr/text_expressions.h"
#include "tools/marks/harmonics/parentheses.h"

namespace {

constexpr int kLayers = 4;
constexpr int16_t kLoadOption = 1;
constexpr int16_t kSilent = -127;          // silences a note as key velocity and key number change
constexpr int kWhole = 4096;
constexpr int kWholeNoteShift = 6;         // EVPU a whole note's diamond moves beside the other note
constexpr uint32_t kCopiedNoteFlags = 0xE1800000;
constexpr uint32_t kHarpCircle = 0xE614;   // the articulation that marks a harp harmonic
constexpr int kHarpSteps = 8;
constexpr int kHarpSemitones = 12;
constexpr int16_t kAddedAccidentalOffset = 85;
constexpr int16_t kAddedAccidentalWord6 = 2;

// The pitch a harmonic sounds, above its lower note.
struct Sounding {
  // Staff steps as a plain difference, so an octave is 7. The steps given to TakesInterval count
  // both notes instead, which makes an octave 8 there; the two must not be mixed.
  int steps;
  int semitones;
};

// By the interval's semitones; none for the intervals whose harmonic is not
// one of these.
std::optional<Sounding> SoundingOf(int semitones) {
  // A fourth (5) sounds two octaves up, 14 steps and 24 semitones. A fifth (7) sounds an octave
  // and a fifth up, 11 steps and 19 semitones. The major third (4) and the major sixth (9) give
  // the same pitch, two octaves and a major third up.
  switch (semitones) {
    case 3: return Sounding{18, 31};
    case 4: return Sounding{16, 28};
    case 5: return Sounding{14, 24};
    case 7: return Sounding{11, 19};
    case 9: return Sounding{16, 28};
    default: return std::nullopt;
  }
}

// HarmonicsKernel fills this by position, so a changed field order would swap the neighbouring
// bools without a compile error.
struct Settings {
  int interval = 0;
  int mode = 0;
  bool overwrite = false;
  bool playback = false;
  bool addSound = false;
  bool parenthesize = false;
  int size = 60;
  bool harp = false;
};

// What the first pass leaves for the second, per entry of the frame.
struct Marks {
  // Both vectors are indexed by the entry's place in the frame; this holds across the reload
  // because the first pass adds notes but no entries.
  std::vector<bool> soundingAdded;
  std::vector<bool> wholeNoteOffset;
  // Set together with an element of either vector; while it is false, Frame skips the reload and
  // the second pass.
  bool any = false;
};

class HarmonicsRun {
 public:
  explicit HarmonicsRun(const Settings& settings) : s_(settings) {}

  void Run(const EREGION& region);

 private:
  void Staff(int measure, int slot, const EREGION& region);
  // Both passes over one layer's frame.
  void Frame(int measure, int slot, int staff, int layer, const EREGION& region, int32_t lo, int32_t hi);
  // The result tells whether the frame itself was changed and must be saved; records written
  // beside it do not count.
  bool FirstPass(EXTGF2005a& frame, int32_t lo, int32_t hi, Marks& marks);
  void Entry(EXENTRY& entry, int index, Marks& marks, bool& changed);
  void SecondPass(EXTGF2005a& frame, int measure, int staff, const Marks& marks);
  bool HarpHarmonic(const EXENTRY& entry) const;
  void Diamond(EXENTRY& entry, int index, Marks& marks, bool& changed) const;
  void SizeAddedNote(EXENTRY& entry, int measure, int staff, int offset);

  Settings s_;
  // Set as soon as an interval is accepted, even if an existing notehead is then kept, so the
  // closing message speaks of missing intervals and not of missing changes.
  bool found_ = false;
  bool standard_ = false;
  bool transposed_ = false;
  // Staff sets both keys before any frame is handled. Pitches are computed in the concert key; the
  // shown key serves to find the stem side.
  uint16_t concertKey_ = 0;
  uint16_t shownKey_ = 0;
  uint32_t diamond_ = 0;
  ParenthesisDefinitions parentheses_;
};

// The edit and the mass edit inside it are closed in reverse order on a cancelled run as well, and
// the message waits until both are closed.
void HarmonicsRun::Run(const EREGION& region) {
  standard_ = Host.GUsingStandardMusicFontLayout;
  diamond_ = standard_ ? 0xE0E1 : 0xF04F;
  FX_StartFinaleEdit("QD Harmonics", kVersionCurrent);
  // Both end measures belong to the region: 5 to 8 gives 8 - 5 + 1 = 4.
  const int measures = region.end.measure - region.start.measure + 1;
  FXMASSEDIT massEdit = FX_StartMassEdit(&region, measures, kVersionCurrent);
  transposed_ = FX_GetShowTransposed();
  bool cancelled = false;
  for (int m = region.start.measure; m <= region.end.measure && !cancelled; ++m) {
    // Cancelling is noticed between measures, so a measure once begun is finished on all its
    // staves.
    if (FX_MassEditProgress(massEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) {
      cancelled = true;
      break;
    }
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) Staff(m, slot, region);
  }
  FX_EndMassEdit(massEdit, cancelled ? 1 : 0, kVersionCurrent);
  FX_EndFinaleEdit(kVersionCurrent);
  if (!found_)
    _AlertMessage(0,
                  AnsiString("This plug-in makes string harmonics. However, no two-note chords with the interval you "
                             "selected have been found."),
                  AnsiString("Dieser Plug-In erzeugt Streicherflageolette. Leider wurde in dem Bereich kein "
                             "passendes Intervall gefunden."),
                  0, 0);
}

void HarmonicsRun::Staff(int measure, int slot, const EREGION& region) {
  const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
  concertKey_ = FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 0, 0, kVersionCurrent);
  shownKey_ = transposed_ ? FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 1, 0,
                                         kVersionCurrent)
                          : concertKey_;
  int32_t lo = 0;
  int32_t hi = 0;
  // Narrows the work to the selected part of the measure; FirstPass takes entries at lo and at hi
  // as well.
  HandlePartialMeasureSelection(measure, staff, region, lo, hi, 0);
  for (int layer = 0; layer < kLayers; ++layer)
    if (QD_GetShowLayer(layer)) Frame(measure, slot, staff, layer, region, lo, hi);
}

// The inner block ends the first LoadedFrame before the second one is made, so the second pass
// does not work on the state from before the save.
void HarmonicsRun::Frame(int measure, int slot, int staff, int layer, const EREGION& region, int32_t lo,
                         int32_t hi) {
  Marks marks;
  {
    LoadedFrame frame(region.start.staffList, slot, measure, layer, kLoadOption);
    if (frame.get() == nullptr) return;
    // An unsaved frame can still need the second pass: a diamond on a whole note whose entry
    // already has its detail flag changes a notehead record but not the frame.
    if (FirstPass(*frame.get(), lo, hi, marks)) FX_SaveTGF(frame.get(), kVersionCurrent);
  }
  if (!marks.any) return;
  // The saved frame gave the added notes their IDs.
  LoadedFrame frame(region.start.staffList, slot, measure, layer, kLoadOption);
  if (frame.get() == nullptr) return;
  SecondPass(*frame.get(), measure, staff, marks);
  FX_SaveTGF(frame.get(), kVersionCurrent);
}

bool HarmonicsRun::FirstPass(EXTGF2005a& frame, int32_t lo, int32_t hi, Marks& marks) {
  // A negative entry count is taken as 0, since it would turn into a huge vector size.
  const auto count = static_cast<size_t>(std::max<int16_t>(frame.entryCount, 0));
  marks.soundingAdded.assign(count, false);
  marks.wholeNoteOffset.assign(count, false);
  bool changed = false;
  for (int i = 0; i < frame.entryCount; ++i) {
    EXENTRY& entry = frame.entries[i];
    if (entry.position < lo || entry.position > hi) continue;
    Entry(entry, i, marks, changed);
  }
  return changed;
}

// Step 1 of the first pass for a single note: a circle articulation of the
// standard music font marks it as a harp harmonic.
bool HarmonicsRun::HarpHarmonic(const EXENTRY& entry) const {
  // The circle is looked up by its character in the standard music font, so with another font
  // layout no single note counts as a harp harmonic.
  if (!standard_) return false;
  EDTArticulationAssign assign{};
  // An entry can carry several articulations; the loop ends at the first number that does not
  // load, while one without a definition is just passed over.
  for (int inci = 0; fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, inci, &assign, sizeof assign);
       ++inci) {
    EDTArticulationDefinition2012 d{};
    if (!fx_loadother(kTagArticulationDef, assign.definition, 0, &d, static_cast<int>(sizeof d))) continue;
    if ((d.word24 & kArticulationNoCharacterAbove) != 0) continue;
    // The main character counts when neither alternate flag is set, or when the alternate is the
    // same character and the choice makes no difference.
    const bool mainShown =
        (d.flags & (kArticulationAltAbove | kArticulationAltBelow)) == 0 || d.altChar == d.mainChar;
    if (mainShown && d.mainChar == kHarpCircle) return true;
  }
  return false;
}

// Takes one entry through the first pass. The harp option adds circled single notes; two-note
// entries are still handled as string harmonics with it on. Other note counts leave the entry
// untouched, so a chord that already got its sounding note has three notes and is not taken again.
void HarmonicsRun::Entry(EXENTRY& entry, int index, Marks& marks, bool& changed) {
  int steps = 0;
  int semitones = 0;
  int lowerKey = 0;
  bool harpHarmonic = false;
  if (s_.harp && entry.noteCount == 1) {
    if (!HarpHarmonic(entry)) return;
    harpHarmonic = true;
    lowerKey = FX_NoteToMidi(&entry.notes[0], concertKey_, kVersionCurrent);
    steps = kHarpSteps;
    semitones = kHarpSemitones;
  } else {
    if (entry.noteCount != 2) return;
    lowerKey = FX_NoteToMidi(&entry.notes[0], concertKey_, kVersionCurrent);
    semitones = FX_NoteToMidi(&entry.notes[1], concertKey_, kVersionCurrent) - lowerKey;
    // Both notes are counted: displacements 0 and 3 give 4, a fourth.
    steps = entry.notes[1].displacement - entry.notes[0].displacement + 1;
  }
  // A harp harmonic is tested as 8 steps and 12 semitones, so the theoretical and the
  // all-intervals modes take it, and the one-interval mode when the number is 8.
  if (!TakesInterval(s_.mode, s_.interval, steps, semitones)) return;
  found_ = true;
  const std::optional<Sounding> sounding =
      harpHarmonic ? std::optional<Sounding>(Sounding{7, kHarpSemitones}) : SoundingOf(semitones);

  // This runs before the sounding note is added, so the performance data is loaded for the written
  // notes. With no known sounding pitch, the lower note is silenced and the upper keeps its data.
  // With an added note, the written ones are silenced. Otherwise the lower note plays the
  // harmonic, raised by 24 for a fourth, and the upper is silent. The size checks cover the single
  // harp note.
  if (s_.playback) {
    TPerfData playback;
    playback.Load(entry);
    auto silence = [](EDTPerformanceData& record) { record.velocityChange = record.keyChange = kSilent; };
    if (!sounding) {
      silence(playback[0]);
    } else if (s_.addSound) {
      silence(playback[0]);
      if (playback.size() > 1) silence(playback[1]);
    } else {
      playback[0].keyChange = static_cast<int16_t>(sounding->semitones);
      if (playback.size() > 1) silence(playback[1]);
    }
    playback.Save(entry);
    entry.flags |= kEntryHasPerformanceData;
    changed = true;
  }

  if (s_.addSound && sounding && entry.noteCount < kMaxNotesPerEntry) {
    EXNOTE added{};
    added.flags = entry.notes[0].flags & kCopiedNoteFlags;
    added.displacement = static_cast<int16_t>(entry.notes[0].displacement + sounding->steps);
    const int key = FX_NoteToMidi(&added, concertKey_, kVersionCurrent);
    // The displacement alone gives the pitch within the key. For the major third D to F sharp in C
    // major, 16 steps above D is an F, 27 semitones up; 28 are wanted, so the alteration becomes 1
    // and the accidental is shown.
    if (key - lowerKey != sounding->semitones) {
      added.flags |= kNoteShowAccidental;
      added.alteration = static_cast<int16_t>(sounding->semitones - (key - lowerKey));
    }
    // Added at the end, the new note leaves notes[1] as the interval's upper note for Diamond and
    // is found as the last note by SizeAddedNote.
    entry.notes[entry.noteCount] = added;
    entry.noteCount = static_cast<int16_t>(entry.noteCount + 1);
    changed = true;
    marks.soundingAdded[static_cast<size_t>(index)] = true;
    marks.any = true;
  }
  // The circle marks a harp harmonic; its only other note is the added one,
  // which has no ID before the frame is saved.
  if (!harpHarmonic) Diamond(entry, index, marks, changed);
}

// Step 6: the diamond on the interval's upper note.
void HarmonicsRun::Diamond(EXENTRY& entry, int index, Marks& marks, bool& changed) const {
  // Notehead records are tied to a note by its ID, so a note with ID 0 cannot get one.
  if (entry.noteCount < 2 || entry.notes[1].noteID == 0) return;
  const int16_t id = entry.notes[1].noteID;
  const bool whole = entry.duration >= kWhole;
  EDTNoteheadMods2012 mod{};
  short inci = 0;
  // Looked for even without the entry's flag: one notehead record per note.
  if (fx_loadnoteheadmod(entry.entryNumber, id, mod, inci, kTagNoteheadMods)) {
    // A notehead that already has its own character stays as it is unless overwriting is on; the
    // return also skips the whole-note shift.
    if (mod.character != 0 && !s_.overwrite) return;
    mod.character = diamond_;
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
  } else {
    EDTNoteheadMods2012 fresh{};
    fresh.noteID = id;
    fresh.sizePercent = 100;
    fresh.character = diamond_;
    fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
    // The flag belongs to the entry, so setting it makes the frame need saving; if it is already
    // there, the new record is enough.
    if ((entry.flags & kEntryHasNoteDetails) == 0) {
      entry.flags |= kEntryHasNoteDetails;
      changed = true;
    }
  }
  if (whole) {
    marks.wholeNoteOffset[static_cast<size_t>(index)] = true;
    marks.any = true;
  }
}

void HarmonicsRun::SecondPass(EXTGF2005a& frame, int measure, int staff, const Marks& marks) {
  // The reloaded frame is not assumed to have the same length; the smaller count keeps both the
  // entries and the marks in range.
  const int count = std::min<int>(frame.entryCount, static_cast<int>(marks.soundingAdded.size()));
  for (int i = 0; i < count; ++i) {
    EXENTRY& entry = frame.entries[i];
    const auto k = static_cast<size_t>(i);
    if (!marks.wholeNoteOffset[k] && !marks.soundingAdded[k]) continue;
    // The stem side as FindEntry reports it; the frame is the entry's own.
    const bool stemUp = StemUpInFrame(frame, i, staff, measure, concertKey_, transposed_, shownKey_);
    // Stays 0 unless the diamond is shifted; then stem up gives -1 and an offset of -6, stem down
    // 1 and 6.
    int direction = 0;
    if (marks.wholeNoteOffset[k] && entry.duration >= kWhole && entry.noteCount > 1 &&
        entry.notes[1].noteID != 0) {
      direction = stemUp ? -1 : 1;
      const int16_t id = entry.notes[1].noteID;
      EDTNoteheadMods2012 mod{};
      short inci = 0;
      if (fx_loadnoteheadmod(entry.entryNumber, id, mod, inci, kTagNoteheadMods)) {
        mod.hOffset = static_cast<int16_t>(kWholeNoteShift * direction);
        fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
      } else {
        EDTNoteheadMods2012 fresh{};
        fresh.noteID = id;
        fresh.sizePercent = 100;
        fresh.hOffset = static_cast<int16_t>(kWholeNoteShift * direction);
        fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
        entry.flags |= kEntryHasNoteDetails;
      }
    }
    if (!marks.soundingAdded[k]) continue;
    const int64_t size = s_.size;
    // At size 60, a stem-up note shorter than a whole gives (300 - 500) / 100 = -2. A whole note
    // with a shifted diamond gives 40 / 5 = 8 in the diamond's direction, and the remaining cases
    // give 0. At size 100 the offset is 0 throughout. The 64-bit type keeps 5 * size from
    // overflowing, as the size is typed freely.
    const int64_t offset = entry.duration < kWhole && stemUp ? (5 * size - 500) / 100 : direction * (100 - size) / 5;
    SizeAddedNote(entry, measure, staff, static_cast<int>(offset));
  }
}

// Step 3 of the second pass: the added (last) note small, maybe in parentheses.
void HarmonicsRun::SizeAddedNote(EXENTRY& entry, int measure, int staff, int offset) {
  const int last = std::min<int>(entry.noteCount, kMaxNotesPerEntry) - 1;
  if (last < 0 || entry.notes[last].noteID == 0) return;
  const int16_t id = entry.notes[last].noteID;
  // The branches differ in more than order. Here the parentheses come first, the accidental gets
  // its own offset, and an existing record keeps its character. Below, the notehead is sized
  // first, its character is cleared, and the parentheses come last.
  if (GetUsing2004AccidentalLogic()) {
    if (s_.parenthesize) MakeParentheses(staff, measure, entry, s_.size, last, &parentheses_);
    TAcciMods2012Data accidentals;
    accidentals.Load(entry);
    accidentals[static_cast<size_t>(last)].hOffset = kAddedAccidentalOffset;
    accidentals[static_cast<size_t>(last)].word6 = kAddedAccidentalWord6;
    accidentals.Save(entry);
    // Only the added note's notehead record: the other notes keep theirs,
    // and a note without one gets none (an empty record would be size 0).
    EDTNoteheadMods2012 mod{};
    short inci = 0;
    if (fx_loadnoteheadmod(entry.entryNumber, id, mod, inci, kTagNoteheadMods)) {
      mod.sizePercent = static_cast<int16_t>(s_.size);
      mod.hOffset = static_cast<int16_t>(offset);
      fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
    } else {
      EDTNoteheadMods2012 fresh{};
      fresh.noteID = id;
      fresh.sizePercent = static_cast<int16_t>(s_.size);
      fresh.hOffset = static_cast<int16_t>(offset);
      fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
      entry.flags |= kEntryHasNoteDetails;
    }
    return;
  }
  EDTNoteheadMods2012 mod{};
  short inci = 0;
  if (fx_loadnoteheadmod(entry.entryNumber, id, mod, inci, kTagNoteheadMods)) {
    mod.sizePercent = static_cast<int16_t>(s_.size);
    mod.hOffset = static_cast<int16_t>(offset);
    // 0 means no character of its own, which is also how Diamond reads the field.
    mod.character = 0;
    mod.word10 = 0;
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
  } else {
    EDTNoteheadMods2012 fresh{};
    fresh.noteID = id;
    fresh.sizePercent = static_cast<int16_t>(s_.size);
    fresh.hOffset = static_cast<int16_t>(offset);
    fx_addnoteheadmod(entry.entryNumber, fresh, kTagNoteheadMods);
    entry.flags |= kEntryHasNoteDetails;
  }
  if (s_.parenthesize) MakeParentheses(staff, measure, entry, s_.size, last, &parentheses_);
}

}  // namespace

// The first four modes are nested through the recursive calls: theoretical includes violin, violin
// includes fourths to sixths, and that includes fourths and fifths. Steps and semitones must both
// fit, so an augmented fourth (4 steps, 6 semitones) is refused there. An unknown mode takes
// nothing.
bool TakesInterval(int mode, int interval, int steps, int semitones) {
  switch (mode) {
    case kHarmonicsFourthsFifths:
      return (steps == 4 && semitones == 5) || (steps == 5 && semitones == 7);
    case kHarmonicsFourthsToSixths:
      return (steps == 6 && semitones == 9) || TakesInterval(kHarmonicsFourthsFifths, interval, steps, semitones);
    case kHarmonicsViolin:
      return (steps == 3 && (semitones == 3 || semitones == 4)) ||
             TakesInterval(kHarmonicsFourthsToSixths, interval, steps, semitones);
    case kHarmonicsTheoretical: {
      static constexpr int kHarmonics[][2] = {{8, 12},  {12, 19}, {15, 24}, {17, 28}, {19, 31},
                                              {21, 34}, {22, 36}, {23, 38}, {24, 40}};
      for (const auto& [s, t] : kHarmonics)
        if (steps == s && semitones == t) return true;
      // From 25 steps on, the semitones no longer matter.
      return steps >= 25 || TakesInterval(kHarmonicsViolin, interval, steps, semitones);
    }
    case kHarmonicsOneInterval:
      // A fourth must be perfect and a third minor or major; other numbers take any quality, so 5
      // also accepts a diminished fifth, for which SoundingOf has no pitch.
      if (steps != interval) return false;
      if (interval == 4) return semitones == 5;
      if (interval == 3) return semitones == 3 || semitones == 4;
      return true;
    case kHarmonicsAllIntervals:
      return true;
    default:
      return false;
  }
}

// The current regions are fetched before SelRegion chooses among them, and without a region
// nothing happens, not even a message. The font layout has to be stored in Host before Run, which
// reads it from there to choose the diamond.
void HarmonicsKernel(int interval, int mode, bool overwrite, bool playback, bool addSoundingPitch, bool parenthesize,
                     int size, bool harp) {
  if (TE != nullptr) TE->Load();
  FX_GetCurERegions(&Host.Immediate_SelRegion, &Host.Immediate_DocRegion, kVersionCurrent);
  const EREGION* region = SelRegion(true, 0);
  if (region == nullptr) return;
  Host.GUsingStandardMusicFontLayout = UsingStandardMusicFontLayout();
  HarmonicsRun run({interval, mode, overwrite, playback, addSoundingPitch, parenthesize, size, harp});
  run.Run(*region);
}
