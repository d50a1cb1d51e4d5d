// The notes before and after a note of one voice, across bar lines: the
// staff-major walk keeps one TNoteContext per layer of the staff it walks,
// and a tool asks it for the two notes before (P1, P2) and the two notes after
// (N1, N2) the note it is at. Neighbouring measures come from two caches of
// measures, one looking back and one looking forward, so that the frames of
// the measures around the walk are loaded once per cache and freed once the
// walk has passed them; for a tool that looks across bar lines the walk and
// the caches share the voice's frames, each loaded once (but for the
// measures without notes ahead of the walk past the first few, whose frames
// the look-forward cache does not keep: the walk loads them again).
#pragma once

#include <finale_plugin.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "host/loaded_frame.h"

// The key signatures of one staff, measure by measure, each asked of Finale
// once: a walk asks them for every layer and for the neighbouring measures of
// each layer's notes, and no host call a tool makes changes a key.
class TStaffKeys {
 public:
  explicit TStaffKeys(int staff) : staff_(staff) {}
  uint16_t Concert(int measure) { return Of(measure).concert; }        // FX_GetKeySig(measure, staff, 0, 0)
  uint16_t Transposed(int measure) { return Of(measure).transposed; }  // FX_GetKeySig(measure, staff, 1, 0)

 private:
  struct Keys {
    bool asked = false;
    uint16_t concert = 0;
    uint16_t transposed = 0;
  };
  const Keys& Of(int measure);
  int staff_;
  std::vector<Keys> byMeasure_;  // index: measure (measures below 1 are not kept)
  Keys unkept_;                  // the answer for a measure below 1
};

// One cached measure of a staff and layer: its entry frame (null when it did
// not load: a measure without notes) and its keys, from `keys` when given,
// else from Finale.
struct TMeasure {
  TMeasure(int staffList, int slot, int measure, int layer, int staff, TStaffKeys* keys = nullptr);
  // A frame loaded already (the walk's own; null for none yet), owned from now on.
  TMeasure(EXTGF2005a* loaded, int measure, int staff, TStaffKeys* keys);
  int measure;
  uint16_t concertKey;     // FX_GetKeySig(measure, staff, 0, 0)
  uint16_t transposedKey;  // FX_GetKeySig(measure, staff, 1, 0)
  LoadedFrame frame;       // owned; freed with the record
  bool withoutNotes = false;  // a search found its frame to hold no note entry
};

// A cache of the measures of one staff and layer, in ascending measure order,
// and of the measures known to hold no note entry, whose frames it does not
// keep: a search passes over those without loading them.
class TMeasureContents {
 public:
  // With both measure numbers non-zero, every measure first..last is loaded
  // at once; with 0, 0 the cache starts empty.
  // The measures' keys come from `keys` when given.
  TMeasureContents(int staff, int staffList, int slot, int layer, int firstMeasure = 0, int lastMeasure = 0,
                   TStaffKeys* keys = nullptr);
  // The cached measure, loaded (frame and keys) when it is not cached yet
  // (also when it is known to hold no note entry).
  TMeasure& NeedMeasure(int measure);
  // Removes the measure from the cache and frees its frame; nothing when it
  // is not cached.
  void DisposeOfMeasure(int measure);
  // Removes every cached measure below `measure` / up to and including it,
  // and forgets which of those hold no note entry.
  void DisposeBelow(int measure);
  void DisposeUpTo(int measure);
  // Takes the measure's frame out of the cache, to be freed by the caller;
  // null when the measure is not cached or its frame did not load.
  EXTGF2005a* Release(int measure);
  // Caches `frame` (owned from now on) as the measure's, in place of any
  // frame cached for it.
  void Adopt(int measure, EXTGF2005a* frame);
  // The measure holds no note entry: its frame (when cached) is freed, and
  // the cache remembers it without one.
  void KeepNoteless(int measure);
  // The highest measure at or below `measure` that is not known to hold no
  // note entry; 0 when every measure down to 1 is.
  int NotNotelessAtOrBelow(int measure) const;
  // The lowest measure at or above `measure` that is not known to hold no
  // note entry (it may lie past the document's end).
  int NotNotelessAtOrAbove(int measure) const;
  // A search found the frame of `measure` (cached) to hold no note entry,
  // and the cache keeps it: counted among the frames without notes until it
  // leaves the cache.
  void MarkWithoutNotes(TMeasure& measure);
  // The cached frames marked as holding no note entry, up to `atMost` of
  // them; kept as a count, so that asking costs the same however many
  // frames the cache holds.
  int FramesWithoutNotes(int atMost) const { return std::min(framesWithoutNotes_, atMost); }
  // The measure's concert and transposed keys: from the staff's keys when
  // the cache has them (asked of Finale once a measure), else from Finale.
  std::pair<uint16_t, uint16_t> KeysOf(int measure) const;
  // Lets go of the measures below the last two note entries of the cache
  // (counted from its last measure back): a search back from a later
  // measure that takes every note stops there.
  void KeepLastTwoNoteEntries();
  // The cached frame whose entries hold `note`; null when none does.
  EXTGF2005a* FrameHolding(const EXNOTE* note) const;
  // The measures whose frames are cached, and the runs of measures known to
  // hold no note entry (both stay few however long the score is).
  int Count() const { return static_cast<int>(measures_.size()); }
  int NotelessRuns() const { return static_cast<int>(noteless_.size()); }

 private:
  using Measures = std::deque<std::unique_ptr<TMeasure>>;
  Measures::iterator From(int measure);
  // Every measure leaves the cache through these, so that the count of
  // frames without notes follows it.
  void Erase(Measures::iterator at);
  void PopFront();

  int staff_, staffList_, slot_, layer_;
  TStaffKeys* keys_;
  Measures measures_;                          // ascending by measure
  std::vector<std::pair<int, int>> noteless_;  // runs first..last, ascending, apart
  int framesWithoutNotes_ = 0;                 // of measures_, those marked withoutNotes
};

class TNoteContext {
 public:
  // The keys of the neighbouring measures come from `keys` when given.
  TNoteContext(int staff, int staffList, int slot, int layer, TStaffKeys* keys = nullptr);

  // Walking back from entry `entryIndex` of `frame` (the current frame of
  // `measure`): the first note before it is P1 (written into `P1`), the
  // second is returned (P2); null when there is none. Rests are passed over;
  // of a note entry the note with index `noteIndex` is taken (its last note
  // when it has fewer). Without `includeRepeats` a note spelled like the last
  // one taken is passed over. The keys arrive as the current measure's and
  // leave as those of the measure where P1 (kA, tkA) and P2 (kB, tkB) were
  // found. A measure whose frame does not load has no notes; the search ends
  // at the start of measure 1.
  EXNOTE* GetPrevTwoNotesDP(EXTGF2005a& frame, int entryIndex, int noteIndex, int measure, uint16_t& kA,
                            uint16_t& tkA, uint16_t& kB, uint16_t& tkB, bool includeRepeats, EXNOTE*& P1);
  // Forward from the entry after `entryIndex` up to the document's last
  // measure: N1 (written into `N1`) and N2 (returned). A note spelled like
  // the last one taken (the current note first, then N1) is always passed
  // over. Keys as above: kC, tkC for N1 and kD, tkD for N2; a search that
  // found no second note ends at the end of the last measure, whose keys it
  // leaves. The frames of the measures it passes are kept for the walk, but
  // of the measures without a note entry only the first few after the walk:
  // those beyond are freed at once and remembered as holding none, so that
  // the cache stays small however long a run of rests follows; searches
  // pass over them, and the walk loads them itself.
  EXNOTE* GetNextTwoNotesDP(EXTGF2005a& frame, int entryIndex, int noteIndex, int measure, uint16_t& kC,
                            uint16_t& tkC, uint16_t& kD, uint16_t& tkD, EXNOTE*& N1);

  // A tool changed `note`, one of the notes handed out above, through its
  // pointer: when a cached frame holds it, that frame is saved now, so that
  // the change is in the document before the cache frees the frame and
  // before the walk loads that measure. False when no cached frame holds it
  // (it is in the walk's own frame).
  bool SaveCachedFrameOf(const EXNOTE* note);

  // The walk and the caches share the frames of one voice, so that each is
  // loaded once where the caches keep it: the walk comes to `measure` and
  // takes its frame from the look-forward cache when that holds it (null
  // when it does not, also when the cache only remembers that the measure
  // holds no note: the walk loads it); the frame is as Finale holds it,
  // since a change to a cached frame is saved at once.
  EXTGF2005a* TakeAhead(int measure);
  // The walk is done with `measure`'s frame (saved when it changed): the
  // look-back cache keeps it (and frees it) until two note entries follow
  // it, where a later search back that takes every note stops; one that
  // passes over repeated notes loads the measures it needs beyond. A frame
  // without a note entry is freed at once: the cache only remembers that
  // the measure holds none.
  void KeepBehind(int measure, EXTGF2005a* frame);
  // The two caches, for those who watch what stays loaded.
  const TMeasureContents& LookBack() const { return back_; }
  const TMeasureContents& LookForward() const { return forward_; }

 private:
  TMeasureContents back_;
  TMeasureContents forward_;
};
