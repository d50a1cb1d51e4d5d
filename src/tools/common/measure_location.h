// The measure locator: where a measure stands in the staff systems and
// pages of the document, the first or last of its system or page. The region
// walker marks its measures with it; the syllables' alignment asks it whether
// a syllable starts a system.
#pragma once

#include "model/pages.h"
#include "model/staff_systems.h"

// Where one measure lies: its system and page, kept while the next measure
// asked for lies in the same system. Systems and pages are 1-based; 0 means
// not located yet.
class CMeasLocation {
 public:
  CMeasLocation(const TStaffSystems& systems, const TPages& pages);

  // Makes the location describe the measure (searches only when it lies
  // outside the system found last).
  void Locate(int measure);
  // The search: systems from the one found last (from the start again when
  // the measure lies before it), then pages. A measure that no system holds
  // keeps the system found last.
  void Find(int measure);
  // After Locate: the measure is the first or last of its system, of its page.
  bool IsFirstSysMeas(int measure) const;
  bool IsLastSysMeas(int measure) const;
  bool IsFirstPageMeas(int measure) const;
  bool IsLastPageMeas(int measure) const;

  int Page() const { return page_; }
  int System() const { return system_; }

 private:
  bool InSystem(int measure) const;

  int page_ = 0;
  int pageFirstSystem_ = 0;
  int pageEndSystem_ = 0;    // the first system after the page
  int system_ = 0;
  int systemFirstMeasure_ = 0;
  int systemEndMeasure_ = 0;  // the first measure after the system
  const TStaffSystems& systems_;
  const TPages& pages_;
};
