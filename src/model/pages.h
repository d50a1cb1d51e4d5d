// The pages of the open document and the first system of each.
#pragma once

#include <finale_plugin.h>

#include <vector>

class TPages {
 public:
  TPages();
  // 1-based page on which the system stands; 0 when none.
  int GetPageOfSystem(int system) const;
  int Count() const { return static_cast<int>(Pages.size()); }

  std::vector<EDTPageSpec> Pages;  // page n is element n - 1
};
