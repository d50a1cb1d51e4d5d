/*
 * Reads the page records from page 1 up to the first that does not load, and finds a system's page
 * by comparing first systems.
 */
#include "model/pages.h"

#include "host/fx_records.h"

namespace {
constexpr int kMaxPages = 9999;
}

TPages::TPages() {
  for (int page = 1; page <= kMaxPages; ++page) {
    EDTPageSpec spec{};
    if (!fx_loadother(kTagPageSpec, page, 0, &spec, sizeof spec)) break;
    Pages.push_back(spec);
  }
}

int TPages::GetPageOfSystem(int system) const {
  for (size_t i = 0; i < Pages.size(); ++i) {
    const int first = Pages[i].firstSystem;
    if (first <= 0 || first > system) continue;
    const bool last = i + 1 == Pages.size();
    // With first systems 1, 4 and 7, system 5 is on page 2, since 4 <= 5 < 7.
    if (first == system || last || Pages[i + 1].firstSystem > system) return static_cast<int>(i) + 1;
  }
  return 0;
}
