#include "kept_numbers.h"

#include <utility>

namespace finale_standin::detail {

bool KeptNumbers::Mark(int32_t number) {
  const auto n = static_cast<uint32_t>(number);
  const uint32_t page = n / kPageBits;
  if (last_ == nullptr || lastPage_ != page) {
    last_ = &pages_[page];  // a node's address stays while the map grows
    lastPage_ = page;
  }
  auto bit = (*last_)[n % kPageBits];
  if (bit) return false;
  bit = true;
  return true;
}

bool KeptNumbers::Marked(int32_t number) const {
  const auto n = static_cast<uint32_t>(number);
  const auto page = pages_.find(n / kPageBits);
  return page != pages_.end() && page->second[n % kPageBits];
}

void KeptNumbers::Clear() {
  std::unordered_map<uint32_t, Page>().swap(pages_);
  last_ = nullptr;
}

size_t KeptNumbers::Bytes() const {
  // A page is a node of the map: its key and bits and the link to the next.
  constexpr size_t kNode = sizeof(std::pair<const uint32_t, Page>) + sizeof(void*);
  return pages_.size() * kNode + pages_.bucket_count() * sizeof(void*);
}

}  // namespace finale_standin::detail
