#include "testkit/large_score.h"

#include <finale_standin.h>

#include "testkit/reset.h"

namespace testkit {

namespace fs = finale_standin;

namespace {

// A rest as Finale keeps it: one note record, which says nothing while the
// rest floats. The plug-in's call layer gives every rest saved without one
// that record, so a frame of such rests written back unchanged stays
// unchanged.
void KeepAsFinaleKeepsIt(EXENTRY& rest) {
  if ((rest.flags & kEntryHasNotes) != 0 || rest.noteCount != 0) return;
  rest.noteCount = 1;
  rest.notes[0] = EXNOTE{};
  rest.notes[0].flags = kNoteProgramBuilt;
  rest.flags |= kEntryFloatingRest;
}

}  // namespace

void BuildLargeScore(const LargeScoreCell& cell, const LargeScoreBeats& beats, LargeScoreShape shape) {
  ResetAllStandins();
  fs::NewDocument(u"Large score");
  for (int s = 0; s < shape.staves; ++s) fs::AddStaff({});
  for (int m = 1; m <= shape.measures; ++m)
    fs::AddMeasure({.beats = beats ? beats(static_cast<int16_t>(m)) : static_cast<int16_t>(4)});
  for (int staff = 1; staff <= shape.staves; ++staff)
    for (int m = 1; m <= shape.measures; ++m)
      for (int16_t layer = 0; layer < kLargeScoreLayers; ++layer) {
        const auto s = static_cast<int16_t>(staff);
        const auto measure = static_cast<int16_t>(m);
        std::vector<EXENTRY> entries = cell(s, measure, layer);
        for (EXENTRY& entry : entries) KeepAsFinaleKeepsIt(entry);
        if (!entries.empty()) fs::SetCell(s, measure, layer, entries);
      }
}

void BuildLargeScore() {
  BuildLargeScore([](int16_t staff, int16_t m, int16_t layer) {
    const auto d = static_cast<int16_t>((staff + m + layer) % 7);
    return std::vector<EXENTRY>{fs::MakeEntry(1024, {fs::MakeNote(d)}),
                                fs::MakeEntry(1024, {fs::MakeNote(d), fs::MakeNote(d + 2, 1)}), fs::MakeRest(1024),
                                fs::MakeEntry(1024, {fs::MakeNote(d - 3), fs::MakeNote(d), fs::MakeNote(d + 4)})};
  });
}

}  // namespace testkit
