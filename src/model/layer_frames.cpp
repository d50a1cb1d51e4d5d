/*
 * Answers timing questions by visiting each entry of the given frames and comparing its start, or
 * its start and end, with a position. The single-staff versions wrap their frames in a span of one
 * and call the general ones. Entries need not be in time order across layers, because every visit
 * runs to the end.
 */
#include "model/layer_frames.h"

#include <algorithm>

#include "host/fx_calls.h"
#include "host/layers_voices.h"

namespace {

// A null frame or a negative count reads as no entries, so callers need no check of their own.
int Count(const EXTGF2005a* frame) { return frame != nullptr ? std::max<int>(frame->entryCount, 0) : 0; }

template <typename Visit>
void ForEachEntry(std::span<const LayerFrames> staves, Visit visit) {
  for (const LayerFrames& frames : staves)
    for (const EXTGF2005a* frame : frames)
      for (int i = 0; i < Count(frame); ++i) visit(frame->entries[i]);
}

}  // namespace

// The first entry has no predecessor and so never begins a break.
bool BeginsBreak(const EXTGF2005a& frame, int index) {
  if (index <= 0 || index >= Count(&frame)) return false;
  const uint32_t flags = frame.entries[index].flags;
  const uint32_t before = frame.entries[index - 1].flags;
  return (flags & kEntryVoice2) != 0 && ((before & kEntryVoice2) == 0 || ((before ^ flags) & kEntryStemUp) != 0);
}

int32_t nextEDU(const LayerFrames& frames, int32_t position, bool& brk) {
  const int32_t next = nextEDU(std::span<const LayerFrames>(&frames, 1), position);
  brk = false;
  if (next == kNoLaterEdu) return next;
  // Starts at 1 because entry 0 cannot begin a break; one matching entry in any layer is enough.
  for (const EXTGF2005a* frame : frames)
    for (int i = 1; i < Count(frame); ++i)
      if (frame->entries[i].position == next && BeginsBreak(*frame, i)) brk = true;
  return next;
}

int32_t nextEDU(std::span<const LayerFrames> staves, int32_t position) {
  int32_t next = kNoLaterEdu;
  ForEachEntry(staves, [&](const EXENTRY& e) {
    const int32_t start = e.position;
    if (start > position) next = std::min(next, start);
  });
  return next;
}

int32_t prevEDU(std::span<const LayerFrames> staves, int32_t position) {
  // 0 is also the answer when the latest earlier entry starts at 0.
  int32_t previous = 0;
  ForEachEntry(staves, [&](const EXENTRY& e) {
    const int32_t start = e.position;
    if (start < position) previous = std::max(previous, start);
  });
  return previous;
}

int32_t prevEDU(const LayerFrames& frames, int32_t position) {
  return prevEDU(std::span<const LayerFrames>(&frames, 1), position);
}

bool AllNotesStart(std::span<const LayerFrames> staves, int32_t position) {
  bool all = true;
  ForEachEntry(staves, [&](const EXENTRY& e) {
    const int32_t start = e.position;
    // Both bounds are strict: an entry from 0 to 1024 fails position 512, but not 0 or 1024.
    if (start < position && position < start + e.actualDuration) all = false;
  });
  return all;
}

bool AllRests(std::span<const LayerFrames> staves, int32_t position) {
  bool all = true;
  ForEachEntry(staves, [&](const EXENTRY& e) {
    const int32_t start = e.position;
    // Here the start counts as sounding: a note from 0 to 1024 fails position 0, but not 1024.
    if ((e.flags & kEntryHasNotes) != 0 && start <= position && position < start + e.actualDuration) all = false;
  });
  return all;
}
