// The part distribution's engine and its plan: group regions, measures with
// entries, the mid-measure warning, and the regions a group's markings and
// voices give, with the growing of a group and the plans that fail.
#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "message_box_driver.h"
#include "model/instruments.h"
#include "textexpr/text_expressions.h"
#include "tools/parts/part_distribution.h"

namespace {

struct Mark {
  int staff, measure;
  std::string text;
  int position = 0;
};

class PartDistributionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Defaults(kUtilityMore28);
    std::copy(std::begin(run_.OptionValues), std::end(run_.OptionValues), std::begin(run_.ExtraValues[0]));
    Use(kUtilitySmartDistribution);
  }
  void Use(int utility) {
    Defaults(utility);
    run_.Utility = utility;
  }
  // Staves of the given music per measure ("" = empty), with markings.
  static void Score(const std::vector<std::vector<std::string>>& staves, const std::vector<Mark>& marks = {}) {
    testkit::ScoreBuilder b;
    b.Measures(static_cast<int>(staves.empty() ? 1 : staves[0].size()));
    int n = 0;
    for (const auto& measures : staves) {
      b.Staff("Staff " + std::to_string(++n));
      for (size_t m = 0; m < measures.size(); ++m)
        if (!measures[m].empty()) b.Layer(1, measures[m], static_cast<int>(m) + 1);
    }
    int number = 0;
    for (const Mark& mark : marks) {
      b.TextExpression({.text = mark.text});
      b.Expression({.measure = mark.measure, .position = mark.position, .staff = mark.staff, .vOffset = 20,
                    .definition = ++number});
    }
    b.Build();
  }
  // The engine over slots first..last and measures from..to, as the driver sets it up.
  std::unique_ptr<TPartDistribution> Group(int firstSlot, int lastSlot, int from, int to) {
    TE->Load();
    auto engine = std::make_unique<TPartDistribution>(run_);
    EREGION region{};
    region.start = {0, static_cast<int16_t>(firstSlot), static_cast<int16_t>(from), 0};
    region.end = {0, static_cast<int16_t>(lastSlot), static_cast<int16_t>(to), kEndOfMeasure};
    engine->InitGroup(region);
    engine->SourceCount = engine->StaffCount;
    engine->TargetOffset = 0;
    return engine;
  }
  // Each region as "from-to: sources" with per target source/line, "-" for none.
  static std::vector<std::string> Plan(const TPartDistribution& engine) {
    std::vector<std::string> plan;
    for (const TRegionInfo& r : engine.Regions) {
      std::string line = std::to_string(r.StartMeasure) + "-" + std::to_string(r.EndMeasure) + ":";
      for (int t = 0; t <= r.LastTarget; ++t) {
        const auto i = static_cast<size_t>(t);
        line += r.Source[i] == 0 ? std::string(" -")
                                 : " " + std::to_string(r.Source[i]) + "/" + std::to_string(r.Line[i]) +
                                       (r.Unison[i] ? "u" : "");
      }
      plan.push_back(line);
    }
    return plan;
  }
  static int Staves() { return TInstruments(0).Count(); }
};

TEST_F(PartDistributionTest, AGroupAboveFortyStavesIsCutToFortyAfterAnAlert) {
  Score(std::vector<std::vector<std::string>>(41, {""}));
  AnswerBox(u"OkBtn");
  auto engine = Group(1, 41, 1, 1);
  EXPECT_EQ(engine->StaffCount, 40);
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_EQ(boxes_[0], u"Instrumental group found with more than the maximum supported number of staves (40).");
}

TEST_F(PartDistributionTest, HasEntriesAsksTheSourceStavesFrameHolders) {
  Score({{"", "c4/w", ""}, {"", "", "c4/w"}});
  auto engine = Group(1, 2, 1, 3);
  EXPECT_FALSE(engine->HasEntries(1));
  EXPECT_TRUE(engine->HasEntries(2));
  EXPECT_TRUE(engine->HasEntries(3));
  engine->SourceCount = 1;  // the second staff is a target only
  EXPECT_FALSE(engine->HasEntries(3));
}

TEST_F(PartDistributionTest, TheMidMeasureWarningComesOncePerMeasure) {
  Score({{"c4/w"}});
  auto engine = Group(1, 1, 1, 1);
  AnswerBox(u"OkBtn");
  engine->MidMeasureWarning(3);
  engine->MidMeasureWarning(3);
  AnswerBox(u"OkBtn");
  engine->MidMeasureWarning(4);
  ASSERT_EQ(boxes_.size(), 2U);
  EXPECT_EQ(boxes_[0],
            u"Warning: cannot handle a special case of a mid-measure part change in measure 3. Please correct that "
            u"measure after completion of this process!");
}

TEST_F(PartDistributionTest, PlansOfMarkingsAndVoices) {
  struct Row {
    const char* name;
    int utility;
    std::vector<std::vector<std::string>> staves;
    std::vector<Mark> marks;
    int firstSlot, lastSlot;
    std::vector<std::string> plan;
    int staffCount;  // of the group after planning
  } rows[] = {
      {"single parts without markings: one region, each staff its own target", kUtilitySmartDistribution,
       {{"c4/w", "d4/w"}, {"e4/w", ""}}, {}, 1, 2, {"1-2: 1/0 2/0"}, 2},
      {"an empty measure joins the region unread", kUtilitySmartDistribution,
       {{"c4/w", "", "d4/w"}, {"e4/w", "", "f4/w"}}, {}, 1, 2, {"1-3: 1/0 2/0"}, 2},
      // Sources and lines move down; the unison flags keep their places.
      {"markings naming parts 2 and 3 are renumbered onto the first targets", kUtilitySmartDistribution,
       {{"c4/w"}, {"e4/w"}}, {{1, 1, "2."}, {2, 1, "3."}}, 1, 2, {"1-1: 1/0 2/0u"}, 2},
      // a2 feeds two targets in unison; a later lone 1. (one player) conflicts.
      {"a2, then 1. on an exploded staff", kUtilitySmartExplosion, {{"c4/w", "d4/w"}, {"", ""}},
       {{1, 1, "a2"}, {1, 2, "1."}}, 1, 1, {"1-1: 1/0u 1/1u", "2-2: 1/0u"}, 2},
      {"two parts of a staff grow onto the empty staff below", kUtilitySmartExplosion,
       {{"<c4 e4>/w"}, {""}, {"c5/w"}}, {}, 1, 1, {"1-1: 1/0 1/1"}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Use(row.utility);
    kDistNewStaves.Slot(run_.OptionValues).Value = 0;
    kDistMostParts.Slot(run_.OptionValues).Value = 3;
    Score(row.staves, row.marks);
    const int staves = Staves();
    auto engine = Group(row.firstSlot, row.lastSlot, 1, static_cast<int>(row.staves[0].size()));
    EXPECT_TRUE(engine->CalcRegions());
    EXPECT_FALSE(engine->Failed);
    EXPECT_EQ(Plan(*engine), row.plan);
    EXPECT_EQ(engine->StaffCount, row.staffCount);
    EXPECT_EQ(Staves(), staves);  // no staff added
    for (const Mark& mark : row.marks) EXPECT_TRUE(Expressions(mark.measure).empty()) << mark.text;
  }
}

// The markings are removed in a second pass over the region. Planning has
// read every measure's markings and frames; the removal reads the
// expressions of the measures that hold markings and no frame again.
TEST_F(PartDistributionTest, RemovingTheMarkingsReadsNoFrameAgain) {
  Score({{"c5/w", "c5/w", "c5/w", "c5/w"}, {"c4/w", "c4/w", "c4/w", "c4/w"}}, {{1, 3, "1."}, {2, 3, "2."}});
  auto engine = Group(1, 2, 1, 4);
  LogFrames();
  ASSERT_TRUE(engine->CalcRegions());
  EXPECT_TRUE(Expressions(3).empty()) << "both markings removed";
  for (int measure = 1; measure <= 4; ++measure) {
    SCOPED_TRACE(measure);
    for (int slot = 1; slot <= 2; ++slot)
      for (int layer = 0; layer < 4; ++layer)
        EXPECT_EQ(std::count(Frames().loads.begin(), Frames().loads.end(), std::make_tuple(measure, slot, layer)), 1)
            << "slot " << slot << ", layer " << layer;
  }
}

// A region that ends in a measure, at a conflict on its first step or at a
// cut inside it, is followed by one that starts there; planning reads the
// measure's frames once for both.
TEST_F(PartDistributionTest, RegionsMeetingInAMeasureReadItsFramesOnce) {
  struct Row {
    const char* name;
    std::vector<std::vector<std::string>> staves;
    std::vector<Mark> marks;
    std::vector<std::string> plan;
    int secondStart;  // EDU of the second region in its first measure
  } rows[] = {
      {"a2, then 1.: the second measure conflicts", {{"c4/w", "d4/w"}, {"", ""}}, {{1, 1, "a2"}, {1, 2, "1."}},
       {"1-1: 1/0u 1/1u", "2-2: 1/0u"}, 0},
      {"1.2., then 2.1. at the half: a cut", {{"<c4 e4>/h <d4 f4>/h", "<c4 e4>/w"}, {"", ""}},
       {{1, 1, "1.2."}, {1, 1, "2.1.", 2048}}, {"1-1: 1/0 1/1", "1-2: 1/1 1/0"}, 2048},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Use(kUtilitySmartExplosion);
    kDistNewStaves.Slot(run_.OptionValues).Value = 0;
    kDistMostParts.Slot(run_.OptionValues).Value = 3;
    kDistRemoveNumbers.Slot(run_.OptionValues).Value = 0;
    kDistPlayers.Slot(run_.OptionValues).Value = 0;
    Score(row.staves, row.marks);
    auto engine = Group(1, 1, 1, static_cast<int>(row.staves[0].size()));
    // The first plan grows the group onto the staff below and plans again;
    // the markings stay for the second.
    ASSERT_TRUE(engine->CalcRegions());
    LogFrames();
    Frames().loads.clear();
    ASSERT_TRUE(engine->CalcRegions());
    EXPECT_EQ(Plan(*engine), row.plan);
    ASSERT_EQ(engine->Regions.size(), 2U);
    EXPECT_EQ(engine->Regions[1].StartEdu, row.secondStart);
    for (int measure = 1; measure <= static_cast<int>(row.staves[0].size()); ++measure)
      for (int layer = 0; layer < 4; ++layer)
        EXPECT_EQ(std::count(Frames().loads.begin(), Frames().loads.end(), std::make_tuple(measure, 1, layer)), 1)
            << "measure " << measure << ", layer " << layer;
  }
}

// A lone I in a measure planning skips (no source staff holds an entry) is
// first met by the removal, which asks about it once and deletes it only
// when it is taken for part 1.
TEST_F(PartDistributionTest, ALoneIInAnEmptyMeasureIsAskedAboutByTheRemoval) {
  struct Row {
    const char16_t* answer;
    size_t left;  // expressions left in measure 2
  } rows[] = {{u"YesBtn", 0}, {u"NoBtn", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.left);
    Score({{"c4/w", "", "d4/w"}, {"e4/w", "", "f4/w"}}, {{1, 2, "I"}});
    const size_t before = boxes_.size();
    auto engine = Group(1, 2, 1, 3);
    AnswerBox(row.answer);
    ASSERT_TRUE(engine->CalcRegions());
    EXPECT_EQ(Plan(*engine), std::vector<std::string>{"1-3: 1/0 2/0"});
    EXPECT_EQ(Expressions(2).size(), row.left);
    ASSERT_EQ(boxes_.size(), before + 1);
    EXPECT_EQ(boxes_.back(),
              u"A single capital I without enclosure was found. Can this safely be interpreted as instrument 1.?");
  }
}

// The name of a group that brackets a staff alone marks its parts where a
// system starts, as a text would: "2.1." names the top note part 2. A group
// of both staves names nothing.
TEST_F(PartDistributionTest, TheNameOfAGroupOfOneStaffMarksItsParts) {
  struct Row {
    const char* name;
    int16_t first, last;
    std::vector<std::string> plan;
  } rows[] = {
      {"a group of the staff alone", 1, 1, {"1-2: 1/1 1/0"}},
      {"a group of both staves", 1, 2, {"1-2: 1/0 1/1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Use(kUtilitySmartExplosion);
    kDistNewStaves.Slot(run_.OptionValues).Value = 0;
    Score({{"<c4 e4>/w", "<d4 f4>/w"}, {"", ""}});
    constexpr uint16_t kBlock = 41;
    constexpr uint16_t kRawTextKind = 0x626C;  // 'bl'
    EDTTextBlock2004 text{};
    text.rawText = static_cast<int16_t>(kBlock);
    text.rawTextKind = kRawTextKind;
    std::vector<uint8_t> textBytes(sizeof(EDTTextBlock), 0);
    std::memcpy(textBytes.data(), &text, sizeof text);
    finale_standin::PutRecord(kTagTextBlock, finale_standin::OtherKey(kBlock), textBytes);
    const std::u16string name = u"2.1.";
    std::vector<uint8_t> raw((name.size() + 1) * 2, 0);
    std::memcpy(raw.data(), name.data(), name.size() * 2);
    finale_standin::PutRecord(MakeExtag('t', 'x', 0, 0) | kRawTextKind, finale_standin::OtherKey(kBlock), raw);
    EDTGroupSpec spec{};
    spec.firstStaff = row.first;
    spec.lastStaff = row.last;
    spec.fullNameBlock = static_cast<int16_t>(kBlock);
    std::vector<uint8_t> specBytes(sizeof spec);
    std::memcpy(specBytes.data(), &spec, sizeof spec);
    finale_standin::PutRecord(kTagGroupSpec, finale_standin::DetailKey(0, 1), specBytes);
    auto engine = Group(1, 1, 1, 2);
    EXPECT_TRUE(engine->CalcRegions());
    EXPECT_FALSE(engine->Failed);
    EXPECT_EQ(Plan(*engine), row.plan);
  }
}

TEST_F(PartDistributionTest, AnExplodedStaffAtTheBottomAsksForAStaffAndGetsIt) {
  Use(kUtilitySmartExplosion);
  kDistNewStaves.Slot(run_.OptionValues).Value = 0;
  Score({{"c4/w"}, {"<c4 e4>/w"}});
  auto engine = Group(2, 2, 1, 1);
  AnswerBox(u"YesBtn");
  EXPECT_TRUE(engine->CalcRegions());
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_EQ(boxes_[0], u"Physical document measure #1 appears to contain 2 parts instead of 1. Add more stave(s)?");
  EXPECT_EQ(Staves(), 3);
  EXPECT_EQ(Plan(*engine), std::vector<std::string>{"1-1: 1/0 1/1"});
}

TEST_F(PartDistributionTest, ADistributionAddsAStaffWithoutAskingWhenItMay) {
  kDistMostParts.Slot(run_.OptionValues).Value = 2;
  Score({{"<c4 e4>/w"}, {"c4/w"}, {"g4/w"}});
  auto engine = Group(1, 2, 1, 1);
  EXPECT_TRUE(engine->CalcRegions());
  EXPECT_EQ(Staves(), 4);
  EXPECT_EQ(engine->StaffCount, 3);
  EXPECT_EQ(Plan(*engine), std::vector<std::string>{"1-1: 1/0 1/1 2/0"});
}

// The staves a plan counts on are added once it is made, each after the
// group's last staff: a group that needs one more staff in its first
// measure and two in its second gets both there, above the staff below it.
TEST_F(PartDistributionTest, TheStavesAPlanNeedsAreAddedOnceItIsMadeAfterTheGroup) {
  kDistMostParts.Slot(run_.OptionValues).Value = 2;
  Score({{"<c4 e4>/w", "<c4 e4>/w"}, {"c4/w", "<c4 e4>/w"}, {"g4/w", "g4/w"}});
  auto engine = Group(1, 2, 1, 2);
  EXPECT_TRUE(engine->CalcRegions());
  EXPECT_TRUE(boxes_.empty());
  const TInstruments staves(0);
  ASSERT_EQ(staves.Count(), 5);
  EXPECT_EQ(staves.SlotToInst(1), 1);
  EXPECT_EQ(staves.SlotToInst(2), 2);
  EXPECT_EQ(staves.SlotToInst(5), 3) << "the staff below the group stays below it";
  for (size_t slot = 3; slot <= 4; ++slot) EXPECT_EQ(staves.Items[slot - 1].Name, u"Staff 2") << "a copy, slot " << slot;
  EXPECT_EQ(engine->StaffCount, 4);
  EXPECT_EQ(Plan(*engine), std::vector<std::string>{"1-2: 1/0 1/1 2/0 2/1"});
}

TEST_F(PartDistributionTest, LeavingTheOriginalsAloneDoublesTheGroup) {
  Score({{"<c4 e4>/w"}});
  Use(kUtilitySmartExplosion);
  kDistLeaveOriginals.Slot(run_.OptionValues).Value = 1;
  auto engine = Group(1, 1, 1, 1);
  EXPECT_TRUE(engine->CalcRegions());
  EXPECT_EQ(engine->TargetOffset, 1);
  EXPECT_EQ(Staves(), 3);
  EXPECT_EQ(Plan(*engine), std::vector<std::string>{"1-1: 1/0 1/1"});
}

TEST_F(PartDistributionTest, PlansThatCannotBeMadeStopWithTheirMessage) {
  const std::string eleven = "<c3 d3 e3 f3 g3 a3 b3 c4 d4 e4 f4>/w";
  struct Row {
    const char* name;
    std::vector<std::vector<std::string>> staves;
    std::vector<Mark> marks;
    int lastSlot;
    bool inPart;
    const char16_t* button;
    std::u16string message;
  } rows[] = {
      {"a part moving up", {{"r/w"}, {"c4/w"}}, {{2, 1, "1."}}, 2, false, u"OkBtn",
       u"Exploding parts in upward direction (before document measure #1) is not supported. Please select the "
       u"option 'leave original staves untouched'"},
      {"staves needed while a part is shown", {{"<c4 e4>/w"}}, {}, 1, true, u"OkBtn",
       u"Cannot add staves when editing a part"},
      // Four staves of eleven parts need 44 targets: more than a group's staves.
      {"a need above forty staves", {{eleven}, {eleven}, {eleven}, {eleven}}, {}, 4, false, u"OkBtn",
       u"Instrumental group found with more than the maximum supported number of staves (40)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boxes_.clear();
    Score(row.staves, row.marks);
    finale_standin::SetCurrentPartID(row.inPart ? 1 : 0);
    const int staves = Staves();
    auto engine = Group(1, row.lastSlot, 1, 1);
    AnswerBox(row.button);
    EXPECT_FALSE(engine->CalcRegions());
    EXPECT_TRUE(engine->Failed);
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0], row.message);
    EXPECT_EQ(Staves(), staves);
    finale_standin::SetCurrentPartID(0);
  }
}

// The upward alert names the measure the planning looked at last: where a
// marking conflicts with the region so far, the region ends one measure
// earlier, and the part moves up before that measure.
TEST_F(PartDistributionTest, TheUpwardAlertNamesTheMeasureExamined) {
  struct Row {
    const char* name;
    int measures;
    std::vector<Mark> marks;
    std::u16string message;
  } rows[] = {
      {"the region runs to the selection's end", 2, {{2, 1, "1."}},
       u"Exploding parts in upward direction (before document measure #2) is not supported. Please select the "
       u"option 'leave original staves untouched'"},
      {"the region ends before a conflicting marking", 2, {{2, 1, "1."}, {2, 2, "2."}},
       u"Exploding parts in upward direction (before document measure #2) is not supported. Please select the "
       u"option 'leave original staves untouched'"},
      {"a conflict in the third of four measures", 4, {{2, 1, "1."}, {2, 3, "2."}},
       u"Exploding parts in upward direction (before document measure #3) is not supported. Please select the "
       u"option 'leave original staves untouched'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boxes_.clear();
    const auto measures = static_cast<size_t>(row.measures);
    Score({std::vector<std::string>(measures, "r/w"), std::vector<std::string>(measures, "c4/w")}, row.marks);
    auto engine = Group(1, 2, 1, row.measures);
    AnswerBox(u"OkBtn");
    EXPECT_FALSE(engine->CalcRegions());
    EXPECT_TRUE(engine->Failed);
    ASSERT_EQ(boxes_.size(), 1U);
    EXPECT_EQ(boxes_[0], row.message);
  }
}

TEST_F(PartDistributionTest, RefusingNewStavesCancelsTheRun) {
  Use(kUtilitySmartExplosion);
  kDistNewStaves.Slot(run_.OptionValues).Value = 0;
  Score({{"<c4 e4>/w"}});
  auto engine = Group(1, 1, 1, 1);
  AnswerBox(u"NoBtn");
  AnswerBox(u"OkBtn");
  EXPECT_FALSE(engine->CalcRegions());
  EXPECT_TRUE(engine->Failed);
  ASSERT_EQ(boxes_.size(), 2U);
  EXPECT_EQ(boxes_[1], u"Canceled - you may have to use UNDO to restore the original state.");
  EXPECT_EQ(Staves(), 1);
}

TEST(PartDistributionCaptions, TheGermanCaptionsOfBothUtilities) {
  struct Row {
    int field;
    std::u16string distribution, explosion;  // explosion empty: as the distribution
  } rows[] = {
      {1, u"Im Zweifelsfalle ist Einstimmiges = unisono?", u""},
      {2, u"Artikulationen usw. ggf. von 1. Ebene \u00FCbernehmen:",
       u"Zweitebenen \u00FCbernehmen Artikulationen etc. von der 1. Ebene:"},
      {3, u"Ebenen ignorieren (f\u00FCr Stichnoten)", u""},
      {4, u"Dynamikangaben ausrichten und optimieren?", u""},
      {5, u"Jeden musikalischen Abschnit unabh\u00E4ngig ausrichten?", u""},
      {6, u"Ausr. neu beginnen nach wievielen Takten ohne Dynamik:", u""},
      {7, u"1.-9. entfernen?", u""},
      {8, u"a2 usw.?", u""},
      {9, u"solo/tutti?", u""},
      {10, u"Kann Systeme hinzuf\u00FCgen?", u""},
      {11, u"Originale erhalten?", u""},
      {12, u"Maximale Anzahl Stimmen pro System", u""},
      {13, u"Finales steht auf 'Definierte Taktzahlen anzeigen'", u""},
      {14, u"Schl\u00FCssel \u00FCbernehmen?", u""},
      {15, u"Ggf. tiefste T\u00F6ne doppeln?", u""},
      {16, u"Zweite Phase auch?", u""},
      {17, u"Dialogbox schlie\u00DFen?", u""},
      {18, u"Autom. Gray-Plus?", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const auto caption = [&](int utility) {
      return std::u16string(Dialog[static_cast<size_t>(utility)][static_cast<size_t>(row.field)].CaptionDE);
    };
    EXPECT_EQ(caption(kUtilitySmartDistribution), row.distribution);
    EXPECT_EQ(caption(kUtilitySmartExplosion), row.explosion.empty() ? row.distribution : row.explosion);
  }
  const auto endsWith = [](const std::u16string& text, const std::u16string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_TRUE(endsWith(Dialog[kUtilitySmartDistribution][0].CaptionDE, u"\nWelche Instrumentengruppen?"));
  EXPECT_TRUE(endsWith(Dialog[kUtilitySmartExplosion][0].CaptionDE, u"\nWelche Systeme?"));
}

}  // namespace
