// New Spacing's entry hooks: before Finale's own note spacing runs, the last
// entries of a layer that overflow their measure are squeezed into a
// temporary tuplet, and the lyrics of melisma syllables are hidden (the
// melisma rules, tools/common/melisma_rules.h); every change is recorded,
// and after the spacing the second run restores each entry from its records.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "tools/common/new_spacing_changes.h"

// The change records of one New Spacing run, found by entry number. The
// first step adds one record per changed entry, the second looks up every
// entry it visits: the records are kept in one array, ordered by entry
// number at the first look-up after an addition, and found through a table
// by entry number (when the numbers lie close together, as a document's do)
// or by halving.
class TNSPchangeList {
 public:
  // Keeps a record that names an entry and changed something.
  void Add(const TNSPchanges& change);
  // The records of one entry, in the order they were added; empty when none.
  std::span<const TNSPchanges> For(int32_t entryNumber) const;
  // The records of the entries that left their frame, in the order added.
  const std::vector<TNSPchanges>& Removed() const { return removed_; }
  bool Empty() const { return changes_.empty(); }
  void Clear() {
    changes_.clear();
    removed_.clear();
    starts_.clear();
    ordered_ = true;
    indexed_ = false;
  }

 private:
  void Order() const;
  mutable std::vector<TNSPchanges> changes_;  // by entry number once ordered_
  mutable bool ordered_ = true;
  mutable bool indexed_ = false;  // starts_ (or its absence) fits the records
  // With the numbers close together: the records of entry first_ + k are
  // changes_[starts_[k]] up to changes_[starts_[k + 1]]; empty otherwise.
  mutable int32_t first_ = 0;
  mutable std::vector<uint32_t> starts_;
  std::vector<TNSPchanges> removed_;
};

// The change records of the run, kept in New Spacing's state
// (NewSpacingState, walk.h) from the first run to the
// second.
TNSPchangeList& SpacingChanges(TMiscKernel& run);

// The first run at the entry at `index` of the frame: when it starts inside
// the measure and ends after it, and its actual duration is its notated one,
// the entries from it to the layer's end are squeezed into a tuplet that
// fits them into what is left of the measure; the tuplet is recorded in
// `change`. True when the frame changed (the walk saves it).
bool HandleExtraNotes(EXENTRY& entry, EXTGF2005a* frame, int index, const EDTMeasureSpec2014& spec,
                      int32_t measureDuration, TNSPchanges& change);
// The second run at one entry: restores what the first run recorded for it
// (the lyric and hidden flags, the grace spacing bit, the tie bit) and,
// unless option 16 is off, deletes the temporary tuplet. True when the entry
// changed (the walk saves the frame).
bool PostProcessor(TMiscKernel& run, EXENTRY& entry);

// The rows of New Spacing's options these hooks read.
ToolOptionRows NewSpacingHookOptionRows();
