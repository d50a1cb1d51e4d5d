#include "host/layers_voices.h"

#include <algorithm>
#include <cstring>

#include "host/durations.h"
#include "host/entry_frames.h"

namespace {

constexpr uint32_t kVoice2Bits = kEntryVoice2Launch | kEntryVoice2;
constexpr int32_t kMaxOnsetLag = 3;  // EDU an entry may start before the cursor and still stay

bool IsPlaceholder(const EXENTRY& e) { return (e.flags & kEntryPlaceholder) != 0; }
bool HasNotes(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0; }
int64_t EndOf(const EXENTRY& e) { return static_cast<int64_t>(e.position) + e.actualDuration; }

// Whether the tuplets read for a frame govern entry `index`.
bool Governed(const std::vector<int>* tuplets, int index) {
  return tuplets != nullptr && index >= 0 && static_cast<size_t>(index) < tuplets->size() &&
         (*tuplets)[static_cast<size_t>(index)] != 0;
}

bool DeleteOne(EXTGF2005a* frame, int index) { return FX_DeleteEXENTRY_PreservingEnharmonics(frame, index, 1); }

// Turns a moved entry into a placeholder that only holds its time.
void MakePlaceholder(EXENTRY& e) {
  e.entryNumber = 0;
  e.flags = (e.flags | kEntryPlaceholder) & ~kEntryHasNotes;
  ClearAllNotes(e);
}

// The position of the next ordinary entry after k (kNoPosition when none).
int32_t NextOrdinaryPosition(const EXTGF2005a* frame, int k) {
  for (int i = k + 1; i < frame->entryCount; ++i)
    if (!IsPlaceholder(frame->entries[i])) return frame->entries[i].position;
  return kNoPosition;
}

// Whether an ordinary entry follows k before the first entry at or after end.
bool OrdinaryBeforeEnd(const EXTGF2005a* frame, int k, int32_t end) {
  for (int i = k + 1; i < frame->entryCount && frame->entries[i].position < end; ++i)
    if (!IsPlaceholder(frame->entries[i])) return true;
  return false;
}

// What one look over a frame's entry flags tells the tidy-up of a layer.
struct FrameLook {
  uint32_t any = 0;    // every entry's flags or'ed
  uint32_t all = ~0u;  // and'ed (all bits for an empty frame)

  // The voice-2 simplification changes only frames holding a launch.
  bool Launches() const { return (any & kEntryVoice2Launch) != 0; }
  bool OnlyPlaceholders() const { return (all & kEntryPlaceholder) != 0; }
};

FrameLook Look(const EXTGF2005a* frame) {
  FrameLook look;
  for (int i = 0; i < frame->entryCount; ++i) {
    const uint32_t flags = frame->entries[i].flags;
    look.any |= flags;
    look.all &= flags;
  }
  return look;
}

bool HasVoice2Note(const EXTGF2005a* frame) {
  for (int i = 0; i < frame->entryCount; ++i)
    if ((frame->entries[i].flags & (kEntryVoice2 | kEntryHasNotes)) == (kEntryVoice2 | kEntryHasNotes)) return true;
  return false;
}

// Whether the first entry at or after `end` is in voice 2 (false when none).
bool Voice2AtEnd(const EXTGF2005a* frame, int32_t end) {
  for (int i = 0; i < frame->entryCount; ++i)
    if (frame->entries[i].position >= end) return (frame->entries[i].flags & kEntryVoice2) != 0;
  return false;
}

// Removes voice 2 from a layer that holds no voice-2 note: clears every
// launch and deletes every voice-2 entry. Whether an entry was deleted.
bool RemoveVoice2(EXTGF2005a* frame) {
  bool deleted = false;
  for (int i = 0; i < frame->entryCount;) {
    EXENTRY& e = frame->entries[i];
    e.flags &= ~kEntryVoice2Launch;
    if ((e.flags & kEntryVoice2) != 0 && DeleteOne(frame, i)) {
      deleted = true;
      continue;
    }
    ++i;
  }
  return deleted;
}

// Steps 3 and 4 of the tidy-up for one layer. False when the layer's music
// in the range follows a voice-2 entry (the whole operation stops).
// `launches` tells afterwards whether an entry of the frame launches voice 2.
bool TidyLayer(EXTGF2005a* frame, int32_t start, int32_t end, bool voice2Deleted, bool& launches) {
  // Whether the first entry at or after the end is in voice 2, asked only
  // when an entry would go: the walk neither moves nor changes that entry,
  // so the answer is the one the frame gave before it.
  int voice2AtEnd = -1;  // not asked yet
  uint32_t anyFlags = 0;  // of the entries passed
  int64_t cursor = 0;
  bool keptForVoice2 = false;
  bool previousInVoice2 = false;
  const uint32_t clearedWhenKept = kVoice2Bits | (voice2Deleted ? kEntryFreezeStem : 0u);
  int k = 0;
  while (k < frame->entryCount) {
    // Most entries are ordinary ones inside the range that start where the
    // music before them ends (or up to 3 EDU before it): they stay, a run at
    // a time, with nothing asked of the host.
    if (!keptForVoice2 && !previousInVoice2) {
      EXENTRY* const entries = frame->entries;
      const int count = frame->entryCount;
      for (; k < count; ++k) {
        EXENTRY& e = entries[k];
        if (e.position < start || e.position >= end || IsPlaceholder(e) || e.position < cursor - kMaxOnsetLag ||
            e.position > cursor)
          break;
        e.flags &= ~clearedWhenKept;
        anyFlags |= e.flags;
        cursor = EndOf(e) + (e.actualDuration == 0 ? 1 : 0);
      }
      if (k == count) break;
    }

    EXENTRY& e = frame->entries[k];
    if (e.position < start || e.position >= end) {
      if (e.position < start) previousInVoice2 = (e.flags & kVoice2Bits) != 0;
      anyFlags |= e.flags;
      cursor = EndOf(e);
      ++k;
      continue;
    }
    if (previousInVoice2) return false;

    bool stays = !IsPlaceholder(e) && e.position >= cursor - kMaxOnsetLag;
    if (!stays) {
      const int32_t next = NextOrdinaryPosition(frame, k);
      stays = cursor < next && e.position == cursor && EndOf(e) <= next;
      if (!stays && voice2AtEnd < 0) voice2AtEnd = Voice2AtEnd(frame, end) ? 1 : 0;
      if (!stays && voice2AtEnd == 1 && !OrdinaryBeforeEnd(frame, k, end)) {
        stays = true;
        keptForVoice2 = true;
      }
    }
    if (!stays) {
      if (DeleteOne(frame, k)) continue;
      anyFlags |= frame->entries[k].flags;  // a refused delete leaves the entry where it is
      ++k;
      continue;
    }

    EXENTRY& kept = frame->entries[k];
    if (!keptForVoice2) {
      kept.flags &= ~kVoice2Bits;
    } else if (k >= 1 && (kept.flags & kEntryVoice2) != 0 && (frame->entries[k - 1].flags & kVoice2Bits) == 0) {
      frame->entries[k - 1].flags |= kEntryVoice2Launch;
      anyFlags |= kEntryVoice2Launch;
    }
    if (voice2Deleted) kept.flags &= ~kEntryFreezeStem;
    anyFlags |= kept.flags;

    if (cursor >= kept.position) {
      cursor = EndOf(kept) + (kept.actualDuration == 0 ? 1 : 0);
      ++k;
      continue;
    }
    const int32_t gapEnd = kept.position;
    if (!FX_InsertEXENTRY(frame, static_cast<int16_t>(k), 1, kVersionCurrent)) {
      cursor = EndOf(frame->entries[k]);
      ++k;
      continue;
    }
    EXENTRY& rest = frame->entries[k];
    rest.entryNumber = 0;
    rest.flags = kCreatedRestFlags;
    rest.position = static_cast<int32_t>(cursor);
    rest.actualDuration = static_cast<int32_t>(gapEnd - cursor);
    rest.duration = static_cast<int16_t>(rest.actualDuration);
    cursor = gapEnd;
    ++k;  // the entry after the rest is looked at once more
  }
  launches = (anyFlags & kEntryVoice2Launch) != 0;
  return true;
}

}  // namespace

bool LayerOptimization(EXTGF2005a* a, EXTGF2005a* b) {
  if (a == nullptr || b == nullptr || a->entryCount <= 0 || b->entryCount <= 0) return false;

  bool work = false;
  for (int i = 0; i < a->entryCount; ++i) {
    const EXENTRY& e = a->entries[i];
    if (HasOrIgnoreEntry(b, e.position) != kEntryAt) continue;
    if (!IsPlaceholder(e)) return false;  // both layers sound at once
    work = true;
  }
  const EXENTRY& last = a->entries[a->entryCount - 1];
  const int32_t end = static_cast<int32_t>(EndOf(last));
  const bool append = !work;
  if (append && HasOrIgnoreEntry(b, end) == kNoEntryAt) return false;

  bool moved = false;
  int c = 0;
  while (c < a->entryCount) {
    int32_t searchAt = end;
    if (append) {
      c = a->entryCount;
    } else if (!IsPlaceholder(a->entries[c])) {
      ++c;
      continue;
    } else {
      searchAt = a->entries[c].position;
    }
    int first = 0;
    if (HasOrIgnoreEntry(b, searchAt, &first) != kEntryAt) {
      ++c;
      continue;
    }

    int64_t limit = kNoPosition;
    if (!append) {
      int runEnd = c + 1;
      while (runEnd < a->entryCount && IsPlaceholder(a->entries[runEnd]) &&
             HasOrIgnoreEntry(b, a->entries[runEnd].position) == kEntryAt)
        ++runEnd;
      limit = EndOf(a->entries[runEnd - 1]);
      if (!FX_DeleteEXENTRY_PreservingEnharmonics(a, c, runEnd - c)) return moved;
    }

    int j = first;
    while (j + 1 < b->entryCount && EndOf(b->entries[j]) < limit) ++j;
    const int count = j - first + 1;
    if (!FX_InsertEXENTRY(a, static_cast<int16_t>(c), static_cast<int16_t>(count), kVersionCurrent)) return moved;
    std::memcpy(&a->entries[c], &b->entries[first], sizeof(EXENTRY) * static_cast<size_t>(count));
    for (int m = first; m <= j; ++m) MakePlaceholder(b->entries[m]);
    moved = true;
    c += count;
  }
  return moved;
}

bool SimplifyV2Launches(EXTGF2005a* frame) {
  if (frame == nullptr) return false;
  bool changed = false;
  for (int i = 0; i < frame->entryCount; ++i) {
    if ((frame->entries[i].flags & kEntryVoice2Launch) == 0) continue;
    int runEnd = i + 1;
    bool runHasNotes = false;
    while (runEnd < frame->entryCount && (frame->entries[runEnd].flags & kEntryVoice2) != 0) {
      runHasNotes = runHasNotes || HasNotes(frame->entries[runEnd]);
      ++runEnd;
    }
    const int runLength = runEnd - i - 1;
    EXENTRY& e = frame->entries[i];
    if (HasNotes(e)) {
      if (runHasNotes) continue;
      e.flags &= ~kEntryVoice2Launch;
      if (runLength > 0) FX_DeleteEXENTRY_PreservingEnharmonics(frame, i + 1, runLength);
      changed = true;
      continue;
    }
    if (runEnd < frame->entryCount && frame->entries[runEnd].position != EndOf(e)) continue;
    if (runLength == 0) {
      // Nothing would take the rest's place: keep its time, drop the launch.
      e.flags &= ~kEntryVoice2Launch;
      changed = true;
      continue;
    }
    // The run takes the rest's place only where it fits there: it ends with
    // the rest at the latest (a longer one would cover the music after it,
    // which the tidy-up then deletes), and the rest neither starts a tuplet,
    // which would leave with it, nor lies in one that plays it at another
    // speed than written, whose notes the run would not fill as it did.
    if (EndOf(frame->entries[runEnd - 1]) > EndOf(e) || (e.flags & kEntryHasTuplets) != 0 ||
        e.duration != e.actualDuration)
      continue;
    for (int m = i + 1; m < runEnd; ++m) frame->entries[m].flags &= ~kEntryVoice2;
    DeleteOne(frame, i);
    changed = true;
  }
  return changed;
}

namespace {

// The first voice-2 simplification of a frame, where an entry launches
// voice 2 (elsewhere it has nothing to do); the frame is looked at again
// after it. Whether it changed something.
bool FirstSimplification(EXTGF2005a* frame, FrameLook& look) {
  if (!look.Launches()) return false;
  const bool changed = SimplifyV2Launches(frame);
  look = Look(frame);
  return changed;
}

// When the tidy-up stops at a layer, the layers after it still get their
// first simplification, and the result tells whether any frame's changed
// something.
bool StopAfter(EXTGF2005a* frames[4], int layer, bool firstPass) {
  for (int later = layer + 1; later < 4; ++later) {
    if (frames[later] == nullptr) continue;
    FrameLook look = Look(frames[later]);
    firstPass = FirstSimplification(frames[later], look) || firstPass;
  }
  return firstPass;
}

}  // namespace

bool ClearEmptyLayersAndVoices(EXTGF2005a* frames[4], int32_t start, int32_t end, bool removeVoice2,
                               std::string_view skipLayers) {
  return ClearEmptyLayersAndVoices(frames, start, end, removeVoice2, LayerDigits(skipLayers));
}

bool ClearEmptyLayersAndVoices(EXTGF2005a* frames[4], int32_t start, int32_t end, bool removeVoice2,
                               uint32_t skipped) {
  // Each frame is simplified, tidied and left to the closing simplification
  // on its own, so one layer is done before the next is looked at; one look
  // over a frame's flags tells what the steps need to know of it.
  uint32_t launchesLeft = 0;  // the layers the closing simplification can change
  bool firstPass = false;
  for (int layer = 0; layer < 4; ++layer) {
    EXTGF2005a* frame = frames[layer];
    if (frame == nullptr) continue;
    FrameLook look = Look(frame);
    firstPass = FirstSimplification(frame, look) || firstPass;
    if ((skipped & (1u << layer)) != 0) {
      if (look.Launches()) launchesLeft |= 1u << layer;
      continue;
    }

    bool voice2Deleted = false;
    if (removeVoice2) {
      if ((look.any & kEntryVoice2) != 0 && HasVoice2Note(frame)) return StopAfter(frames, layer, firstPass);
      if ((look.any & kVoice2Bits) != 0) {
        voice2Deleted = RemoveVoice2(frame);
        if (voice2Deleted) look = Look(frame);
      }
    }

    if (look.OnlyPlaceholders()) {
      frame->entryCount = 0;
      continue;
    }
    bool launches = false;
    if (!TidyLayer(frame, start, end, voice2Deleted, launches)) return StopAfter(frames, layer, firstPass);
    if (launches) launchesLeft |= 1u << layer;
  }

  for (int layer = 0; layer < 4; ++layer)
    if ((launchesLeft & (1u << layer)) != 0) SimplifyV2Launches(frames[layer]);
  return true;
}

bool MergeV2WhereOK(EXTGF2005a* frame) {
  if (frame == nullptr) return false;
  bool merged = false;
  for (int i = 0; i + 1 < frame->entryCount; ++i) {
    EXENTRY& r = frame->entries[i];
    EXENTRY& p = frame->entries[i + 1];
    const bool onlyVoice2 = i + 2 >= frame->entryCount || (frame->entries[i + 2].flags & kEntryVoice2) == 0;
    if (!HasNotes(r) || !HasNotes(p) || r.position != p.position) continue;
    if (r.noteCount < 0 || p.noteCount < 0 || r.noteCount + p.noteCount > kMaxNotesPerEntry) continue;
    if (r.actualDuration != p.actualDuration || r.duration != p.duration) continue;
    if ((r.flags & kEntryVoice2Launch) == 0 || (p.flags & kEntryVoice2) == 0 || !onlyVoice2) continue;

    std::copy_n(p.notes, p.noteCount, r.notes + r.noteCount);
    r.flags &= ~kEntryVoice2Launch;
    r.noteCount = static_cast<int16_t>(r.noteCount + p.noteCount);
    ClearAllNotes(p);
    DeleteOne(frame, i + 1);
    merged = true;
  }
  return merged;
}

bool HandleV1V2SpecialCase(EXTGF2005a* frame, EDTMeasureSpec2014 spec, const std::vector<int>* tuplets) {
  const int beat = spec.beatDuration;
  if (frame == nullptr || beat <= 0) return false;  // no beat: nothing lies off it
  bool changed = false;
  for (int i = 0; i + 2 < frame->entryCount; ++i) {
    EXENTRY& r = frame->entries[i];
    if (!HasNotes(r) || (r.flags & kEntryVoice2Launch) == 0 || r.actualDuration != r.duration) continue;

    int s = -1;
    bool tupletInRun = false;
    for (int j = i + 1; j < frame->entryCount; ++j) {
      const EXENTRY& e = frame->entries[j];
      if (e.actualDuration != e.duration) {
        tupletInRun = true;
        break;
      }
      if ((e.flags & kEntryVoice2) == 0) {
        s = j;
        break;
      }
    }
    if (tupletInRun || s < 0 || s - 1 < i + 2) continue;
    if (EndOf(frame->entries[s - 1]) != EndOf(r)) continue;

    EXENTRY& follower = frame->entries[s];
    if (follower.actualDuration > r.actualDuration / 2) continue;
    if ((follower.flags & kEntryVoice2Launch) != 0 || !HasNotes(follower)) continue;
    if (follower.position % beat == 0) continue;
    // Lengthening a note of a tuplet, or taking the follower out of one,
    // would leave the tuplet with more or fewer notes than it holds.
    if (Governed(tuplets, i) || Governed(tuplets, s)) continue;

    const int sum = r.duration + follower.duration;
    if (sum > kLongestNotatedDuration) continue;  // no entry holds the longer note
    if (CountDots(sum) == 0 || sum % beat == 0) {
      follower.flags |= kEntryVoice2;
      r.actualDuration = sum;
      r.duration = static_cast<int16_t>(sum);
      changed = true;
    }
  }
  return changed;
}

bool AnyV2PresentAtElldur(const EXTGF2005a* frame, int32_t position) {
  if (frame == nullptr) return false;
  for (int i = 0; i + 1 < frame->entryCount; ++i) {
    const EXENTRY& e = frame->entries[i];
    if ((e.flags & kEntryVoice2) != 0 && e.position <= position && position < EndOf(e)) return true;
  }
  return false;
}
