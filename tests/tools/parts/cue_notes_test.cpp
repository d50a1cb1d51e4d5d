// Add Cue Notes: the cue name, the refusals, the copy into each destination
// with its rests, label, sizes and details, and the run from the menu.
#include "tools/parts/cue_notes.h"

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/loaded_frame.h"

namespace {

namespace fs = finale_standin;

class CueNotesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityAddCueNotes);
  }
  int Run(std::vector<int> rows) {
    run_.ListSelection = std::move(rows);
    return run_.Engine(kUtilityAddCueNotes, 1, 0, true, true);
  }
};

TEST_F(CueNotesTest, Explore) {
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("Flute").Abbreviation("Fl.").Layer(1, "c5/q d5/q e5/h | f5/w")
      .Staff("Oboe").Layer(1, "g4/h r/h")
      .Staff("Clarinet")
      .Build();
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  EXPECT_EQ(Run({1, 1, 1}), 1);
  for (int s = 2; s <= 3; ++s)
    for (int m = 1; m <= 2; ++m)
      for (int l : {1, 4}) std::printf("staff %d m %d layer %d: %s\n", s, m, l, testkit::MusicOf(s, m, l).c_str());
  for (auto& e : Expressions(1)) std::printf("expr def %d pos %d h %d v %d staff %d flags %x\n", e.definition, e.position, e.hOffset, e.vOffset, e.staff, e.flags);
}

}  // namespace
