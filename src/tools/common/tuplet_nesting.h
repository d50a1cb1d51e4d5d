// How Finale reads the tuplets of an entry frame: which records on an entry
// count as tuplets, how those that start on one entry nest, and which
// tuplets are open as the entries of a voice follow each other. A tuplet
// governs the entry it stands on and the following entries of its voice
// until their notated durations fill its notes (count x unit); a tuplet
// inside it counts there with its time (inTheTimeOf x referenceUnit) once it
// is filled. Of the tuplets that stand on one entry, the one that takes the
// longest time holds the others; of two that take as long, the one at the
// lower inci holds the other. Each voice-2 run starts with no tuplet open.
// Grace notes take no time, and the tuplets on them govern nothing. Tools
// that add a tuplet ask it, so as never to leave one that its notes do not
// fill.
#pragma once

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Whether Finale counts the record as a tuplet: count, unit, inTheTimeOf and
// referenceUnit all positive.
bool IsTuplet(const EDTTuplet2005& t);
// The notated time a tuplet holds: count x unit.
int64_t NotesOf(const EDTTuplet2005& t);
// The time a tuplet takes in the notated time around it.
int64_t TimeOf(const EDTTuplet2005& t);

// Whether, of two tuplets that start on the same entry, the one that takes
// `outerTime` holds the one that takes `innerTime`; of two that take as long,
// the one at the lower inci holds the other.
constexpr bool HoldsWhenStartingTogether(int64_t outerTime, int64_t innerTime) { return outerTime >= innerTime; }

// A tuplet as the nesting sees it.
struct NestedTuplet {
  int name = 0;       // 1 + 16 x the index of its entry + its inci; 0 for one not saved yet
  int64_t notes = 0;  // the notated EDU it holds
  int64_t time = 0;   // what it counts for in the notated time around it
};

// The name of the tuplet at `inci` of entry `index`.
constexpr int TupletName(int index, int inci) { return 1 + 16 * index + inci; }

// The tuplets that stand on entry `index` of a frame (incis 0, 1 ... up to
// the first that does not load) and count as tuplets, the outermost first;
// none on a grace note.
std::vector<NestedTuplet> TupletsStartingOn(const EXENTRY& entry, int index);

// Sorts tuplets that start on one entry, given in inci order (one not saved
// yet last), the outermost first.
void NestOutermostFirst(std::vector<NestedTuplet>& tuplets);

// The tuplets open in one voice, the outermost first.
class OpenTuplets {
 public:
  // Opens the tuplets that start on the next entry, given the outermost first.
  void Open(const std::vector<NestedTuplet>& starting);
  // Places the next entry, `duration` notated EDU, in the innermost open
  // tuplet; each tuplet it fills closes and counts with its time in the one
  // around it. False when a tuplet got more notes than it holds.
  bool Place(int64_t duration);
  void Clear() { open_.clear(); }
  // How many tuplets are open.
  size_t Depth() const { return open_.size(); }
  // The innermost open tuplet's name, 0 when none is open.
  int Innermost() const { return open_.empty() ? 0 : open_.back().name; }

 private:
  struct Level {
    int name;
    int64_t remaining;  // notated EDU still to come
    int64_t time;       // what it counts for in the one around it
  };
  std::vector<Level> open_;
};

// The open tuplets of each voice of a frame as a walk through its entries in
// order meets them, read from the entries as they stand when it passes them
// (a walk that changes an entry before it moves on is followed).
class FrameTupletCursor {
 public:
  // Back to the start of a frame.
  void Restart();
  // The tuplets open in the voice of entry `index` before those that stand
  // on it, every entry before it placed. `index` never goes back between
  // two Restarts.
  const OpenTuplets& Before(const EXTGF2005a& frame, int index);

 private:
  void Pass(const EXENTRY& entry, int index);
  int next_ = 0;
  bool afterVoice1_ = true;  // the entry passed last was of voice 1 (or none was passed)
  OpenTuplets voices_[2];
};

// Whether a tuplet added on entry `first` of a frame, after the tuplets that
// stand there (at the next inci), holding `added.notes` in the time of
// `added.time`, would close where one of the entries first..last of its voice
// ends (all of them or the first few) without taking any tuplet past its end:
// it nests inside the tuplets open around it and around those that start
// before it closes. `around` is what FrameTupletCursor::Before gives for
// `first`. A tuplet added on a grace note governs nothing: true. False when
// the stretch leaves the voice before the tuplet closes.
bool AddedTupletCloses(const OpenTuplets& around, const EXTGF2005a& frame, int first, int last, NestedTuplet added);

// The innermost tuplet that governs each entry of a frame, as NestedTuplet
// names it; 0 for an entry that lies in none.
std::vector<int> InnermostTuplets(const EXTGF2005a& frame);
