// Shift: its three working pages as hooks of the measure walk; the Widths and
// Sixths pages only hold settings of the Accis page.
#include "tools/notes/shift.h"

#include <cstdint>
#include <vector>

#include "engine/later_subsystems.h"
#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "engine/tool_seats.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/entry_lookup.h"
#include "host/fx_records.h"
#include "host/noteheads_accidentals.h"
#include "host/text_helpers.h"
#include "model/accidental_logic.h"
#include "model/smart_shapes.h"
#include "model/staff_systems.h"

namespace {

// The pages, as TMiscKernel::Mode numbers them.
constexpr int kNotesPage = 1;
constexpr int kGlissandiPage = 2;
constexpr int kAccisPage = 3;
constexpr int kRotatePage = 6;

constexpr int16_t kWhole = 4096;
constexpr int16_t kDoubleWhole = 8192;
constexpr int64_t kCentreDivisor = 20000;
constexpr int kCentreCorrection = 44;
constexpr int kAccidentalCharacterSize = 24;
constexpr int16_t kSettingsNumber = -2;
constexpr int kDefaultGap = 8;  // both gaps of a document without accidental settings

// End connection types of a glissando's end: on the note, or before a note
// on the same letter with a lower or a higher alteration than its start.
constexpr uint16_t kGlissandoEndOnNote = 16396;
constexpr uint16_t kGlissandoEndBelowStart = 16395;
constexpr uint16_t kGlissandoEndAboveStart = 16392;

// Vertical positions (EVPU) beyond which a note stands on ledger lines.
constexpr int kLedgerAbove = 12;
constexpr int kLedgerBelow = -108;
constexpr int kWidestClosedSpan = 6;  // span (interval number) up to which a pair's accidentals interlock

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kCentre{"centre", 0, u"Center notes equal to the measure's duration"};
constexpr NumberRow kWholeShift{"wholeShift", 1, u"Shift (other) whole notes by (0=don't)"};
constexpr NumberRow kDoubleWholeShift{"doubleWholeShift", 2, u"Shift (other) double whole notes by (0=don't)"};
constexpr NumberRow kSlashedGraceShift{"slashedGraceShift", 3, u"Shift slashed flagged grace notes by (0=don't)"};
constexpr NumberRow kUnslashedGraceShift{"unslashedGraceShift", 4, u"Shift unslashed flagged grace notes by (0=don't)"};
constexpr CheckRow kRelative{"relative", 5, u"Shift relative to current positions"};
constexpr NumberRow kGlissandoShift{"glissandoShift", 6, u"Shift note-attached glissandi before accidentals by:"};
constexpr NumberRow kLedgerShift{"ledgerShift", 7, u"Shift accidentals before notes with ledger lines by"};
constexpr NumberRow kFourthCloser{"fourthCloser", 8, u"Move accidentals before fourths closer together by:"};
constexpr NumberRow kFifthCloser{"fifthCloser", 9, u"Move accidentals before fifths closer together by:"};
constexpr NumberRow kSixthCloser{"sixthCloser", 10, u"Move accidentals before sixths closer together by:"};
constexpr CheckRow kCalibrate{"calibrate", 11, u"Calibration mode (touch but don't move accis)"};
constexpr CheckRow kDefaultWidths{"defaultWidths", 12, u"Assume default accidental widths"};
// The widths of the natural, flat, sharp, double flat and double sharp.
constexpr NumberRow kWidths[] = {{"naturalWidth", 13, u"Width of natural symbol"},
                                 {"flatWidth", 14, u"Width of flat symbol"},
                                 {"sharpWidth", 15, u"Width of sharp symbol"},
                                 {"doubleFlatWidth", 16, u"Width of double-flat symbol"},
                                 {"doubleSharpWidth", 17, u"Width of double-sharp symbol"}};
constexpr NumberRow kFlatFlat{"flatFlat", 18, u"Fine-tuning for sixths: distance between two flats"};
constexpr NumberRow kSharpSharp{"sharpSharp", 19, u"distance between two sharps"};
constexpr NumberRow kFlatSharp{"flatSharp", 20, u"distance between a flat and a sharp"};
constexpr NumberRow kSharpFlat{"sharpFlat", 21, u"distance between a sharp and a flat"};
constexpr OptionRow kOptionRows[] = {kCentre, kWholeShift, kDoubleWholeShift, kSlashedGraceShift,
                                     kUnslashedGraceShift, kRelative, kGlissandoShift, kLedgerShift, kFourthCloser,
                                     kFifthCloser, kSixthCloser, kCalibrate, kDefaultWidths, kWidths[0], kWidths[1],
                                     kWidths[2], kWidths[3], kWidths[4], kFlatFlat, kSharpSharp, kFlatSharp,
                                     kSharpFlat};

// Shift's options, read by field once a run.
struct ShiftOptions {
  bool centre = false;
  int wholeShift = -8;
  int doubleWholeShift = -16;
  int slashedGraceShift = 0;
  int unslashedGraceShift = 0;
  bool relative = false;
  int glissandoShift = 32;
  int ledgerShift = -2;
  int fourthCloser = 2;
  int fifthCloser = 7;
  int sixthCloser = 10;
  bool calibrate = false;
  bool defaultWidths = true;
  int widths[5] = {19, 21, 23, 40, 22};  // -17 natural, flat, sharp, double flat, double sharp
  int flatFlat = 0;
  int sharpSharp = 0;
  int flatSharp = 0;
  int sharpFlat = 0;

  static ShiftOptions Read(const TOptionValues& values) {
    ShiftOptions o;
    o.centre = kCentre.Checked(values);
    o.wholeShift = kWholeShift.Value(values);
    o.doubleWholeShift = kDoubleWholeShift.Value(values);
    o.slashedGraceShift = kSlashedGraceShift.Value(values);
    o.unslashedGraceShift = kUnslashedGraceShift.Value(values);
    o.relative = kRelative.Checked(values);
    o.glissandoShift = kGlissandoShift.Value(values);
    o.ledgerShift = kLedgerShift.Value(values);
    o.fourthCloser = kFourthCloser.Value(values);
    o.fifthCloser = kFifthCloser.Value(values);
    o.sixthCloser = kSixthCloser.Value(values);
    o.calibrate = kCalibrate.Checked(values);
    o.defaultWidths = kDefaultWidths.Checked(values);
    for (int k = 0; k < 5; ++k) o.widths[k] = kWidths[k].Value(values);
    o.flatFlat = kFlatFlat.Value(values);
    o.sharpSharp = kSharpSharp.Value(values);
    o.flatSharp = kFlatSharp.Value(values);
    o.sharpFlat = kSharpFlat.Value(values);
    return o;
  }
};

// What the walk prepares before the first measure.
struct ShiftState : TToolState {
  ShiftOptions options;
  bool placement2004 = false;  // the host places accidentals itself: its own offsets count as 0
  int noteGap = kDefaultGap;        // EVPU between a note and its accidental
  int accidentalGap = kDefaultGap;  // EVPU between two accidentals
  int widths[5] = {};          // natural, flat, sharp, double flat, double sharp
};
enum AccidentalWidth { kNatural, kFlat, kSharp, kDoubleFlat, kDoubleSharp };

void BeginShift(TMiscKernel& run) { run.State<ShiftState>().options = ShiftOptions::Read(run.OptionValues); }

bool PrepareShift(TMiscKernel& run, WalkStep& step) {
  ShiftState& state = run.State<ShiftState>();
  const ShiftOptions& options = state.options;
  state.placement2004 = GetUsing2004AccidentalLogic();
  EDTAccidentalSettings settings{};
  if (fx_loadother(kTagAccidentalSettings, kSettingsNumber, 0, &settings, static_cast<int>(sizeof settings))) {
    state.noteGap = settings.noteGap;
    state.accidentalGap = settings.accidentalGap;
  } else {
    state.noteGap = kDefaultGap;
    state.accidentalGap = kDefaultGap;
  }
  if (run.Mode == kGlissandiPage && options.glissandoShift != 0)
    SmS.LoadAll(step.region.start.measure, step.region.end.measure);
  if (options.defaultWidths) {
    EDTMusicCharacters characters{};
    fx_loadglobal(kTagMusicCharacters, 0, &characters, static_cast<int>(sizeof characters));
    const uint32_t shown[5] = {characters.natural, characters.flat, characters.sharp, characters.doubleFlat,
                               characters.doubleSharp};
    for (int k = 0; k < 5; ++k) state.widths[k] = QDGetCharWidth(shown[k], 0, kAccidentalCharacterSize);
  } else {
    for (int k = 0; k < 5; ++k) state.widths[k] = options.widths[k];
  }
  return true;
}

// w x s / 20000 - 44: the offset that centres an entry in its measure.
int CentredOffset(const TMiscKernel& run, const WalkStep& step, bool& known) {
  known = step.systems != nullptr && step.system >= 1 && step.system <= step.systems->Count();
  if (!known) return 0;
  const int64_t width = run.MeasureSpec.width;
  const int64_t scale = HandleHorzPercent(step.systems->Systems[static_cast<size_t>(step.system - 1)].scaling);
  return static_cast<int>(width * scale / kCentreDivisor - kCentreCorrection);
}

void ShiftBy(EXENTRY& entry, int amount, bool relative) {
  if (!relative) entry.hOffset = 0;
  entry.hOffset = static_cast<int16_t>(entry.hOffset + amount);
}

// The Notes page: whole notes, double whole notes, centring, single grace
// notes, in this order (a later rule overwrites an earlier one).
bool ShiftNotes(TMiscKernel& run, WalkStep& step) {
  const ShiftOptions& options = run.State<ShiftState>().options;
  EXENTRY& entry = step.Entry();
  bool changed = false;
  if (entry.duration >= kWhole && entry.duration < kDoubleWhole && options.wholeShift != 0) {
    ShiftBy(entry, options.wholeShift, options.relative);
    changed = true;
  }
  if (entry.duration >= kDoubleWhole && options.doubleWholeShift != 0) {
    ShiftBy(entry, options.doubleWholeShift, options.relative);
    changed = true;
  }
  if (options.centre && entry.duration == step.measureDuration) {
    bool known = false;
    const int offset = CentredOffset(run, step, known);
    if (known) {
      entry.hOffset = ClampedWord(offset);
      changed = true;
    }
  }
  if ((entry.flags & kEntryGraceNote) != 0 && !step.PreviousGrace() && !step.NextGrace()) {
    const int amount =
        (entry.flags2 & kEntry2SlashedGrace) != 0 ? options.slashedGraceShift : options.unslashedGraceShift;
    if (amount != 0) {
      ShiftBy(entry, amount, options.relative);
      changed = true;
    }
  }
  return changed;
}

// The Glissandi page: the end of each note-attached glissando that lands on
// a note showing an accidental moves left of it. The entry itself stays.
bool ShiftGlissandi(TMiscKernel& run, WalkStep& step) {
  const ShiftOptions& options = run.State<ShiftState>().options;
  const EXENTRY& entry = step.Entry();
  if (options.glissandoShift == 0 || (entry.flags & kEntryHasNotes) == 0 ||
      (entry.flags2 & kEntry2HasSmartShapes) == 0)
    return false;
  const int count = entry.noteCount < kMaxNotesPerEntry ? entry.noteCount : kMaxNotesPerEntry;
  for (int k = 0; k < count; ++k) {
    const EXNOTE& note = entry.notes[k];
    if (!NoteHasAcci(step.staff, step.measure, entry.entryNumber, k)) continue;
    const int glissando = SmS.EndGliss(entry.entryNumber, note.noteID);
    if (glissando == 0) continue;
    TSmartShape& shape = SmS.Get(glissando - 1);
    uint16_t code = kGlissandoEndOnNote;
    if (shape.Type() == kShapeGlissandoLine) {
      const SSENDPT& start = shape.Start();
      const int slot = FX_InstToSlot(start.staff, step.region.start.staffList, kVersionCurrent);
      EXENTRY startEntry{};
      if (slot > 0 && FindEntry(step.region.start.staffList, slot, start.measure, start.GetEntryNum(), startEntry,
                                nullptr, nullptr, false, nullptr, start.staff, 0, nullptr, 0, false, 0)) {
        const int startCount = startEntry.noteCount < kMaxNotesPerEntry ? startEntry.noteCount : kMaxNotesPerEntry;
        for (int s = 0; s < startCount; ++s) {
          const EXNOTE& startNote = startEntry.notes[s];
          if (startNote.noteID != shape.Record.startNoteID) continue;
          if (startNote.displacement == note.displacement)
            code = note.alteration < startNote.alteration ? kGlissandoEndBelowStart : kGlissandoEndAboveStart;
          break;
        }
      }
    }
    shape.Record.end.endPointAdj.hOffset = static_cast<int16_t>(-options.glissandoShift);
    shape.Record.end.endPointAdj.context = code;
    shape.Save();
  }
  return false;
}

// Width of the accidental a note shows (its shown alteration): a natural, or
// as many double sharps, sharps, double flats and flats as make it up.
int AccidentalWidth(const ShiftState& state, int shown) {
  if (shown == 0) return state.widths[kNatural];
  int width = 0;
  for (; shown >= 2; shown -= 2) width += state.widths[kDoubleSharp];
  if (shown == 1) width += state.widths[kSharp];
  for (; shown <= -2; shown += 2) width += state.widths[kDoubleFlat];
  if (shown == -1) width += state.widths[kFlat];
  return width;
}

// Writes the horizontal offset of the note's accidental, into its record or
// a new one.
void PlaceAccidental(EXENTRY& entry, const EXNOTE& note, int x) {
  EDTAccidentalMods2012 mod{};
  short inci = 0;
  if (fx_loadaccidentalmod(entry.entryNumber, note.noteID, mod, inci)) {
    mod.hOffset = static_cast<int16_t>(x);
    fx_saveaccidentalmod(entry.entryNumber, mod, inci);
  } else {
    mod = EDTAccidentalMods2012{};
    mod.noteID = note.noteID;
    mod.hOffset = static_cast<int16_t>(x);
    fx_addaccidentalmod(entry.entryNumber, mod);
  }
  entry.flags |= kEntryHasNoteDetails;
}

// The Accis page: the accidentals of a chord with at most two of them, moved
// together before fourths to sixths and out before ledger-line notes.
bool ShiftAccidentals(TMiscKernel& run, WalkStep& step) {
  const ShiftState& state = run.State<ShiftState>();
  const ShiftOptions& o = state.options;
  EXENTRY& entry = step.Entry();
  if ((entry.flags & kEntryHasNotes) == 0 || entry.actualDuration <= 0 || (entry.flags2 & kEntry2NoShift) != 0)
    return false;
  if (o.ledgerShift == 0 && o.fourthCloser == 0 && o.fifthCloser == 0 && o.sixthCloser == 0 && !o.calibrate)
    return false;

  const int count = entry.noteCount < kMaxNotesPerEntry ? entry.noteCount : kMaxNotesPerEntry;
  std::vector<int> shown;  // the notes showing an accidental, lowest first
  for (int k = 0; k < count; ++k) {
    if ((entry.notes[k].flags & kNoteStemSideA) != 0) return false;
    if (NoteHasAcci(step.staff, step.measure, entry.entryNumber, k)) shown.push_back(k);
  }
  if (shown.empty() || shown.size() > 2) return false;
  const bool pair = shown.size() == 2;
  const int lower = shown.front();
  const int upper = shown.back();
  auto accidentalOf = [&](int k) {
    int alteration = 0;
    GetNormTCD(entry.notes[k], step.concertKey, step.shownKey, Runs.transposed, &step.staffSpec, &alteration);
    return alteration;
  };

  const bool analysed = pair || o.calibrate;
  const int span = pair ? entry.notes[upper].displacement - entry.notes[lower].displacement + 1 : 0;
  bool apply = false;
  int extra = 0;
  if (o.calibrate) {
    apply = true;
  } else if (pair) {
    const int difference = span - 1;
    if (difference <= 1) return false;  // unison or second: left alone
    if (difference == 3) {
      extra = o.fourthCloser;
      apply = extra != 0;
    } else if (difference == 4) {
      extra = o.fifthCloser;
      apply = extra != 0;
    } else if (difference == 5) {
      extra = o.sixthCloser;
      apply = extra != 0;
      const int below = accidentalOf(lower);
      const int above = accidentalOf(upper);
      if (below < 0 && above < 0) extra += o.flatFlat;
      if (below < 0 && above > 0) extra += o.flatSharp;
      if (below > 0 && above < 0) extra += o.sharpFlat;
      if (below > 0 && above > 0) extra += o.sharpSharp;
    }
  }

  bool ledger = false;
  if (o.ledgerShift != 0 && !o.calibrate) {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      const int k = *it;
      const bool isLower = pair && k == lower;
      const bool isUpper = pair && k == upper;
      const int y = GetEntryY(step.staff, step.measure, entry, step.concertKey, Runs.transposed, nullptr, k, step.shownKey);
      const bool outside = y > kLedgerAbove || y < kLedgerBelow || (y == kLedgerAbove && isLower) ||
                           (y == kLedgerBelow && isUpper);
      if (outside && (count == 1 || !analysed || isUpper || span > kWidestClosedSpan)) ledger = true;
    }
  }
  if (!ledger && !apply && !o.calibrate) return false;

  const int noteGap = state.placement2004 ? 0 : state.noteGap;
  const int accidentalGap = state.placement2004 ? 0 : state.accidentalGap;
  int running = 0;
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    const int k = *it;
    int x = state.placement2004 ? 0 : -AccidentalWidth(state, accidentalOf(k));
    if (pair && k == lower && count >= 2 && span <= kWidestClosedSpan)
      x = running + extra + x - accidentalGap;
    else
      x = x - noteGap + (ledger ? o.ledgerShift : 0);
    running = x;
    PlaceAccidental(entry, entry.notes[k], x);
  }
  return true;
}

bool ShiftHook(TMiscKernel& run, WalkStep& step) {
  switch (run.Mode) {
    case kNotesPage:
      return ShiftNotes(run, step);
    case kGlissandiPage:
      return ShiftGlissandi(run, step);
    case kAccisPage:
      return ShiftAccidentals(run, step);
    default:
      return false;  // the Widths and Sixths pages hold settings only
  }
}

}  // namespace

namespace {

// The rotate page needs the parts tools' RotateMusic.
bool ShiftAvailable(const TMiscKernel& run) {
  return run.Mode != kRotatePage || LaterSubsystems().RotateMusic != nullptr;
}

}  // namespace

bool RunShift(TMiscKernel& run, int arg) {
  if (run.Mode != kRotatePage) return run.MainLoop(arg);
  if (!ShiftAvailable(run)) {
    ReportToolNotAvailable(kUtilityShift);
    return false;
  }
  return run.RotateMusic();
}

ToolSeat ShiftSeat() {
  return {.utility = kUtilityShift,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginShift,
          .available = ShiftAvailable,
          .needsKeys = true,
          .needsStaffSpec = true,
          .needsStaffSystems = true,
          .prepareWalk = PrepareShift,
          .entryHook = ShiftHook,
          .run = RunShift};
}

ToolOptionRows ShiftOptionRows() { return {kUtilityShift, kOptionRows}; }
