// The numbers of the smart shapes Finale's clear and paste took since the
// plug-in last read a shape's record or assignments, by the staves and
// measures each shape stood on: a paste may give such a number to a shape
// standing there again (entry_shapes.h, ShapeNumbers). Not part of the
// document: undo and redo forget them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace finale_standin::detail {

class FreedShapeNumbers {
 public:
  // Where a shape stands: the staff and measure of its start, then of its end.
  using Places = std::array<int16_t, 4>;

  void Note(const Places& places, int number) { freed_[places].push_back(number); }
  // The first number freed from these places (in the order noted) that
  // `free(number)` still says is free; it is no longer offered, nor those
  // before it. Nothing where there is none.
  template <typename Free>
  std::optional<int> Take(const Places& places, Free free) {
    const auto at = freed_.find(places);
    if (at == freed_.end()) return std::nullopt;
    std::vector<int>& numbers = at->second;
    const auto taken = std::find_if(numbers.begin(), numbers.end(), free);
    std::optional<int> number;
    if (taken != numbers.end()) number = *taken;
    numbers.erase(numbers.begin(), taken == numbers.end() ? taken : taken + 1);
    if (numbers.empty()) freed_.erase(at);
    return number;
  }
  void Clear() { freed_.clear(); }

 private:
  std::map<Places, std::vector<int>> freed_;
};

}  // namespace finale_standin::detail
