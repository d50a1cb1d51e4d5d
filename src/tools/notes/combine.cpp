// Combine Rhythms and Pitches: the pitch staff and the rhythm staff each have
// their measure, frame and entry index; a rest of the rhythm keeps its place,
// and a rhythm note tied on passes the same pitches on to the next one.
#include "tools/notes/combine.h"

#include <finale_plugin.h>

#include <algorithm>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "tools/common/entry_records.h"

namespace {

constexpr int16_t kLoadOption = 1;
constexpr uint32_t kTies = kNoteTiedForward | kNoteTiedBackward;
constexpr uint16_t kReceivedPitches = 0x0004;  // word 12 of an entry that took pitches here
constexpr int kLargestStaffRegion = 3;       // beyond this a document-wide region gives its top two staves

constexpr CheckRow kPitchesOnTop{"pitchesOnTop", 1, u"Pitches are in the topmost system"};
constexpr CheckRow kReplacePitches{"replacePitches", 2, u"Replace existing pitches in rhythm staff"};
constexpr CheckRow kEachMeasure{"eachMeasure", 3, u"Process each measure separately"};
constexpr CheckRow kSkipRests{"skipRests", 4, u"Ignore (skip) rests in pitch staff"};
constexpr OptionRow kOptionRows[] = {kPitchesOnTop, kReplacePitches, kEachMeasure, kSkipRests};

struct CombineOptions {
  bool pitchesOnTop = true;
  bool replacePitches = true;
  bool eachMeasure = false;
  bool skipRests = true;

  static CombineOptions Read(const TOptionValues& values) {
    CombineOptions o;
    o.pitchesOnTop = kPitchesOnTop.Checked(values);
    o.replacePitches = kReplacePitches.Checked(values);
    o.eachMeasure = kEachMeasure.Checked(values);
    o.skipRests = kSkipRests.Checked(values);
    return o;
  }
};

bool HoldsNotes(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0; }

// One staff of the walk: its slot in the score's staff list, its measure,
// its frame and the index of its next entry.
struct Voice {
  int slot = 0;
  int measure = 0;
  LoadedFrame frame{nullptr};
  int index = 0;

  bool Loaded() const { return frame.get() != nullptr; }
  bool Done() const { return Loaded() && index >= frame->entryCount; }
  bool Load() {
    frame.Reset(FX_LoadTGF(0, static_cast<int16_t>(slot), static_cast<int16_t>(measure), 0, kLoadOption,
                           kVersionCurrent));
    index = 0;
    return Loaded();
  }
  // Saves (the rhythm) and frees the frame.
  void Close(bool save) {
    if (save && Loaded()) FX_SaveTGF(frame.get(), kVersionCurrent);
    frame.Reset(nullptr);
  }
};

// The staves to combine, marked in `selection`: the rows chosen there, else
// the region's staves (a region over more than three staves that spans the
// document gives its top two, as the dialog says). Shows the message and
// gives false unless two are marked.
bool ChooseStaves(std::vector<int>& selection, const EREGION& region, int& upper, int& lower) {
  int chosen = static_cast<int>(std::count_if(selection.begin(), selection.end(), [](int on) { return on != 0; }));
  if (chosen == 0) {
    int count = region.end.slot - region.start.slot + 1;
    const EREGION& document = *Host.DocRegion;
    if (count > kLargestStaffRegion && region.start.slot == document.start.slot &&
        region.end.slot == document.end.slot)
      count = 2;
    for (int i = 0; i < count; ++i) {
      const int16_t staff = FX_SlotToInst(static_cast<int16_t>(region.start.slot + i), region.start.staffList,
                                          kVersionCurrent);
      const int slot = FX_InstToSlot(staff, 0, kVersionCurrent);
      if (slot < 1) continue;
      if (selection.size() < static_cast<size_t>(slot)) selection.resize(static_cast<size_t>(slot), 0);
      selection[static_cast<size_t>(slot - 1)] = 1;
    }
    chosen = static_cast<int>(std::count_if(selection.begin(), selection.end(), [](int on) { return on != 0; }));
  }
  if (chosen != 2) {
    _AlertMessage(0, AnsiString("Please select 0 or 2 staves"), AnsiString("Bitte w\xE4hlen Sie 0 or 2 Systeme aus"),
                  0, 0);
    return false;
  }
  upper = lower = 0;
  for (size_t i = 0; i < selection.size(); ++i) {
    if (selection[i] == 0) continue;
    (upper == 0 ? upper : lower) = static_cast<int>(i) + 1;
  }
  return true;
}

// T takes S's notes; returns the tie bits T's first note had. The notes S's
// replace leave with what they carried (of the kinds the document holds)
// before S's come in under S's IDs.
uint32_t TakePitches(EXENTRY& target, const EXENTRY& source, bool replace, const EntryRecordKindsHeld& held) {
  const uint32_t ties = HoldsNotes(target) && target.noteCount > 0 ? target.notes[0].flags & kTies : 0;
  if (replace && target.noteCount > 0) {
    target.noteCount = 0;
    DropRecordsOfNotesGone(target, &held);
  }
  const int start = replace ? 0 : target.noteCount;
  const int given = HoldsNotes(source) ? source.noteCount : 0;
  target.noteCount = static_cast<int16_t>(std::min(kMaxNotesPerEntry, start + given));
  for (int n = start; n < target.noteCount; ++n) {
    target.notes[n] = source.notes[n - start];
    target.notes[n].flags = (target.notes[n].flags & ~kTies) | ties;
  }
  if (target.noteCount == 0) target.flags &= ~kEntryHasNotes;
  target.flags2 |= kReceivedPitches;
  return ties;
}

bool RunCombine(TMiscKernel& run, int) { return CombineStuff(run); }

}  // namespace

bool CombineStuff(TMiscKernel& run) {
  const EREGION* region = Host.PSelRegion;
  if (region == nullptr) return false;
  const CombineOptions o = CombineOptions::Read(run.OptionValues);
  int upper = 0, lower = 0;
  if (!ChooseStaves(run.ListSelection, *region, upper, lower)) return false;
  Voice pitch, rhythm;
  pitch.slot = o.pitchesOnTop ? upper : lower;
  rhythm.slot = o.pitchesOnTop ? lower : upper;
  pitch.measure = rhythm.measure = region->start.measure;
  const int last = region->end.measure;
  const EntryRecordKindsHeld held = EntryRecordKindsHeld::Ask();
  // Every way out writes the rhythm measure in hand and frees both frames.
  auto finish = [&](bool result) {
    rhythm.Close(true);
    pitch.Close(false);
    return result;
  };
  while (pitch.measure <= last && rhythm.measure <= last) {
    if (o.eachMeasure) {
      if (rhythm.Done() && pitch.Loaded()) pitch.index = pitch.frame->entryCount;
      if (pitch.Done() && rhythm.Loaded()) rhythm.index = rhythm.frame->entryCount;
      pitch.measure = rhythm.measure = std::max(pitch.measure, rhythm.measure);
    }
    if (pitch.Done()) {
      pitch.Close(false);
      ++pitch.measure;
    }
    if (rhythm.Done()) {
      rhythm.Close(true);
      ++rhythm.measure;
    }
    if (pitch.measure > last || rhythm.measure > last) break;
    if (!pitch.Loaded() && !pitch.Load()) return finish(false);
    if (!rhythm.Loaded() && !rhythm.Load()) return finish(false);
    if (pitch.frame->entryCount == 0 || rhythm.frame->entryCount == 0) {
      ++pitch.index;
      ++rhythm.index;
      continue;
    }
    const EXENTRY& source = pitch.frame->entries[pitch.index];
    EXENTRY& target = rhythm.frame->entries[rhythm.index];
    const bool tiedBack = HoldsNotes(source) && source.noteCount > 0 && (source.notes[0].flags & kNoteTiedBackward) != 0;
    if (tiedBack || (o.skipRests && !HoldsNotes(source))) {
      ++pitch.index;
    } else if (!HoldsNotes(target)) {
      ++rhythm.index;
    } else {
      const uint32_t ties = TakePitches(target, source, o.replacePitches, held);
      if ((ties & kNoteTiedForward) == 0) ++pitch.index;
      ++rhythm.index;
    }
  }
  return finish(true);
}

ToolOptionRows CombineOptionRows() { return {kUtilityCombineRhythmsAndPitches, kOptionRows}; }

ToolSeat CombineSeat() { return {.utility = kUtilityCombineRhythmsAndPitches, .run = RunCombine}; }
