// Everything of a document that an undo step can change: its records, its
// entries, the measures' keys, the staves' own time signatures and the font
// table. Every change goes through the members of these parts, so that an
// open undo step can keep what was there before (document_changes.h).
#pragma once

#include "entry_pool.h"
#include "freed_shape_numbers.h"
#include "record_store.h"

#include <cstdint>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace finale_standin::detail {

using StaffMeasure = std::pair<int16_t, int16_t>;  // (staff, measure)
using StaffTime = std::pair<int16_t, int16_t>;     // (beats, beat duration in EDU)

// A smart shape that stood on an entry that left the document, while the
// edit that took the entry away is open (entry_shapes.h), with the entry's
// mark of it as it was.
struct ShapeOfEntryGone {
  int32_t entry = 0;
  int shape = 0;
  int32_t position = 0;  // the entry's, in its measure
  std::vector<uint8_t> mark;
};

// An entry Finale's paste made (a copy) of the music of another: where an
// entry of that music leaves the document, a shape standing on it may follow
// the copy (entry_shapes.h).
struct PastedCopy {
  int32_t origin = 0;   // the entry whose music it is (never itself a copy)
  int32_t source = 0;   // the entry it was pasted from (the origin, or a copy of it)
  uint64_t pasted = 0;  // when it was pasted: a later paste, a higher number
  int16_t measure = 0;  // the measure of the cell that holds it
  // The shapes it stands for (RecordStore::ShapeIdentity), ascending: those
  // the entry it was pasted from held, and those that entry stood for.
  std::vector<uint32_t> shapes;
  bool operator==(const PastedCopy&) const = default;
  bool StandsFor(uint32_t shape) const { return std::binary_search(shapes.begin(), shapes.end(), shape); }
};

class DocumentData {
 public:
  DocumentData() = default;
  // One document, never copied: an undo step keeps only what it changed.
  DocumentData(const DocumentData&) = delete;
  DocumentData& operator=(const DocumentData&) = delete;

  RecordStore records;
  EntryPool pool;

  // The key signature word of a measure; nullopt when none was set (C major).
  std::optional<uint16_t> Key(int16_t measure) const;
  void SetKey(int16_t measure, std::optional<uint16_t> word);

  // A staff's own time signature in one measure.
  std::optional<StaffTime> OwnTime(StaffMeasure at) const;
  const std::map<StaffMeasure, StaffTime>& OwnTimes() const { return ownTimes_; }
  void SetOwnTime(StaffMeasure at, std::optional<StaffTime> time);

  // The copies Finale's pastes made, each kept by its own entry number: a
  // paste adds one for each entry it pastes, and an undo step keeps only the
  // copies it added or forgot.
  // The copy as remembered; null where the entry is no paste's copy.
  const PastedCopy* AsCopy(int32_t entry) const;
  // The entry whose music the entry is (its copy's origin); the entry itself
  // where it is no paste's copy.
  int32_t OriginOf(int32_t entry) const;
  // Remembers the entry as a copy (nullopt: forgets it).
  void SetCopy(int32_t entry, std::optional<PastedCopy> copy);
  // A number for the copies of one paste: above those of every paste before.
  uint64_t NextPaste() { return ++lastPaste_; }
  // Calls visit(entry, copy) for the copies of the origin's music, the one
  // pasted last first, until visit answers true; answers whether it did.
  template <typename Visit>
  bool AnyCopyOf(int32_t origin, Visit visit) const;
  bool HasCopies(int32_t origin) const;
  // The copies of the origin's music (origin, pasted, copy), the one pasted
  // first first; and those held in measures first..last (origin, measure,
  // pasted, copy), by measure: a search each.
  using CopiesByPaste = std::set<std::tuple<int32_t, uint64_t, int32_t>>;
  using CopiesByMeasure = std::set<std::tuple<int32_t, int16_t, uint64_t, int32_t>>;
  std::pair<CopiesByPaste::const_iterator, CopiesByPaste::const_iterator> CopiesOf(int32_t origin) const;
  std::pair<CopiesByMeasure::const_iterator, CopiesByMeasure::const_iterator> CopiesIn(int32_t origin, int16_t first,
                                                                                        int16_t last) const;
  // The copy one paste made of the entry `source` itself (of the music of
  // `origin`), where it made one: a step for each copy of that music the
  // paste made.
  std::optional<int32_t> CopyPastedFrom(int32_t origin, int32_t source, uint64_t pasted) const;
  bool HoldsPastedCopies() const { return !copies_.empty(); }
  // The copies that left the score in the edit that is open (entry_cells.h):
  // forgotten as its shapes are settled (entry_shapes.h).
  std::vector<int32_t> copiesGone;

  // Font names by number.
  const std::vector<std::u16string>& Fonts() const { return fonts_; }
  void SetFonts(std::vector<std::u16string> fonts);

  // While `changes` is set, every change of the document first hands it the
  // piece as it was; null stops that.
  void RecordChangesInto(DocumentChanges* changes);
  // Whether an open edit block keeps the document's changes.
  bool ChangesRecorded() const { return changes_ != nullptr; }

  // The shapes of entries gone that wait for the open edit to end; empty
  // while none is open.
  std::vector<ShapeOfEntryGone> shapesOfEntriesGone;

  // The numbers of the smart shapes Finale's clear and paste took since the
  // plug-in last read a shape's record or assignments (FX_LoadEData,
  // FX_NextEData), by the staves and measures each stood on.
  FreedShapeNumbers shapeNumbersFreed;

 private:
  // Indexed by measure number: every measure of a score has its key, and
  // tools ask for it once a measure and staff.
  std::vector<std::optional<uint16_t>> keys_;
  std::map<StaffMeasure, StaffTime> ownTimes_;
  std::unordered_map<int32_t, PastedCopy> copies_;  // by the copy's entry number
  // Every copy, by the music it is a copy of: in the order they were pasted,
  // and by the measure that holds it.
  CopiesByPaste copiesByOrigin_;
  CopiesByMeasure copiesByMeasure_;
  uint64_t lastPaste_ = 0;
  std::vector<std::u16string> fonts_;
  DocumentChanges* changes_ = nullptr;
};

template <typename Visit>
bool DocumentData::AnyCopyOf(int32_t origin, Visit visit) const {
  auto at = copiesByOrigin_.upper_bound({origin, UINT64_MAX, INT32_MAX});
  while (at != copiesByOrigin_.begin()) {
    --at;
    if (std::get<0>(*at) != origin) return false;
    const int32_t entry = std::get<2>(*at);
    if (visit(entry, copies_.at(entry))) return true;
  }
  return false;
}

}  // namespace finale_standin::detail
