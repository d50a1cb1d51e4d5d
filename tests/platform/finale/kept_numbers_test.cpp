// The marks an open undo step keeps of the entry numbers whose link record it
// kept: every mark reads back, and the marks take room for the numbers
// marked, not for every number up to the highest.
#include <kept_numbers.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using finale_standin::detail::KeptNumbers;

// Every number from `from` to `to`, in that order (downwards when to < from).
std::vector<int32_t> Range(int32_t from, int32_t to) {
  std::vector<int32_t> numbers;
  for (int64_t n = from;; n += to < from ? -1 : 1) {
    numbers.push_back(static_cast<int32_t>(n));
    if (n == to) break;
  }
  return numbers;
}

TEST(KeptNumbersTest, EveryMarkReadsBackAndNoOther) {
  struct Case {
    const char* name;
    std::vector<int32_t> marks;  // in the order marked, repeats included
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"one number", {5000}},
      {"the edges of pages", {1023, 1024, 2047, 2048, 1, 0, 3071}},
      {"a dense range, downwards", Range(6000, 1)},
      {"sparse high numbers", {INT32_MAX, 123456789, INT32_MAX - 1, 1 << 30, 2000000000, (1 << 30) - 1}},
      {"repeats across pages", {5, 70000, 6, 70000, 5, 1 << 30, 6, 1 << 30, 70001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeptNumbers kept;
    std::set<int32_t> marked;
    for (int32_t n : c.marks) EXPECT_EQ(kept.Mark(n), marked.insert(n).second) << "marking " << n;

    // Each number marked, its neighbours and a few far away read back as
    // marked exactly when they were.
    std::set<int32_t> probes = {0, 1, 1023, 1024, 1025, 65535, 1 << 30, INT32_MAX - 2, INT32_MAX};
    for (int32_t n : marked) {
      probes.insert(n);
      if (n > 0) probes.insert(n - 1);
      if (n < INT32_MAX) probes.insert(n + 1);
    }
    for (int32_t n : probes) EXPECT_EQ(kept.Marked(n), marked.count(n) == 1) << "number " << n;
    for (int32_t n : marked) EXPECT_FALSE(kept.Mark(n)) << "marking " << n << " again";

    kept.Clear();
    for (int32_t n : probes) EXPECT_FALSE(kept.Marked(n)) << "number " << n << " after Clear";
    for (int32_t n : marked) EXPECT_TRUE(kept.Mark(n)) << "marking " << n << " after Clear";
  }
}

// A step of the document's last entries marks a few numbers near the top of
// the range: it holds the same room as one that marks as few at the bottom,
// and the room grows with the pages marked.
TEST(KeptNumbersTest, RoomGrowsWithThePagesMarkedNotWithTheHighestNumber) {
  KeptNumbers low;
  KeptNumbers high;
  for (int32_t n : {1, 2, 3}) low.Mark(n);
  for (int32_t n : {INT32_MAX - 2, INT32_MAX - 1, INT32_MAX}) high.Mark(n);
  EXPECT_EQ(low.Pages(), 1u);
  EXPECT_EQ(high.Pages(), 1u);
  EXPECT_EQ(high.Bytes(), low.Bytes());
  EXPECT_LT(high.Bytes(), 1024u);

  // A number on each of many pages spread over the whole range: a page and
  // its share of the index each, whatever the numbers.
  for (int pages : {10, 100, 1000}) {
    SCOPED_TRACE(std::to_string(pages) + " pages");
    KeptNumbers spread;
    const int32_t step = INT32_MAX / pages;
    for (int i = 1; i <= pages; ++i) spread.Mark(step * i);
    EXPECT_EQ(spread.Pages(), static_cast<size_t>(pages));
    EXPECT_LE(spread.Bytes(), static_cast<size_t>(pages) * 200 + 256);
  }

  // Clear gives the room back.
  KeptNumbers fresh;
  high.Clear();
  EXPECT_EQ(high.Pages(), 0u);
  EXPECT_EQ(high.Bytes(), fresh.Bytes());
}

}  // namespace
