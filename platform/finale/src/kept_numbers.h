// Which entry numbers an open undo step has kept the link record of: a bit
// per number, in pages of bits held only where a number is marked, so that
// a step that marks a few numbers holds a few pages however high the
// numbers run.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace finale_standin::detail {

class KeptNumbers {
 public:
  KeptNumbers() = default;
  // The page last reached is remembered by its address.
  KeptNumbers(const KeptNumbers&) = delete;
  KeptNumbers& operator=(const KeptNumbers&) = delete;

  // Marks the number; false when it was marked already.
  bool Mark(int32_t number);
  bool Marked(int32_t number) const;
  // Forgets every mark and gives the pages back.
  void Clear();

  // The pages held, and about the bytes they take with their index.
  size_t Pages() const { return pages_.size(); }
  size_t Bytes() const;

 private:
  static constexpr uint32_t kPageBits = 1024;
  using Page = std::bitset<kPageBits>;
  // By page: a number's page is its value divided by kPageBits.
  std::unordered_map<uint32_t, Page> pages_;
  // The page the last mark went to: marks come mostly in runs of nearby
  // numbers, which need no lookup.
  Page* last_ = nullptr;
  uint32_t lastPage_ = 0;
};

}  // namespace finale_standin::detail
