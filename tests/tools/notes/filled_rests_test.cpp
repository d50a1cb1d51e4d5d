// The places of the rests Smart Split Point's tidy takes away: which entry
// cut in afterwards takes a rest's number, and the flags that come with it;
// an entry that fills a second rest takes the shapes and articulations
// standing on it.
#include "tools/notes/filled_rests.h"

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/fixture.h>
#include <testkit/record_places.h>
#include <testkit/score_builder.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/fx_records.h"
#include "host/loaded_frame.h"
#include "tools/common/entry_records.h"
#include "tools/common/rest_minimiser.h"

namespace {

using FilledRestsTest = QdTest;

// Inserts at `index` an entry the host has not stored yet, `length` EDU at
// `position` in the voice given: a note, or a rest.
void CutIn(EXTGF2005a& frame, int index, int32_t position, bool note, bool voice2, int32_t length = 1024) {
  ASSERT_TRUE(FX_InsertEXENTRY(&frame, static_cast<int16_t>(index), 1, kVersionCurrent));
  EXENTRY& e = frame.entries[index];
  e = EXENTRY{};
  e.flags = kEntryLegal | (note ? kEntryHasNotes : 0) | (voice2 ? kEntryVoice2 : 0);
  e.duration = static_cast<int16_t>(length);
  e.actualDuration = length;
  e.position = position;
  e.noteCount = note ? 1 : 0;
}

// The measure of 4/4 in the frame tidied: its rests joined to the note
// before them, which leaves the note alone.
void JoinRests(EXTGF2005a& frame) {
  EDTMeasureSpec2014 spec{};
  spec.beats = 4;
  spec.beatDuration = 1024;
  ASSERT_TRUE(MinimizeRests(frame, true, false, false, spec));
  ASSERT_EQ(frame.entryCount, 1);
}

// One measure of 4/4 whose tidy joins its rests to the note before them,
// then an entry cut in: the numbers of the frame's entries once the places
// are given, and the flags of the entry cut in. The first rest whose time
// the entry sounds in gives it its number: one it starts in, or one its
// sound reaches into.
TEST_F(FilledRestsTest, ANoteCutInWhereARestStoodInItsVoiceTakesTheRestsNumberAndFlags) {
  struct Row {
    const char* what;
    const char* music;  // entries 1, 2, 3 ...
    int32_t at;         // where the entry cut in starts
    int32_t length;
    bool note, voice2;
    std::vector<int32_t> numbers;
    uint32_t flags;  // of the entry cut in: what announces records
  } rows[] = {
      {"a note where the half rest stood, with its articulations' flag", "c4/h r/h@200000", 2048, 1024, true,
       false, {1, 2}, kEntryHasArticulations},
      {"the second of two rests", "c4/q r/q r/h", 2048, 1024, true, false, {1, 3}, 0},
      {"a note starting inside the rest", "c4/h r/h@200000", 3072, 1024, true, false, {1, 2},
       kEntryHasArticulations},
      {"a note sounding on into the rest", "c4/h r/h", 1536, 1024, true, false, {1, 2}, 0},
      {"a note over two rests: the first one's", "c4/q r/q r/h@200000", 1024, 3072, true, false, {1, 2}, 0},
      {"a note ending where the rest starts takes nothing", "c4/h r/h", 1024, 1024, true, false, {1, 0}, 0},
      {"a note starting where the rest ends takes nothing", "c4/h r/q r/q", 4096, 1024, true, false, {1, 0}, 0},
      {"a rest there takes nothing", "c4/h r/h@200000", 2048, 1024, false, false, {1, 0}, 0},
      {"a note of voice 2 takes nothing of a voice-1 rest", "c4/h r/h@200000", 2048, 1024, true, true, {1, 0}, 0},
  };
  const EntryRecordKindsHeld held = EntryRecordKindsHeld::Ask();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    LoadedFrame frame(0, 1, 1, 0, 1);
    const LayerFrames frames{frame.get(), nullptr, nullptr, nullptr};
    FilledRests rests;
    rests.Note(frames);
    JoinRests(*frame.get());
    CutIn(*frame.get(), 1, row.at, row.note, row.voice2, row.length);
    rests.GivePlaces(frames, 1, 1, held);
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
  const EntryRecordKindsHeld held = EntryRecordKindsHeld::Ask();
  rests.GivePlaces(frames, 1, 1, held);
  EXPECT_EQ(+frame->entries[1].entryNumber, 0);
  ASSERT_TRUE(FX_DeleteEXENTRY(frame.get(), 0, 1, kVersionCurrent));
  rests.Clear();
  rests.GivePlaces(frames, 1, 1, held);
  EXPECT_EQ(+frame->entries[0].entryNumber, 0);
}

// A note over two rests the tidy took away takes the first one's number, and
// the shapes standing on the second stand on it: their ends name it, its
// marks name them and its flag announces them; the second rest holds no mark
// left. Once the frame is saved (outside an edit, the shapes of the entries
// gone go at once) the shapes stay, as they are assigned to their measures.
TEST_F(FilledRestsTest, ANoteOverTwoRestsTakesTheShapesOfTheSecond) {
  using S = scoredoc::SmartShape;
  testkit::ScoreBuilder()
      .Measures(2)
      .Staff("One")
      .Layer(1, "c4/q r/q r/h | c4/w")
      .SmartShape(S{.number = 1, .type = 15, .entryAttached = true, .start = {1, 1, 1}, .end = {1, 1, 3}})
      .SmartShape(S{.number = 2, .type = 3, .entryAttached = true, .start = {1, 1, 3}, .end = {1, 2, 4}})
      .SmartShape(S{.number = 3, .type = 2, .entryAttached = true, .start = {1, 1, 2}, .end = {1, 1, 3}})
      .Build();
  const std::vector<std::pair<int, int>> assigned = testkit::MeasureAssignments(1);
  LoadedFrame frame(0, 1, 1, 0, 1);
  const LayerFrames frames{frame.get(), nullptr, nullptr, nullptr};
  FilledRests rests;
  rests.Note(frames);
  JoinRests(*frame.get());
  CutIn(*frame.get(), 1, 1024, true, false, 3072);
  rests.GivePlaces(frames, 1, 1, EntryRecordKindsHeld::Ask());
  const EXENTRY filler = frame->entries[1];
  EXPECT_EQ(+filler.entryNumber, 2);
  EXPECT_NE(filler.flags2 & kEntry2HasSmartShapes, 0);
  EXPECT_EQ(testkit::EntryAssignments(2), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(testkit::EntryAssignments(3), std::vector<int>{});
  ASSERT_TRUE(FX_SaveTGF(frame.get(), kVersionCurrent));
  EXPECT_EQ(testkit::ShapePlaces(),
            (std::vector<std::string>{"slur staff 1 layer 1 m1 entry 0 .. staff 1 layer 1 m1 entry 1",
                                      "crescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m2 entry 0",
                                      "decrescendo staff 1 layer 1 m1 entry 1 .. staff 1 layer 1 m1 entry 1"}));
  EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
  EXPECT_EQ(testkit::MeasureAssignments(1), assigned);
}

// An articulation on an entry (by the number loading gives it), placed
// `vOffset` EVPU off where its definition puts it.
struct PlacedArticulation {
  int32_t entry = 0;
  int16_t definition = 0;
  int16_t vOffset = 0;
};

void PutArticulations(std::span<const PlacedArticulation> articulations) {
  std::vector<int32_t> marked;  // the entries given one so far, for their incis
  for (const PlacedArticulation& a : articulations) {
    EDTArticulationAssign assign{};
    assign.definition = a.definition;
    assign.vOffset = a.vOffset;
    const auto inci = static_cast<int16_t>(std::ranges::count(marked, a.entry));
    testkit::PutRecordAs(kTagArticulationAssign, finale_standin::EntryDetailKey(a.entry, inci), assign);
    marked.push_back(a.entry);
  }
}

// The definitions of the articulations under the entry number, in its order.
std::vector<int> DefinitionsUnder(int32_t entry) {
  std::vector<int> definitions;
  for (const EDTArticulationAssign& a : testkit::EntryDetailsAs<EDTArticulationAssign>(kTagArticulationAssign, entry))
    definitions.push_back(a.definition);
  return definitions;
}

// A note cut in where the first of the rests the tidy took away stood takes
// its number, and so its articulations, and the articulations of each rest
// after it that it sounds in, in the order the rests held them: each
// definition once, wherever placed, and none that the rest's flag does not
// show (that one stays under the rest's number, for an entry that comes back
// under it). The flag of the note's entry shows them where it takes any.
TEST_F(FilledRestsTest, ANoteOverRestsTakesTheArticulationsOfEach) {
  struct Row {
    const char* what;
    const char* music;  // entries 1, 2, 3 ...: a note, then rests
    int32_t length;     // of the note cut in at the second quarter
    std::vector<PlacedArticulation> articulations;
    std::vector<int> taken;  // the definitions the note holds, in its order
    bool shown;              // by the flag of its entry
    std::vector<int> left;   // under the numbers of the rests after the first
  } rows[] = {
      {"two rests with one each", "c4/q r/q@200000 r/h@200000", 3072, {{2, 1}, {3, 2}}, {1, 2}, true, {}},
      {"the first without any, the second with one", "c4/q r/q r/h@200000", 3072, {{3, 2}}, {2}, true, {}},
      {"the same on both, placed apart, and another on the second", "c4/q r/q@200000 r/h@200000", 3072,
       {{2, 2}, {3, 2, 24}, {3, 3}}, {2, 3}, true, {}},
      {"three rests", "c4/q r/q@200000 r/q@200000 r/q@200000", 3072, {{2, 1}, {3, 2}, {4, 3}}, {1, 2, 3}, true, {}},
      {"two of three rests: the third keeps its own", "c4/q r/q@200000 r/q@200000 r/q@200000", 2048,
       {{2, 1}, {3, 2}, {4, 3}}, {1, 2}, true, {3}},
      {"the second's not shown", "c4/q r/q@200000 r/h", 3072, {{2, 1}, {3, 2}}, {1}, true, {2}},
      {"only the second's, not shown", "c4/q r/q r/h", 3072, {{3, 2}}, {}, false, {2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("One").Layer(1, row.music).Build();
    PutArticulations(row.articulations);
    LoadedFrame frame(0, 1, 1, 0, 1);
    const LayerFrames frames{frame.get(), nullptr, nullptr, nullptr};
    FilledRests rests;
    rests.Note(frames);
    JoinRests(*frame.get());
    CutIn(*frame.get(), 1, 1024, true, false, row.length);
    rests.GivePlaces(frames, 1, 1, EntryRecordKindsHeld::Ask());
    const EXENTRY filler = frame->entries[1];
    ASSERT_EQ(+filler.entryNumber, 2);
    EXPECT_EQ(DefinitionsUnder(2), row.taken);
    EXPECT_EQ((filler.flags & kEntryHasArticulations) != 0, row.shown);
    std::vector<int> left = DefinitionsUnder(3);
    for (const int definition : DefinitionsUnder(4)) left.push_back(definition);
    EXPECT_EQ(left, row.left);
  }
}

}  // namespace
