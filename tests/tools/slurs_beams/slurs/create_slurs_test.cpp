// Create Slurs: which runs of notes get a slur (a table of passages), what the
// new slur's records hold, and the command the way the user runs it: the
// options dialog's Go, the records of each slur, one undo step.
#include "tools/slurs_beams/slurs/create_slurs.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>
#include <testkit/record_places.h>
#include <testkit/shape_records.h>
#include <testkit/typed_records.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "chart_spaced_measure.h"
#include "menu_driver.h"
#include "replaced_export.h"
#include "saved_document.h"
#include "cached_shape_numbers.h"

namespace {

namespace fs = finale_standin;

// Options by field.
constexpr int kNotesPerSlur = 0;
constexpr int kDefaultContour = 1;
constexpr int kEngraver = 2;
constexpr int kInset = 3;
constexpr int kHeight = 4;
constexpr int kDefaultPlacement = 5;
constexpr int kLeftDistance = 6;
constexpr int kRightDistance = 7;

// The eighths of the command's example: note, note, rest, note, note, note,
// then a quarter rest (entries 1 to 7).
constexpr const char* kEighths = "c5/e d5/e r/e e5/e f5/e g5/e r/q";

// The slurs of the document as (start entry, end entry), by shape number.
std::vector<std::pair<int, int>> Slurs() {
  std::vector<std::pair<int, int>> slurs;
  for (int number = 1;; ++number) {
    const auto record = testkit::ShapeRecord(number);
    if (!record) break;
    slurs.emplace_back(+record->start.endPoint.position, +record->end.endPoint.position);
  }
  return slurs;
}

// The record of the document's one slur, whatever its number (a run after
// an undo numbers its slur above the one undone); nothing unless there is
// exactly one.
std::optional<EDTSmartShapeNative> TheSlur() {
  const auto slurs = testkit::NumberedShapes(kShapeSlur);
  if (slurs.size() != 1) return std::nullopt;
  return testkit::ShapeRecord(std::get<0>(slurs[0]));
}

// The slur the tools write over entries first..last of staff 1, measure 1,
// with this contour.
EDTSmartShapeNative ToolSlur(int32_t first, int32_t last, int inset, int height) {
  EDTSmartShapeNative r{};
  r.type = kShapeSlur;
  r.flags = 0x8201;
  r.flags2 = 0x6000;
  r.start.endPoint = {1, 1, first};
  r.end.endPoint = {1, 1, last};
  for (SSCTLPTADJ* c : {&r.start.controlPoint, &r.end.controlPoint, &r.shapeControl}) {
    c->first = {static_cast<int16_t>(inset), static_cast<int16_t>(height)};
    c->second = {static_cast<int16_t>(-inset), static_cast<int16_t>(height)};
    c->flags = 0x4200;
  }
  return r;
}

// Finale as its allocator may behave: a frame loaded after others were freed
// gets the first of their places. The plug-in sees frames at a few places of
// this object's, each standing for a frame of the stand-in's; every frame
// call is handed on with the frame it stands for.
class FramesInFreedPlaces {
 public:
  FramesInFreedPlaces()
      : load_("FX_LoadTGF", &Load),
        save_("FX_SaveTGF", &Save),
        free_("FX_FreeTGF", &Free),
        insert_("FX_InsertEXENTRY", &Insert),
        delete_("FX_DeleteEXENTRY", &Delete),
        duration_("FX_GetTGFDuration", &Duration),
        reduce_("FX_ReduceEntries", &Reduce) {
    self_ = this;
  }
  ~FramesInFreedPlaces() { self_ = nullptr; }
  FramesInFreedPlaces(const FramesInFreedPlaces&) = delete;
  FramesInFreedPlaces& operator=(const FramesInFreedPlaces&) = delete;

 private:
  static constexpr size_t kPlaces = 16;
  struct Place {
    EXTGF2005a shown{};
    EXTGF2005a* real = nullptr;
  };
  static EXTGF2005a* Load(uint16_t list, int16_t slot, int16_t measure, int16_t layer, int16_t option,
                          EVERSION version) {
    EXTGF2005a* real = self_->load_.Original<PFX_LoadTGF>()(list, slot, measure, layer, option, version);
    if (real == nullptr) return nullptr;
    Place* const free = std::find_if(std::begin(self_->places_), std::end(self_->places_),
                                     [](const Place& place) { return place.real == nullptr; });
    if (free == std::end(self_->places_)) throw std::logic_error("more frames open than the test has places for");
    Place& place = *free;
    place.real = real;
    place.shown = *real;
    return &place.shown;
  }
  // The stand-in's frame, with what the plug-in changed in the header.
  static Place& PlaceOf(EXTGF2005a* shown) {
    for (Place& place : self_->places_)
      if (&place.shown == shown && place.real != nullptr) {
        *place.real = place.shown;
        return place;
      }
    throw std::logic_error("a frame the test did not hand out");
  }
  template <typename Result, typename Call>
  static Result Handed(EXTGF2005a* shown, Call call) {
    Place& place = PlaceOf(shown);
    const Result result = call(place.real);
    place.shown = *place.real;
    return result;
  }
  static FXBOOL Save(EXTGF2005a* frame, EVERSION version) {
    return Handed<FXBOOL>(frame, [&](EXTGF2005a* real) { return self_->save_.Original<PFX_SaveTGF>()(real, version); });
  }
  static void Free(EXTGF2005a* frame, EVERSION version) {
    Place& place = PlaceOf(frame);
    self_->free_.Original<PFX_FreeTGF>()(place.real, version);
    place.real = nullptr;
  }
  static FXBOOL Insert(EXTGF2005a* frame, int16_t index, int16_t count, EVERSION version) {
    return Handed<FXBOOL>(frame, [&](EXTGF2005a* real) {
      return self_->insert_.Original<PFX_InsertEXENTRY>()(real, index, count, version);
    });
  }
  static FXBOOL Delete(EXTGF2005a* frame, int16_t first, int16_t count, EVERSION version) {
    return Handed<FXBOOL>(frame, [&](EXTGF2005a* real) {
      return self_->delete_.Original<PFX_DeleteEXENTRY>()(real, first, count, version);
    });
  }
  static int32_t Duration(EXTGF2005a* frame, EVERSION version) {
    return Handed<int32_t>(
        frame, [&](EXTGF2005a* real) { return self_->duration_.Original<PFX_GetTGFDuration>()(real, version); });
  }
  static FXBOOL Reduce(EXTGF2005a* frame, int16_t option, EVERSION version) {
    return Handed<FXBOOL>(frame, [&](EXTGF2005a* real) {
      return self_->reduce_.Original<PFX_ReduceEntries>()(real, option, version);
    });
  }

  static inline FramesInFreedPlaces* self_ = nullptr;
  ReplacedExport load_, save_, free_, insert_, delete_, duration_, reduce_;
  Place places_[kPlaces];
};

class CreateSlursTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Runs with the command's example options but for `change`.
  int Run(const std::function<void(TOptionValues&)>& change = nullptr) { return RunOn(run_, change); }
  // The same on a kernel of the caller's.
  static int RunOn(TFMisc& run, const std::function<void(TOptionValues&)>& change = nullptr) {
    TOptionValues& o = run.OptionValues;
    o[kNotesPerSlur].Value = 0;
    o[kDefaultContour].Value = 0;
    o[kEngraver].Value = 0;
    o[kInset].Value = 16;
    o[kHeight].Value = 25;
    o[kDefaultPlacement].Value = 1;
    o[kLeftDistance].Value = 10;
    o[kRightDistance].Value = 10;
    if (change) change(o);
    return run.Engine(kUtilityCreateSlurs, 1, 0, true, true);
  }
  static void Build(const std::string& music) {
    testkit::ScoreBuilder().Measures(1).Staff("Violin").Layer(1, music).Build();
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
  }
};

TEST_F(CreateSlursTest, FromTheMenuEachRunOfNotesGetsOneSlurWithItsRecords) {
  Build(kEighths);
  StartPluginIn(fs::Language::English);
  ASSERT_TRUE(ChooseMenuItem(u"QD Create S&lurs..."));
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr);
  SetText(*dialog, kNotesPerSlur, u"0");
  SetCheck(*dialog, kDefaultContour, false);
  SetCheck(*dialog, kEngraver, false);
  SetText(*dialog, kInset, u"16");
  SetText(*dialog, kHeight, u"25");
  SetCheck(*dialog, kDefaultPlacement, true);
  ClickButton(*dialog, u"Go");

  // 16% of inset is 327 in the contour settings' unit.
  const EDTSmartShapeNative expected[] = {ToolSlur(1, 2, 327, 25), ToolSlur(4, 6, 327, 25)};
  for (int number : {1, 2}) {
    SCOPED_TRACE(number);
    const auto record = testkit::ShapeRecord(number);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(std::memcmp(&*record, &expected[number - 1], sizeof *record), 0) << "every other word zero";
  }
  EXPECT_FALSE(testkit::ShapeRecord(3).has_value());
  EXPECT_EQ(testkit::MeasureAssignments(1), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
  const std::vector<int> shapeAt[] = {{}, {1}, {1}, {}, {2}, {}, {2}, {}};
  const std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
  for (int32_t entry = 1; entry <= 7; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    EXPECT_EQ(testkit::EntryAssignments(entry), shapeAt[entry]);
    if (!shapeAt[entry].empty()) {
      const auto bytes = fs::GetRecord(kTagSmartShapeEntMark, fs::EntryDetailKey(entry, 0));
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(bytes->size(), 12u);
    }
    EXPECT_EQ(cell[static_cast<size_t>(entry - 1)].flags2 & kEntry2HasSmartShapes,
              shapeAt[entry].empty() ? 0 : kEntry2HasSmartShapes);
  }
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  EXPECT_EQ(spec.flags12 & 0x2000, 0x2000) << "the measure has smart shapes";
  EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Create Slurs"});

  ASSERT_TRUE(fs::Undo());
  EXPECT_TRUE(Slurs().empty());
  EXPECT_TRUE(testkit::MeasureAssignments(1).empty());
  EXPECT_TRUE(testkit::EntryAssignments(1).empty());
  ASSERT_TRUE(fx_loadmeasurespec(1, spec));
  EXPECT_EQ(spec.flags12 & 0x2000, 0);
}

TEST_F(CreateSlursTest, RunsOfTheChosenLengthAreSlurredAndTheWalkGoesOnBehindThem) {
  struct Row {
    const char* name;
    std::string music;
    int notesPerSlur;
    std::vector<std::pair<int, int>> slurs;
  } rows[] = {
      {"any length: note, note, rest, note, note, note", kEighths, 0, {{1, 2}, {4, 6}}},
      {"two: five notes give 1-2 and 3-4, the fifth none", "c5/e d5/e e5/e f5/e g5/e r/e r/q", 2, {{1, 2}, {3, 4}}},
      {"three: a run of five gets one over its first three", "c5/e d5/e e5/e f5/e g5/e r/e r/q", 3, {{1, 3}}},
      {"three: a run of two gets none", "c5/q d5/q r/h", 3, {}},
      {"a note before a rest gets none", "c5/q r/q d5/q r/q", 0, {}},
      {"a run that reaches the frame's last entry ends there", "r/q c5/q d5/q e5/q", 0, {{2, 4}}},
      {"the frame's last note starts nothing", "r/h. c5/q", 0, {}},
      {"chords count as notes", "<c5 e5>/q <d5 f5>/q r/h", 0, {{1, 2}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build(row.music);
    ASSERT_EQ(Run([&](TOptionValues& o) { o[kNotesPerSlur].Value = row.notesPerSlur; }), 1);
    EXPECT_EQ(Slurs(), row.slurs);
  }
}

TEST_F(CreateSlursTest, TheOptionsShapeTheNewSlur) {
  // The document's contour settings: any span this short takes the short point.
  const std::vector<uint8_t> contour = {0xE8, 0x03, 0x9A, 0x01, 30, 0,   // short: 1000, 410, 30
                                        0xD0, 0x07, 0x00, 0x02, 40, 0,   // medium: 2000, 512, 40
                                        0xB8, 0x0B, 0x00, 0x03, 50, 0,   // long: 3000, 768, 50
                                        0, 0, 0, 0, 0, 0};
  struct Row {
    const char* name;
    int year;
    std::function<void(TOptionValues&)> options;
    uint16_t flags2;
    int inset;
    int height;
    SSENDPTADJ startEnd;
    SSENDPTADJ endEnd;
  } rows[] = {
      {"a fixed inset and height", 2014, nullptr, 0x6000, 327, 25, {}, {}},
      {"engraver slurs on a host from 2002: no contour of their own", 2014,
       [](TOptionValues& o) { o[kEngraver].Value = 1; }, 0x6020, 0, 0, {}, {}},
      {"engraver slurs need a host from 2002", 2001, [](TOptionValues& o) { o[kEngraver].Value = 1; }, 0x6000, 327, 25,
       {}, {}},
      {"the default contour from the document's settings", 2014,
       [](TOptionValues& o) { o[kDefaultContour].Value = 1; }, 0x6000, 410, 30, {}, {}},
      {"fixed distances at both ends", 2014,
       [](TOptionValues& o) {
         o[kDefaultPlacement].Value = 0;
         o[kLeftDistance].Value = 12;
         o[kRightDistance].Value = -8;
       },
       0x6000, 327, 25, {1, 12, 0x4201}, {1, -8, 0x4201}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/q d5/q r/h");
    fs::PutRecord(kTagSlurContour, fs::OtherKey(65534), contour);
    Host.FinaleVersion = row.year;
    ASSERT_EQ(Run(row.options), 1);
    const auto record = testkit::ShapeRecord(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(+record->flags2, row.flags2);
    for (const SSCTLPTADJ& c : {record->start.controlPoint, record->end.controlPoint, record->shapeControl}) {
      EXPECT_EQ(+c.first.inset, row.inset);
      EXPECT_EQ(+c.first.height, row.height);
      EXPECT_EQ(+c.second.inset, -row.inset);
      EXPECT_EQ(+c.second.height, row.height);
      EXPECT_EQ(+c.flags, row.inset == 0 && row.height == 0 ? 0 : 0x4200);
    }
    EXPECT_EQ(std::memcmp(&record->start.endPointAdj, &row.startEnd, sizeof row.startEnd), 0);
    EXPECT_EQ(std::memcmp(&record->end.endPointAdj, &row.endEnd, sizeof row.endEnd), 0);
  }
}

TEST_F(CreateSlursTest, TheDefaultContourMeasuresTheSlurOnTheBeatChart) {
  // Contour points at 60 (the second beat of a plain measure 240 wide), 130
  // and 200 (where the chart puts the second beat).
  const std::vector<uint8_t> contour = {60, 0, 0x9A, 0x01, 30, 0,     // short: 60, 410, 30
                                        130, 0, 0x00, 0x02, 40, 0,    // medium: 130, 512, 40
                                        200, 0, 0x00, 0x03, 50, 0,    // long: 200, 768, 50
                                        0, 0, 0, 0, 0, 0};
  struct Row {
    const char* name;
    bool chart;
    int inset;
    int height;
  } rows[] = {{"a plain measure: in proportion to time, just past the short point", false, 411, 30},
              {"a measure spaced by its chart: on the chart", true, 768, 50}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Build("c5/q d5/q r/h");
    fs::PutRecord(kTagSlurContour, fs::OtherKey(65534), contour);
    if (row.chart) SpaceMeasureOneByItsChart();
    ASSERT_EQ(Run([](TOptionValues& o) { o[kDefaultContour].Value = 1; }), 1);
    const auto record = testkit::ShapeRecord(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(+record->shapeControl.first.inset, row.inset);
    EXPECT_EQ(+record->shapeControl.first.height, row.height);
  }
}

// Go again from the same dialog, after a note was moved: the frame of the
// second run may stand where the first run's frame stood, and the slur must
// follow the stems as the notes give them now (a slur between stems of both
// sides is measured otherwise), as on a kernel of its own.
TEST_F(CreateSlursTest, ASecondGoFollowsTheStemsAsTheyAreNowWhereverItsFrameStands) {
  const std::vector<uint8_t> contour = {60, 0, 0x9A, 0x01, 30, 0, 130, 0, 0x00, 0x02, 40, 0,
                                        200, 0, 0x00, 0x03, 50, 0, 0,   0, 0,    0,    0,  0};
  constexpr int16_t kC6 = 14;  // steps above middle C: its stem goes down
  constexpr int16_t kE4 = 2;   // its stem goes up, as middle C's does
  const auto build = [&contour] {
    Build("c4/q c4/q r/h");
    fs::PutRecord(kTagSlurContour, fs::OtherKey(65534), contour);
  };
  const auto moveSecondNote = [](int16_t step) {
    std::vector<EXENTRY> cell = fs::GetCell(1, 1, 0);
    cell[1].notes[0].displacement = step;
    fs::SetCell(1, 1, 0, cell);
  };
  const auto defaultContour = [](TOptionValues& o) { o[kDefaultContour].Value = 1; };
  struct Row {
    const char* name;
    int16_t first, second;  // the second note at the first and at the second Go
  } rows[] = {{"stems up and down, then both up", kC6, kE4}, {"both stems up, then up and down", kE4, kC6}};
  FramesInFreedPlaces frames;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    build();
    moveSecondNote(row.second);
    {
      TFMisc fresh;
      ASSERT_EQ(RunOn(fresh, defaultContour), 1);
    }
    const auto wanted = TheSlur();
    ASSERT_TRUE(wanted.has_value());

    build();
    moveSecondNote(row.first);
    TFMisc kept;
    ASSERT_EQ(RunOn(kept, defaultContour), 1);
    ASSERT_TRUE(fs::Undo());
    moveSecondNote(row.second);
    ASSERT_EQ(RunOn(kept, defaultContour), 1);
    const auto second = TheSlur();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(std::memcmp(&*second, &*wanted, sizeof *second), 0);
  }
}

TEST_F(CreateSlursTest, OnlyTheSelectedPositionsStartASlur) {
  testkit::ScoreBuilder().Measures(1).Staff("Violin").Layer(1, "c5/q d5/q e5/q f5/q").Build();
  // From beat 2 on: the run starts at the second note and takes the rest.
  Select(1, 1024, 1, kEndOfMeasure, 1, 1);
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(Slurs(), (std::vector<std::pair<int, int>>{{2, 4}}));
}

// The shapes of the entry's assignments as shape numbers (the record's word
// is unsigned: numbers above 32767 read negative as int16).
std::vector<int> ShapeNumbersAt(int32_t entry) {
  std::vector<int> numbers;
  for (int shape : testkit::EntryAssignments(entry)) numbers.push_back(static_cast<uint16_t>(shape));
  return numbers;
}

// The document's slurs as (number, first entry, last entry), in number order.
using NumberedSlur = std::tuple<int, int32_t, int32_t>;
std::vector<NumberedSlur> NumberedSlurs() { return testkit::NumberedShapes(kShapeSlur); }

// A Flute with eight eighths in each of measures 1 and 2 and a crescendo
// numbered 0xFFFD, the last number above which Finale numbers a new shape
// (with a decrescendo at 0xFFFE, a number of its own, too): from the menu,
// two notes a slur, each Go makes its eight slurs (the tool slurs every run
// again, over the first Go's slurs) with the lowest free numbers, says
// nothing, and the cache as an earlier command left it finds them; saved and
// opened again the same, both Goes undone and redone. A crescendo at 100
// leaves the numbers above it.
TEST_F(CreateSlursTest, PastTheLastShapeNumberEverySlurTakesTheLowestFreeOne) {
  using S = scoredoc::SmartShape;
  const S crescendo{.number = 0xFFFD, .type = kShapeCrescendo, .start = {1, 1, 0}, .end = {1, 2, 2048}};
  const S decrescendo{.number = 0xFFFE, .type = kShapeDecrescendo, .start = {1, 2, 2048}, .end = {1, 2, 3072}};
  S lower = crescendo;
  lower.number = 100;
  // The slurs over entries 1-2, 3-4 ... 15-16, numbered from `first` on.
  const auto slursFrom = [](int first) {
    std::vector<NumberedSlur> slurs;
    for (int k = 0; k < 8; ++k) slurs.emplace_back(first + k, 2 * k + 1, 2 * k + 2);
    return slurs;
  };
  struct Row {
    const char* what;
    std::vector<S> shapes;
    int firstGo, secondGo;  // the first number each Go takes
  } rows[] = {
      {"a crescendo at 0xFFFD", {crescendo}, 1, 9},
      {"shapes at 0xFFFD and 0xFFFE", {crescendo, decrescendo}, 1, 9},
      {"a crescendo at 100: the numbers above it", {lower}, 101, 109},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder b;
    b.Measures(2).Staff("Flute").Layer(1, "c5/e d5/e e5/e f5/e g5/e a5/e b5/e c6/e | c5/e d5/e e5/e f5/e g5/e a5/e b5/e c6/e");
    for (const S& shape : row.shapes) b.SmartShape(shape);
    b.Build();
    const std::vector<std::string> before = testkit::ShapePlaces();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    StartPluginIn(fs::Language::English);
    ASSERT_TRUE(ChooseMenuItem(u"QD Create S&lurs..."));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    SetText(*dialog, kNotesPerSlur, u"2");
    SetCheck(*dialog, kDefaultContour, false);
    SmS.Update(1, 2);
    std::vector<int> cached = CachedShapeNumbers();
    ASSERT_EQ(cached.size(), row.shapes.size()) << "the cache knows the shapes before";
    std::vector<NumberedSlur> slurs;
    for (const int first : {row.firstGo, row.secondGo}) {
      SCOPED_TRACE("Go from " + std::to_string(first));
      ClickButton(*dialog, u"Go");
      EXPECT_TRUE(boxes_.empty());
      const std::vector<NumberedSlur> made = slursFrom(first);
      slurs.insert(slurs.end(), made.begin(), made.end());
      EXPECT_EQ(NumberedSlurs(), slurs);
      EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
      for (const NumberedSlur& slur : made) cached.push_back(std::get<0>(slur));
      std::sort(cached.begin(), cached.end());
      SmS.Update(1, 2);
      EXPECT_EQ(CachedShapeNumbers(), cached);
    }
    const std::vector<std::string> after = testkit::ShapePlaces();
    ExpectTheSameOnceSavedAndOpened([&slurs] {
      EXPECT_EQ(NumberedSlurs(), slurs);
      EXPECT_EQ(testkit::ShapeFaults(), std::vector<std::string>{});
    });
    EXPECT_EQ(fs::UndoSteps(), (std::vector<std::u16string>{u"QD Create Slurs", u"QD Create Slurs"}));
    ASSERT_TRUE(fs::Undo());
    ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(testkit::ShapePlaces(), before);
    ASSERT_TRUE(fs::Redo());
    ASSERT_TRUE(fs::Redo());
    EXPECT_EQ(NumberedSlurs(), slurs);
    EXPECT_EQ(testkit::ShapePlaces(), after);
    StopPluginAndDialogs();
  }
}

// Every shape number below 0xFFFE is taken but a few: the slurs of two runs
// in measure 1 (entries 1-2 and 4-6) and one in measure 2 (8-9) take those
// in turn; where none is left for the next, the run stops and says where,
// the slurs made keep their marks and their entries' flags (the frame was
// saved where the walk stopped in it), and nothing after was touched.
TEST_F(CreateSlursTest, WhenShapeNumbersRunOutTheRunStopsAndSaysWhereWithEveryMarkOwningItsSlur) {
  struct Row {
    const char* what;
    std::vector<int> free;
    std::vector<int> numbers;  // of the three slurs; 0: not made
    std::u16string message;    // empty: none
  } rows[] = {
      {"one number left", {40000}, {40000, 0, 0},
       u"The document has no smart shape number left for another slur. "
       u"1 slurs were created; the run stopped in measure 1 of staff 1."},
      {"two left, the lowest first", {40000, 7}, {7, 40000, 0},
       u"The document has no smart shape number left for another slur. "
       u"2 slurs were created; the run stopped in measure 2 of staff 1."},
      {"as many left as slurs, the one above the highest held first", {7, 40000, 0xFFFD}, {0xFFFD, 7, 40000}, u""},
  };
  const std::pair<int32_t, int32_t> runs[] = {{1, 2}, {4, 6}, {8, 9}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(2).Staff("Violin").Layer(1, std::string(kEighths) + " | c5/q d5/q r/h").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    testkit::HoldEveryShapeNumberBut(row.free);
    boxes_.clear();
    if (!row.message.empty()) AnswerBox(u"OkBtn");
    ASSERT_EQ(Run(), 1);

    EXPECT_EQ(boxes_, row.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{row.message});
    std::vector<NumberedSlur> made;
    std::map<int32_t, int> slurAt;  // the slur each entry should carry a mark of
    for (size_t k = 0; k < 3; ++k) {
      if (row.numbers[k] == 0) continue;
      made.emplace_back(row.numbers[k], runs[k].first, runs[k].second);
      slurAt[runs[k].first] = slurAt[runs[k].second] = row.numbers[k];
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(NumberedSlurs(), made);
    std::vector<EXENTRY> entries = fs::GetCell(1, 1, 0);
    for (const EXENTRY& e : fs::GetCell(1, 2, 0)) entries.push_back(e);
    for (const EXENTRY& entry : entries) {
      const int32_t number = entry.entryNumber;
      SCOPED_TRACE("entry " + std::to_string(number));
      const auto slur = slurAt.find(number);
      const bool slurred = slur != slurAt.end();
      EXPECT_EQ(ShapeNumbersAt(number), slurred ? std::vector<int>{slur->second} : std::vector<int>{});
      EXPECT_EQ(entry.flags2 & kEntry2HasSmartShapes, slurred ? kEntry2HasSmartShapes : 0);
    }
    for (int16_t measure : {1, 2}) {
      SCOPED_TRACE("measure " + std::to_string(measure));
      std::vector<int> assigned;
      for (const auto& [shape, center] : testkit::MeasureAssignments(measure))
        assigned.push_back(static_cast<uint16_t>(shape));
      std::vector<int> expected;
      for (size_t k = 0; k < 3; ++k)
        if (row.numbers[k] != 0 && (k < 2) == (measure == 1)) expected.push_back(row.numbers[k]);
      EXPECT_EQ(assigned, expected);
      EDTMeasureSpec2014 spec{};
      ASSERT_TRUE(fx_loadmeasurespec(measure, spec));
      EXPECT_EQ(spec.flags12 & 0x2000, expected.empty() ? 0 : 0x2000);
    }

    EXPECT_EQ(fs::UndoSteps(), std::vector<std::u16string>{u"QD Create Slurs"});
    ASSERT_TRUE(fs::Undo());
    EXPECT_TRUE(NumberedSlurs().empty());
    EXPECT_TRUE(testkit::EntryAssignments(1).empty());
  }
}

}  // namespace
