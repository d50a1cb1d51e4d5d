// Moving music between layers and tidying layers and voices.
#include "host/layers_voices.h"

#include <finale_standin.h>
#include <testkit/fixture.h>
#include <testkit/score_builder.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/entry_frames.h"
#include "host/fx_calls.h"
#include "host/loaded_frame.h"

namespace {

// These tests load the layers of a staff measure as frames, run the layer and voice-2 functions on
// them and check what the frames hold afterwards. Most build music from text with ScoreBuilder,
// then overwrite positions, durations or flags in the loaded frame to reach shapes the text does
// not give. Entry numbers serve as identity: a kept or moved entry keeps its number, while a
// created rest or an emptied placeholder has number 0. For the tidy-up, the stepwise namespace
// holds a second, plainer implementation, and generated frames go through both and must come out
// the same.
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
  // The numbers are read before the call because the entries in b lose theirs when their music
  // moves.
  const int32_t g = b->entries[1].entryNumber;
  const int32_t aa = b->entries[2].entryNumber;
  const int32_t bb = b->entries[3].entryNumber;

  ASSERT_TRUE(LayerOptimization(a.get(), b.get()));

  // Layer 1 starts with four entries. Its two placeholders, 1024 to 3072, give way to the three
  // entries of layer 2 that fill the same time: 4 - 2 + 3 = 5.
  ASSERT_EQ(a->entryCount, 5);
  EXPECT_EQ(+a->entries[1].entryNumber, g);
  EXPECT_EQ(+a->entries[2].entryNumber, aa);
  EXPECT_EQ(+a->entries[3].entryNumber, bb);
  // The moved entries keep their own times: 1024 for g4, then two eighths of 512 EDU, so b4 starts
  // at 2048.
  EXPECT_EQ(+a->entries[3].position, 2048);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    // The source entries are not deleted from b. Each stays in its slot as a silent placeholder
    // without number, notes or displacement, so the layer still fills its time.
    EXPECT_EQ(+b->entries[i].entryNumber, 0);
    EXPECT_NE(b->entries[i].flags & kEntryPlaceholder, 0u);
    EXPECT_EQ(b->entries[i].flags & kEntryHasNotes, 0u);
    EXPECT_EQ(+b->entries[i].noteCount, 0);
    EXPECT_EQ(+b->entries[i].notes[0].displacement, 0);
  }
  // Nothing is left to move.
  EXPECT_FALSE(LayerOptimization(a.get(), b.get()));
}

// On its own a4 would fit the placeholder of layer 1 at 1024, but g4 sounds together with c4 at 0.
// The move is all or nothing here: one clash leaves both frames as they were.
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

// Layer 1 ends at 2048, where g4 starts in layer 2, so there is no placeholder to replace and the
// entry is added behind c4.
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
  // The skip text lists layers by their digit. "2" protects the two placeholders of layer 2, while
  // "34" names only layers that have no frame here, so layer 2 is emptied as with no skip text.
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
  // By the text e4 starts at 1536, where d4 ends. Moving it to 2048 opens the gap without changing
  // any duration.
  f->entries[2].position = 2048;  // a gap of 512 EDU after d4
  const int32_t e4 = f->entries[2].entryNumber;
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  ASSERT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, ""));

  ASSERT_EQ(f->entryCount, 4);
  const EXENTRY& rest = f->entries[2];
  EXPECT_EQ(+rest.flags, kCreatedRestFlags);
  // Checking the literal value as well pins the constant itself, since the line above would still
  // pass if kCreatedRestFlags changed.
  EXPECT_EQ(+rest.flags, 0x81000000u);
  EXPECT_EQ(+rest.position, 1536);
  EXPECT_EQ(+rest.actualDuration, 512);
  EXPECT_EQ(+rest.duration, 512);
  EXPECT_EQ(+rest.entryNumber, 0);
  EXPECT_EQ(+f->entries[3].entryNumber, e4);
}

// An entry may start up to 3 EDU before the end of the one before it. With c4 ending at 1024, d4
// at 1021 stays and d4 at 1020 is deleted.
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
    // Lengthening d4 by the same amount keeps its end at 2048, so no gap opens before e4 and only
    // the overlap with c4 is tested.
    f->entries[1].actualDuration += c.lag;
    EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};
    ASSERT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, ""));
    // The count is 3 either way, because a deleted d4 is replaced by one rest. The entry number is
    // what tells the two outcomes apart.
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

// The placeholder runs from 1024, the end of c4, to 2048, the start of e4. Deleting it would only
// call for a rest of the same length, so it stays.
TEST_F(LayersVoicesTest, ClearEmptyLayersKeepsAPlaceholderThatExactlyFillsAGap) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q r/q@8000 e4/h").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  const std::vector<int32_t> before = Numbers(f);
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};
  ASSERT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, ""));
  EXPECT_EQ(Numbers(f), before);
}

TEST_F(LayersVoicesTest, ClearEmptyLayersSimplifiesVoice2TwiceEvenInASkippedLayer) {
  // Rest A launches B, but C does not start where A ends, so A stays in the
  // first simplification; rest C gives way to its voice-2 run D, which starts
  // where A ends, so the second one lets B take A's place.
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "r/q r/q r/q r/q c4/q").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  struct Shape {
    int32_t position;
    int32_t duration;
    uint32_t flags;
  };
  // C starts at 1000 instead of 1024, which blocks the first pass for A. Once D, at 1024, has
  // taken the place of C, the run B ends exactly where the next entry starts.
  const Shape shapes[] = {{0, 1024, kEntryVoice2Launch},
                          {0, 1024, kEntryVoice2},
                          {1000, 1048, kEntryVoice2Launch},
                          {1024, 1024, kEntryVoice2},
                          {2048, 1024, kEntryHasNotes}};
  for (int i = 0; i < 5; ++i) {
    f->entries[i].position = shapes[i].position;
    f->entries[i].actualDuration = shapes[i].duration;
    f->entries[i].duration = static_cast<int16_t>(shapes[i].duration);  // as long as written: no tuplet
    f->entries[i].flags = shapes[i].flags;
  }
  const std::vector<int32_t> numbers = Numbers(f);
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  // Skipping layer 1 switches off its tidy-up, so the changes checked below can come only from the
  // two simplifications, which ignore the skip text.
  EXPECT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, false, "1"));

  EXPECT_EQ(Numbers(f), (std::vector<int32_t>{numbers[1], numbers[3], numbers[4]}));
  EXPECT_EQ(f->entries[0].flags & kEntryVoice2, 0u);
  EXPECT_EQ(f->entries[1].flags & kEntryVoice2, 0u);
}

TEST_F(LayersVoicesTest, RemovingVoice2StopsAtAVoice2NoteBeforeAnyDeletion) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h {e4/q f4/q} g4/q r/q@8000").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  const std::vector<int32_t> before = Numbers(f);
  f->entries[3].position = 2100;  // would be deleted by the tidy-up
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  EXPECT_FALSE(ClearEmptyLayersAndVoices(frames, 0, 4096, true, ""));
  EXPECT_EQ(Numbers(f), before);
  // The launch flag on c4 shows that the search for voice-2 notes comes before any flag is
  // cleared, not just before the first deletion.
  EXPECT_NE(f->entries[0].flags & kEntryVoice2Launch, 0u);
}

TEST_F(LayersVoicesTest, RemovingVoice2DeletesVoice2RestsAndUnfreezesStems) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/h@100 r/q g4/q@100").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  // The rest becomes a voice-2 rest under c4 (no launch, so the voice-2
  // simplification leaves it to the removal); g4 follows c4 directly.
  f->entries[1].flags |= kEntryVoice2;
  f->entries[1].position = 0;
  // The text puts g4 at 3072. At 2048 it touches the end of c4, so the tidy-up has no gap to fill
  // and only the two notes remain.
  f->entries[2].position = 2048;
  const int32_t c4 = f->entries[0].entryNumber;
  const int32_t g4 = f->entries[2].entryNumber;
  EXTGF2005a* frames[4] = {f.get(), nullptr, nullptr, nullptr};

  EXPECT_TRUE(ClearEmptyLayersAndVoices(frames, 0, 4096, true, ""));
  EXPECT_EQ(Numbers(f), (std::vector<int32_t>{c4, g4}));
  // Stems are unfrozen only in a layer where the removal has deleted a voice-2 entry, as the rest
  // here.
  EXPECT_EQ(f->entries[0].flags & kEntryFreezeStem, 0u);
  EXPECT_EQ(f->entries[1].flags & kEntryFreezeStem, 0u);
}

// The tidy-up of the layers done step by step, one walk at a time, as the
// musical rule reads: the frames the tidy-up leaves are held against it.
namespace stepwise {

constexpr uint32_t kVoice2Bits = kEntryVoice2Launch | kEntryVoice2;

bool IsPlaceholder(const EXENTRY& e) { return (e.flags & kEntryPlaceholder) != 0; }
// The sum is taken in 64 bits, so a large position plus a duration cannot overflow.
int64_t EndOf(const EXENTRY& e) { return static_cast<int64_t>(e.position) + e.actualDuration; }
bool DeleteOne(EXTGF2005a* frame, int index) { return FX_DeleteEXENTRY_PreservingEnharmonics(frame, index, 1); }

// Gives the start of the next entry after k that is not a placeholder, or kNoPosition if none
// follows. Placeholders between are passed over, so a placeholder is measured against real music
// and not against its neighbour.
int32_t NextOrdinaryPosition(const EXTGF2005a* frame, int k) {
  for (int i = k + 1; i < frame->entryCount; ++i)
    if (!IsPlaceholder(frame->entries[i])) return frame->entries[i].position;
  return kNoPosition;
}

// Stops at the first entry at or past end. An entry that starts exactly at end therefore does not
// count as music before it.
bool OrdinaryBeforeEnd(const EXTGF2005a* frame, int k, int32_t end) {
  for (int i = k + 1; i < frame->entryCount && frame->entries[i].position < end; ++i)
    if (!IsPlaceholder(frame->entries[i])) return true;
  return false;
}

// Works in two walks so that a refusal changes nothing: the first returns false if any voice-2
// entry has notes, and only then does the second clear launches and delete. The flag deleted is
// only ever set to true, so the caller must start it as false.
bool RemoveVoice2(EXTGF2005a* frame, bool& deleted) {
  for (int i = 0; i < frame->entryCount; ++i)
    if ((frame->entries[i].flags & kEntryVoice2) != 0 && (frame->entries[i].flags & kEntryHasNotes) != 0)
      return false;
  for (int i = 0; i < frame->entryCount;) {
    EXENTRY& e = frame->entries[i];
    e.flags &= ~kEntryVoice2Launch;
    if ((e.flags & kEntryVoice2) != 0 && DeleteOne(frame, i)) {
      deleted = true;
      // The entry behind the deleted one has moved into slot i, so i must not advance or that
      // entry would be missed. A failed deletion falls through to the increment, which keeps the
      // loop from hanging.
      continue;
    }
    ++i;
  }
  return true;
}

// Walks the layer once with cursor at the end of the music accepted so far, deletes what overlaps
// it and fills what leaves a gap. Returns false when an entry in the range follows a voice-2 entry
// that lies before the range.
bool TidyLayer(EXTGF2005a* frame, int32_t start, int32_t end, bool voice2Deleted) {
  bool voice2AtEnd = false;
  for (int i = 0; i < frame->entryCount; ++i) {
    // Only the first entry at or past the end decides whether the range ends inside a voice-2 run.
    if (frame->entries[i].position >= end) {
      voice2AtEnd = (frame->entries[i].flags & kEntryVoice2) != 0;
      break;
    }
  }
  int64_t cursor = 0;
  bool keptForVoice2 = false;
  bool previousInVoice2 = false;
  int k = 0;
  while (k < frame->entryCount) {
    EXENTRY& e = frame->entries[k];
    // Entries outside the range are left alone but still move the cursor, so an entry from 0 to
    // 1024 counts against one that starts at 512 in a range from 512. With no entry before the
    // range the cursor is 0, and a gap is filled from there.
    if (e.position < start || e.position >= end) {
      if (e.position < start) previousInVoice2 = (e.flags & kVoice2Bits) != 0;
      cursor = EndOf(e);
      ++k;
      continue;
    }
    if (previousInVoice2) return false;
    // An entry that starts later than the cursor also stays, as the gap before it is filled
    // further down.
    bool stays = !IsPlaceholder(e) && e.position >= cursor - 3;
    if (!stays) {
      const int32_t next = NextOrdinaryPosition(frame, k);
      // A placeholder stays only if it starts at the cursor and ends by the next music. With the
      // cursor at 1024, one from 1024 to 2048 stays if music follows at 2048 and goes if it
      // follows at 1536.
      stays = cursor < next && e.position == cursor && EndOf(e) <= next;
      // When the range ends in a voice-2 run, an entry with no ordinary music after it in the
      // range is kept in spite of the rules above. From then on keptForVoice2 stays set, and the
      // voice-2 flags of later entries are no longer cleared.
      if (!stays && voice2AtEnd && !OrdinaryBeforeEnd(frame, k, end)) {
        stays = true;
        keptForVoice2 = true;
      }
    }
    if (!stays) {
      // After a deletion k already points at the next entry. If the deletion fails, the walk steps
      // over the entry without moving the cursor.
      if (!DeleteOne(frame, k)) ++k;
      continue;
    }
    EXENTRY& kept = frame->entries[k];
    if (!keptForVoice2) {
      // Entries kept by the normal rules follow one another in time, so they need neither a launch
      // nor a second voice.
      kept.flags &= ~kVoice2Bits;
    } else if (k >= 1 && (kept.flags & kEntryVoice2) != 0 && (frame->entries[k - 1].flags & kVoice2Bits) == 0) {
      // A voice-2 entry needs a launch before it. If the entry in front carries neither voice-2
      // flag, it becomes the launching one.
      frame->entries[k - 1].flags |= kEntryVoice2Launch;
    }
    if (voice2Deleted) kept.flags &= ~kEntryFreezeStem;
    if (cursor >= kept.position) {
      // An entry that lasts nothing counts as 1 EDU. One at 1024 sets the cursor to 1025, so music
      // that starts at 1024 still passes within the tolerance of 3, but a placeholder at 1024 no
      // longer starts at the cursor.
      cursor = EndOf(kept) + (kept.actualDuration == 0 ? 1 : 0);
      ++k;
      continue;
    }
    // The end of the gap is saved before the insertion, because slot k holds the new rest
    // afterwards and kept no longer names the same entry.
    const int32_t gapEnd = kept.position;
    if (!FX_InsertEXENTRY(frame, static_cast<int16_t>(k), 1, kVersionCurrent)) {
      // If no slot can be inserted, the gap remains and the walk goes on from the end of the kept
      // entry.
      cursor = EndOf(frame->entries[k]);
      ++k;
      continue;
    }
    EXENTRY& rest = frame->entries[k];
    rest.entryNumber = 0;
    rest.flags = kCreatedRestFlags;
    rest.position = static_cast<int32_t>(cursor);
    rest.actualDuration = static_cast<int32_t>(gapEnd - cursor);
    rest.duration = static_cast<int16_t>(rest.actualDuration);
    // The kept entry now sits in slot k + 1. The next turn visits it again with the cursor at its
    // start, finds no gap and moves past it, so one gap gets one rest.
    cursor = gapEnd;
    ++k;
  }
  return true;
}

bool ClearEmptyLayersAndVoices(EXTGF2005a* frames[4], int32_t start, int32_t end, bool removeVoice2,
                               const std::string& skip) {
  bool firstPass = false;
  // The call stands before the || so that it runs for each layer, even after an earlier one has
  // returned true.
  for (int layer = 0; layer < 4; ++layer) firstPass = SimplifyV2Launches(frames[layer]) || firstPass;
  for (int layer = 0; layer < 4; ++layer) {
    EXTGF2005a* frame = frames[layer];
    if (frame == nullptr || skip.find(static_cast<char>('1' + layer)) != std::string::npos) continue;
    bool voice2Deleted = false;
    // Stopping returns whether the first simplification changed anything, not plain false. Layers
    // tidied before this one keep their changes, and the second simplification does not run.
    if (removeVoice2 && !RemoveVoice2(frame, voice2Deleted)) return firstPass;
    bool onlyPlaceholders = true;
    // The whole layer is looked at, whatever the range, and after voice-2 rests have been removed.
    // A layer left with no entries also counts as only placeholders.
    for (int i = 0; i < frame->entryCount; ++i) onlyPlaceholders = onlyPlaceholders && IsPlaceholder(frame->entries[i]);
    if (onlyPlaceholders) {
      frame->entryCount = 0;
      continue;
    }
    if (!TidyLayer(frame, start, end, voice2Deleted)) return firstPass;
  }
  // The tidy-up and the first pass can make a run fit that did not fit before, so the launches are
  // simplified again, in skipped layers too. The result does not affect the return value.
  for (int layer = 0; layer < 4; ++layer) SimplifyV2Launches(frames[layer]);
  return true;
}

}  // namespace stepwise

// Generated staff measures: four layers of up to seven entries each, notes,
// rests and placeholders in both voices, launches, frozen stems, entries that
// overlap, leave gaps or last nothing, some starting before or after the
// range. Every measure is tidied under every range, skip text and voice-2
// choice, once by ClearEmptyLayersAndVoices and once step by step, on two
// loads of the same frames.
TEST_F(LayersVoicesTest, ClearEmptyLayersLeavesWhatTheStepwiseTidyUpLeaves) {
  constexpr int kMeasures = 90;
  // A fixed seed with a plain remainder gives the same measures on each run, so a failure can be
  // repeated from the measure number in its trace.
  std::mt19937 random(20261215u);
  const auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  testkit::ScoreBuilder().Measures(kMeasures).Staff("Piano").Build();

  // Per measure and layer the fields written over the loaded entries.
  struct Shape {
    int32_t position;
    int32_t actualDuration;
    uint32_t flags;
  };
  std::vector<std::array<std::vector<Shape>, 4>> shapes(kMeasures);
  constexpr int32_t kDurations[] = {0, 256, 512, 512, 1024, 1024, 2048};
  // Repeated values weigh the choice: four in ten entries follow directly. Shifts of -2 and -3 lie
  // within the tolerated overlap, -4 and -40 beyond it, and the positive ones leave gaps.
  constexpr int32_t kShifts[] = {0, 0, 0, 0, -2, -3, -4, -40, 100, 512};
  for (int m = 0; m < kMeasures; ++m) {
    for (int layer = 0; layer < 4; ++layer) {
      const auto count = pick(8);
      std::vector<EXENTRY> cell;
      std::vector<Shape>& shape = shapes[static_cast<size_t>(m)][static_cast<size_t>(layer)];
      int32_t at = static_cast<int32_t>(pick(3)) * 256 - 256;  // some layers start before the measure's range
      for (uint32_t i = 0; i < count; ++i) {
        const bool note = pick(5) < 3;
        // The length of 1024 is a filler. Position, both durations and flags are overwritten after
        // loading, so only the notes and the entry count come from this cell.
        cell.push_back(note ? finale_standin::MakeEntry(1024, {finale_standin::MakeNote(static_cast<int16_t>(pick(9)))})
                            : finale_standin::MakeRest(1024));
        uint32_t flags = note ? kEntryHasNotes : 0;
        if (pick(10) < 4) flags |= kEntryPlaceholder;
        if (pick(10) < 2) flags |= kEntryVoice2;
        if (pick(10) < 2) flags |= kEntryVoice2Launch;
        if (pick(10) < 2) flags |= kEntryFreezeStem;
        at += kShifts[pick(std::size(kShifts))];
        const int32_t duration = kDurations[pick(std::size(kDurations))];
        shape.push_back({at, duration, flags});
        at += duration;
      }
      finale_standin::SetCell(1, static_cast<int16_t>(m + 1), static_cast<int16_t>(layer), cell);
    }
  }

  struct Range {
    int32_t start;
    int32_t end;
  };
  // The third range is open at its end, and the last one is empty, so no entry lies inside it and
  // only the steps that ignore the range can change a frame.
  const Range ranges[] = {{0, 4096}, {512, 3072}, {0, kNoPosition}, {1024, 1024}};
  // The comma in "3,4" shows that characters other than layer digits are passed over.
  const char* const skips[] = {"", "2", "3,4", "1234"};
  int stopped = 0;
  int emptied = 0;
  int restsMade = 0;
  for (int m = 1; m <= kMeasures; ++m) {
    for (const Range& range : ranges) {
      for (const char* skip : skips) {
        for (const bool removeVoice2 : {false, true}) {
          SCOPED_TRACE(testing::Message() << "measure " << m << ", range " << range.start << "-" << range.end
                                          << ", skip \"" << skip << "\", remove voice 2 " << removeVoice2);
          std::array<std::unique_ptr<LoadedFrame>, 4> tidied;
          std::array<std::unique_ptr<LoadedFrame>, 4> stepped;
          EXTGF2005a* tidiedFrames[4];
          EXTGF2005a* steppedFrames[4];
          for (int layer = 0; layer < 4; ++layer) {
            tidied[layer] = std::make_unique<LoadedFrame>(0, 1, m, layer, 0);
            // Each version changes its frames in place, so each needs its own load.
            stepped[layer] = std::make_unique<LoadedFrame>(0, 1, m, layer, 0);
            tidiedFrames[layer] = tidied[layer]->get();
            steppedFrames[layer] = stepped[layer]->get();
            ASSERT_NE(tidiedFrames[layer], nullptr);
            const std::vector<Shape>& shape = shapes[static_cast<size_t>(m - 1)][static_cast<size_t>(layer)];
            // The shapes are written by index, so the loaded frame must hold exactly as many
            // entries as the shape.
            ASSERT_EQ(tidiedFrames[layer]->entryCount, static_cast<int>(shape.size()));
            for (EXTGF2005a* frame : {tidiedFrames[layer], steppedFrames[layer]}) {
              for (size_t i = 0; i < shape.size(); ++i) {
                frame->entries[i].position = shape[i].position;
                frame->entries[i].actualDuration = shape[i].actualDuration;
                frame->entries[i].duration = static_cast<int16_t>(shape[i].actualDuration);
                frame->entries[i].flags = shape[i].flags;
              }
            }
          }
          const bool expected =
              stepwise::ClearEmptyLayersAndVoices(steppedFrames, range.start, range.end, removeVoice2, skip);
          EXPECT_EQ(ClearEmptyLayersAndVoices(tidiedFrames, range.start, range.end, removeVoice2, skip), expected);
          for (int layer = 0; layer < 4; ++layer) {
            SCOPED_TRACE(testing::Message() << "layer " << layer + 1);
            const EXTGF2005a& got = *tidiedFrames[layer];
            const EXTGF2005a& want = *steppedFrames[layer];
            ASSERT_EQ(got.entryCount, want.entryCount);
            for (int i = 0; i < want.entryCount; ++i) {
              SCOPED_TRACE(testing::Message() << "entry " << i);
              EXPECT_EQ(+got.entries[i].position, +want.entries[i].position);
              EXPECT_EQ(+got.entries[i].actualDuration, +want.entries[i].actualDuration);
              EXPECT_EQ(+got.entries[i].flags, +want.entries[i].flags);
              // The byte comparison covers the whole entry, notes included. The three checks above
              // it only make a failure easier to read.
              EXPECT_EQ(std::memcmp(&got.entries[i], &want.entries[i], sizeof(EXENTRY)), 0);
              if (want.entries[i].entryNumber == 0 && want.entries[i].flags == kCreatedRestFlags) ++restsMade;
            }
            // A layer generated without entries is not counted, as nothing was emptied there.
            if (want.entryCount == 0 && shapes[static_cast<size_t>(m - 1)][static_cast<size_t>(layer)].size() > 0)
              ++emptied;
          }
          if (!expected) ++stopped;
        }
      }
    }
  }
  // The measures reach every way the tidy-up can end.
  EXPECT_GT(stopped, 0);
  EXPECT_GT(emptied, 0);
  EXPECT_GT(restsMade, 0);
}

TEST_F(LayersVoicesTest, MergeV2WhereOKMergesOnlyASingleFittingVoice2Entry) {
  struct Case {
    const char* music;
    bool merged;
    int notes;
  };
  // A merged chord may reach twelve notes: 6 + 6 merges, 7 + 6 = 13 does not. A run of two entries
  // or a voice-2 rest also stays as it is.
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
    // This is a copy, because a merge deletes the voice-2 entry and another one takes slot 1.
    const EXENTRY voice2 = f->entries[1];
    EXPECT_EQ(MergeV2WhereOK(f.get()), +c.merged);
    EXPECT_EQ(+f->entries[0].noteCount, +c.notes);
    EXPECT_EQ(f->entryCount, c.merged ? before - 1 : before);
    if (c.merged) {
      EXPECT_EQ(f->entries[0].flags & kEntryVoice2Launch, 0u);
      // The last note of the merged chord must be the last one of voice 2, which shows that its
      // notes were carried over and not just counted.
      EXPECT_EQ(+f->entries[0].notes[c.notes - 1].displacement, +voice2.notes[voice2.noteCount - 1].displacement);
    }
  }
}

TEST_F(LayersVoicesTest, TwoVoice2EntriesAfterOneLaunchStayUnmerged) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "c4/q d4/q e4/q f4/q").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  // c4 launches d4 and e4 in voice 2, all at 0 with equal durations.
  f->entries[0].flags |= kEntryVoice2Launch;
  // Each of the two alone would match c4 in start and length, so only their number can prevent the
  // merge.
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
  // An entry covers its start but not its end: the first one, from 0 to 2048, is found at 100 but
  // not at 2048. At 2100 the last entry lies in voice 2, yet the answer is false.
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
  // The two quarters fill the 2048 EDU of the half rest, so the rest goes, the count drops from 4
  // to 3 and the run becomes ordinary voice-1 music.
  ASSERT_TRUE(SimplifyV2Launches(f.get()));
  ASSERT_EQ(f->entryCount, 3);
  EXPECT_EQ(+f->entries[0].entryNumber, e4);
  EXPECT_EQ(+f->entries[1].entryNumber, f4);
  EXPECT_EQ(f->entries[0].flags & kEntryVoice2, 0u);
  EXPECT_EQ(f->entries[1].flags & kEntryVoice2, 0u);
  EXPECT_FALSE(SimplifyV2Launches(nullptr));
}

// A voice-2 run takes its rest's place only where it fits there: it ends by
// the rest's end, and the rest starts no tuplet and lies in none that plays it
// faster or slower than written (one in the time of itself does not).
// Elsewhere the rest keeps its run and nothing changes.
TEST_F(LayersVoicesTest, SimplifyV2LaunchesLetsARunReplaceItsRestOnlyWhereItFits) {
  // In the first row the run lasts 512 + 512 = 1024, as long as its quarter rest. In the second,
  // three eighths in the time of two also make 1024. The half note lasts 2048 and is too long.
  struct Row {
    const char* what;
    std::string music;
    std::string after;  // the same music: nothing changes
  } rows[] = {
      {"a run as long as its rest", "c4/q r/q {e4/e f4/e} g4/h", "c4/q e4/e f4/e g4/h"},
      {"a run with a triplet of its own", "c4/q r/q {3:2(e4/e f4/e g4/e)} a4/h", "c4/q 3:2(e4/e f4/e g4/e) a4/h"},
      {"a rest in two quarters in the time of two", "2:2(c4/q r/q {e4/e f4/e}) r/h", "2:2(c4/q e4/e f4/e) r/h"},
      {"a run longer than its rest", "c4/q r/q {e4/h} g4/q a4/q", "c4/q r/q {e4/h} g4/q a4/q"},
      {"a rest that starts a triplet", "3:2(r/q {e4/e f4/e} g4/q a4/q) r/h", "3:2(r/q {e4/e f4/e} g4/q a4/q) r/h"},
      {"a rest in a triplet", "3:2(c4/q r/q {e4/e} g4/q) r/h", "3:2(c4/q r/q {e4/e} g4/q) r/h"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, row.music).Build();
    LoadedFrame f(0, 1, 1, 0, 0);
    EXPECT_EQ(SimplifyV2Launches(f.get()), row.after != row.music);
    // The frame is saved first because MusicOf is given only staff and measure numbers, not the
    // frame.
    ASSERT_TRUE(FX_SaveTGF(f.get(), kVersionCurrent));
    EXPECT_EQ(testkit::MusicOf(1, 1), row.after);
  }
}

TEST_F(LayersVoicesTest, HandleV1V2SpecialCaseLengthensTheLaunchingNote) {
  // c4/h launches two quarters and is followed by an off-beat quarter g4:
  // together 3072 EDU, a whole number of beats.
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "a4/e c4/h {e4/q f4/q} g4/q r/e").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  EDTMeasureSpec2014 spec{};
  spec.beatDuration = 1024;
  // The sum is 2048 + 1024 = 3072, three beats of 1024. The note c4 takes the whole length, and g4
  // joins the voice-2 run beneath it.
  ASSERT_TRUE(HandleV1V2SpecialCase(f.get(), spec));
  EXPECT_EQ(+f->entries[1].duration, 3072);
  EXPECT_EQ(+f->entries[1].actualDuration, 3072);
  EXPECT_NE(f->entries[4].flags & kEntryVoice2, 0u);

  spec.beatDuration = 0;
  EXPECT_FALSE(HandleV1V2SpecialCase(f.get(), spec));
}

// Where the caller tells which entries a tuplet governs, a launching note or
// follower that one governs is left alone.
TEST_F(LayersVoicesTest, HandleV1V2SpecialCaseLeavesTheNotesOfTuplets) {
  // The vector has one number per entry, in frame order, and 0 means that no tuplet governs the
  // entry. A tuplet that covers only the voice-2 run does not matter, since neither c4 nor g4 lies
  // in it.
  struct Row {
    const char* what;
    std::vector<int> tuplets;  // a4 c4 e4 f4 g4 r
    bool changes;
  } rows[] = {
      {"no tuplet", {0, 0, 0, 0, 0, 0}, true},
      {"the launching note in one", {0, 1, 0, 0, 0, 0}, false},
      {"the follower in one", {0, 0, 0, 0, 17, 17}, false},
      {"the voice-2 run in one of its own", {0, 0, 33, 33, 0, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "a4/e c4/h {e4/q f4/q} g4/q r/e").Build();
    LoadedFrame f(0, 1, 1, 0, 0);
    EDTMeasureSpec2014 spec{};
    spec.beatDuration = 1024;
    EXPECT_EQ(HandleV1V2SpecialCase(f.get(), spec, &row.tuplets), row.changes);
    EXPECT_EQ(+f->entries[1].duration, row.changes ? 3072 : 2048);
    EXPECT_EQ((f->entries[4].flags & kEntryVoice2) != 0, row.changes);
  }
}

// In a 33/4 measure the note and its off-beat follower would make 32768 EDU,
// a plain value no entry holds: the note stays as it is.
TEST_F(LayersVoicesTest, HandleV1V2SpecialCaseLeavesASumLongerThanAnEntryHolds) {
  testkit::ScoreBuilder()
      .Measures(1, "33/4")
      .Staff("Piano")
      .Layer(1, "a4/e c4/31744 {e4/15872 f4/15872} g4/q r/e")
      .Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  EDTMeasureSpec2014 spec{};
  spec.beatDuration = 1024;
  // The sum of 31744 + 1024 is 32 whole beats, so the beat rule alone would allow the change. The
  // limit of a 16-bit duration, 32767, is what stops it.
  EXPECT_FALSE(HandleV1V2SpecialCase(f.get(), spec));
  EXPECT_EQ(+f->entries[1].duration, 31744);
  EXPECT_EQ(f->entries[4].flags & kEntryVoice2, 0u);
}

// Lengths and beat match the case that succeeds, but one half note stands in voice 2 instead of
// two quarters, and that alone makes the call refuse.
TEST_F(LayersVoicesTest, HandleV1V2SpecialCaseNeedsTwoVoice2Entries) {
  testkit::ScoreBuilder().Measures(1).Staff("Piano").Layer(1, "a4/e c4/h {e4/h} g4/q r/e").Build();
  LoadedFrame f(0, 1, 1, 0, 0);
  EDTMeasureSpec2014 spec{};
  spec.beatDuration = 1024;
  EXPECT_FALSE(HandleV1V2SpecialCase(f.get(), spec));
  EXPECT_EQ(+f->entries[1].duration, 2048);
}

}  // namespace
