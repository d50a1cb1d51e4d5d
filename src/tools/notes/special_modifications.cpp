#include "tools/notes/special_modifications.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/entry_geometry.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "model/smart_shape_records.h"
#include "tools/common/entry_records.h"
#include "tools/common/tuplet_nesting.h"

namespace {

constexpr int kPageSearchAndModify = 1;
constexpr int kPageSmartShapes = 2;
constexpr int kPageDurations = 3;
constexpr int kMaxTuplets = 10;
constexpr int kQuarter = 1024;
constexpr int16_t kFullSize = 100;  // notehead size in percent of a new record
constexpr uint16_t kNoteheadFontCharacter = 0xFF00;  // + n: character n of the notehead font
constexpr uint16_t kBracketFlags = 0x24B0;

// The rows of its options dialog that it reads, by name.
constexpr NoteNameRow kPitch{"pitch", 0, u"Search criteria           -                            Pitch (such as C4):"};
constexpr NumberRow kNthFromTop{"nthFromTop", 1, u"Nth note in chord (from top):"};
constexpr CheckRow kAllRests{"allRests", 2, u"All rests:"};
constexpr CheckRow kAllSingleNotes{"allSingleNotes", 3, u"All single notes:"};
constexpr CheckRow kAllChords{"allChords", 4, u"All chords:"};
constexpr TextRow kAlterations{"alterations", 5, u"Notes with these alterations (absolute values, such as 1,2):"};
constexpr CheckRow kHide{"hide", 6, u"Actions                     -                         Hide:"};
constexpr CheckRow kShow{"show", 7, u"Show:"};
constexpr NumberRow kHeadSize{"headSize", 8, u"Resize head (%):"};
constexpr NumberRow kNoteSize{"noteSize", 9, u"Resize note (%):"};
constexpr NumberRow kNotehead{"notehead", 10, u"Change notehead to #"};
constexpr CheckRow kErase{"erase", 11, u"Erase"};
constexpr CheckRow kKeepOnly{"keepOnly", 12, u"Keep only (erase others)"};
constexpr NumberRow kSearchType{"searchType", 13, u"Search for type no."};
constexpr NumberRow kReplaceType{"replaceType", 14, u"Replace with no."};
constexpr NumberRow kSearchType2{"searchType2", 15, u"And search for no."};
constexpr NumberRow kReplaceType2{"replaceType2", 16, u"Replace with no."};
constexpr TextRow kPositionFactor{"positionFactor", 17, u"Multiply EDU positions of measure-attached shapes by"};
constexpr NumberRow kLookLike{"lookLike", 18, u"Make durations look like (512=eighth)"};
constexpr CheckRow kNotes{"notes", 19, u"Notes"};
constexpr CheckRow kOnlyBeamed{"onlyBeamed", 20, u"only beamed notes"};
constexpr CheckRow kRests{"rests", 21, u"Rests"};
constexpr CheckRow kBrackets{"brackets", 22, u"Create brackets above beam groups"};
constexpr NumberRow kBracketX{"bracketX", 23, u"Bracket position: X"};
constexpr NumberRow kBracketY{"bracketY", 24, u"Y"};
constexpr NumberRow kHookLength{"hookLength", 25, u"Bracket hook length:"};
constexpr OptionRow kOptionRows[] = {kPitch, kNthFromTop, kAllRests, kAllSingleNotes, kAllChords, kAlterations, kHide,
                                     kShow, kHeadSize, kNoteSize, kNotehead, kErase, kKeepOnly, kSearchType,
                                     kReplaceType, kSearchType2, kReplaceType2, kPositionFactor, kLookLike, kNotes,
                                     kOnlyBeamed, kRests, kBrackets, kBracketX, kBracketY, kHookLength};

// Special Modifications' options, read by field once a run.
struct SpecialOptions {
  // Page 1 "Search And Modify".
  int pitch = 0;                 // a MIDI note number; 0 = no criterion
  int nthFromTop = 0;
  bool allRests = false;
  bool allSingleNotes = false;
  bool allChords = false;
  std::string alterations;
  bool hide = false;
  bool show = false;
  int headSize = 0;
  int noteSize = 0;
  int notehead = 0;
  bool erase = false;
  bool keepOnly = false;
  // Page 2 "Alter Smart Shapes".
  int searchType = 0;
  int replaceType = 0;
  int searchType2 = 0;
  int replaceType2 = 0;
  std::string positionFactor;
  // Page 3 "Durations".
  int lookLike = 512;            // 0 = off
  bool notes = true;
  bool onlyBeamed = true;
  bool rests = false;
  bool brackets = false;
  int bracketX = 12;
  int bracketY = 100;
  int hookLength = -20;

  static SpecialOptions Read(const TOptionValues& values) {
    SpecialOptions o;
    o.pitch = kPitch.Value(values);
    o.nthFromTop = kNthFromTop.Value(values);
    o.allRests = kAllRests.Checked(values);
    o.allSingleNotes = kAllSingleNotes.Checked(values);
    o.allChords = kAllChords.Checked(values);
    o.alterations = kAlterations.Text(values);
    o.hide = kHide.Checked(values);
    o.show = kShow.Checked(values);
    o.headSize = kHeadSize.Value(values);
    o.noteSize = kNoteSize.Value(values);
    o.notehead = kNotehead.Value(values);
    o.erase = kErase.Checked(values);
    o.keepOnly = kKeepOnly.Checked(values);
    o.searchType = kSearchType.Value(values);
    o.replaceType = kReplaceType.Value(values);
    o.searchType2 = kSearchType2.Value(values);
    o.replaceType2 = kReplaceType2.Value(values);
    o.positionFactor = kPositionFactor.Text(values);
    o.lookLike = kLookLike.Value(values);
    o.notes = kNotes.Checked(values);
    o.onlyBeamed = kOnlyBeamed.Checked(values);
    o.rests = kRests.Checked(values);
    o.brackets = kBrackets.Checked(values);
    o.bracketX = kBracketX.Value(values);
    o.bracketY = kBracketY.Value(values);
    o.hookLength = kHookLength.Value(values);
    return o;
  }
};

struct SpecialState : TToolState {
  SpecialOptions options;
  // The tuplets open at the walk's entry of the current frame (page 3's
  // brackets ask it).
  FrameTupletCursor tuplets;
};

void BeginSpecialModifications(TMiscKernel& run) {
  run.State<SpecialState>().options = SpecialOptions::Read(run.OptionValues);
}

bool RestartTuplets(TMiscKernel& run, WalkStep&) {
  run.State<SpecialState>().tuplets.Restart();
  return false;
}

bool IsNote(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

void MakeRest(EXENTRY& entry) {
  entry.noteCount = 0;
  entry.flags &= ~kEntryHasNotes;
}

// Which notes of a note entry the criteria of page 1 select.
std::vector<bool> SelectNotes(const SpecialOptions& o, const EXENTRY& entry, uint16_t key) {
  const int count = std::clamp<int>(entry.noteCount, 0, kMaxNotesPerEntry);
  std::vector<bool> selected(static_cast<size_t>(count), false);
  for (int j = 0; j < count; ++j) {
    const EXNOTE& note = entry.notes[j];
    bool hit = o.pitch != 0 && FX_NoteToMidi(&note, key, kVersionCurrent) == o.pitch;
    hit = hit || o.nthFromTop == count - j;
    if (!hit && !o.alterations.empty()) {
      int alteration = 0;
      GetNormTCD(note, key, key, false, nullptr, &alteration);
      hit = o.alterations.find(std::to_string(std::abs(alteration))) != std::string::npos;
    }
    selected[static_cast<size_t>(j)] = hit;
  }
  return selected;
}

// The note's notehead record in the 2002 layout: its size and character.
void AlterNotehead(const SpecialOptions& o, EXENTRY& entry, const EXNOTE& note) {
  if (note.noteID == 0) return;
  // Nothing to set (keep only, alone): no record is written, least of all an
  // empty one, whose size 0 would hide the notehead.
  const bool character = o.notehead != 0 && !Host.GUsingStandardMusicFontLayout;
  if (o.headSize == 0 && !character) return;
  EDTNoteheadMods2002 mod{};
  short inci = 0;
  const bool found = fx_loadnoteheadmod(entry.entryNumber, note.noteID, mod, inci, kTagNoteheadMods);
  if (!found) {
    mod = EDTNoteheadMods2002{};
    mod.noteID = note.noteID;
    mod.sizePercent = kFullSize;
  }
  if (o.headSize != 0) mod.sizePercent = static_cast<int16_t>(o.headSize);
  if (character)
    mod.character = static_cast<uint16_t>(kNoteheadFontCharacter + o.notehead);
  if (found)
    fx_savenoteheadmod(entry.entryNumber, mod, inci, kTagNoteheadMods);
  else
    fx_addnoteheadmod(entry.entryNumber, mod, kTagNoteheadMods);
  entry.flags |= kEntryHasNoteDetails;
}

// Step 3 of page 1: erase, keep only, resize or change the selected notes.
bool AlterNotes(const SpecialOptions& o, EXENTRY& entry, std::vector<bool>& selected, bool whole) {
  bool erased = false;
  for (int n = 0; n < entry.noteCount && n < static_cast<int>(selected.size());) {
    if (!selected[static_cast<size_t>(n)] && !whole) {
      ++n;
      continue;
    }
    if (o.erase) {
      erased = true;
      if (entry.noteCount < 2) {
        MakeRest(entry);
        break;
      }
      // The notes above move down one place, with their selection.
      const int count = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
      std::copy(entry.notes + n + 1, entry.notes + count, entry.notes + n);
      selected.erase(selected.begin() + n);
      entry.noteCount = static_cast<int16_t>(entry.noteCount - 1);
      continue;
    }
    if (!whole && o.keepOnly && entry.noteCount > 1) {
      entry.notes[0] = entry.notes[n];
      entry.noteCount = 1;
      selected.assign(1, true);
      n = 0;
      erased = true;
    }
    AlterNotehead(o, entry, entry.notes[n]);
    ++n;
  }
  return erased;
}

// Page 3, step 1: a tuplet bracket over the beam group that starts here. The
// bracket is a tuplet of one note in the time of one, as long as the
// group's actual durations; where it would not close with one of the group's
// entries (a group in a tuplet that plays its notes slower than written, or
// one that leaves the voice) it would take the tuplets around it past their
// ends, and none is made.
bool BracketBeamGroup(const SpecialOptions& o, SpecialState& state, const WalkStep& step, EXENTRY& entry) {
  if (!o.brackets || (entry.flags & kEntryBeamStart) == 0) return false;
  int last = step.index;
  int64_t total = entry.actualDuration;
  while (last + 1 < step.frame->entryCount) {
    const EXENTRY& next = step.frame->entries[last + 1];
    if (next.duration >= kQuarter || !IsNote(next) || (next.flags & kEntryBeamStart) != 0) break;
    total += next.actualDuration;
    ++last;
  }
  if (last == step.index) return false;
  int slot = 0;
  if ((entry.flags & kEntryHasTuplets) != 0) {
    for (int i = 0; i < kMaxTuplets; ++i) {
      EDTTuplet2005 loaded{};
      if (fx_loadtuplet(entry.entryNumber, static_cast<short>(i), loaded)) slot = i + 1;
    }
  }
  if (slot >= kMaxTuplets) return false;
  const int16_t held = static_cast<int16_t>(std::min<int64_t>(total, std::numeric_limits<int16_t>::max()));
  if (!AddedTupletCloses(state.tuplets.Before(*step.frame, step.index), *step.frame, step.index, last,
                         {.notes = held, .time = held}))
    return false;
  EDTTuplet2005 bracket{};
  bracket.count = 1;
  bracket.unit = held;
  bracket.inTheTimeOf = 1;
  bracket.referenceUnit = bracket.unit;
  bracket.hPos = static_cast<int16_t>(o.bracketX);
  bracket.vPos = static_cast<int16_t>(o.bracketY);
  bracket.flags = kBracketFlags;
  bracket.leftHook = bracket.rightHook = static_cast<int16_t>(o.hookLength);
  fx_savetuplet(entry.entryNumber, static_cast<short>(slot), bracket);
  entry.flags |= kEntryHasTuplets;
  return true;
}

// Page 3, step 2: whether the entry's look is to change.
bool LooksChange(const SpecialOptions& o, const WalkStep& step, const EXENTRY& entry) {
  if (o.lookLike == 0 || entry.duration == o.lookLike) return false;
  if (!IsNote(entry)) return o.rests;
  if (!o.notes) return false;
  if (!o.onlyBeamed) return true;
  const EXENTRY* next = step.Next();
  return next != nullptr && next->duration < kQuarter && IsNote(*next) && (next->flags & kEntryBeamStart) == 0;
}

// Whether a tuplet of one note of the new value in the time of one of the
// entry's notated duration, at `inci` of the entry, would hold the entry
// alone: the innermost of the tuplets that stand there (every other takes
// longer, or as long from a lower inci), so that the entry, with its new
// value, fills it and it counts as long as the entry did. Finale nests the
// tuplets of one entry by the time they take: one that takes longer than a
// tuplet that stands there (one that plays its notes faster than written)
// would be read around it, and neither would hold its notes. `reused`: the
// record there, to be given the new value; as a tuplet it held the entry
// alone.
bool LookAlikeFits(const EXENTRY& entry, int index, int inci, const EDTTuplet2005* reused) {
  if ((entry.flags & kEntryGraceNote) != 0) return true;  // tuplets on a grace note govern nothing
  if (entry.duration <= 0) return false;                   // nor does one in the time of nothing
  if (reused != nullptr && IsTuplet(*reused) && reused->unit != entry.duration) return false;
  const int64_t time = entry.duration;
  for (const NestedTuplet& t : TupletsStartingOn(entry, index)) {
    const int at = t.name - TupletName(index, 0);
    if (at == inci) continue;
    if (!HoldsWhenStartingTogether(t.time, time) || (t.time == time && at > inci)) return false;
  }
  return true;
}

// The region's staves, as the walk reads them from its slots.
std::vector<int> RegionStaves(const EREGION& region) {
  std::vector<int> staves;
  for (int slot = region.start.slot; slot <= region.end.slot; ++slot)
    staves.push_back(FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent));
  return staves;
}

// A position scaled by the factor, kept within what the record holds.
int32_t Scaled(int32_t position, double factor) {
  const double scaled = std::trunc(static_cast<double>(position) * factor);
  if (!(scaled > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(scaled < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(scaled);
}

bool SpecialHook(TMiscKernel& run, WalkStep& step) {
  if (run.Mode == kPageSearchAndModify) return SpecialAlter(run, step);
  if (run.Mode == kPageDurations) return ForgeDurations(run, step);
  return false;
}

bool RunSpecialModifications(TMiscKernel& run, int arg) {
  if (run.Mode == kPageSmartShapes) return ModifySmartShapes(run);
  return run.MainLoop(arg);
}

}  // namespace

bool SpecialAlter(TMiscKernel& run, WalkStep& step) {
  const SpecialOptions& o = run.State<SpecialState>().options;
  EXENTRY& entry = step.Entry();
  const bool note = IsNote(entry);
  std::vector<bool> selected;
  bool whole = false;
  if (note) {
    selected = SelectNotes(o, entry, step.concertKey);
    const bool every = !selected.empty() && std::all_of(selected.begin(), selected.end(), [](bool s) { return s; });
    whole = (o.allSingleNotes && entry.noteCount == 1) || (o.allChords && entry.noteCount > 1) || every;
  } else {
    whole = o.allRests;
  }

  bool erased = false;
  if (whole) {
    if (o.hide)
      entry.flags |= kEntryHidden;
    else if (o.show)
      entry.flags &= ~kEntryHidden;
    if (o.noteSize != 0) {
      EDTEntrySize size{};
      if (!fx_loadentrydetail(kTagEntrySize, entry.entryNumber, 0, &size, static_cast<int>(sizeof size)))
        size = EDTEntrySize{};
      size.sizePercent = static_cast<int16_t>(o.noteSize);
      fx_saveentrydetail(kTagEntrySize, entry.entryNumber, 0, &size, static_cast<int>(sizeof size));
      entry.flags |= kEntryHasNoteDetails;
    }
    if (o.erase && note) {
      MakeRest(entry);
      erased = true;
    }
  }
  if (o.erase || o.headSize != 0 || o.keepOnly || o.notehead != 0)
    erased = AlterNotes(o, entry, selected, whole) || erased;
  if (o.keepOnly && !whole && entry.noteCount > 0 && !selected.empty() && !selected[0]) {
    MakeRest(entry);
    erased = true;
  }
  if (erased) {
    // What the notes taken out carried goes with them.
    DropRecordsOfNotesGone(entry);
    for (int i = step.index; i < step.frame->entryCount; ++i) step.frame->entries[i].flags2 |= kEntry2CheckAccidentals;
  }
  return true;
}

bool ForgeDurations(TMiscKernel& run, WalkStep& step) {
  SpecialState& state = run.State<SpecialState>();
  const SpecialOptions& o = state.options;
  EXENTRY& entry = step.Entry();
  const bool bracketed = BracketBeamGroup(o, state, step, entry);
  if (!LooksChange(o, step, entry)) return bracketed;
  int next = 0;
  if ((entry.flags & kEntryHasTuplets) != 0) {
    for (int i = 0; i < kMaxTuplets; ++i) {
      EDTTuplet2005 tuplet{};
      if (!fx_loadtuplet(entry.entryNumber, static_cast<short>(i), tuplet)) continue;
      next = i + 1;
      if (tuplet.count != 1 || tuplet.inTheTimeOf != 1 || tuplet.referenceUnit != entry.duration) continue;
      if (tuplet.unit == o.lookLike) return bracketed;
      if (!LookAlikeFits(entry, step.index, i, &tuplet)) return bracketed;
      tuplet.unit = static_cast<int16_t>(o.lookLike);
      fx_savetuplet(entry.entryNumber, static_cast<short>(i), tuplet);
      entry.duration = static_cast<int16_t>(o.lookLike);
      return true;
    }
  }
  if (next >= kMaxTuplets || !LookAlikeFits(entry, step.index, next, nullptr)) return bracketed;
  EDTTuplet2005 tuplet{};
  tuplet.count = 1;
  tuplet.unit = static_cast<int16_t>(o.lookLike);
  tuplet.inTheTimeOf = 1;
  tuplet.referenceUnit = entry.duration;
  fx_savetuplet(entry.entryNumber, static_cast<short>(next), tuplet);
  entry.flags |= kEntryHasTuplets;
  entry.duration = static_cast<int16_t>(o.lookLike);
  return true;
}

bool ModifySmartShapes(TMiscKernel& run) {
  if (Host.PSelRegion == nullptr) return false;
  const SpecialOptions& o = run.State<SpecialState>().options;
  const EREGION region = *Host.PSelRegion;
  const std::vector<int> staves = RegionStaves(region);
  bool report = true;
  for (int m = region.start.measure; m <= region.end.measure; ++m) {
    if (FX_MassEditProgress(run.MassEdit, 1, 0, static_cast<int16_t>(m), -1, kVersionCurrent) == 0) return false;
    EDTSmartShapeMeasMarkNative mark{};
    for (int inci = 0; fx_loadother(kTagSmartShapeMeasMark, m, inci, &mark, static_cast<int>(sizeof mark)); ++inci) {
      EDTSmartShapeNative shape{};
      if (!fx_loadsmartshape(ShapeNumberOf(mark), shape)) continue;
      if (shape.start.endPoint.measure != m ||
          std::find(staves.begin(), staves.end(), shape.start.endPoint.staff) == staves.end())
        continue;
      bool changed = false;
      if (shape.type == o.searchType) {
        shape.type = static_cast<int16_t>(o.replaceType);
        changed = true;
      } else if (shape.type == o.searchType2) {
        shape.type = static_cast<int16_t>(o.replaceType2);
        changed = true;
      }
      if (!o.positionFactor.empty() && !IsEntryAttached(shape)) {
        bool error = false;
        const double factor = run.Evaluate(AnsiString(o.positionFactor), 0, 0, 0, 0, error, report);
        if (!error) {
          for (SSTERMSEG* end : {&shape.start, &shape.end}) {
            if (end->endPoint.position <= 0) continue;
            end->endPoint.position = Scaled(end->endPoint.position, factor);
            changed = true;
          }
        }
      }
      if (changed) fx_savesmartshape(ShapeNumberOf(mark), shape);
    }
  }
  return true;
}

ToolSeat SpecialModificationsSeat() {
  return {.utility = kUtilitySpecialModifications,
          .kind = RunKind::MeasureWalk,
          .beginRun = BeginSpecialModifications,
          .needsKeys = true,
          .frameStart = RestartTuplets,
          .entryHook = SpecialHook,
          .run = RunSpecialModifications};
}

ToolOptionRows SpecialModificationsOptionRows() { return {kUtilitySpecialModifications, kOptionRows}; }
