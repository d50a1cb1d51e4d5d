// Analyze: which voice movements are parallels (a table of two-staff
// passages), what a finding writes (glissandi with their assignments, the
// flags, the noteheads) from the menu, the frames saved as they were loaded,
// and the refusal of more than 40 staves.
#include "tools/notes/analyze.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/record_places.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>
#include <win_standin.h>

#include <cstdint>
#include <ios>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "menu_driver.h"
#include "replaced_export.h"

namespace {

namespace fs = finale_standin;


TEST(AnalyzeIntervals, StepsApartNameTheirInterval) {
  const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {4, 5}, {-4, 5}, {6, 7}, {7, 8}, {14, 8}, {11, 5}};
  for (const auto& [steps, interval] : cases) {
    SCOPED_TRACE(steps);
    EXPECT_EQ(IntervalNumber(steps), interval);
  }
}

// Shape numbers 1, 2 ... up to the first missing.
int ShapeCount() {
  int count = 0;
  while (testkit::ShapeRecord(count + 1)) ++count;
  return count;
}

class AnalyzeTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  static void Build(const std::string& upper, const std::string& lower) {
    testkit::ScoreBuilder().Measures(2).Staff("Soprano").Layer(1, upper).Staff("Bass").Layer(1, lower).Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 2);
  }
  void Run(const RowValues& change = {}) {
    RowValues values = {{"intervals", "1,2,5,8"}, {"hidden", 0},         {"voicesApart", 0}, {"layersApart", 1},
                        {"dropDuplicates", 1},     {"skipHidden", 1},     {"noteheads", 1}};
    values.insert(values.end(), change.begin(), change.end());
    ASSERT_EQ(RunTool(run_, AnalyzeOptionRows(), values, StartFrom::AsTheyStand), 1);
  }
};

TEST_F(AnalyzeTest, FromTheMenuParallelFifthsGetAGlissandoInEachVoice) {
  Build("g4/h a4/h | r/w", "c4/h d4/h | r/w");
  StartPluginIn(fs::Language::English);
  ASSERT_TRUE(ChooseMenuItem(u"QD &Analyze..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");

  ASSERT_EQ(ShapeCount(), 2);
  const std::vector<EXENTRY> upper = fs::GetCell(1, 1, 0);
  const std::vector<EXENTRY> lower = fs::GetCell(2, 1, 0);
  const std::pair<int, const std::vector<EXENTRY>*> voices[] = {{1, &upper}, {2, &lower}};
  for (int number : {1, 2}) {
    SCOPED_TRACE(number);
    const auto shape = testkit::ShapeRecord(number);
    const auto& [staff, cell] = voices[number - 1];
    EXPECT_EQ(+shape->type, 26);
    EXPECT_EQ(+shape->flags, 0x8201);
    EXPECT_EQ(+shape->flags2, 0x4000);
    EXPECT_EQ(+shape->word80, 3);
    EXPECT_EQ(+shape->start.endPoint.staff, staff);
    EXPECT_EQ(+shape->start.endPoint.position, +(*cell)[0].entryNumber);
    EXPECT_EQ(+shape->end.endPoint.position, +(*cell)[1].entryNumber);
    EXPECT_EQ(+shape->startNoteID, +(*cell)[0].notes[0].noteID);
    EXPECT_EQ(+shape->endNoteID, +(*cell)[1].notes[0].noteID);
    // The record byte by byte: every byte not named here is 0.
    const auto bytes = fs::GetRecord(kTagSmartShape, fs::OtherKey(static_cast<uint16_t>(number)));
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size(), 92u);
    std::vector<uint8_t> expected(92, 0);
    const auto word = [&](size_t at, int value) {
      expected[at] = static_cast<uint8_t>(value & 0xFF);
      expected[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    word(0, 26);
    word(2, 0x8201);
    word(4, 0x4000);
    word(6, staff);
    word(8, 1);
    word(10, (*cell)[0].entryNumber);
    word(28, 0x4000);
    word(36, staff);
    word(38, 1);
    word(40, (*cell)[1].entryNumber);
    word(58, 0x4000);
    word(74, 0x4000);
    word(76, (*cell)[0].notes[0].noteID);
    word(78, (*cell)[1].notes[0].noteID);
    word(80, 3);
    EXPECT_EQ(*bytes, expected);
    for (const EXENTRY& entry : *cell) {
      EXPECT_EQ(testkit::EntryAssignments(entry.entryNumber), std::vector<int>{number});
      EXPECT_NE(entry.flags2 & kEntry2HasSmartShapes, 0);
      const auto head = testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber);
      ASSERT_TRUE(head.has_value());
      EXPECT_EQ(+head->character, 226u);
    }
  }
  EXPECT_EQ(testkit::MeasureAssignments(1).size(), 2u);
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  EXPECT_NE(spec.flags12 & kMeasureHasSmartShapes, 0);
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Analyze"});
  ASSERT_TRUE(fs::Undo());
  EXPECT_EQ(ShapeCount(), 0);
}

TEST_F(AnalyzeTest, OnlyParallelMovementsOfTheWantedIntervalsAreFindings) {
  struct Case {
    const char* name;
    std::string upper;
    std::string lower;
    RowValues change;
    int glissandi;
  };
  const RowValues hidden = {{"hidden", 1}};
  const Case cases[] = {
      {"parallel fifths", "g4/h a4/h", "c4/h d4/h", RowValues{}, 2},
      {"fifths in contrary motion", "g4/h d5/h", "c4/h g3/h", RowValues{}, 0},
      {"parallel thirds are not wanted", "e4/h f4/h", "c4/h d4/h", RowValues{}, 0},
      {"hidden fifth, the upper voice leaping", "e4/h a4/h", "c4/h d4/h", hidden, 2},
      {"hidden fifth unless asked for", "e4/h a4/h", "c4/h d4/h", RowValues{}, 0},
      {"hidden fifth, the upper voice stepping", "a4/h b4/h", "c4/h e4/h", hidden, 0},
      {"octaves, 7 steps apart", "c5/h d5/h", "c4/h d4/h", RowValues{}, 2},
      {"octaves, 14 steps apart", "c6/h d6/h", "c4/h d4/h", RowValues{}, 2},
      {"only fifths wanted: octaves pass", "c5/h d5/h", "c4/h d4/h", RowValues{{"intervals", "5"}},
       0},
      {"only fifths wanted: fifths found", "g4/h a4/h", "c4/h d4/h", RowValues{{"intervals", "5"}},
       2},
      {"a repeated note does not move", "g4/h a4/h", "c4/h c4/h", RowValues{}, 0},
      // The chord gives the upper staff a second column; where a step holds
      // one note that column is empty, not the measure's first note again
      // (which would make a fifth C4-F3 going on to E4-A3).
      {"a column a step does not fill is no voice", "e4/q <c4 g4>/q b4/q r/q", "c3/q f3/q a3/q r/q",
       RowValues{{"intervals", "5"}}, 0},
      {"across the bar line", "r/h g4/h | a4/w", "r/h c4/h | d4/w", RowValues{}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool twoMeasures = c.upper.find('|') != std::string::npos;
    Build(c.upper + (twoMeasures ? "" : " | r/w"), c.lower + (twoMeasures ? "" : " | r/w"));
    Run(c.change);
    EXPECT_EQ(ShapeCount(), c.glissandi);
  }
}

TEST_F(AnalyzeTest, WithoutTheNoteheadOptionOnlyTheLinesMark) {
  Build("g4/h a4/h | r/w", "c4/h d4/h | r/w");
  Run({{"noteheads", 0}});
  EXPECT_EQ(ShapeCount(), 2);
  for (const EXENTRY& entry : fs::GetCell(1, 1, 0))
    EXPECT_FALSE(testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber).has_value());
}

TEST_F(AnalyzeTest, HostsWithoutSmartShapesGetTheNoteheadsOnly) {
  Build("g4/h a4/h | r/w", "c4/h d4/h | r/w");
  Host.FinaleVersion = 1999;
  Run({{"noteheads", 0}});
  EXPECT_EQ(ShapeCount(), 0);
  for (int16_t staff : {1, 2})
    for (const EXENTRY& entry : fs::GetCell(staff, 1, 0)) {
      const auto head = testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber);
      ASSERT_TRUE(head.has_value());
      EXPECT_EQ(+head->character, 226u);
      EXPECT_EQ(entry.flags2 & kEntry2HasSmartShapes, 0);
    }
}

TEST_F(AnalyzeTest, FramesAreSavedWithThePositionsTheyWereLoadedWith) {
  // Grace notes before the second notes: the time-step table moves those
  // notes just after the grace notes, the saved frames must not.
  Build("g4/h b4/e a4/h | r/w", "c4/h e4/e d4/h | r/w");
  for (int16_t staff : {1, 2}) {
    std::vector<EXENTRY> cell = fs::GetCell(staff, 1, 0);
    cell[1].flags |= kEntryGraceNote;
    cell[1].position = 2048;
    cell[1].actualDuration = 0;
    cell[2].position = 2048;
    fs::SetCell(staff, 1, 0, cell);
  }
  std::vector<int32_t> before;
  for (int16_t staff : {1, 2})
    for (const EXENTRY& entry : fs::GetCell(staff, 1, 0)) before.push_back(+entry.position);
  Run();
  ASSERT_GT(ShapeCount(), 0) << "a finding saved the frames";
  std::vector<int32_t> after;
  for (int16_t staff : {1, 2})
    for (const EXENTRY& entry : fs::GetCell(staff, 1, 0)) after.push_back(+entry.position);
  EXPECT_EQ(after, before);
}

TEST_F(AnalyzeTest, MoreThanFortyStavesAreRefused) {
  testkit::ScoreBuilder builder;
  builder.Measures(1);
  for (int staff = 1; staff <= 41; ++staff) builder.Staff("Staff " + std::to_string(staff)).Layer(1, "c4/h d4/h");
  builder.Build();
  Select(1, 0, 1, kEndOfMeasure, 1, 41);
  AnswerBox(u"OkBtn");
  Run();
  EXPECT_EQ(boxes_,
            std::vector<std::u16string>{u"Selection contains more than the maximum supported number of staves (40)."});
  EXPECT_TRUE(fs::MassEdits().back().endedCancelled) << "the run failed";
  EXPECT_EQ(ShapeCount(), 0);
}

// Parallel fifths at the second half of measure 1 and both halves of
// measure 2: three findings, six glissandi.
constexpr const char* kUpperFifths = "g4/h a4/h | b4/h c5/h";
constexpr const char* kLowerFifths = "c4/h d4/h | e4/h f4/h";

// A crescendo numbered 0xFFFD, the last number above which Finale numbers a
// new shape (with a decrescendo at 0xFFFE, a number of its own, too): from
// the menu, Go marks every finding with the lowest free numbers, as in a
// document without them, and says nothing; undone and redone.
TEST_F(AnalyzeTest, PastTheLastShapeNumberEveryGlissandoTakesTheLowestFreeOne) {
  using S = scoredoc::SmartShape;
  const S crescendo{.number = 0xFFFD, .type = kShapeCrescendo, .start = {1, 1, 0}, .end = {1, 2, 2048}};
  const S decrescendo{.number = 0xFFFE, .type = kShapeDecrescendo, .start = {2, 2, 0}, .end = {2, 2, 2048}};
  struct Row {
    const char* what;
    std::vector<S> shapes;
  } rows[] = {
      {"no other shape", {}},
      {"a crescendo at 0xFFFD", {crescendo}},
      {"shapes at 0xFFFD and 0xFFFE", {crescendo, decrescendo}},
  };
  std::vector<std::tuple<int, int32_t, int32_t>> alone;  // the glissandi of the document without other shapes
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder b;
    b.Measures(2).Staff("Soprano").Layer(1, kUpperFifths).Staff("Bass").Layer(1, kLowerFifths);
    for (const S& shape : row.shapes) b.SmartShape(shape);
    b.Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 2);
    StartPluginIn(fs::Language::English);
    ASSERT_TRUE(ChooseMenuItem(u"QD &Analyze..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    ClickButton(*dialog, u"Go");

    EXPECT_TRUE(boxes_.empty());
    const auto glissandi = testkit::NumberedShapes(kShapeGlissandoLine);
    if (row.shapes.empty()) alone = glissandi;
    ASSERT_EQ(alone.size(), 6u);
    EXPECT_EQ(glissandi, alone);
    EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Analyze"});
    ASSERT_TRUE(fs::Undo());
    EXPECT_TRUE(testkit::NumberedShapes(kShapeGlissandoLine).empty());
    ASSERT_TRUE(fs::Redo());
    EXPECT_EQ(testkit::NumberedShapes(kShapeGlissandoLine), alone);
    StopPluginAndDialogs();
  }
}

TEST_F(AnalyzeTest, WhenShapeNumbersRunOutEveryFindingIsMarkedInFullOrNotAtAll) {
  // Every shape number is taken but three (100, 200, 300): the first finding
  // takes two, the second gets its first line and no second one.
  Build(kUpperFifths, kLowerFifths);
  testkit::HoldEveryShapeNumberBut({100, 200, 300});
  AnswerBox(u"OkBtn");
  Run();

  EXPECT_EQ(boxes_, std::vector<std::u16string>{u"The document has no smart shape number left for another glissando. 1 "
                                                u"parallelisms were marked; the run stopped in measure 2 of staff 1."});
  EXPECT_TRUE(fs::MassEdits().back().endedCancelled) << "the run did not complete";
  EXPECT_TRUE(testkit::ShapeRecord(100).has_value());
  EXPECT_TRUE(testkit::ShapeRecord(200).has_value());
  EXPECT_FALSE(testkit::ShapeRecord(300).has_value()) << "the half-marked finding's line is taken back";
  struct Row {
    int16_t staff;
    int16_t measure;
    int shape;  // 0: the entries carry nothing
  } rows[] = {{1, 1, 100}, {2, 1, 200}, {1, 2, 0}, {2, 2, 0}};
  for (const Row& row : rows) {
    for (const EXENTRY& entry : fs::GetCell(row.staff, row.measure, 0)) {
      SCOPED_TRACE("staff " + std::to_string(row.staff) + " entry " + std::to_string(entry.entryNumber));
      std::vector<int> shapes;
      for (int shape : testkit::EntryAssignments(entry.entryNumber)) shapes.push_back(static_cast<uint16_t>(shape));
      EXPECT_EQ(shapes, row.shape == 0 ? std::vector<int>{} : std::vector<int>{row.shape});
      EXPECT_EQ(entry.flags2 & kEntry2HasSmartShapes, row.shape == 0 ? 0 : kEntry2HasSmartShapes);
      EXPECT_EQ(testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber).has_value(),
                row.shape != 0);
    }
  }
  EXPECT_TRUE(testkit::MeasureAssignments(2).empty());
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(2, spec));
  EXPECT_EQ(spec.flags12 & kMeasureHasSmartShapes, 0) << "measure 2 holds no shape";
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Analyze"});
  ASSERT_TRUE(fs::Undo());
  EXPECT_FALSE(testkit::ShapeRecord(100).has_value());
}

// Forty staves of pseudo-random quarters and eighths, chords and rests in two
// layers: many voices meeting at every step.
void BuildFortyStaves() {
  testkit::ScoreBuilder builder;
  builder.Measures(3);
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const char* names[] = {"c", "d", "e", "f", "g", "a", "b"};
  const auto pitch = [&] { return std::string(names[next(7)]) + std::to_string(3 + next(3)); };
  const auto bar = [&](bool eighths) {
    std::string music;
    const int count = eighths ? 8 : 4;
    for (int i = 0; i < count; ++i) {
      const uint32_t kind = next(10);
      const std::string dur = eighths ? "/e " : "/q ";
      if (kind == 0)
        music += "r" + dur;
      else if (kind < 3)
        music += "<" + pitch() + " " + pitch() + ">" + dur;
      else
        music += pitch() + dur;
    }
    return music;
  };
  for (int staff = 1; staff <= 40; ++staff) {
    builder.Staff("Staff " + std::to_string(staff));
    builder.Layer(1, bar(false) + "| " + bar(staff % 3 == 0) + "| " + bar(false));
    if (staff % 4 == 0) builder.Layer(2, bar(true) + "| " + bar(false) + "| " + bar(true));
  }
  builder.Build();
}

// Every glissando in shape-number order, folded into one number (FNV-1a):
// its staff, measures, entries and notes.
std::pair<int, uint64_t> ShapeDigest() {
  uint64_t hash = 1469598103934665603ull;
  const auto add = [&hash](int value) {
    hash ^= static_cast<uint32_t>(value);
    hash *= 1099511628211ull;
  };
  int count = 0;
  for (; const auto shape = testkit::ShapeRecord(count + 1); ++count) {
    add(shape->start.endPoint.staff);
    add(shape->start.endPoint.measure);
    add(shape->start.endPoint.position);
    add(shape->end.endPoint.measure);
    add(shape->end.endPoint.position);
    add(shape->startNoteID);
    add(shape->endNoteID);
  }
  return {count, hash};
}

// Every entry of the forty staves folded into one number (FNV-1a): its flags,
// its notes and the notehead a finding gives them.
uint64_t FrameDigest() {
  uint64_t hash = 1469598103934665603ull;
  const auto add = [&hash](int value) {
    hash ^= static_cast<uint32_t>(value);
    hash *= 1099511628211ull;
  };
  for (int16_t staff = 1; staff <= 40; ++staff)
    for (int16_t measure = 1; measure <= 3; ++measure)
      for (int16_t layer = 0; layer < 4; ++layer)
        for (const EXENTRY& entry : fs::GetCell(staff, measure, layer)) {
          add(entry.entryNumber);
          add(entry.flags);
          add(entry.flags2);
          for (int k = 0; k < entry.noteCount && k < kMaxNotesPerEntry; ++k) {
            add(entry.notes[k].displacement);
            add(entry.notes[k].alteration);
          }
          const auto head = testkit::EntryDetailAs<EDTNoteheadMods2012>(kTagNoteheadMods, entry.entryNumber);
          add(head.has_value() ? head->character : -1);
        }
  return hash;
}

// Finale's record writes, counted by tag and key as they land.
PFX_SaveEData gHostSave = nullptr;
PFX_CreateEData gHostCreate = nullptr;
std::map<std::pair<EXTAG, std::string>, int>& RecordWrites() {
  static std::map<std::pair<EXTAG, std::string>, int> writes;
  return writes;
}
void CountWrite(EXTAG tag, const EDataID* key) {
  ++RecordWrites()[{tag, std::string(reinterpret_cast<const char*>(key), sizeof *key)}];
}
FXBOOL CountedSave(EXTAG tag, const EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  const FXBOOL saved = gHostSave(tag, key, buffer, size, ver);
  if (saved != 0) CountWrite(tag, key);
  return saved;
}
FXBOOL CountedCreate(EXTAG tag, EDataID* key, const void* buffer, uint32_t size, EVERSION ver) {
  const FXBOOL created = gHostCreate(tag, key, buffer, size, ver);
  if (created != 0) CountWrite(tag, key);
  return created;
}

TEST_F(AnalyzeTest, FortyStavesGiveTheFindingsOfThePairwiseComparisonInItsOrder) {
  // The digests were taken from the comparison of every ordered pair of
  // voices at every step, before it learnt to look only at pairs whose
  // interval is wanted; those of the frames from the runs that saved a
  // frame at every finding it took part in.
  struct Row {
    const char* name;
    RowValues change;
    int shapes;
    uint64_t digest;
    uint64_t frames;  // FrameDigest
  } rows[] = {
      {"the default intervals", {}, 612, 2376883150825191937ull, 15671296887146209043ull},
      {"every interval, hidden ones too",
       {{"intervals", "1,2,3,4,5,6,7,8"}, {"hidden", 1}},
       13124, 9896853661134395506ull, 6423166261685089512ull},
      {"thirds and sixths, layers and voices apart",
       {{"intervals", "36"}, {"voicesApart", 1}, {"dropDuplicates", 0}},
       306, 6940138057577405508ull, 16725486041009708723ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BuildFortyStaves();
    Select(1, 0, 3, kEndOfMeasure, 1, 40);
    LogFrames();
    Frames() = FrameLog{};
    ReplacedExport countedSave("FX_SaveEData", &CountedSave);
    ReplacedExport countedCreate("FX_CreateEData", &CountedCreate);
    gHostSave = countedSave.Original<PFX_SaveEData>();
    gHostCreate = countedCreate.Original<PFX_CreateEData>();
    RecordWrites().clear();
    Run(row.change);
    countedSave.Restore();
    countedCreate.Restore();
    const auto [shapes, digest] = ShapeDigest();
    EXPECT_EQ(shapes, row.shapes);
    EXPECT_EQ(digest, row.digest);
    EXPECT_EQ(FrameDigest(), row.frames);
    // A frame marked by several findings is written once.
    std::map<std::tuple<int, int, int>, int> saves;
    for (const auto& frame : Frames().saves) ++saves[frame];
    for (const auto& [frame, times] : saves) {
      const auto& [measure, slot, layer] = frame;
      EXPECT_EQ(times, 1) << "measure " << measure << " slot " << slot << " layer " << layer;
    }
    // So is every record: a measure's flag, a note's notehead, each shape
    // and assignment.
    ASSERT_FALSE(RecordWrites().empty());
    for (const auto& [record, times] : RecordWrites())
      EXPECT_EQ(times, 1) << "a record of tag 0x" << std::hex << record.first;
  }
}

}  // namespace
