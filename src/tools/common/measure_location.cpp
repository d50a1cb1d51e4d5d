// The measure locator.
#include "tools/common/measure_location.h"

// Finds the system and page that hold a measure and keeps both as half-open ranges, so that
// neighbouring measures need no new search. Locate or Find must run before the first-and-last
// questions, which read only those ranges. Asking in rising order is cheapest, as searches resume
// after the range held.
CMeasLocation::CMeasLocation(const TStaffSystems& systems, const TPages& pages) : systems_(systems), pages_(pages) {}

bool CMeasLocation::InSystem(int measure) const {
  return system_ != 0 && measure >= systemFirstMeasure_ && measure < systemEndMeasure_;
}

void CMeasLocation::Locate(int measure) {
  if (system_ != 0 && page_ != 0 && InSystem(measure)) return;
  Find(measure);
}

void CMeasLocation::Find(int measure) {
  if (system_ != 0 && page_ != 0 && InSystem(measure)) return;
  // The searches only run forward, so an earlier measure must start again from nothing.
  if (system_ != 0 && measure < systemFirstMeasure_) {
    page_ = pageFirstSystem_ = pageEndSystem_ = 0;
    system_ = systemFirstMeasure_ = systemEndMeasure_ = 0;
  }
  for (int i = system_ + 1; i <= systems_.Count(); ++i) {
    const EDTStaffSystemSpec2005& spec = systems_.Systems[static_cast<size_t>(i - 1)];
    if (measure >= spec.startMeasure && measure < spec.endMeasure) {
      system_ = i;
      systemFirstMeasure_ = spec.startMeasure;
      systemEndMeasure_ = spec.endMeasure;
      break;
    }
  }
  if (page_ != 0 && system_ >= pageFirstSystem_ && system_ < pageEndSystem_) return;
  int page = page_;
  int firstSystem = pageFirstSystem_;
  int endSystem = systems_.Count() + 1;
  for (int p = page_ + 1; p <= pages_.Count(); ++p) {
    const int first = pages_.Pages[static_cast<size_t>(p - 1)].firstSystem;
    // A page without a positive first system is passed over and cannot end the page before it.
    if (first <= 0) continue;
    // With pages starting at systems 1 and 4, system 3 gives page 1 and end 4.
    if (first > system_) {
      endSystem = first;
      break;
    }
    page = p;
    firstSystem = first;
  }
  page_ = page;
  pageFirstSystem_ = firstSystem;
  pageEndSystem_ = endSystem;
}

bool CMeasLocation::IsFirstSysMeas(int measure) const { return system_ != 0 && measure == systemFirstMeasure_; }

// The end is exclusive: in a system with start 5 and end 9, measure 8 is last.
bool CMeasLocation::IsLastSysMeas(int measure) const { return system_ != 0 && measure + 1 == systemEndMeasure_; }

bool CMeasLocation::IsFirstPageMeas(int measure) const {
  return IsFirstSysMeas(measure) && page_ != 0 && system_ == pageFirstSystem_;
}

bool CMeasLocation::IsLastPageMeas(int measure) const {
  return IsLastSysMeas(measure) && page_ != 0 && system_ + 1 == pageEndSystem_;
}
