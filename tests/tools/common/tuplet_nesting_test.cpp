// Tuplet nesting: whether a tuplet added on an entry closes where one of the
// entries after it ends and leaves the tuplets around it as full as before,
// from the tuplets open at that entry as a walk through the frame meets them.
#include "tools/common/tuplet_nesting.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "host/loaded_frame.h"

namespace {

using TupletNestingTest = QdTest;

TEST_F(TupletNestingTest, AnAddedTupletClosesWhereAnEntryEndsInsideTheTupletsAroundIt) {
  struct Row {
    // `first` and `last` count entries in frame order from 0, with voice-2 entries in the same
    // count: in "c5/q {d4/e e4/e} d5/q e5/h" the run is entries 1 and 2. `last` bounds the search,
    // so 2048 over four eighths closes by entry 3 but not by entry 1.
    const char* what;
    std::string music;
    int first, last;
    // `notes` is the written length inside the tuplet and `time` the length it takes, with a
    // quarter as 1024. For the triplet that starts later, 512 for the eighth plus 1024 for the
    // whole triplet gives 1536; a tuplet of 1024 would end between two triplet notes.
    int64_t notes, time;
    bool closes;
  } rows[] = {
      {"four eighths", "c5/e d5/e e5/e f5/e r/h", 0, 3, 2048, 2048, true},
      {"the first two of them", "c5/e d5/e e5/e f5/e r/h", 0, 3, 1024, 1024, true},
      {"not by the end of the stretch", "c5/e d5/e e5/e f5/e r/h", 0, 1, 2048, 2048, false},
      {"inside an eighth", "c5/e d5/e e5/e f5/e r/h", 0, 3, 768, 768, false},
      {"around a triplet that starts later", "c5/e 3:2(d5/e e5/e f5/e) r/q r/q.", 0, 3, 1536, 1536, true},
      {"ending inside that triplet", "c5/e 3:2(d5/e e5/e f5/e) r/q r/q.", 0, 2, 1024, 1024, false},
      {"inside a triplet, taking as long: read inside it", "3:2(c5/e d5/e e5/e) r/q r/h", 0, 2, 1024, 1024, true},
      {"inside a triplet, from its second note", "3:2(c5/e d5/e e5/e) r/q r/h", 1, 2, 1024, 1024, true},
      {"past the end of a triplet", "3:2(c5/e d5/e e5/e) r/q r/h", 1, 3, 1536, 1536, false},
      {"inside a duplet, as long as it sounds", "2:3/e(c5/e d5/e) r/e r/h", 0, 1, 1536, 1536, false},
      {"around a faster tuplet on the same entry", "2:1/q(c5/h d5/h) r/q r/h", 0, 1, 512, 2048, false},
      {"inside that tuplet, around its second note", "2:1/q(c5/h d5/h) r/q r/h", 1, 1, 2048, 2048, true},
      {"into voice 2", "c5/q {d4/e e4/e} d5/q e5/h", 0, 2, 2048, 2048, false},
      {"in a voice-2 run", "c5/q {d4/e e4/e} d5/q e5/h", 1, 2, 1024, 1024, true},
      {"a grace note: governs nothing", "c5/s@800000 d5/q e5/q r/h", 0, 0, 4096, 4096, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    // A failed ASSERT leaves the whole test body, so no later row runs, and the frame is never
    // dereferenced when null.
    ASSERT_NE(frame.get(), nullptr);
    FrameTupletCursor cursor;
    cursor.Restart();
    // The cursor has to be restarted before it walks a new frame; it then yields the tuplets open
    // at `first`, which the check needs besides the frame itself.
    const OpenTuplets& around = cursor.Before(*frame.get(), row.first);
    EXPECT_EQ(AddedTupletCloses(around, *frame.get(), row.first, row.last, {.notes = row.notes, .time = row.time}),
              row.closes);
  }
}

// The innermost tuplet of each entry, by voice; a voice-2 run has its own.
TEST_F(TupletNestingTest, InnermostTupletsByVoice) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("One")
      .Layer(1, "c5/q {3:2(c4/e d4/e e4/e)} 3/q:2(3:2(d5/s e5/s f5/s) g5/q a5/q b5/e) r/q")
      .Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  ASSERT_NE(frame.get(), nullptr);
  // The first argument is the index of the entry a tuplet starts on, the second its place among
  // the tuplets starting there. Entry 4 starts two, the outer as 0 and the inner as 1.
  const int voice2Triplet = TupletName(1, 0);
  const int outer = TupletName(4, 0);
  const int inner = TupletName(4, 1);
  // Eleven entries in frame order, 0 meaning no tuplet. Entries 7 to 9 fall back to the outer
  // tuplet once the inner one has closed on entry 6.
  EXPECT_EQ(InnermostTuplets(*frame.get()),
            (std::vector<int>{0, voice2Triplet, voice2Triplet, voice2Triplet, inner, inner, inner, outer, outer, outer, 0}));
}

}  // namespace
