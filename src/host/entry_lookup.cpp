/*
 * Finds one entry among the layers of a staff measure and works out which way its stem points. The
 * side comes from the entry's own flags, else from its beam group's flags or note heights; the
 * layer preference may then override a side that no flag decided. FindEntry loads frames for this,
 * while StemUpInFrame and FrameStemSides answer from a frame the caller holds, the latter
 * remembering each group's result. Host.LayerPrefs must be filled, as LoadLayerPrefs does, before
 * preferences are applied.
 */
#include "host/entry_lookup.h"

#include <algorithm>
#include <cstdlib>

#include "host/entry_geometry.h"
#include "host/loaded_frame.h"
#include "host/fx_records.h"

namespace {

constexpr int kLayers = 4;
constexpr int16_t kFindLoadOption = 1;
constexpr int kBeamableBelow = 1024;  // notated durations below a quarter carry beams
constexpr uint32_t kStemFromFlags = kEntryVoice2 | kEntryVoice2Launch | kEntryFreezeStem;

bool HasNotes(const EXENTRY& e) { return (e.flags & kEntryHasNotes) != 0; }

int MatchIn(const EXTGF2005a* f, int32_t target, int mode) {
  for (int j = 0; j < f->entryCount; ++j) {
    const EXENTRY& e = f->entries[j];
    if (mode == static_cast<int>(FindEntryMode::ByNumber)) {
      if (e.entryNumber == target) return j;
      continue;
    }
    // In position mode the last entry takes whatever is left, so a frame with entries always
    // yields a match; -1 then means an empty frame.
    if (j == f->entryCount - 1) return j;
    // Zero-length entries are passed over, so one can be chosen only as the last entry.
    if (e.actualDuration < 1) continue;
    const int64_t here = std::llabs(static_cast<int64_t>(e.position) - target);
    const int64_t next = std::llabs(static_cast<int64_t>(f->entries[j + 1].position) - target);
    // The first entry closer than its successor wins. With positions 0, 1024 and 2048 and target
    // 512, entry 0 ties at 512 and is passed; entry 1 has 512 against 1536 and is returned.
    if (here < next) return j;
  }
  return -1;
}

bool IsBeamed(const EXTGF2005a* f, int j) {
  const EXENTRY& e = f->entries[j];
  if (e.duration >= kBeamableBelow) return false;
  // Without the start flag the entry continues a beam; with it, the entry is beamed only if the
  // next one continues the group.
  if ((e.flags & kEntryBeamStart) == 0) return true;
  return j + 1 < f->entryCount && (f->entries[j + 1].flags & kEntryBeamStart) == 0;
}

// Whether the beam group of an entry reaches back from entry `cur` to the
// entry before it.
bool JoinsThePrevious(const EXTGF2005a* f, int cur) {
  if (cur <= 0) return false;
  const EXENTRY& e = f->entries[cur];
  const EXENTRY& before = f->entries[cur - 1];
  // Notes are required of the earlier entry but not of this one, while ReachesOnTo requires them
  // of the later entry. A short rest after a note therefore reaches back to it, though the note's
  // group does not reach on to the rest.
  return e.duration < kBeamableBelow && before.duration < kBeamableBelow && HasNotes(before) &&
         (e.flags & kEntryBeamStart) == 0;
}

// Whether the beam group of an entry reaches on to entry `next`.
bool ReachesOnTo(const EXTGF2005a* f, int next) {
  if (next >= f->entryCount) return false;
  const EXENTRY& e = f->entries[next];
  return HasNotes(e) && e.duration < kBeamableBelow && (e.flags & kEntryBeamStart) == 0;
}

// The stem side of the group of entries first..last: the first entry whose
// own flags fix its stem decides (fromFlags), else the notes' distance from
// the middle line.
bool GroupStemSide(const EXTGF2005a* f, int first, int last, int staff, int measure, int key, bool transposed,
                   int key2, bool& fromFlags) {
  fromFlags = false;
  // Frame order matters: if two entries fix opposite sides, the earlier one decides for the group.
  for (int i = first; i <= last; ++i) {
    if ((f->entries[i].flags & kStemFromFlags) != 0) {
      fromFlags = true;
      return (f->entries[i].flags & kEntryStemUp) != 0;
    }
  }
  int highest = -1000;
  int lowest = 1000;
  for (int i = first; i <= last; ++i) {
    const EXENTRY& e = f->entries[i];
    highest = std::max(highest, GetEntryY(staff, measure, e, key, transposed, nullptr, true, key2));
    lowest = std::min(lowest, GetEntryY(staff, measure, e, key, transposed, nullptr, false, key2));
  }
  const int low = lowest - kMiddleLineY;
  const int high = highest - kMiddleLineY;
  // With a single height both distances are equal and the strict comparison below would always
  // give down, so the side is taken directly: up below the middle line, down on or above it.
  if (highest == lowest) return low < 0;
  // The stem goes up when the lowest note is farther from the middle line than the highest. High
  // 24 and low -36 give up; 24 and -24 tie and give down.
  return std::abs(high) < std::abs(low) && low < 0;
}

// The stem side of entry j from its beam group; fromFlags tells whether an
// entry's own flags decided it.
bool StemSide(const EXTGF2005a* f, int j, int staff, int measure, int key, bool transposed, int key2,
              bool& fromFlags) {
  fromFlags = false;
  // The entry's own flags come before the group's, so a fixed entry keeps its side even when an
  // earlier entry in the group is fixed the other way.
  if ((f->entries[j].flags & kStemFromFlags) != 0) {
    fromFlags = true;
    return (f->entries[j].flags & kEntryStemUp) != 0;
  }
  int first = j;
  while (JoinsThePrevious(f, first)) --first;
  int last = j;
  while (ReachesOnTo(f, last + 1)) ++last;
  return GroupStemSide(f, first, last, staff, measure, key, transposed, key2, fromFlags);
}

// The layer preference overrides a stem side that no entry's flags decided:
// when the layer's stems are fixed, always or only beside other layers' music.
bool WithLayerPreference(bool stemUp, bool stemFromFlags, int layer, bool otherLayerHasMusic) {
  // The layer range is checked here because the layer indexes the four preference records below.
  if (stemFromFlags || layer < 0 || layer >= kLayers) return stemUp;
  const uint16_t prefs = Host.LayerPrefs[layer].flags;
  if ((prefs & kLayerStemsFixed) != 0 && ((prefs & kLayerStemsFixedWithOthers) == 0 || otherLayerHasMusic))
    return (prefs & kLayerStemsUp) != 0;
  return stemUp;
}

}  // namespace

bool StemUpInFrame(const EXTGF2005a& frame, int index, int staff, int measure, int key, bool transposed, int key2,
                   const bool* otherLayerHasMusic) {
  if (index < 0 || index >= frame.entryCount) return false;
  bool fromFlags = false;
  const bool up = StemSide(&frame, index, staff, measure, key, transposed, key2, fromFlags);
  if (otherLayerHasMusic == nullptr) return up;
  return WithLayerPreference(up, fromFlags, frame.layer, *otherLayerHasMusic);
}

FrameStemSides::FrameStemSides(const EXTGF2005a& frame, int staff, int measure, int key, bool transposed, int key2)
    : frame_(&frame),
      staff_(staff),
      measure_(measure),
      slot_(frame.slot),
      layer_(frame.layer),
      key_(key),
      key2_(key2),
      transposed_(transposed) {
  const auto count = static_cast<size_t>(std::max<int>(frame.entryCount, 0));
  first_.resize(count);
  last_.resize(count);
  // Each entry takes over its predecessor's group start, which replaces StemSide's walk back.
  // Index 0 never joins, so j - 1 stays valid.
  for (size_t j = 0; j < count; ++j)
    first_[j] = JoinsThePrevious(frame_, static_cast<int>(j)) ? first_[j - 1] : static_cast<int>(j);
  // This pass runs backwards because each entry takes its group end from its successor, which must
  // already be known.
  for (size_t j = count; j-- > 0;)
    last_[j] = ReachesOnTo(frame_, static_cast<int>(j) + 1) ? last_[j + 1] : static_cast<int>(j);
}

bool FrameStemSides::Holds(const EXTGF2005a& frame, int staff, int measure) const {
  // The address alone is not enough, since a freed frame's memory can be reused for another; slot,
  // layer and entry count are compared as well.
  return &frame == frame_ && staff == staff_ && measure == measure_ && frame.slot == slot_ &&
         frame.layer == layer_ && static_cast<size_t>(std::max<int>(frame.entryCount, 0)) == first_.size();
}

bool FrameStemSides::Beamed(int index) const {
  return index >= 0 && static_cast<size_t>(index) < first_.size() && IsBeamed(frame_, index);
}

bool FrameStemSides::Up(int index, const bool* otherLayerHasMusic) {
  if (index < 0 || static_cast<size_t>(index) >= first_.size()) return false;
  const EXENTRY& entry = frame_->entries[index];
  bool fromFlags = (entry.flags & kStemFromFlags) != 0;
  bool up = (entry.flags & kEntryStemUp) != 0;
  if (!fromFlags) {
    const auto i = static_cast<size_t>(index);
    // Both ends form the key because entries sharing a start can differ in their end: a note
    // followed by a short rest without a start flag gives (0, 0) for the note and (0, 1) for the
    // rest.
    const std::pair<int, int> group{first_[i], last_[i]};
    auto known = groups_.find(group);
    if (known == groups_.end()) {
      bool decided = false;
      const bool side =
          GroupStemSide(frame_, group.first, group.second, staff_, measure_, key_, transposed_, key2_, decided);
      // Whether flags decided is stored with the side, so a remembered answer still tells if the
      // layer preference may override it.
      known = groups_.emplace(group, std::make_pair(side, decided)).first;
    }
    up = known->second.first;
    fromFlags = known->second.second;
  }
  if (otherLayerHasMusic == nullptr) return up;
  // The preference is applied after the lookup and not stored, so calls may differ in what they
  // say about other layers.
  return WithLayerPreference(up, fromFlags, frame_->layer, *otherLayerHasMusic);
}

bool OtherLayersHaveMusic(int staffList, int slot, int measure, int layer) {
  for (int l = 0; l < kLayers; ++l) {
    if (l == layer) continue;
    LoadedFrame loaded(staffList, slot, measure, l, kFindLoadOption);
    if (loaded.get() != nullptr && loaded.get()->entryCount > 0) return true;
  }
  return false;
}

void LoadLayerPrefs() {
  for (int i = 0; i < kLayers; ++i) fx_loadglobal(kTagLayerPrefs, i, &Host.LayerPrefs[i], sizeof Host.LayerPrefs[i]);
}

bool FindEntry(int staffList, int slot, int measure, int32_t target, EXENTRY& entry, int* layer,
               bool* otherLayerHasMusic, bool write, bool* stemUp, int staff, int key, bool* beamed, int mode,
               bool transposed, int key2) {
  if (mode != static_cast<int>(FindEntryMode::ByNumber) && mode != static_cast<int>(FindEntryMode::NearestPosition))
    return false;
  bool earlierMusic = false;
  for (int l = 0; l < kLayers; ++l) {
    bool stemFromFlags = false;
    {
      // The frame object ends with this block, so f and j cannot be used after it; the entry and
      // the stem results are copied out before.
      LoadedFrame loaded(staffList, slot, measure, l, kFindLoadOption);
      EXTGF2005a* f = loaded.get();
      if (f == nullptr) continue;
      const int j = MatchIn(f, target, mode);
      if (j < 0) {
        // Layers passed without a match are remembered, so the check for other music below needs
        // to load just the layers after the match.
        if (f->entryCount > 0) earlierMusic = true;
        continue;
      }
      if (write) {
        f->entries[j] = entry;
        FX_SaveTGF(f, kVersionCurrent);
      } else {
        entry = f->entries[j];
        if (stemUp != nullptr) {
          // The beam answer is filled in only when stemUp is requested too.
          if (beamed != nullptr) *beamed = IsBeamed(f, j);
          *stemUp = StemSide(f, j, staff, measure, key, transposed, key2, stemFromFlags);
        }
      }
    }
    if (layer != nullptr) *layer = l;
    if (otherLayerHasMusic != nullptr) {
      bool other = earlierMusic;
      for (int later = l + 1; !other && later < kLayers; ++later) {
        LoadedFrame loaded(staffList, slot, measure, later, kFindLoadOption);
        other = loaded.get() != nullptr && loaded.get()->entryCount > 0;
      }
      *otherLayerHasMusic = other;
      // The layer preference is applied only when the caller also asks about other layers;
      // otherwise the side from flags and notes stands.
      if (stemUp != nullptr) *stemUp = WithLayerPreference(*stemUp, stemFromFlags, l, other);
    }
    return true;
  }
  return false;
}
