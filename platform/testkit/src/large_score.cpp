#include "testkit/large_score.h"

#include <finale_standin.h>

#include "testkit/reset.h"

namespace testkit {

void BuildLargeScore() {
  namespace fs = finale_standin;
  ResetAllStandins();
  fs::NewDocument(u"Large score");
  for (int s = 0; s < kLargeScoreStaves; ++s) fs::AddStaff({});
  for (int m = 0; m < kLargeScoreMeasures; ++m) fs::AddMeasure({});
  for (int16_t staff = 1; staff <= kLargeScoreStaves; ++staff)
    for (int16_t m = 1; m <= kLargeScoreMeasures; ++m)
      for (int16_t layer = 0; layer < kLargeScoreLayers; ++layer) {
        const auto d = static_cast<int16_t>((staff + m + layer) % 7);
        fs::SetCell(staff, m, layer,
                    {fs::MakeEntry(1024, {fs::MakeNote(d)}), fs::MakeEntry(1024, {fs::MakeNote(d), fs::MakeNote(d + 2, 1)}),
                     fs::MakeRest(1024),
                     fs::MakeEntry(1024, {fs::MakeNote(d - 3), fs::MakeNote(d), fs::MakeNote(d + 4)})});
      }
}

}  // namespace testkit
