// New Spacing's use of the melisma rules: a syllable that starts a melisma
// loses its entry's lyric flag, recorded in the change record, and the second
// run gives it back.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <functional>
#include <string>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "lyric_test_support.h"
#include "tools/lyrics/melisma_syllables.h"
#include "tools/spacing/new_spacing/hooks.h"

namespace {

namespace fs = finale_standin;
using namespace lyrictest;

// Checks how a melisma start is hidden and shown again, using one measure of four quarters rebuilt
// for each table row. HandleSyllablesMain may clear the first entry's lyric flag and fill a change
// record. That record and the saved frame are all that carries over to PostProcessor, which works
// on a freshly loaded frame.
class NewSpacingMelismasTest : public EngineTest {};

TEST_F(NewSpacingMelismasTest, AMelismaStartLosesItsLyricFlagUntilTheSecondRun) {
  struct Row {
    const char* what;
    const char* music;
    std::function<void(TMelismaRules&)> tweak;
    bool melisma;  // the run's option 0
    bool hidden;
  } rows[] = {
      {"the next note carries no syllable: a melisma starts", "c5/q@100000 d5/q e5/q@100000 f5/q", nullptr, true,
       true},
      {"the next note carries the same verse: no melisma", "c5/q@100000 d5/q@100000 e5/q f5/q", nullptr, true, false},
      {"its last character is one of option 1's", "c5/q@100000 d5/q e5/q@100000 f5/q",
       [](TMelismaRules& r) { r.melismaEnds = "xo"; }, true, false},
      {"option 0 off", "c5/q@100000 d5/q e5/q@100000 f5/q", nullptr, false, false},
      {"the next entry is a rest", "c5/q@100000 r/q e5/q@100000 f5/q", nullptr, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Voice").Layer(1, row.music).Build();
    PutText(kTagRawTextVerse, 1, u"Glo ri a");
    // The assignments are the same in every row, so rows 1 and 2 differ only in which entries
    // carry @100000 in the music.
    PutAssignment(kTagVerseAssign, 1, 0, Assignment(1, 1));
    PutAssignment(kTagVerseAssign, 2, 0, Assignment(1, 2));
    PutAssignment(kTagVerseAssign, 3, 0, Assignment(1, 3));
    TMelismaRules rules;
    rules.utility = kUtilityNewSpacing;
    // Row 3 sets the ending characters to "xo"; syllable 1 is "Glo", its last letter is among
    // them, and the flag stays.
    if (row.tweak) row.tweak(rules);

    EXTGF2005a* frame = FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent);
    ASSERT_NE(frame, nullptr);
    TNSPchanges change;
    const bool handled = HandleSyllablesMain(rules, 0, 1, 0, *frame, 0, frame->entries[0], change, row.melisma);
    // The result tells only whether the next entry has notes: it is true even with option 0 off,
    // and false just for the rest.
    EXPECT_EQ(handled, (frame->entries[1].flags & kEntryHasNotes) != 0);
    EXPECT_EQ((frame->entries[0].flags & kEntryHasLyrics) == 0, row.hidden);
    EXPECT_EQ(change.entryNumber, row.hidden ? 1 : 0);
    EXPECT_EQ(change.lyricCleared, row.hidden ? 1 : 0);
    // Without this, row 1's record for entry 1 could still be there for row 2, which expects
    // nothing restored.
    SpacingChanges(run_).Clear();
    SpacingChanges(run_).Add(change);
    // Saved so that the reload sees the cleared flag; otherwise the check after PostProcessor
    // would pass without any restoring.
    FX_SaveTGF(frame, kVersionCurrent);
    FX_FreeTGF(frame, kVersionCurrent);

    // The second run restores the flag from the record.
    frame = FX_LoadTGF(0, 1, 1, 0, 1, kVersionCurrent);
    EXPECT_EQ(PostProcessor(run_, frame->entries[0]), row.hidden);
    EXPECT_NE(frame->entries[0].flags & kEntryHasLyrics, 0u);
    FX_FreeTGF(frame, kVersionCurrent);
    // The assignments themselves are never touched.
    EXPECT_EQ(Assignments(kTagVerseAssign, 1)[0].hOffset, 0);
  }
}

}  // namespace
