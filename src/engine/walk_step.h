// Where a score walk stands when it calls a tool's seat: the run, the
// measure, the staff, the frame and the entry, and the controls through which
// a hook steers the walk. The walk fills the fields before it calls a hook; a
// hook reads them and sets the controls. Both walks share it; the fields of
// the staff-major walk alone are marked so.
#pragma once

#include <finale_plugin.h>

#include <array>

#include <cstdint>
#include <optional>

class LoadedFrame;
class TNoteContext;
class ResultRanges;
class TStaffSystems;

struct WalkStep {
  // ---- the run ----
  int passCode = 0;                        // 1 Go, 2 and 3 the options dialog's extra buttons, 0 menu
  EREGION region{};                        // the run's region
  std::array<bool, 4> shownLayers{};       // the layers the view shows, read once for the run
  const TStaffSystems* systems = nullptr;  // the document's staff systems (seat needsStaffSystems)
  ResultRanges* results = nullptr;         // the measures found, as result lines (seat resultLines)

  // ---- the measure ----
  int measure = 0;
  // The measure's duration in EDU: the score's nominal one in the
  // measure-major walk, beats x beat duration of its spec in the staff-major
  // walk (0 when the spec does not load).
  int32_t measureDuration = 0;
  bool measureSpecLoaded = false;  // TMiscKernel::MeasureSpec holds this measure's spec
  int system = 0;                 // staff system of the measure (seat needsStaffSystems), else 0
  bool found = false;             // the measure holds a result (written as a result line)
  int missingMeasure = 0;         // measure where a result went missing, 0 = none (ends an open range there)
  bool measureChanged = false;    // a hook changed the measure: ChangedFrom/ChangedTo take it in

  // ---- the staff ----
  int staff = 0;                 // the staff of the slot, in the region's staff list
  int slot = 0;
  int32_t lo = 0, hi = 0;        // the staff's EDU limits in the measure
  uint16_t concertKey = 0;       // key signature of staff and measure (seat needsKeys)
  uint16_t shownKey = 0;         // the key as shown, transposed or not (seat needsKeys; the
                                 // staff-major walk's transposed key, always fetched there)
  EDTStaffSpec2014 staffSpec{};  // the staff's current spec (seat needsStaffSpec); the staff's
                                 // own record in the staff-major walk, always loaded there

  // ---- the frame and the entry ----
  int layer = 0;                 // 0..3
  EXTGF2005a* frame = nullptr;   // the layer's entry frame; null in measure and staff hooks
  int index = 0;                 // the entry's index; a hook that inserts or deletes entries moves it

  // ---- the staff-major walk's voice ----
  bool firstShownLayer = false;          // the layer is the staff's first shown one
  TNoteContext* noteContext = nullptr;   // the notes before and after, across bar lines
  std::optional<EXENTRY> previousInMeasure;  // the last entry visited in this measure's frame
  std::optional<EXENTRY> previousOnStaff;    // the last entry visited on the staff, any layer
  bool frameChanged = false;             // a hook changed the frame before this entry

  // ---- controls a hook sets ----
  bool reduce = false;         // FX_ReduceEntries runs on the frame before it is saved
  bool endEntryHooks = false;  // nothing more for this entry: the walk goes on with the next one
  bool endFrame = false;       // the layer's entry loop ends; the frame is still saved when changed
  bool stopRun = false;        // the walk ends at once and successfully; the frame is freed unsaved

  EXENTRY& Entry() const { return frame->entries[index]; }
  // The entries before and after the current one, read afresh (an insertion
  // may move the array); null at the frame's ends.
  EXENTRY* Previous() const { return index > 0 ? &frame->entries[index - 1] : nullptr; }
  EXENTRY* Next() const { return index + 1 < frame->entryCount ? &frame->entries[index + 1] : nullptr; }
  // Whether those entries are grace notes (false at the frame's ends).
  bool PreviousGrace() const { return IsGraceNote(Previous()); }
  bool NextGrace() const { return IsGraceNote(Next()); }
  // Makes `replacement` the frame the walk goes on with (a hook that saved
  // and reloaded the frame): the walk frees its frame now and, at the
  // frame's end, saves (when changed) and frees the replacement. A null
  // replacement (the frame did not load again) ends the layer at once:
  // neither the frame's end hook nor a save follows, and nothing is freed
  // twice.
  void ReplaceFrame(EXTGF2005a* replacement);

  LoadedFrame* holder = nullptr;  // the walk's own handle of the frame

 private:
  static bool IsGraceNote(const EXENTRY* entry) { return entry != nullptr && (entry->flags & kEntryGraceNote) != 0; }
};
