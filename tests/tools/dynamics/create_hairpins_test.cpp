// Create Hairpins (utility 44) through Engine and from the menu: the record
// a hairpin between "p" and "f" gets, its measure assignment and measure
// flag, and which successive dynamics give a hairpin at all.
#include "tools/dynamics/create_hairpins.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/record_digest.h>
#include <testkit/score_builder.h>

#include <string>
#include <utility>
#include <vector>

#include "cached_shape_numbers.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "menu_driver.h"
#include "model/smart_shape_records.h"
#include "model/smart_shapes.h"
#include "model/text_expression_layouts.h"

namespace {

using finale_standin::OtherKey;

constexpr uint32_t kStandardHostVersion = 0x1B100000;

struct Dynamic {
  std::string text;
  int measure;
  int position;
  std::string font = "Maestro";
};

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

// The shapes of the document, by number.
std::vector<EDTSmartShapeNative> Shapes() {
  std::vector<EDTSmartShapeNative> found;
  EDTSmartShapeNative shape{};
  for (int number = 0; fx_nextsmartshape(number, shape);) found.push_back(shape);
  return found;
}

class CreateHairpinsTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // `staves` staves of `measures` measures (measure 4 in 3/4, the others in
  // 4/4), each with these dynamics at vertical offset -60, every text its
  // own definition of category "Dynamics", placement mode 2; all selected.
  static void Build(const std::vector<Dynamic>& dynamics, int measures = 2, int staves = 1) {
    testkit::ScoreBuilder b;
    b.Measures(measures);
    if (measures >= 4) b.Time("3/4", 4, 4);
    std::vector<std::string> texts;
    for (const Dynamic& d : dynamics) {
      bool known = false;
      for (const std::string& t : texts) known |= t == d.text;
      if (known) continue;
      texts.push_back(d.text);
      b.TextExpression({.text = d.text, .font = d.font, .size = 24, .category = 1, .placement = 2});
    }
    for (int staff = 1; staff <= staves; ++staff) {
      b.Staff("Staff " + std::to_string(staff));
      for (const Dynamic& d : dynamics) {
        int definition = 1;
        while (texts[static_cast<size_t>(definition - 1)] != d.text) ++definition;
        b.Expression({.measure = d.measure, .position = d.position, .staff = staff, .vOffset = -60,
                      .definition = definition});
      }
    }
    b.Build();
    PutDynamicsCategory();
    Select(1, 0, measures, kEndOfMeasure, 1, staves);
  }
  int Run(RowValues changes = {}, const std::string& left = "") {
    changes.emplace_back("left", left);
    return RunTool(run_, CreateHairpinsOptionRows(), changes);
  }
};

TEST_F(CreateHairpinsTest, PThenFGiveOneCrescendoRecordBetweenThem) {
  Build({{"p", 1, 0}, {"f", 2, 0}});
  const std::vector<uint8_t> specBefore = *finale_standin::GetRecord(kTagMeasureSpec, OtherKey(1));
  ASSERT_EQ(Run(), 1);

  std::vector<uint8_t> expected(92, 0);
  const auto put16 = [&expected](size_t at, uint16_t value) {
    expected[at] = static_cast<uint8_t>(value & 0xFF);
    expected[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  put16(0, 3);  // crescendo
  put16(2, 0x8200);
  put16(6, 1);    // start staff
  put16(8, 1);    // start measure
  put16(10, 256); // start position
  put16(36, 1);   // end staff
  put16(38, 1);   // end measure: 256 before measure 2 is in measure 1
  put16(40, 3840);
  put16(16, static_cast<uint16_t>(-48));
  put16(46, static_cast<uint16_t>(-48));
  for (size_t at : {18, 28, 48, 58, 74}) put16(at, 0x4000);
  for (size_t at : {22, 52, 68}) put16(at, 36);
  const auto shape = finale_standin::GetRecord(kTagSmartShape, OtherKey(1));
  ASSERT_TRUE(shape.has_value());
  EXPECT_EQ(*shape, expected);
  EXPECT_FALSE(finale_standin::GetRecord(kTagSmartShape, OtherKey(2)).has_value()) << "one shape";

  EXPECT_TRUE(finale_standin::GetRecord(kTagSmartShapeMeasMark, OtherKey(1, 0)).has_value());
  EXPECT_FALSE(finale_standin::GetRecord(kTagSmartShapeMeasMark, OtherKey(2, 0)).has_value());
  EXPECT_FALSE(finale_standin::GetRecord(kTagCenterShape, finale_standin::DetailKey(1, 1, 0)).has_value());

  // The smart-shape flag goes into the word at byte 12; the expressions
  // word at byte 14 stays as it was.
  const std::vector<uint8_t> spec = *finale_standin::GetRecord(kTagMeasureSpec, OtherKey(1));
  EXPECT_EQ(Word(spec, 12), Word(specBefore, 12) | 0x2000);
  EXPECT_EQ(Word(spec, 14), Word(specBefore, 14));
  ASSERT_EQ(SmS.Count(), 1) << "the cache holds the new hairpin";
  EXPECT_EQ(SmS.Get(0).Start().measure, 1);
}

TEST_F(CreateHairpinsTest, FromTheMenuOneUndoStep) {
  Build({{"p", 1, 0}, {"f", 2, 0}});
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD Create Hair&pins..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  ClickButton(*dialog, u"Go");
  ASSERT_EQ(Shapes().size(), 1u);
  EXPECT_EQ(int16_t{Shapes()[0].type}, kShapeCrescendo);
  EXPECT_EQ(finale_standin::UndoSteps(), std::vector<std::u16string>{u"QD Create Hairpins"});
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_TRUE(Shapes().empty());
}

// The numbers of the document's shapes, ascending.
std::vector<int> ShapeNumbers() {
  std::vector<int> numbers;
  EDTSmartShapeNative shape{};
  for (int number = 0; fx_nextsmartshape(number, shape);) numbers.push_back(number);
  return numbers;
}

// A decrescendo numbered 0xFFFD, the last number above which Finale numbers
// a new shape: each Go's hairpin takes the lowest free number, below the
// highest the cache has seen, and joins the cache all the same.
TEST_F(CreateHairpinsTest, PastTheLastNumberTheHairpinTakesTheLowestFreeAndJoinsTheCache) {
  constexpr int kLast = 0xFFFD;
  Build({{"p", 1, 0}, {"f", 2, 0}});
  EDTSmartShapeNative decrescendo{};
  decrescendo.type = kShapeDecrescendo;
  decrescendo.start.endPoint = {1, 2, 1024};
  decrescendo.end.endPoint = {1, 2, 2048};
  ASSERT_TRUE(fx_savesmartshape(kLast, decrescendo));
  CreateMeasureAssignmentRecordsAndCenterShapes(decrescendo, kLast);
  StartPluginIn(finale_standin::Language::English);
  Select(1, 0, 2, kEndOfMeasure, 1, 1);
  ASSERT_TRUE(ChooseMenuItem(u"QD Create Hair&pins..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  const std::vector<int> afterGo[] = {{1, kLast}, {1, 2, kLast}};
  for (const std::vector<int>& numbers : afterGo) {
    SCOPED_TRACE(numbers.size() == 2 ? "first Go" : "second Go");
    ClickButton(*dialog, u"Go");
    EXPECT_EQ(ShapeNumbers(), numbers);
    EXPECT_EQ(CachedShapeNumbers(), numbers);
  }
  EXPECT_EQ(finale_standin::UndoSteps(), (std::vector<std::u16string>{u"QD Create Hairpins", u"QD Create Hairpins"}));
  ASSERT_TRUE(finale_standin::Undo());
  ASSERT_TRUE(finale_standin::Undo());
  EXPECT_EQ(ShapeNumbers(), std::vector<int>{kLast});
  ASSERT_TRUE(finale_standin::Redo());
  ASSERT_TRUE(finale_standin::Redo());
  EXPECT_EQ(ShapeNumbers(), afterGo[1]);
}

TEST_F(CreateHairpinsTest, WhichSuccessiveDynamicsGiveAHairpin) {
  struct Hairpin {
    int16_t type;
    int startMeasure;
    int32_t start;
    int endMeasure;
    int32_t end;
  };
  struct Row {
    const char* what;
    std::vector<Dynamic> dynamics;
    int measures;
    RowValues options;
    std::vector<Hairpin> expected;
  } rows[] = {
      {"f then fp: equal levels", {{"f", 1, 0}, {"fp", 2, 0}}, 2, {}, {}},
      {"fp then f: -2 to 2", {{"fp", 1, 0}, {"f", 2, 0}}, 2, {}, {{kShapeCrescendo, 1, 256, 1, 3840}}},
      {"a text between two dynamics is passed over",
       {{"mf", 1, 0}, {"dolce", 1, 2048, "Times New Roman"}, {"p", 2, 0}},
       2,
       {},
       {{kShapeDecrescendo, 1, 256, 1, 3840}}},
      {"two at one position", {{"p", 1, 1024}, {"f", 1, 1024}}, 2, {}, {}},
      {"five measures wide with a maximum of three", {{"p", 2, 0}, {"f", 6, 1024}}, 6, {{"maximumWidth", 3}}, {}},
      // The end steps back past the start: no hairpin that runs backwards.
      {"dynamics closer than the offsets", {{"p", 3, 0}, {"f", 4, 100}}, 5, {{"rightOffset", 5000}}, {}},
      {"the end steps back into a measure of 3/4",
       {{"p", 3, 0}, {"f", 5, 100}},
       5,
       {{"rightOffset", 256}},
       {{kShapeCrescendo, 3, 256, 4, 3072 - 156}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build(row.dynamics, row.measures);
    ASSERT_EQ(Run(row.options), 1);
    const std::vector<EDTSmartShapeNative> shapes = Shapes();
    ASSERT_EQ(shapes.size(), row.expected.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(int16_t{shapes[i].type}, row.expected[i].type);
      EXPECT_EQ(int{shapes[i].start.endPoint.measure}, row.expected[i].startMeasure);
      EXPECT_EQ(int32_t{shapes[i].start.endPoint.position}, row.expected[i].start);
      EXPECT_EQ(int{shapes[i].end.endPoint.measure}, row.expected[i].endMeasure);
      EXPECT_EQ(int32_t{shapes[i].end.endPoint.position}, row.expected[i].end);
    }
  }
}

// A left marking that is no dynamic is refused once for each staff; under
// the standard music-font layout, where 8-bit text reads as no dynamic, any
// marking is.
TEST_F(CreateHairpinsTest, AMarkingThatIsNoDynamicIsRefusedPerStaff) {
  struct Row {
    const char* marking;
    bool standardLayout;
  } rows[] = {{"xyz", false}, {"f", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.marking);
    boxes_.clear();
    Build({{"p", 1, 0}, {"f", 2, 0}}, 2, 2);
    if (row.standardLayout) {
      // A host that answers whether its music font, here Bravura, is a SMuFL font.
      std::vector<std::u16string> fonts = finale_standin::FontTable();
      fonts[0] = u"Bravura";
      finale_standin::SetFontTable(fonts);
      Host.FinVersion = kStandardHostVersion;
    }
    AnswerBox(u"OkBtn");
    AnswerBox(u"OkBtn");
    ASSERT_EQ(Run({}, row.marking), 1);
    EXPECT_EQ(boxes_, std::vector<std::u16string>(2, u"Could not identify the specified dynamics expressions"));
    EXPECT_TRUE(Shapes().empty());
  }
}

// A cancel in the progress of the tool's own mass edit ends the staff loop:
// the hairpins of the staves done stay, and the tool's and the utility's
// mass edits end as cancelled.
TEST_F(CreateHairpinsTest, ACancelKeepsTheHairpinsOfTheStavesDone) {
  Build({{"p", 1, 0}, {"f", 2, 0}}, 2, 2);
  finale_standin::CancelMassEditAtProgressCall(2);
  Run();
  const std::vector<EDTSmartShapeNative> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(int16_t{shapes[0].start.endPoint.staff}, 1);
  ASSERT_EQ(finale_standin::MassEdits().size(), 2u);
  for (const finale_standin::MassEdit& edit : finale_standin::MassEdits()) EXPECT_TRUE(edit.endedCancelled);
}

TEST_F(CreateHairpinsTest, AMarkingThatIsADynamicChoosesThePairs) {
  Build({{"p", 1, 0}, {"f", 1, 2048}, {"p", 2, 0}, {"f", 2, 2048}}, 2);
  ASSERT_EQ(Run({}, "f"), 1);
  const std::vector<EDTSmartShapeNative> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 1u) << "only the pair that starts at an f";
  EXPECT_EQ(int16_t{shapes[0].type}, kShapeDecrescendo);
  EXPECT_EQ(int32_t{shapes[0].start.endPoint.position}, 2048 + 256);
}

// A run keeps what it has asked Finale (durations, levels) across its
// staves and flags each measure once: the records it leaves on three staves
// of dynamics that share measures, hairpins across bar lines and into the
// 3/4 measure among them, are those it left when it asked for every hairpin
// again (digests taken then); and undo gives the document back.
TEST_F(CreateHairpinsTest, TheRecordsARunLeavesOnSeveralStaves) {
  const std::vector<Dynamic> dynamics = {{"p", 1, 0},    {"f", 2, 512}, {"mf", 3, 0},  {"pp", 4, 1024},
                                         {"ff", 5, 100}, {"fp", 5, 2048}, {"mp", 6, 0}, {"f", 6, 3000}};
  struct Row {
    const char* what;
    RowValues options;
    int shapes;
    uint64_t digest;
  } rows[] = {
      {"the defaults", {}, 21, 3893485386560713964ull},
      {"wide offsets, the ends stepping back a measure",
       {{"rightOffset", 1500}, {"leftOffset", 700}},
       12,
       15817679726722569176ull},
      {"one measure wide at most", {{"maximumWidth", 1}}, 15, 5019017112571951469ull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Build(dynamics, 6, 3);
    const uint64_t before = testkit::RecordDigest();
    ASSERT_EQ(Run(row.options), 1);
    EXPECT_EQ(static_cast<int>(Shapes().size()), row.shapes);
    EXPECT_EQ(testkit::RecordDigest(), row.digest);
    ASSERT_TRUE(finale_standin::Undo());
    EXPECT_EQ(testkit::RecordDigest(), before);
  }
}

}  // namespace
