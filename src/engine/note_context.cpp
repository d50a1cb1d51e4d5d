// The note contexts of the staff-major walk and their measure caches.
//
// Each cache loads a measure at most once: the look-back cache keeps every
// measure from the second note found back (P2) up to the walk, because the
// searches of the notes that follow start later and reach back no further
// than that; the look-forward cache keeps the measures after the walk and
// lets go of those the walk has reached, whose frames the walk now loads and
// may change itself. A measure behind the walk that holds no note entry
// keeps no frame in the look-back cache, only its place in a run of such
// measures, which searches pass over: in a layer with fewer than two notes
// (an empty layer, a voice of rests) nothing ends the look back, and the
// cache still holds a few measures and runs, not the whole layer. Ahead of
// the walk the same holds past the first few measures without a note entry:
// after a voice's last notes a search for the notes that follow passes every
// later measure, and the look-forward cache keeps the frames of only the
// first few of them, for the walk to take.
#include "engine/note_context.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "host/fx_calls.h"
#include "host/host_globals.h"

namespace {

constexpr int16_t kLoadOption = 1;
// The frames of measures without a note entry that the look-forward cache
// keeps for the walk, the first it meets: a rest or two between two notes
// is loaded once. Beyond them such a frame is freed at once and the walk
// loads it again.
constexpr int kNotelessFramesAhead = 2;

bool IsNoteEntry(const EXENTRY& entry) { return (entry.flags & kEntryHasNotes) != 0 && entry.noteCount > 0; }

bool HoldsNoteEntry(const EXTGF2005a* frame) {
  if (frame == nullptr) return false;
  for (int i = 0; i < frame->entryCount; ++i)
    if (IsNoteEntry(frame->entries[i])) return true;
  return false;
}

// The note of a note entry that stands for note `index` of another entry:
// the same index, or the entry's last note when it has fewer.
EXNOTE& NoteFor(EXENTRY& entry, int index) {
  const int count = std::min<int>(entry.noteCount, kMaxNotesPerEntry);
  return entry.notes[std::clamp(index, 0, count - 1)];
}

bool SpelledAlike(const EXNOTE& a, const EXNOTE& b) {
  return a.displacement == b.displacement && a.alteration == b.alteration;
}

// Collects the first two notes met, passing over rests and (when asked)
// notes spelled like the last one taken.
class TwoNotes {
 public:
  TwoNotes(int noteIndex, bool skipRepeats, const EXNOTE* last)
      : noteIndex_(noteIndex), skipRepeats_(skipRepeats), last_(last) {}
  // True once the second note is found.
  bool Take(EXENTRY& entry) {
    if (!IsNoteEntry(entry)) return false;
    ++noteEntries;
    EXNOTE& note = NoteFor(entry, noteIndex_);
    if (skipRepeats_ && last_ != nullptr && SpelledAlike(note, *last_)) return false;
    last_ = &note;
    if (first == nullptr) {
      first = &note;
      return false;
    }
    second = &note;
    return true;
  }
  // Takes the frame's entries from `from` down to 0 (backwards) or up to its
  // end; true once the second note is found.
  bool TakeBackwards(EXTGF2005a& frame, int from) {
    for (int i = std::min<int>(from, frame.entryCount - 1); i >= 0; --i)
      if (Take(frame.entries[i])) return true;
    return false;
  }
  bool TakeForwards(EXTGF2005a& frame, int from) {
    for (int i = std::max(from, 0); i < frame.entryCount; ++i)
      if (Take(frame.entries[i])) return true;
    return false;
  }

  EXNOTE* first = nullptr;
  EXNOTE* second = nullptr;
  int noteEntries = 0;  // met so far, taken or passed over

 private:
  int noteIndex_;
  bool skipRepeats_;
  const EXNOTE* last_;
};

int DocumentLastMeasure() { return Host.DocRegion != nullptr ? Host.DocRegion->end.measure : 0; }

}  // namespace

const TStaffKeys::Keys& TStaffKeys::Of(int measure) {
  Keys* keys = &unkept_;
  if (measure >= 1) {
    if (static_cast<size_t>(measure) >= byMeasure_.size()) byMeasure_.resize(static_cast<size_t>(measure) + 1);
    keys = &byMeasure_[static_cast<size_t>(measure)];
    if (keys->asked) return *keys;
  }
  const auto m = static_cast<int16_t>(measure);
  const auto staff = static_cast<int16_t>(staff_);
  *keys = {true, FX_GetKeySig(m, staff, 0, 0, kVersionCurrent), FX_GetKeySig(m, staff, 1, 0, kVersionCurrent)};
  return *keys;
}

TMeasure::TMeasure(int staffList, int slot, int measure, int layer, int staff, TStaffKeys* keys)
    : measure(measure),
      concertKey(keys != nullptr ? keys->Concert(measure)
                                 : FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 0, 0,
                                                kVersionCurrent)),
      transposedKey(keys != nullptr ? keys->Transposed(measure)
                                    : FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 1, 0,
                                                   kVersionCurrent)),
      frame(staffList, slot, measure, layer, kLoadOption) {}

TMeasure::TMeasure(EXTGF2005a* loaded, int measure, int staff, TStaffKeys* keys)
    : measure(measure),
      concertKey(keys != nullptr ? keys->Concert(measure)
                                 : FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 0, 0,
                                                kVersionCurrent)),
      transposedKey(keys != nullptr ? keys->Transposed(measure)
                                    : FX_GetKeySig(static_cast<int16_t>(measure), static_cast<int16_t>(staff), 1, 0,
                                                   kVersionCurrent)),
      frame(loaded) {}

TMeasureContents::TMeasureContents(int staff, int staffList, int slot, int layer, int firstMeasure, int lastMeasure,
                                   TStaffKeys* keys)
    : staff_(staff), staffList_(staffList), slot_(slot), layer_(layer), keys_(keys) {
  if (firstMeasure != 0 && lastMeasure != 0)
    for (int m = firstMeasure; m <= lastMeasure; ++m) NeedMeasure(m);
}

TMeasure& TMeasureContents::NeedMeasure(int measure) {
  const auto at = From(measure);
  if (at != measures_.end() && (*at)->measure == measure) return **at;
  return **measures_.insert(at, std::make_unique<TMeasure>(staffList_, slot_, measure, layer_, staff_, keys_));
}

void TMeasureContents::MarkWithoutNotes(TMeasure& measure) {
  if (measure.withoutNotes || measure.frame.get() == nullptr) return;
  measure.withoutNotes = true;
  ++framesWithoutNotes_;
}

void TMeasureContents::Erase(Measures::iterator at) {
  if ((*at)->withoutNotes) --framesWithoutNotes_;
  measures_.erase(at);
}

void TMeasureContents::PopFront() {
  if (measures_.front()->withoutNotes) --framesWithoutNotes_;
  measures_.pop_front();
}

// The first cached measure at or above `measure`.
TMeasureContents::Measures::iterator TMeasureContents::From(int measure) {
  // The walk and the searches mostly come to the cache's ends.
  if (measures_.empty() || measure <= measures_.front()->measure) return measures_.begin();
  if (measure > measures_.back()->measure) return measures_.end();
  return std::lower_bound(measures_.begin(), measures_.end(), measure,
                          [](const std::unique_ptr<TMeasure>& m, int number) { return m->measure < number; });
}

void TMeasureContents::DisposeOfMeasure(int measure) {
  const auto at = From(measure);
  if (at != measures_.end() && (*at)->measure == measure) Erase(at);
}

void TMeasureContents::DisposeBelow(int measure) {
  while (!measures_.empty() && measures_.front()->measure < measure) PopFront();
  if (noteless_.empty() || noteless_.front().first >= measure) return;
  const auto kept = std::find_if(noteless_.begin(), noteless_.end(),
                                 [measure](const std::pair<int, int>& run) { return run.second >= measure; });
  noteless_.erase(noteless_.begin(), kept);
  if (!noteless_.empty()) noteless_.front().first = std::max(noteless_.front().first, measure);
}

void TMeasureContents::DisposeUpTo(int measure) { DisposeBelow(measure + 1); }

EXTGF2005a* TMeasureContents::Release(int measure) {
  const auto at = From(measure);
  if (at == measures_.end() || (*at)->measure != measure) return nullptr;
  EXTGF2005a* frame = (*at)->frame.Release();
  if (at == measures_.begin())
    PopFront();  // as the walk takes them, in order
  else
    Erase(at);
  return frame;
}

void TMeasureContents::KeepNoteless(int measure) {
  DisposeOfMeasure(measure);
  // The first run that reaches up to the measure or just below it.
  auto at = std::find_if(noteless_.begin(), noteless_.end(),
                         [measure](const std::pair<int, int>& run) { return run.second >= measure - 1; });
  if (at == noteless_.end() || at->first > measure + 1) {
    noteless_.insert(at, {measure, measure});
    return;
  }
  at->first = std::min(at->first, measure);
  at->second = std::max(at->second, measure);
  const auto next = std::next(at);
  if (next != noteless_.end() && next->first <= at->second + 1) {
    at->second = std::max(at->second, next->second);
    noteless_.erase(next);
  }
}

int TMeasureContents::NotNotelessAtOrBelow(int measure) const {
  int m = measure;
  for (auto run = noteless_.rbegin(); run != noteless_.rend(); ++run) {
    if (m > run->second) break;
    if (m >= run->first) m = run->first - 1;
  }
  return std::max(m, 0);
}

int TMeasureContents::NotNotelessAtOrAbove(int measure) const {
  int m = measure;
  for (const std::pair<int, int>& run : noteless_) {
    if (m < run.first) break;
    if (m <= run.second) m = run.second + 1;
  }
  return m;
}

std::pair<uint16_t, uint16_t> TMeasureContents::KeysOf(int measure) const {
  if (keys_ != nullptr) return {keys_->Concert(measure), keys_->Transposed(measure)};
  const auto m = static_cast<int16_t>(measure);
  const auto staff = static_cast<int16_t>(staff_);
  return {FX_GetKeySig(m, staff, 0, 0, kVersionCurrent), FX_GetKeySig(m, staff, 1, 0, kVersionCurrent)};
}

void TMeasureContents::Adopt(int measure, EXTGF2005a* frame) {
  LoadedFrame owned(frame);  // freed should anything below fail
  // A measure cached with its frame is no longer known to hold no note: its
  // run is parted around it.
  const auto run = std::find_if(noteless_.begin(), noteless_.end(), [measure](const std::pair<int, int>& r) {
    return r.first <= measure && measure <= r.second;
  });
  if (run != noteless_.end()) {
    const std::pair<int, int> below{run->first, measure - 1};
    const std::pair<int, int> above{measure + 1, run->second};
    auto at = noteless_.erase(run);
    if (above.first <= above.second) at = noteless_.insert(at, above);
    if (below.first <= below.second) noteless_.insert(at, below);
  }
  auto adopted = std::make_unique<TMeasure>(nullptr, measure, staff_, keys_);
  adopted->frame.Reset(owned.Release());
  const auto at = From(measure);
  if (at != measures_.end() && (*at)->measure == measure) {
    if ((*at)->withoutNotes) --framesWithoutNotes_;
    *at = std::move(adopted);
  } else {
    measures_.insert(at, std::move(adopted));
  }
}

void TMeasureContents::KeepLastTwoNoteEntries() {
  int noteEntries = 0;
  for (auto at = measures_.rbegin(); at != measures_.rend(); ++at) {
    const EXTGF2005a* frame = (*at)->frame.get();
    if (frame != nullptr)
      for (int i = 0; i < frame->entryCount && noteEntries < 2; ++i)
        if (IsNoteEntry(frame->entries[i])) ++noteEntries;
    if (noteEntries >= 2) {
      DisposeBelow((*at)->measure);
      return;
    }
  }
}

EXTGF2005a* TMeasureContents::FrameHolding(const EXNOTE* note) const {
  const std::less<const void*> before;
  for (const std::unique_ptr<TMeasure>& m : measures_) {
    EXTGF2005a* frame = m->frame.get();
    if (frame == nullptr) continue;
    const void* first = frame->entries;
    const void* end = frame->entries + frame->entryCount;
    if (!before(note, first) && before(note, end)) return frame;
  }
  return nullptr;
}

bool TNoteContext::SaveCachedFrameOf(const EXNOTE* note) {
  EXTGF2005a* frame = forward_.FrameHolding(note);
  if (frame == nullptr) frame = back_.FrameHolding(note);
  if (frame == nullptr) return false;
  FX_SaveTGF(frame, kVersionCurrent);
  return true;
}

EXTGF2005a* TNoteContext::TakeAhead(int measure) { return forward_.Release(measure); }

void TNoteContext::KeepBehind(int measure, EXTGF2005a* frame) {
  if (frame == nullptr) return;
  LoadedFrame owned(frame);
  if (HoldsNoteEntry(frame))
    back_.Adopt(measure, owned.Release());
  else
    back_.KeepNoteless(measure);  // the frame is freed here
  back_.KeepLastTwoNoteEntries();
}

TNoteContext::TNoteContext(int staff, int staffList, int slot, int layer, TStaffKeys* keys)
    : back_(staff, staffList, slot, layer, 0, 0, keys), forward_(staff, staffList, slot, layer, 0, 0, keys) {}

EXNOTE* TNoteContext::GetPrevTwoNotesDP(EXTGF2005a& frame, int entryIndex, int noteIndex, int measure, uint16_t& kA,
                                        uint16_t& tkA, uint16_t& kB, uint16_t& tkB, bool includeRepeats,
                                        EXNOTE*& P1) {
  TwoNotes notes(noteIndex, !includeRepeats, nullptr);
  int secondMeasure = 0;
  if (notes.TakeBackwards(frame, entryIndex - 1)) secondMeasure = measure;
  // Measures known to hold no note are passed over; one found to hold none
  // is remembered so.
  int visited = 0;
  for (int m = back_.NotNotelessAtOrBelow(measure - 1); secondMeasure == 0 && m >= 1;
       m = back_.NotNotelessAtOrBelow(m - 1)) {
    TMeasure& cached = back_.NeedMeasure(m);
    if (notes.first == nullptr) {
      kA = cached.concertKey;
      tkA = cached.transposedKey;
    }
    kB = cached.concertKey;
    tkB = cached.transposedKey;
    visited = m;
    EXTGF2005a* found = cached.frame.get();
    if (!HoldsNoteEntry(found))
      back_.KeepNoteless(m);
    else if (notes.TakeBackwards(*found, found->entryCount - 1))
      secondMeasure = m;
  }
  // A search that found no second note ended at the start of measure 1,
  // whose keys it leaves, also where it passed over measure 1.
  if (secondMeasure == 0 && measure > 1 && visited != 1) {
    const auto [concert, transposed] = back_.KeysOf(1);
    if (notes.first == nullptr) {
      kA = concert;
      tkA = transposed;
    }
    kB = concert;
    tkB = transposed;
  }
  // Later notes of this voice find their P2 here or after it.
  if (secondMeasure != 0) back_.DisposeBelow(secondMeasure);
  P1 = notes.first;
  return notes.second;
}

EXNOTE* TNoteContext::GetNextTwoNotesDP(EXTGF2005a& frame, int entryIndex, int noteIndex, int measure, uint16_t& kC,
                                        uint16_t& tkC, uint16_t& kD, uint16_t& tkD, EXNOTE*& N1) {
  // The walk has reached `measure`: what this cache holds of it and before is
  // behind the walk, and the walk's own frames stand for it now.
  forward_.DisposeUpTo(measure);
  const EXENTRY& current = frame.entries[entryIndex];
  const EXNOTE* currentNote = IsNoteEntry(current) ? &NoteFor(frame.entries[entryIndex], noteIndex) : nullptr;
  TwoNotes notes(noteIndex, true, currentNote);
  bool found = notes.TakeForwards(frame, entryIndex + 1);
  const int last = DocumentLastMeasure();
  // Measures known to hold no note are passed over; of those found to hold
  // none, past the first few frames, only that is remembered.
  int visited = measure;
  for (int m = forward_.NotNotelessAtOrAbove(measure + 1); !found && m <= last;
       m = forward_.NotNotelessAtOrAbove(m + 1)) {
    TMeasure& cached = forward_.NeedMeasure(m);
    if (notes.first == nullptr) {
      kC = cached.concertKey;
      tkC = cached.transposedKey;
    }
    kD = cached.concertKey;
    tkD = cached.transposedKey;
    visited = m;
    EXTGF2005a* loaded = cached.frame.get();
    const int metBefore = notes.noteEntries;
    found = loaded != nullptr && notes.TakeForwards(*loaded, 0);
    const bool noteless = !found && notes.noteEntries == metBefore;  // every entry met, none with notes
    if (!noteless) continue;
    forward_.MarkWithoutNotes(cached);
    if (loaded == nullptr || forward_.FramesWithoutNotes(kNotelessFramesAhead + 1) > kNotelessFramesAhead)
      forward_.KeepNoteless(m);  // the frame is freed here
  }
  // A search that found no second note ended at the end of the last
  // measure, whose keys it leaves, also where it passed over that measure.
  if (!found && measure < last && visited != last) {
    const auto [concert, transposed] = forward_.KeysOf(last);
    if (notes.first == nullptr) {
      kC = concert;
      tkC = transposed;
    }
    kD = concert;
    tkD = transposed;
  }
  N1 = notes.first;
  return notes.second;
}
