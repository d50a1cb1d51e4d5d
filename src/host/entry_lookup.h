// Finding an entry of a staff measure by its number or by the position
// nearest to a given one, with the side its stem points to, and the layer
// preferences that fix stem directions.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "host/host_globals.h"

// Loads Finale's four layer preference records into Host.LayerPrefs.
void LoadLayerPrefs();

enum class FindEntryMode {
  ByNumber = 0,         // the entry whose number is the target
  NearestPosition = 1,  // the entry nearest to the target position (ties: the later)
};

// Searches layers 0..3 of (staffList, slot, measure). Reading: copies the
// entry out to `entry`. Writing: copies `entry` over the found one and saves
// the frame. The optional outputs receive the layer, whether another layer
// holds music, the stem side and whether the entry is beamed; `staff`, `key`,
// `key2` and `transposed` place notes for the stem side.
bool FindEntry(int staffList, int slot, int measure, int32_t target, EXENTRY& entry, int* layer,
               bool* otherLayerHasMusic, bool write, bool* stemUp, int staff, int key, bool* beamed, int mode,
               bool transposed, int key2);

// The stem side of entry `index` of a frame the caller holds, as FindEntry
// reports it for that entry, without loading anything: its own direction when
// fixed, else from its beam group; with `otherLayerHasMusic` given, the
// frame's layer preference may decide it. False for an index outside the frame.
bool StemUpInFrame(const EXTGF2005a& frame, int index, int staff, int measure, int key, bool transposed, int key2,
                   const bool* otherLayerHasMusic = nullptr);
// StemUpInFrame for many entries of one frame: each beam group's side is
// worked out once, at its first question, so asking at every entry costs as
// much as one pass over the frame. The frame must stay loaded, its entries'
// durations, flags and notes unchanged, while the object is asked.
class FrameStemSides {
 public:
  FrameStemSides(const EXTGF2005a& frame, int staff, int measure, int key, bool transposed, int key2);
  // Whether it answers for this frame (the same loaded frame, staff and measure).
  bool Holds(const EXTGF2005a& frame, int staff, int measure) const;
  // StemUpInFrame(frame, index, ...) with the arguments given at construction.
  bool Up(int index, const bool* otherLayerHasMusic = nullptr);
  // Whether entry `index` carries a beam, as FindEntry reports it.
  bool Beamed(int index) const;

 private:
  const EXTGF2005a* frame_;
  int staff_, measure_, slot_, layer_, key_, key2_;
  bool transposed_;
  std::vector<int> first_, last_;  // each entry's beam group, as StemSide finds it
  std::map<std::pair<int, int>, std::pair<bool, bool>> groups_;  // (first, last) -> (up, decided by flags)
};

// Whether a layer other than `layer` of the slot's measure holds entries.
bool OtherLayersHaveMusic(int staffList, int slot, int measure, int layer);
