// Everything of a document that an undo step can change: its records, its
// entries, the measures' keys, the staves' own time signatures and the font
// table. Every change goes through the members of these parts, so that an
// open undo step can keep what was there before (document_changes.h).
#pragma once

#include "entry_pool.h"
#include "freed_shape_numbers.h"
#include "record_store.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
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
  std::vector<uint8_t> mark;
};

// An entry Finale's paste made (a copy), with the smart shapes the entry it
// was pasted from held, and those that entry stood for as a copy: where an
// entry of that music leaves the document, such a shape's end may follow
// the copy (entry_shapes.h).
struct PastedCopy {
  int32_t copy = 0;
  std::vector<int> shapes;
  bool operator==(const PastedCopy&) const = default;
};
using PastedCopies = std::vector<PastedCopy>;  // in the order they were pasted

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

  // The copies Finale's pastes made of one music: of the entry `origin`,
  // and of its copies, however many pastes came between; null when none.
  const PastedCopies* CopiesOf(int32_t origin) const;
  void SetCopiesOf(int32_t origin, std::optional<PastedCopies> copies);
  // Appends a copy to the origin's list.
  void AddCopy(int32_t origin, PastedCopy copy);
  // The entry whose music the entry is a pasted copy of (the origin its
  // copy is listed under); the entry itself where it is no paste's copy.
  int32_t OriginOf(int32_t entry) const;
  // The copy as its origin lists it; null where the entry is no paste's copy.
  const PastedCopy* AsCopy(int32_t entry) const;
  bool HoldsPastedCopies() const { return !pastedCopies_.empty(); }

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
  std::map<int32_t, PastedCopies> pastedCopies_;  // by origin
  std::map<int32_t, int32_t> originOf_;           // by copy: its origin, as pastedCopies_ lists it
  std::vector<std::u16string> fonts_;
  DocumentChanges* changes_ = nullptr;
};

}  // namespace finale_standin::detail
