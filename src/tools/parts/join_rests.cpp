// Join Rests: the first of layers 1 to 3 holding entries is the reference;
// each of its rests in the limits is joined with the rests at its position in
// the later layers when one of them lasts as long, or when no later layer has
// an entry there at all.
#include "tools/parts/join_rests.h"

#include <finale_plugin.h>

#include <array>

#include "engine/misc_kernel.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "host/loaded_frame.h"
#include "host/scope_guard.h"

namespace {

constexpr int kLayerCount = kJoinedLayers;
constexpr int16_t kLoadOption = 1;

bool IsRest(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) == 0; }

bool HoldsEntries(const EXTGF2005a* frame) { return frame != nullptr && frame->entryCount > 0; }

// The entry of `frame` at `position`: the first not before it (the last
// entry when all lie before), null when that one stands elsewhere.
EXENTRY* CoincidingEntry(const EXTGF2005a* frame, int32_t position) {
  if (!HoldsEntries(frame)) return nullptr;
  int k = 0;
  while (k < frame->entryCount - 1 && frame->entries[k].position < position) ++k;
  EXENTRY& entry = frame->entries[k];
  return entry.position == position ? &entry : nullptr;
}

// A joined rest keeps neither its placement nor the floating bit.
void Join(EXENTRY& rest) {
  rest.flags &= ~kEntryFloatingRest;
  rest.noteCount = 0;
  rest.notes[0].displacement = 0;
}

void StepJoinRests(TMiscKernel&, WalkStep& step) { JoinRests(step.measure, step.slot, step.lo, step.hi); }

}  // namespace

bool JoinRestsInFrames(const StaffLayerFrames& frames, int32_t from, int32_t to) {
  int filled = 0;
  for (const EXTGF2005a* frame : frames) filled += HoldsEntries(frame) ? 1 : 0;
  if (filled < 2) return false;
  int reference = 0;
  while (reference < kLayerCount - 1 && !HoldsEntries(frames[static_cast<size_t>(reference)])) ++reference;
  const EXTGF2005a& base = *frames[static_cast<size_t>(reference)];
  bool changed = false;
  for (int i = 0; i < base.entryCount; ++i) {
    EXENTRY& rest = base.entries[i];
    if (!IsRest(rest) || rest.position < from || rest.position > to) continue;
    std::array<EXENTRY*, kLayerCount> coinciding{};
    int found = 0;
    bool match = false;
    for (int layer = reference + 1; layer < kLayerCount; ++layer) {
      EXENTRY* other = CoincidingEntry(frames[static_cast<size_t>(layer)], rest.position);
      coinciding[static_cast<size_t>(layer)] = other;
      if (other == nullptr) continue;
      ++found;
      match = match || (IsRest(*other) && other->actualDuration == rest.actualDuration);
    }
    if (!match && found > 0) continue;
    Join(rest);
    for (EXENTRY* other : coinciding)
      if (other != nullptr && IsRest(*other)) Join(*other);
    changed = true;
  }
  return changed;
}

bool JoinRests(int measure, int slot, int32_t from, int32_t to) {
  const int list = Host.PSelRegion != nullptr ? Host.PSelRegion->start.staffList : 0;
  const std::array<LoadedFrame, kLayerCount> loaded{
      LoadedFrame(list, slot, measure, 0, kLoadOption), LoadedFrame(list, slot, measure, 1, kLoadOption),
      LoadedFrame(list, slot, measure, 2, kLoadOption), LoadedFrame(list, slot, measure, 3, kLoadOption)};
  const StaffLayerFrames frames{loaded[0].get(), loaded[1].get(), loaded[2].get(), loaded[3].get()};
  if (!JoinRestsInFrames(frames, from, to)) return false;
  // These saves keep the note-less rests as they are; the later saves of the
  // run give rests their default record again.
  Host.CanAddNoteRecordToRests = false;
  const ScopeGuard restoreRests([] { Host.CanAddNoteRecordToRests = true; });
  for (EXTGF2005a* frame : frames)
    if (frame != nullptr) FX_SaveTGF(frame, kVersionCurrent);
  return true;
}

ToolSeat JoinRestsSeat() {
  return {.utility = kUtilityJoinRests, .kind = RunKind::MeasureWalk, .staffStep = StepJoinRests};
}
