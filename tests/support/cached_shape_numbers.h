// What the plug-in's smart-shape cache holds, as a test compares it.
#pragma once

#include <algorithm>
#include <vector>

#include "model/smart_shapes.h"

// The numbers of the shapes the cache holds, ascending.
inline std::vector<int> CachedShapeNumbers() {
  std::vector<int> numbers;
  for (int i = 0; i < SmS.Count(); ++i) numbers.push_back(SmS.Get(i).Number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}
