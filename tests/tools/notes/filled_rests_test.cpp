// The places of the rests Smart Split Point's tidy takes away: which entry
// cut in afterwards takes a rest's number, and the flags that come with it.
#include "tools/notes/filled_rests.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <cstdint>
#include <vector>

#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "tools/common/rest_minimiser.h"

namespace {

using FilledRestsTest = QdTest;

// Inserts at `index` an entry the host has not stored yet, a quarter at
// `position` in the voice given: a note, or a rest.
void CutIn(EXTGF2005a& frame, int index, int32_t position, bool note, bool voice2) {
  ASSERT_TRUE(FX_InsertEXENTRY(&frame, static_cast<int16_t>(index), 1, kVersionCurrent));
  EXENTRY& e = frame.entries[index];
  e = EXENTRY{};
  e.flags = kEntryLegal | (note ? kEntryHasNotes : 0) | (voice2 ? kEntryVoice2 : 0);
  e.duration = 1024;
  e.actualDuration = 1024;
  e.position = position;
  e.noteCount = note ? 1 : 0;
}

// One measure of 4/4 whose tidy joins its rests to the note before them,
// then an entry cut in: the numbers of the frame's entries once the places
// are given, and the flags of the entry cut in.
TEST_F(FilledRestsTest, ANoteCutInWhereARestStoodInItsVoiceTakesTheRestsNumberAndFlags) {
  struct Row {
    const char* what;
    const char* music;  // entries 1, 2, 3 ...
    int32_t at;         // where the entry cut in starts
    bool note, voice2;
    std::vector<int32_t> numbers;
    uint32_t flags;  // of the entry cut in: what announces records
  } rows[] = {
      {"a note where the half rest stood, with its articulations' flag", "c4/h r/h@200000", 2048, true, false,
       {1, 2}, kEntryHasArticulations},
      {"the second of two rests", "c4/q r/q r/h", 2048, true, false, {1, 3}, 0},
      {"a rest there takes nothing", "c4/h r/h@200000", 2048, false, false, {1, 0}, 0},
      {"a note of voice 2 takes nothing of a voice-1 rest", "c4/h r/h@200000", 2048, true, true, {1, 0}, 0},
      {"a note where no rest stood takes nothing", "c4/h r/h", 1024, true, false, {1, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    const LayerFrames frames{frame.get(), nullptr, nullptr, nullptr};
    FilledRests rests;
    rests.Note(frames);
    EDTMeasureSpec2014 spec{};
    spec.beats = 4;
    spec.beatDuration = 1024;
    ASSERT_TRUE(MinimizeRests(*frame.get(), true, false, false, spec));
    ASSERT_EQ(frame->entryCount, 1);
    CutIn(*frame.get(), 1, row.at, row.note, row.voice2);
    rests.GivePlaces(frames);
    std::vector<int32_t> numbers;
    for (int i = 0; i < frame->entryCount; ++i) {
      const int32_t number = frame->entries[i].entryNumber;  // copied out: the field may be misaligned
      numbers.push_back(number);
    }
    EXPECT_EQ(numbers, row.numbers);
    EXPECT_EQ(frame->entries[1].flags & kEntryHasArticulations, row.flags);
  }
}

// A rest the frame still holds (a note filled it where it stands) keeps its
// number, and no entry cut in takes it; forgotten rests give nothing.
TEST_F(FilledRestsTest, ARestStillInTheFrameOrForgottenGivesNothing) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, "r/h c4/h").Build();
  LoadedFrame frame(0, 1, 1, 0, 1);
  const LayerFrames frames{frame.get(), nullptr, nullptr, nullptr};
  FilledRests rests;
  rests.Note(frames);
  CutIn(*frame.get(), 1, 0, true, false);
  rests.GivePlaces(frames);
  EXPECT_EQ(+frame->entries[1].entryNumber, 0);
  ASSERT_TRUE(FX_DeleteEXENTRY(frame.get(), 0, 1, kVersionCurrent));
  rests.Clear();
  rests.GivePlaces(frames);
  EXPECT_EQ(+frame->entries[0].entryNumber, 0);
}

}  // namespace
