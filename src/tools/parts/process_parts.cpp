#include "tools/parts/process_parts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/utility_ids.h"
#include "host/entry_frames.h"
#include "host/entry_geometry.h"
#include "host/fx_records.h"
#include "host/layers_voices.h"
#include "host/scope_guard.h"
#include "model/smart_shapes.h"
#include "model/time_steps.h"
#include "tools/common/entry_records.h"
#include "tools/parts/rest_optimiser.h"

namespace {

constexpr int kLayers = 4;
constexpr int kFewestChordNotes = kPartFewestChordNotes;
constexpr int kMostChordNotes = kPartMostChordNotes;
constexpr int kLastPreparedChord = 7;  // the row of 8 notes keeps its own value
constexpr int kStandardTab = 1;
constexpr int32_t kStartTolerance = 7;  // EDU within which an entry starts at a step
constexpr int32_t kHalfNote = 2048;
constexpr int32_t kWholeNote = 4096;
constexpr int kUnitsPerStep = 12;
constexpr int kStemRoom = 24;           // a note with its stem down reaches two steps lower
constexpr int kMostLayerPasses = 64;    // tidying layers settles long before this
// The entry's placement bits that the part leaves to the host.
constexpr uint32_t kEntryPlacementBits = 0x02 | 0x04 | kEntryCrossStaffC | kEntryCrossStaffB | kEntryCrossStaffA;
constexpr uint32_t kEntryStemBits = kEntryStemUp | kEntryHasStemDetails | kEntryFreezeStem;
constexpr uint32_t kEntryFlippedTie = 0x00002000;
constexpr uint32_t kNoteShiftBits = 0x02000000 | kNoteStemSideB | kNoteStemSideA;
constexpr uint32_t kEntryShownMarks = kEntryHidden | kEntryHasArticulations;
// A tuplet whose number and bracket are both hidden, and what shows them.
constexpr uint16_t kTupletShapeBits = 0x000F | 0x3000;
constexpr uint16_t kTupletShown = 0xA001;

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }
bool IsGrace(const EXENTRY& entry) { return (entry.flags & kEntryGraceNote) != 0; }

// Each loaded layer's entries (null for a layer not loaded), taken once the
// time steps are filled: the extraction changes entries but adds and
// removes none until the layers are tidied, so the addresses hold till then.
using LayerEntries = std::array<EXENTRY*, kLayers>;

LayerEntries EntriesOf(const LayerFrames& frames) {
  LayerEntries entries{};
  for (size_t p = 0; p < kLayers; ++p) entries[p] = frames[p] != nullptr ? frames[p]->entries : nullptr;
  return entries;
}

EXENTRY& EntryAt(const LayerEntries& entries, const TStepSlot& slot) {
  return entries[slot.layer][slot.entryIndex];
}

bool StartsAt(const EXENTRY& entry, int32_t position) {
  return std::abs(entry.position - position) <= kStartTolerance;
}

// Every note slot zero and the count 0, as ClearAllNotes leaves an entry.
// The extraction clears several entries at every step; the slots are cleared
// in two halves, which the compiler writes as a few wide stores where the
// whole block would become a string instruction with its slow start.
void ClearNotes(EXENTRY& entry) {
  constexpr size_t kHalf = sizeof entry.notes / 2;
  static_assert(sizeof entry.notes == 2 * kHalf);
  auto* bytes = reinterpret_cast<unsigned char*>(entry.notes);
  std::memset(bytes, 0, kHalf);
  std::memset(bytes + kHalf, 0, kHalf);
  entry.noteCount = 0;
}

void MakeHiddenRest(EXENTRY& entry) {
  ClearNotes(entry);
  entry.flags = (entry.flags & ~kEntryHasNotes) | kEntryHidden;
}

// The note a slot names, read from the notes the entry holds now. A slot
// names its note by the note's place in the entry when the time steps were
// filled, and a chord has slots at every step it still sounds at: once the
// extraction reduced it at its first step, the note it kept stands first and
// the places of the others are empty. A slot of such a chord at a later step
// reads the note the chord kept, never an empty place (a note of zeros).
EXNOTE& HeldNote(EXENTRY& entry, const TStepSlot& slot) {
  return entry.notes[slot.noteIndex < entry.noteCount ? slot.noteIndex : 0];
}

}  // namespace

int ExtractOptions::ChooseSlot(int n, int mode) const {
  int choice = 0;
  if (n == 1) {
    choice = keepSingleNotes ? 1 : 0;
  } else if (n >= kFewestChordNotes && n <= kMostChordNotes) {
    choice = noteOf[static_cast<size_t>(n)];
  } else if (mode == kStandardTab) {
    choice = fromBottom ? std::max(1, n - voiceLine + 1) : voiceLine;
  } else {
    const int eight = noteOf[kMostChordNotes];
    choice = eight == kMostChordNotes ? n : eight;
  }
  return std::clamp(choice, 0, n);
}

ExtractOptions ExtractOptions::Read(const TOptionValues& values, int mode) {
  ExtractOptions o;
  o.voiceLine = kPartVoiceLine.Value(values);
  o.fromBottom = kPartCountedFrom.Value(values) == kCountedFromBottom;
  o.keepSingleNotes = kPartCustomKeepSingle.Checked(values);
  for (int n = kFewestChordNotes; n <= kMostChordNotes; ++n)
    o.noteOf[static_cast<size_t>(n)] = PartChordNoteRow(n).Value(values);
  o.inherit = kPartInherit.Checked(values);
  o.ignoredLayers = LayerDigits(kPartIgnoreLayers.Text(values)) & ((1u << kLayers) - 1);
  o.layersRead = kLayers - std::popcount(o.ignoredLayers);
  for (int n = 0; n <= kSlotsPerStep; ++n) {
    o.slotOf[static_cast<size_t>(n)] = o.ChooseSlot(n, mode);
    o.highestSlot = std::max(o.highestSlot, o.slotOf[static_cast<size_t>(n)]);
  }
  return o;
}

int ExtractOptions::SlotAt(int n, int mode) const {
  return n >= 0 && n <= kSlotsPerStep ? slotOf[static_cast<size_t>(n)] : ChooseSlot(n, mode);
}

ExtractPage ExtractPage::Read(const TOptionValues& values) {
  ExtractPage p;
  p.voiceOrder = kPageVoiceOrder.Checked(values);
  p.layerOrder = kPageLayerOrder.Checked(values);
  p.midMeasureChanges = kPageMidMeasureChanges.Checked(values);
  p.clearDisplacements = kPageClearDisplacements.Checked(values);
  p.resetTies = kPageResetTies.Checked(values);
  p.resetAccidentals = kPageResetAccidentals.Checked(values);
  p.optimizeRests = kPageOptimizeRests.Checked(values);
  p.clearEmpty = kPageClearEmpty.Checked(values);
  p.ignoreHidden = kPageIgnoreHidden.Checked(values);
  p.unfreezeSlurs = kPageUnfreezeSlurs.Checked(values);
  p.unhideTuplets = kPageUnhideTuplets.Checked(values);
  return p;
}

ProcessPartsSettings ProcessPartsSettings::Read(const TOptionValues& options, const TOptionValues& page, int mode) {
  return {ExtractOptions::Read(options, mode), ExtractPage::Read(page), mode, fx_anyrecord(kTagSmartShapeEntMark)};
}

namespace {

bool HasArticulationAssignment(const EXENTRY& entry) {
  if ((entry.flags & kEntryHasArticulations) == 0) return false;
  EDTArticulationAssign assignment{};
  return fx_loadentrydetail(kTagArticulationAssign, entry.entryNumber, 0, &assignment, sizeof assignment);
}

// Moves a step's choice up towards the voice line of the next step while
// the step has fewer slots than the fullest one, so a line that thins out
// keeps following its layer and voice.
void KeepVoicesContinuous(const TNInfo& table, std::span<int> choice) {
  for (bool moved = true; moved;) {
    moved = false;
    for (int s = 0; s + 1 < table.stepCount; ++s) {
      const TStepDesc& step = table.steps[static_cast<size_t>(s)];
      const TStepDesc& next = table.steps[static_cast<size_t>(s + 1)];
      int shortfall = table.columnCount - step.slotCount;
      int& mine = choice[static_cast<size_t>(s)];
      const int theirs = choice[static_cast<size_t>(s + 1)];
      while (mine > 1 && shortfall > 0) {
        if (theirs > 0) {
          const TStepSlot& a = step.slots[static_cast<size_t>(mine - 1)];
          const TStepSlot& b = next.slots[static_cast<size_t>(theirs - 1)];
          if (a.layer == b.layer && a.voice2 == b.voice2) break;
        }
        --mine;
        --shortfall;
        moved = true;
      }
    }
  }
}

// What step 7 of the extraction does to the kept entry and note, with the
// page's choices read once for the staff's measure.
struct KeptEntryTidy {
  uint32_t entryClears = 0;  // the entry flags a kept entry loses
  uint32_t graceClears = 0;  // and a kept grace note
  bool clearDisplacements = false;
  bool resetTies = false;
  bool resetAccidentals = false;

  explicit KeptEntryTidy(const ExtractPage& page)
      : entryClears(kEntryPlacementBits | kEntryStemBits | (page.resetTies ? kEntryFlippedTie : 0)),
        graceClears(kEntryPlacementBits | (page.resetTies ? kEntryFlippedTie : 0)),
        clearDisplacements(page.clearDisplacements),
        resetTies(page.resetTies),
        resetAccidentals(page.resetAccidentals) {}

  // True when the step gets the extraction-rest mark.
  bool Apply(const TStepDesc& step, EXENTRY& entry, EXNOTE& note) const {
    if ((note.flags & kNoteFreezeAccidental) != 0 && (note.flags & kNoteShowAccidental) == 0)
      note.flags = (note.flags | kNoteShowAccidental) & ~kNoteFreezeAccidental;
    const bool grace = IsGrace(entry);
    entry.flags &= ~(grace ? graceClears : entryClears);
    entry.flags2 |= kEntry2CheckAccidentals;
    note.flags &= ~kNoteShiftBits;
    if (clearDisplacements && !grace) entry.hOffset = 0;
    if (resetTies && (entry.flags & kEntryHasTieAlterations) != 0) {
      UnfreezeTies(kTagTieStart, entry.entryNumber, note.noteID);
      UnfreezeTies(kTagTieEnd, entry.entryNumber, note.noteID);
    }
    if (!IsNote(entry)) return step.allRest == 0;
    // An accidental's alteration record is one of the note details the entry
    // announces by its flag; without the flag it has none to reset.
    if (resetAccidentals && (entry.flags & kEntryHasNoteDetails) != 0) {
      EDTAccidentalMods2012 mod{};
      short inci = 0;
      if (fx_loadaccidentalmod(entry.entryNumber, note.noteID, mod, inci)) {
        mod.word6 = 0;
        fx_saveaccidentalmod(entry.entryNumber, mod, inci);
      }
    }
    return false;
  }
};

// The lowest vertical position of the frame's entries with notes and of its
// floating rests, 12 units a step; `stems` counts a down stem of a note.
struct LowestPosition {
  int staff = 0;
  int measure = 0;
  const EDTStaffSpec2014* spec = nullptr;
  // What the measure's key signatures (as written and as shown) and the
  // staff's transposition add to a note's displacement: the normalised
  // displacement is the note's own plus this, the same for every note of the
  // measure, so it is worked out once.
  int keyShift = 0;

  LowestPosition(int staff, int measure, const EDTStaffSpec2014* spec, int writtenKey, int shownKey)
      : staff(staff), measure(measure), spec(spec),
        keyShift(GetNormTCD(EXNOTE{}, writtenKey, shownKey, Runs.transposed, spec, nullptr)) {}

  int32_t Of(const EXTGF2005a& frame, bool stems, int32_t lowest) const {
    for (int i = 0; i < frame.entryCount; ++i) {
      const EXENTRY& entry = frame.entries[i];
      if (!IsNote(entry) && (entry.flags & kEntryFloatingRest) == 0) continue;
      // The first note (an entry without notes keeps its placement there).
      const int displacement = entry.notes[0].displacement;
      int32_t y = (GetCoffset(staff, measure, entry.position, Runs.transposed, spec) + displacement + keyShift) *
                  kUnitsPerStep;
      if (stems && IsNote(entry) && (entry.flags & kEntryStemUp) == 0 && entry.duration < kWholeNote) y -= kStemRoom;
      lowest = std::min(lowest, y);
    }
    return lowest;
  }
};

// Closes the gaps of voice 1 and voice 2: an entry that starts after the end
// of the one before it in its voice moves back to that end.
void CloseGaps(EXTGF2005a& frame) {
  int32_t voice1End = 0;
  int32_t voice2End = 0;
  for (int i = 0; i < frame.entryCount; ++i) {
    EXENTRY& entry = frame.entries[i];
    int32_t& end = (entry.flags & kEntryVoice2) != 0 ? voice2End : voice1End;
    if (entry.position > end) entry.position = end;
    end = entry.position + entry.actualDuration;
    if ((entry.flags & kEntryVoice2Launch) != 0) voice2End = entry.position;
  }
}

// Which frame each loaded layer is saved as. With layer 1 loaded and
// leading layers empty, the loaded layers take the frames that many loaded
// layers further on, cyclically; so the used frames move down in order into
// the lowest loaded layers, each frame going to exactly one layer also when
// an ignored layer leaves a gap. Without layer 1, or with every layer empty,
// each frame stays.
std::array<EXTGF2005a*, kLayers> PlaceFrames(const LayerFrames& frames) {
  std::array<EXTGF2005a*, kLayers> placed{frames[0], frames[1], frames[2], frames[3]};
  if (frames[0] == nullptr) return placed;
  std::array<size_t, kLayers> loaded{};
  size_t count = 0;
  for (size_t p = 0; p < kLayers; ++p)
    if (frames[p] != nullptr) loaded[count++] = p;
  size_t lead = 0;
  while (lead < count && frames[loaded[lead]]->entryCount == 0) ++lead;
  if (lead == 0 || lead == count) return placed;
  for (size_t i = 0; i < count; ++i) placed[loaded[i]] = frames[loaded[(i + lead) % count]];
  return placed;
}

}  // namespace

bool PrepareProcessPartSettings(TOptionValues& values, int mode) {
  if (mode != kStandardTab) return true;
  const int line = kPartVoiceLine.Value(values);
  const bool fromBottom = kPartCountedFrom.Value(values) == kCountedFromBottom;
  for (int n = kFewestChordNotes; n <= kLastPreparedChord; ++n) {
    const int note = fromBottom ? n - line + 1 : line;
    PartChordNoteRow(n).Slot(values).Value = std::clamp(note, 1, n);
  }
  kPartCustomKeepSingle.Slot(values).Value = kPartKeepSingleNotes.Value(values);
  return true;
}

namespace {

// An entry above the kept one that took the kept note over: the entry the
// note came from (a hidden rest now) and the note's ID there, the entry that
// holds it now and its ID there.
struct Takeover {
  EXENTRY* from = nullptr;
  int16_t fromNote = 0;  // 0: a rest was kept
  EXENTRY* to = nullptr;
  int16_t toNote = 0;
};

// LeaveOnlyNote, written into the extraction's step loop, which calls it at
// nearly every step. A chord reduced at an earlier step, where it began,
// keeps the note it kept there: where the step's line names another of its
// notes, that note is gone and the chord is left as it is. A takeover is
// told in `took` (at most one a step: the slot taking over is kept from then
// on, and only slots above the kept one take over).
[[gnu::always_inline]] inline EXNOTE* KeepOnlyNote(const LayerEntries& entries, TStepDesc& step, int kept,
                                                   bool inherit, EXENTRY*& result, Takeover& took) {
  const int n = step.slotCount;
  int keptIndex = kept - 1;  // -1: none kept
  const TStepSlot* keptSlot = keptIndex >= 0 ? &step.slots[static_cast<size_t>(keptIndex)] : nullptr;
  EXENTRY* keptEntry = &EntryAt(entries, keptSlot != nullptr ? *keptSlot : step.slots[0]);
  EXNOTE* keptNote = keptSlot != nullptr ? &HeldNote(*keptEntry, *keptSlot) : &keptEntry->notes[0];
  result = nullptr;
  // The layers and voices whose chord this step reduced, a bit each.
  uint32_t reduced = 0;
  // The slot before, when it made its entry a hidden rest: the other notes
  // of that chord find it so already (no note of it left to compare, nothing
  // else of it changed), and it would only be cleared again.
  const TStepSlot* hiddenBefore = nullptr;
  for (int i = 0; i < n; ++i) {
    const TStepSlot& slot = step.slots[static_cast<size_t>(i)];
    if (hiddenBefore != nullptr && hiddenBefore->layer == slot.layer && hiddenBefore->entryIndex == slot.entryIndex &&
        hiddenBefore->voice2 == slot.voice2)
      continue;
    hiddenBefore = nullptr;
    // The kept slot's entry is at hand: the kept entry always belongs to the
    // kept slot (a takeover below moves both to the slot taking over).
    EXENTRY& d = i == keptIndex ? *keptEntry : EntryAt(entries, slot);
    if (i == keptIndex) {
      if (!IsNote(d)) {
        ClearNotes(d);
        d.flags |= kEntryFloatingRest;
        keptNote = &d.notes[0];
      }
      result = &d;
      continue;
    }
    const EXNOTE& f = HeldNote(d, slot);
    if ((f.flags & kNoteShowAccidental) != 0 && f.displacement == keptNote->displacement &&
        f.alteration == keptNote->alteration)
      keptNote->flags |= kNoteShowAccidental;
    const uint32_t voiceBit = 1u << (2 * slot.layer + (slot.voice2 != 0 ? 1 : 0));
    if ((reduced & voiceBit) != 0) continue;
    if (keptSlot != nullptr) {
      if (slot.layer == keptSlot->layer && slot.entryIndex == keptSlot->entryIndex) {
        const EXNOTE note = *keptNote;
        ClearNotes(d);
        d.notes[0] = note;
        d.noteCount = 1;
        keptNote = &d.notes[0];
        reduced |= voiceBit;
        result = &d;
        continue;
      }
      if (i < keptIndex && inherit && keptEntry->actualDuration == d.actualDuration &&
          StartsAt(*keptEntry, step.position) && StartsAt(*keptEntry, d.position)) {
        // The entry's own note ID; a rest taking a note over gives it the
        // first, as saving gives the only note of an entry.
        const int16_t ownId = IsNote(d) && d.notes[0].noteID > 0 ? d.notes[0].noteID : int16_t{1};
        took = {keptEntry, IsNote(*keptEntry) ? keptNote->noteID : int16_t{0}, &d, ownId};
        if (IsNote(*keptEntry)) {
          const EXNOTE note = *keptNote;
          ClearNotes(d);
          d.notes[0] = note;
          d.notes[0].noteID = ownId;
          d.noteCount = 1;
          d.flags |= kEntryHasNotes;
        } else {
          ClearNotes(d);
          d.flags &= ~kEntryHasNotes;
        }
        MakeHiddenRest(*keptEntry);
        keptEntry = &d;
        keptNote = &d.notes[0];
        keptIndex = i;
        keptSlot = &slot;
        continue;
      }
    }
    if (StartsAt(d, step.position)) {
      MakeHiddenRest(d);
      hiddenBefore = &slot;
    }
  }
  if (result == nullptr) {
    result = keptEntry;
    keptNote = &keptEntry->notes[0];
  }
  keptNote->flags &= ~kNoteShiftBits;
  return keptNote;
}

}  // namespace

EXNOTE* LeaveOnlyNote(const LayerFrames& frames, TStepDesc& step, int kept, bool inherit, EXENTRY*& result) {
  Takeover took;
  EXNOTE* note = KeepOnlyNote(EntriesOf(frames), step, kept, inherit, result, took);
  if (took.to != nullptr) HandOverNote(*took.from, took.fromNote, *took.to, took.toNote);
  return note;
}

namespace {

// ProcessParts with the settings read, and with the measure's attributes in
// the old layout when the caller loaded them once for all staves of the
// measure (null: loaded here when the rest optimiser needs them).
bool ProcessStaffMeasure(int staffList, int measure, int slot, int32_t lo, int32_t hi,
                         const ProcessPartsSettings& settings, bool updateSmartShapes, TPartMeasInfo* info, int staff,
                         const EDTMeasureSpec* measureSpecLoaded) {
  const ExtractOptions& o = settings.options;
  const ExtractPage& page = settings.page;
  const int mode = settings.mode;
  const bool shapesOnEntries = settings.shapesOnEntries;
  LayerFrames frames{};
  ScopeGuard freeFrames([&frames] { FreeLayers(frames); });
  const int holding = LoadLayers(staffList, measure, slot, frames, o.ignoredLayers);
  if (holding == 0) {
    if (info != nullptr) info->MeasureFlags.push_back(kMeasureEmpty | kMeasureStartsResting | kMeasureEndsResting);
    return false;
  }
  // Which frames were loaded holding nothing: saved again as they were,
  // empty in their own layer, they would leave their cells as they are.
  // When every layer not ignored holds entries there is none.
  std::array<bool, kLayers> loadedEmpty{};
  if (holding < o.layersRead)
    for (size_t p = 0; p < kLayers; ++p) loadedEmpty[p] = frames[p] != nullptr && frames[p]->entryCount == 0;
  if (staff == 0) staff = FX_SlotToInst(static_cast<int16_t>(slot), staffList, kVersionCurrent);
  // Only a distribution target's positions read the staff's attributes, and
  // of them only the transposition, for pitches shown transposed: the clef
  // offset is the same for every clef.
  EDTStaffSpec2014 staffSpec;  // written before it is read, where it is read
  const EDTStaffSpec2014* spec = nullptr;
  if (info != nullptr && Runs.transposed) {
    staffSpec = EDTStaffSpec2014{};
    fx_loadcurrstaffspec(staff, measure, 0, staffSpec);
    spec = &staffSpec;
  }
  if (updateSmartShapes) SmS.Update(measure, measure);

  TNInfo* table = &Tools.PartSteps;
  if (!FillNInfo(*table, lo, hi, frames, o.ignoredLayers, page.voiceOrder, page.layerOrder, page.midMeasureChanges,
                 page.ignoreHidden, TableUse::StepsAndSlots))
    return false;
  // Layer 1's entries are re-chained once, after its frame is saved below:
  // every frame whose steps were filled is saved, and the save re-chains
  // what it moved, so a pass here would leave nothing the later one does not.
  // The count is kept here: the loops below write entries, which the
  // compiler cannot tell from the table's fields.
  const int stepCount = table->stepCount;
  const LayerEntries entries = EntriesOf(frames);

  std::optional<LowestPosition> lowest;
  if (info != nullptr) {
    const int writtenKey =
        FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 0, 0, kVersionCurrent);
    // Shown untransposed, the key shown is the key written.
    const int shownKey = Runs.transposed ? FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 1,
                                                        0, kVersionCurrent)
                                         : writtenKey;
    lowest.emplace(staff, measure, spec, writtenKey, shownKey);
    for (const EXTGF2005a* frame : frames)
      if (frame != nullptr) info->LowestBefore = lowest->Of(*frame, true, info->LowestBefore);
  }

  // The slot kept at each step. The articulations only matter while the
  // entries may inherit, and the voices can only move up where a step keeps
  // a slot below its first. Where neither can happen (no option keeps a slot
  // below the first), each step keeps the slot its options give.
  bool inherit = o.inherit;
  const bool ownChoices = !inherit && o.highestSlot <= 1;
  std::array<int, kTimeSteps> choices;  // each step's is written below before it is read
  const std::span<int> choice(choices.data(), static_cast<size_t>(stepCount));
  if (!ownChoices) {
    int highest = 0;
    for (int s = 0; s < stepCount; ++s) {
      const TStepDesc& step = table->steps[static_cast<size_t>(s)];
      const int k = o.SlotAt(step.slotCount, mode);
      choice[static_cast<size_t>(s)] = k;
      highest = std::max(highest, k);
      if (k > 0 && inherit && HasArticulationAssignment(EntryAt(entries, step.slots[static_cast<size_t>(k - 1)])))
        inherit = false;
    }
    if (highest > 1) KeepVoicesContinuous(*table, choice);
  }

  // The entries whose notes may carry records of their own or be named by
  // shapes, read before the steps take notes out: the records of a note that
  // goes go with it, and a shape naming it names none.
  // The table's look at the entries' flags tells where none may.
  std::vector<int32_t> withNoteRecords;
  if ((table->entryFlags & kEntryHasNotes) != 0 &&
      (shapesOnEntries || (table->entryFlags & kEntryNoteRecordFlags) != 0))
    for (const EXTGF2005a* frame : frames)
      for (int i = 0; frame != nullptr && i < frame->entryCount; ++i) {
        if (!(shapesOnEntries || MayHoldNoteRecords(frame->entries[i])) || !IsNote(frame->entries[i])) continue;
        const int32_t number = frame->entries[i].entryNumber;  // a copy: the record is packed
        withNoteRecords.push_back(number);
      }

  // Keep one line at every step.
  const KeptEntryTidy tidy(page);
  const bool keepSingleNotes = o.keepSingleNotes;
  const bool unfreezeSlurs = page.unfreezeSlurs;
  const bool unhideTuplets = page.unhideTuplets;
  bool changed = false;
  bool marked = false;  // a step carries the extraction-rest mark
  Takeover took;        // a step's takeover, handled and cleared at that step
  for (int s = 0; s < stepCount; ++s) {
    TStepDesc& step = table->steps[static_cast<size_t>(s)];
    if (step.slotCount == 0 || frames[step.slots[0].layer] == nullptr) continue;
    step.extractionRest = 0;
    EXENTRY* kept = nullptr;
    EXNOTE* note = nullptr;
    if (step.slotCount < kFewestChordNotes) {
      kept = &EntryAt(entries, step.slots[0]);
      note = &kept->notes[0];
      if (!keepSingleNotes) {
        if (IsNote(*kept)) changed = true;
        ClearNotes(*kept);
        kept->flags &= ~kEntryHasNotes;
        note->displacement = 0;
      }
    } else {
      const int k = ownChoices ? o.SlotAt(step.slotCount, mode) : choice[static_cast<size_t>(s)];
      note = KeepOnlyNote(entries, step, k, inherit, kept, took);
      changed = true;
      if (unfreezeSlurs && (kept->flags2 & kEntry2HasSmartShapes) != 0)
        SmS.UnfreezeNoteAttachedSlurs(staff, measure, kept->entryNumber);
      if (unhideTuplets && (kept->flags & kEntryHasTuplets) != 0) UnhideTuplets(kept->entryNumber);
      // The note taken over brings its records; those of the notes the
      // entry held go. Before the kept entry is tidied: the tidying resets
      // the records of the note it keeps.
      if (inherit && took.to != nullptr) {
        HandOverNote(*took.from, took.fromNote, *took.to, took.toNote);
        took = {};
      }
    }
    if (tidy.Apply(step, *kept, *note)) {
      step.extractionRest = 1;
      marked = true;
    }
  }

  // Tidy the layers and let later layers fill the places of hidden rests.
  if (changed) {
    for (int pass = 0; pass < kMostLayerPasses; ++pass) {
      ClearEmptyLayersAndVoices(frames.data(), lo, hi, false, o.ignoredLayers);
      bool moved = false;
      for (int p = 0; p + 1 < kLayers; ++p) {
        if (frames[static_cast<size_t>(p)] == nullptr || frames[static_cast<size_t>(p + 1)] == nullptr) continue;
        if (LayerOptimization(frames[static_cast<size_t>(p)], frames[static_cast<size_t>(p + 1)])) moved = true;
      }
      if (!moved) break;
    }
  }

  // The rest optimiser merges rests only at marked steps: without a mark it
  // has nothing to do, and the measure's attributes are not needed.
  const bool optimizeRests = page.optimizeRests && marked;
  EDTMeasureSpec measureSpec{};
  if (optimizeRests) {
    if (measureSpecLoaded != nullptr)
      measureSpec = *measureSpecLoaded;
    else
      fx_loadmeasurespec(static_cast<short>(measure), measureSpec);
  }
  int used = 0;  // the layers left holding entries, and the last of them
  EXTGF2005a* usedFrame = nullptr;
  for (EXTGF2005a* frame : frames) {
    if (frame == nullptr) continue;
    if (optimizeRests) OptimizeRests(measureSpec, *frame, *table);
    if (page.clearEmpty && std::none_of(frame->entries, frame->entries + frame->entryCount, IsNote))
      frame->entryCount = 0;
    if (frame->entryCount > 0) {
      ++used;
      usedFrame = frame;
    }
  }

  // With one layer left its placeholders show.
  if (used == 1) {
    // Read once: the slurs deleted below are records, not the frame.
    EXENTRY* const usedEntries = usedFrame->entries;
    const int usedCount = usedFrame->entryCount;
    for (int i = 0; i < usedCount; ++i) {
      EXENTRY& entry = usedEntries[i];
      if ((entry.flags & kEntryHidden) == 0) continue;
      entry.flags &= ~kEntryShownMarks;
      if ((entry.flags2 & kEntry2HasSmartShapes) != 0) {
        entry.flags2 &= ~kEntry2HasSmartShapes;
        SmS.DeleteNoteAttachedSlurs(entry.entryNumber);
      }
    }
  }

  if (!withNoteRecords.empty()) {
    std::sort(withNoteRecords.begin(), withNoteRecords.end());
    for (const EXTGF2005a* frame : frames)
      for (int i = 0; frame != nullptr && i < frame->entryCount; ++i) {
        const int32_t number = frame->entries[i].entryNumber;
        if (std::binary_search(withNoteRecords.begin(), withNoteRecords.end(), number))
          DropRecordsOfNotesGone(frame->entries[i]);
      }
  }

  // Save each frame as the layer it moves to.
  const bool empty = used == 0;
  uint32_t flags = (empty ? kMeasureEmpty : 0) | kMeasureStartsResting | kMeasureEndsResting;
  const std::array<EXTGF2005a*, kLayers> placed = PlaceFrames(frames);
  for (int p = 0; p < kLayers; ++p) {
    EXTGF2005a* frame = placed[static_cast<size_t>(p)];
    if (frame == nullptr) continue;
    if (frame->entryCount == 0 && loadedEmpty[static_cast<size_t>(p)] && frame == frames[static_cast<size_t>(p)])
      continue;
    frame->layer = static_cast<int16_t>(p);
    if (info != nullptr && frame->entryCount > 0) {
      const EXENTRY& first = frame->entries[0];
      const EXENTRY& last = frame->entries[frame->entryCount - 1];
      if (IsNote(first) || first.actualDuration < kHalfNote) flags &= ~kMeasureStartsResting;
      if (IsNote(last) || last.actualDuration < kHalfNote) flags &= ~kMeasureEndsResting;
      info->LowestAfter = lowest->Of(*frame, false, info->LowestAfter);
    }
    CloseGaps(*frame);
    FX_SaveTGF(frame, kVersionCurrent);
    if (frame->entryCount > 1)
      Tools.EntryLinks.push_back({frame->entries[frame->entryCount - 2].entryNumber,
                            frame->entries[frame->entryCount - 1].entryNumber});
    VerifyEntries(frame, 0);
  }
  if (info != nullptr) info->MeasureFlags.push_back(flags);

  // An empty measure loses the staff's hairpins and measure expressions; with
  // layer 1 ignored nothing tells that the measure is empty. A measure whose
  // attributes, read for all its staves, say it holds no expressions has none
  // to lose: the extraction adds none.
  if (empty && frames[0] != nullptr) {
    SmS.DeleteHairpins(staff, measure);
    if (measureSpecLoaded != nullptr && (measureSpecLoaded->flags & kMeasureHasExpressions) == 0) return false;
    EREGION region{};
    region.start.staffList = static_cast<uint16_t>(staffList);
    region.start.slot = static_cast<int16_t>(slot);
    region.start.measure = static_cast<int16_t>(measure);
    region.start.position = lo;
    region.end.slot = static_cast<int16_t>(slot);
    region.end.measure = static_cast<int16_t>(measure);
    region.end.position = hi;
    ClearScoreExpressions(measure, measure, region, staff, false, true);
  }
  return false;
}

}  // namespace

bool ProcessParts(int staffList, int measure, int slot, int32_t lo, int32_t hi, const TOptionValues& options,
                  const TOptionValues& pageValues, bool updateSmartShapes, TPartMeasInfo* info, int staff, int mode) {
  return ProcessParts(staffList, measure, slot, lo, hi, ProcessPartsSettings::Read(options, pageValues, mode),
                      updateSmartShapes, info, staff);
}

bool ProcessParts(int staffList, int measure, int slot, int32_t lo, int32_t hi, const ProcessPartsSettings& settings,
                  bool updateSmartShapes, TPartMeasInfo* info, int staff) {
  return ProcessStaffMeasure(staffList, measure, slot, lo, hi, settings, updateSmartShapes, info, staff, nullptr);
}

void UnhideTuplets(int32_t entry) {
  EDTTuplet2005 tuplet{};
  for (short inci = 0; fx_loadtuplet(entry, inci, tuplet); ++inci) {
    if (tuplet.unit != tuplet.referenceUnit || (tuplet.flags & kTupletShapeBits) != 0) continue;
    tuplet.flags |= kTupletShown;
    fx_savetuplet(entry, inci, tuplet);
  }
}

namespace {

// What a run keeps: its options, read once, and for the staves of one
// measure the measure's attributes.
struct PartsRunState : TToolState {
  ProcessPartsSettings settings;
  EDTMeasureSpec measureSpec{};  // the measure's attributes in the old layout
};

void BeginProcessParts(TMiscKernel& run) {
  Tools.EntryLinks.clear();
  PrepareProcessPartSettings(run.OptionValues, run.Mode);
  PartsRunState& state = run.State<PartsRunState>();
  state.settings = ProcessPartsSettings::Read(run.OptionValues, run.ExtraValues[0], run.Mode);
}

// The smart-shape cache is brought up to date, and the measure's attributes
// read, once a measure: what the staves of the measure change in the cache,
// they change through it, and none of them changes the attributes.
void StartMeasure(TMiscKernel& run, WalkStep& step) {
  SmS.Update(step.measure, step.measure);
  EDTMeasureSpec& spec = run.State<PartsRunState>().measureSpec;
  spec = EDTMeasureSpec{};  // a measure without a record leaves what it is given
  fx_loadmeasurespec(static_cast<short>(step.measure), spec);
}

void ProcessPartsStep(TMiscKernel& run, WalkStep& step) {
  const PartsRunState& state = run.State<PartsRunState>();
  ProcessStaffMeasure(step.region.start.staffList, step.measure, step.slot, step.lo, step.hi, state.settings, false,
                      nullptr, step.staff, &state.measureSpec);
}

}  // namespace

namespace {

constexpr OptionRow kOptionRows[] = {kPartVoiceLine,         kPartCountedFrom,      kPartKeepSingleNotes,
                                     kPartCustomKeepSingle,  kPartChordNoteRows[0], kPartChordNoteRows[1],
                                     kPartChordNoteRows[2],  kPartChordNoteRows[3], kPartChordNoteRows[4],
                                     kPartChordNoteRows[5],  kPartChordNoteRows[6], kPartInherit,
                                     kPartIgnoreLayers};
constexpr OptionRow kPageRows[] = {kPageVoiceOrder,    kPageLayerOrder,    kPageMidMeasureChanges, kPageClearDisplacements,
                                   kPageResetTies,     kPageResetAccidentals, kPageOptimizeRests,  kPageClearEmpty,
                                   kPageIgnoreHidden,  kPageUnfreezeSlurs, kPageUnhideTuplets};

}  // namespace

ToolOptionRows ProcessPartsOptionRows() { return {kUtilityProcessParts, kOptionRows}; }
ToolOptionRows ProcessPartsPageOptionRows() { return {kUtilityMore28, kPageRows}; }

ToolSeat ProcessPartsSeat() {
  return {.utility = kUtilityProcessParts,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginProcessParts,
          .fullTextExpressionReload = true,
          .measureStart = StartMeasure,
          .staffStep = ProcessPartsStep};
}
