// Moving music between layers and tidying layers and voices.
#include "host/layers_voices.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <string>
#include <vector>

#include "host/entry_frames.h"
#include "host/loaded_frame.h"

namespace {

std::vector<int32_t> Numbers(const LoadedFrame& f) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < f->entryCount; ++i) numbers.push_back(+f->entries[i].entryNumber);
  return numbers;
}

using LayersVoicesTest = QdTest;

TEST_F(LayersVoicesTest, LayerOptimizationMovesMusicIntoPlaceholders) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Piano")
      .Layer(1, "c4/q r/q@8000 r/q@8000 e4/q")
      .Layer(2, "r/q@8000 g4/e a4/e b4/q r/q@8000")
      .Build();
  LoadedFrame a(0, 1, 1, 0, 0);
  LoadedFrame b(0, 1, 1, 1, 0);
  const int32_t g = b->entries[1].entryNumber;
  const int32_t aa = b->entries[2].entryNumber;
  const int32_t bb = b->entries[3].entryNumber;

  ASSERT_TRUE(LayerOptimization(a.get(), b.get()));

  ASSERT_EQ(a->entryCount, 5);
  EXPECT_EQ(+a->entries[1].entryNumber, g);
  EXPECT_EQ(+a->entries[2].entryNumber, aa);
  EXPECT_EQ(+a->entries[3].entryNumber, bb);
  EXPECT_EQ(+a->entries[3].position, 2048);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(+b->entries[i].entryNumber, 0);
    EXPECT_NE(b->entries[i].flags & kEntryPlaceholder, 0u);
    EXPECT_EQ(b->entries[i].flags & kEntryHasNotes, 0u);
    EXPECT_EQ(+b->entries[i].noteCount, 0);
    EXPECT_EQ(+b->entries[i].notes[0].displacement, 0);
  }
  // Nothing is left to move.
  EXPECT_FALSE(LayerOptimization(a.get(), b.get()));
}

TEST_F(LayersVoicesTest, LayerOptimizationRefusesWhenBothLayersSound) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("Piano")
      .Layer(1, "c4/q r/q@8000 e4/h")
      .Layer(2, "g4/q a4/q r/h@8000")
      .Build();
  LoadedFrame a(0, 1, 1, 0, 0);
  LoadedFrame b(0, 1, 1, 1, 0);
  const std::vector<int32_t> beforeA = Numbers(a);
  const std::vector<int32_t> beforeB = Numbers(b);

  EXPECT_FALSE(LayerOptimization(a.get(), b.get()));
  EXPECT_EQ(Numbers(a), beforeA);
  EXPECT_EQ(Numbers(b), beforeB);
  EXPECT_EQ(b->entries[1].flags & kEntryPlaceholder, 0u);
}

TEST_F(LayersVoicesTest, LayerOptimizationAppendsMusicAfterTheEndOfA) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h").Layer(2, "r/h@8000 g4/h").Build();
  LoadedFrame a(0, 1, 1, 0, 0);
  LoadedFrame b(0, 1, 1, 1, 0);
  const int32_t g = b->entries[1].entryNumber;
  ASSERT_TRUE(LayerOptimization(a.get(), b.get()));
  ASSERT_EQ(a->entryCount, 2);
  EXPECT_EQ(+a->entries[1].entryNumber, g);
  EXPECT_NE(b->entries[1].flags & kEntryPlaceholder, 0u);
}

TEST_F(LayersVoicesTest, ClearEmptyLayersEmptiesPlaceholderLayersUnlessSkipped) {
  struct Case {
    const char* skip;
    int expectedCount;
  };
  for (const Case& c : {Case{"", 0}, Case{"2", 2}, Case{"34", 0}}) {
    SCOPED_TRACE(c.skip);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/w").Layer(2, "r/h@8000 r/h@8000").Build();
    LoadedFrame one(0, 1, 1, 0, 0);
    LoadedFrame two(0, 1, 1, 1, 0);
    EXTGF2005a* frames[4] = {one.get(), two.get(), nullptr, nullptr};
    EXPECT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, c.skip));
    EXPECT_EQ(two->entryCount, +c.expectedCount);
    EXPECT_EQ(one->entryCount, 1);
  }
}

TEST_F(LayersVoicesTest, ClearEmptyLayersFillsAGapWithARest) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/e e4/h").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  f->entries[2].position = 2048;  // a gap of 512 EDU after d4
  const int32_t e4 = f->entries[2].entryNumber;
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  ASSERT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, ""));

  ASSERT_EQ(f->entryCount, 4);
  const EXENTRY& rest = f->entries[2];
  EXPECT_EQ(+rest.flags, kCreatedRestFlags);
  EXPECT_EQ(+rest.flags, 0x81000000u);
  EXPECT_EQ(+rest.position, 1536);
  EXPECT_EQ(+rest.actualDuration, 512);
  EXPECT_EQ(+rest.duration, 512);
  EXPECT_EQ(+rest.entryNumber, 0);
  EXPECT_EQ(+f->entries[3].entryNumber, e4);
}

TEST_F(LayersVoicesTest, ClearEmptyLayersToleratesThreeEduOfOverlap) {
  struct Case {
    int lag;
    bool kept;
  };
  for (const Case& c : {Case{0, true}, Case{3, true}, Case{4, false}, Case{100, false}}) {
    SCOPED_TRACE(c.lag);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/h").Build();
    LoadedFrame f(0, 1, 1, 0, 0);
    const int32_t d4 = f->entries[1].entryNumber;
    f->entries[1].position -= c.lag;
    f->entries[1].actualDuration += c.lag;
    EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};
    ASSERT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, ""));
    ASSERT_EQ(f->entryCount, 3);
    if (c.kept) {
      EXPECT_EQ(+f->entries[1].entryNumber, d4);
    } else {
      // Deleted; a rest fills the time up to e4.
      EXPECT_EQ(+f->entries[1].entryNumber, 0);
      EXPECT_EQ(+f->entries[1].flags, kCreatedRestFlags);
      EXPECT_EQ(+f->entries[1].position, 1024);
      EXPECT_EQ(+f->entries[1].actualDuration, 1024);
    }
  }
}

TEST_F(LayersVoicesTest, ClearEmptyLayersKeepsAPlaceholderThatExactlyFillsAGap) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q r/q@8000 e4/h").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  const std::vector<int32_t> before = Numbers(f);
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};
  ASSERT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, ""));
  EXPECT_EQ(Numbers(f), before);
}

TEST_F(LayersVoicesTest, RemovingVoice2StopsAtAVoice2NoteBeforeAnyDeletion) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h {e4/q f4/q} g4/q r/q@8000").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  const std::vector<int32_t> before = Numbers(f);
  f->entries[3].position = 2100;  // would be deleted by the tidy-up
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  EXPECT_FALSE(ClearEmptyLayersAndVoices(frames, 0, 4096, true, ""));
  EXPECT_EQ(Numbers(f), before);
  EXPECT_NE(f->entries[0].flags & kEntryVoice2Launch, 0u);
}

TEST_F(LayersVoicesTest, RemovingVoice2DeletesVoice2RestsAndUnfreezesStems) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h@100 r/q g4/q@100").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  // The rest becomes a voice-2 rest under c4 (no launch, so the voice-2
  // simplification leaves it to the removal); g4 follows c4 directly.
  f->entries[1].flags |= kEntryVoice2;
  f->entries[1].position = 0;
  f->entries[2].position = 2048;
  const int32_t c4 = f->entries[0].entryNumber;
  const int32_t g4 = f->entries[2].entryNumber;
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  EXPECT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, true, ""));
  EXPECT_EQ(Numbers(f), (std::vector<int32_t>{c4, g4}));
  EXPECT_EQ(f->entries[0].flags & kEntryFreezeStem, 0u);
  EXPECT_EQ(f->entries[1].flags & kEntryFreezeStem, 0u);
}

TEST_F(LayersVoicesTest, MergeV2WhereOKMergesOnlyASingleFittingVoice2Entry) {
  struct Case {
    const char* music;
    bool merged;
    int notes;
  };
  const Case cases[] = {
      {"c4/h {e4/h} g4/h", true, 2},
      {"<c4 d4 e4 f4 g4 a4>/h {<c5 d5 e5 f5 g5 a5>/h} g4/h", true, 12},
      {"<c4 d4 e4 f4 g4 a4 b4>/h {<c5 d5 e5 f5 g5 a5>/h} g4/h", false, 7},
      {"c4/h {e4/q f4/q} g4/h", false, 1},
      {"c4/h {r/h} g4/h", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, c.music).Build();
    LoadedFrame f(0, 1, 1, 0, 0);
    const int before = f->entryCount;
    const EXENTRY voice2 = f->entries[1];
    EXPECT_EQ(MergeV2WhereOK(f.get()), +c.merged);
    EXPECT_EQ(+f->entries[0].noteCount, +c.notes);
    EXPECT_EQ(f->entryCount, c.merged ? before - 1 : before);
    if (c.merged) {
      EXPECT_EQ(f->entries[0].flags & kEntryVoice2Launch, 0u);
      EXPECT_EQ(+f->entries[0].notes[c.notes - 1].displacement, +voice2.notes[voice2.noteCount - 1].displacement);
    }
  }
}

TEST_F(LayersVoicesTest, TwoVoice2EntriesAfterOneLaunchStayUnmerged) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/q f4/q").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  // c4 launches d4 and e4 in voice 2, all at 0 with equal durations.
  f->entries[0].flags |= kEntryVoice2Launch;
  for (int i = 1; i <= 2; ++i) {
    f->entries[i].flags |= kEntryVoice2;
    f->entries[i].position = 0;
  }
  EXPECT_FALSE(MergeV2WhereOK(f.get()));
  EXPECT_EQ(f->entryCount, 4);
  EXPECT_EQ(+f->entries[0].noteCount, 1);
}

TEST_F(LayersVoicesTest, AnyV2PresentAtElldurIgnoresTheLastEntry) {
  struct Case {
    const char* name;
    uint32_t firstFlags;
    uint32_t lastFlags;
    int32_t position;
    bool expected;
  };
  const Case cases[] = {
      {"only the last entry in voice 2", 0, kEntryVoice2, 2100, false},
      {"first entry in voice 2", kEntryVoice2, 0, 100, true},
      {"first entry in voice 2, position at its end", kEntryVoice2, 0, 2048, false},
      {"no voice 2", 0, 0, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h g4/h").Build();
    LoadedFrame f(0, 1, 1, 0, 0);
    f->entries[0].flags |= c.firstFlags;
    f->entries[1].flags |= c.lastFlags;
    EXPECT_EQ(AnyV2PresentAtElldur(f.get(), c.position), +c.expected);
  }
}

TEST_F(LayersVoicesTest, SimplifyV2LaunchesLetsAVoice2RunReplaceItsRest) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "r/h {e4/q f4/q} g4/h").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  const int32_t e4 = f->entries[1].entryNumber;
  const int32_t f4 = f->entries[2].entryNumber;
  ASSERT_TRUE(SimplifyV2Launches(f.get()));
  ASSERT_EQ(f->entryCount, 3);
  EXPECT_EQ(+f->entries[0].entryNumber, e4);
  EXPECT_EQ(+f->entries[1].entryNumber, f4);
  EXPECT_EQ(f->entries[0].flags & kEntryVoice2, 0u);
  EXPECT_EQ(f->entries[1].flags & kEntryVoice2, 0u);
  EXPECT_FALSE(SimplifyV2Launches(nullptr));
}

TEST_F(LayersVoicesTest, HandleV1V2SpecialCaseLengthensTheLaunchingNote) {
  // c4/h launches two quarters and is followed by an off-beat quarter g4:
  // together 3072 EDU, a whole number of beats.
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "a4/e c4/h {e4/q f4/q} g4/q r/e").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  EDTMeasureSpec2014 spec{};
  spec.beatDuration = 1024;
  ASSERT_TRUE(HandleV1V2SpecialCase(f.get(), spec));
  EXPECT_EQ(+f->entries[1].duration, 3072);
  EXPECT_EQ(+f->entries[1].actualDuration, 3072);
  EXPECT_NE(f->entries[4].flags & kEntryVoice2, 0u);

  spec.beatDuration = 0;
  EXPECT_FALSE(HandleV1V2SpecialCase(f.get(), spec));
}

TEST_F(LayersVoicesTest, HandleV1V2SpecialCaseNeedsTwoVoice2Entries) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "a4/e c4/h {e4/h} g4/q r/e").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  EDTMeasureSpec2014 spec{};
  spec.beatDuration = 1024;
  EXPECT_FALSE(HandleV1V2SpecialCase(f.get(), spec));
  EXPECT_EQ(+f->entries[1].duration, 2048);
}

}  // namespace
