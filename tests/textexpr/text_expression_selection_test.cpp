// The browser's filter on the model: the visible flags, the visible count
// and the browser-row map it leaves behind.
#include <gtest/gtest.h>

#include <testkit/score_builder.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library_state.h"
#include "textexpr/selection_flags.h"
#include "textexpr/text_expressions.h"

namespace {

// Runs the browser's filter over four definitions that differ in font, playback type, metatool key
// and usage, with one Selection call for each row of flags. The rows share one loaded model and
// nothing is cleared between them, so each call has to rebuild the visible flags, visibleCount and
// the browserRow map from scratch. Get counts definitions from 0, while the map names them from 1
// and fills its unused tail with 0.
class SelectionTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    testkit::ScoreBuilder b;
    b.Measures(1).Staff("One");
    b.TextExpression({.text = "arco", .font = "Times New Roman", .size = 12});
    b.TextExpression({.text = "ABC", .font = "Maestro", .size = 24});
    b.TextExpression({.text = "pizz.", .font = "Times New Roman", .size = 12, .playbackType = 2});
    b.TextExpression({.text = "col legno", .font = "Arial", .size = 12});
    b.Build();
    TE->Load();
    TE->sortTables.Load("");  // the music fonts, as the browser's sorter loads them
    // Index 3 is "col legno", which the map calls 4. With usage 3, 0, 1 and 0, each usage
    // condition picks out a different set.
    TE->Get(3)->metatoolKey = '1';
    TE->Get(0)->usage = 3;
    TE->Get(2)->usage = 1;
  }
  // The map's entries for every position.
  static std::vector<int> Map() {
    std::vector<int> map;
    for (int i = 0; i < TE->Count(); ++i) map.push_back(TE->Get(i)->browserRow);
    return map;
  }
};

TEST_F(SelectionTest, TheMapListsTheVisibleDefinitionsAndZerosAfterThem) {
  struct Row {
    const char* what;
    int flags;
    std::string search;
    // For example {1, 3, 4, 0}: definition 2, set in Maestro, is filtered out, the other three
    // close up and one 0 is left over.
    std::vector<int> map;
  } rows[] = {
      {"textual only", kSelectTextual, "", {1, 3, 4, 0}},
      {"musical only", kSelectMusical, "", {2, 0, 0, 0}},
      {"playback", kSelectNothing + kSelectPlayback, "", {3, 0, 0, 0}},
      {"metatools", kSelectNothing + kSelectMetatools, "", {4, 0, 0, 0}},
      {"a search for COL", kSelectNothing + kSelectSearch, "COL", {4, 0, 0, 0}},
      {"at most 2", kSelectNothing + kUsageAtMost * kSelectUsageUnit, "", {3, 0, 0, 0}},
      {"at least 2", kSelectNothing + kUsageAtLeast * kSelectUsageUnit, "", {1, 0, 0, 0}},
      {"unused, metatools", kSelectNothing + kUsageUnused * kSelectUsageUnit + kSelectMetatools, "", {4, 0, 0, 0}},
      {"used", kSelectNothing + kUsageUsed * kSelectUsageUnit, "", {1, 3, 0, 0}},
      {"no usage item: no condition", kSelectNothing + 5 * kSelectUsageUnit, "", {1, 2, 3, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both usage limits are 2. "At most 2" yields only definition 3, used once, so a usage of 0
    // does not satisfy it.
    TE->Selection(row.flags, row.search, 2, 2);
    EXPECT_EQ(Map(), row.map);
    int visible = 0;
    for (int i = 0; i < TE->Count(); ++i) visible += TE->Get(i)->visible;
    EXPECT_EQ(TE->visibleCount, visible);
    EXPECT_EQ(TE->visibleCount, static_cast<int>(std::count_if(row.map.begin(), row.map.end(), [](int e) { return e > 0; })));
  }
}

}  // namespace
