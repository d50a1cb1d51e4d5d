// The part distribution from its menu commands: the keys its steps type into
// Finale (Backspace, Ctrl+C, Ctrl+V, Ctrl+A at the end), what the targets
// keep, and the end of a run after success and after a failure.
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/continuation.h"
#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/plugin_state.h"
#include "forms/utility_ids.h"
#include "menu_driver.h"
#include "message_box_driver.h"
#include "tools/parts/part_distribution.h"
#include "tools/tools_state.h"

namespace {

constexpr int kNewStaves = 10;
constexpr int kMostParts = 12;
constexpr uint32_t kRunTime = 5000;

class StepDriverTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Chooses the command over measures 1..last of slots first..lastSlot and presses Go.
  TDActOpt* Run(const std::u16string& item, int last, int firstSlot, int lastSlot, bool newStaves = false,
                int mostParts = 2) {
    StartPluginIn(finale_standin::Language::English);
    Select(1, 0, last, kEndOfMeasure, firstSlot, lastSlot);
    EXPECT_TRUE(ChooseMenuItem(item));
    TDActOpt* dialog = ModelessOptionsDialog();
    if (dialog == nullptr) return nullptr;
    SetCheck(*dialog, kNewStaves, newStaves);
    SetText(*dialog, kMostParts, std::u16string(1, static_cast<char16_t>(u'0' + mostParts)));
    ClickButton(*dialog, u"Go");
    return dialog;
  }
  static void Finish() { win_standin::Advance(kRunTime); }
  static std::vector<std::string> Edits() { return finale_standin::MusicEdits(); }
  static void ExpectEnded(TDActOpt& dialog) {
    EXPECT_FALSE(ContinuationPending());
    EXPECT_EQ(Tools.PartDistributionEngine, nullptr);
    EXPECT_EQ(dialog.OKBtn->Caption(), UnicodeString(u"Go"));
    EXPECT_TRUE(dialog.OKBtn->Enabled());
    // The last key of every run is Ctrl+A.
    const EREGION all = finale_standin::DocumentRegion();
    const EREGION selected = finale_standin::Selection();
    EXPECT_EQ(selected.start.measure, all.start.measure);
    EXPECT_EQ(selected.end.measure, all.end.measure);
    EXPECT_EQ(selected.end.slot, all.end.slot);
  }
};

const std::u16string kExplosion = u"QD Smart &Explosion of multi-part staves...";
const std::u16string kDistribution = u"QD &Smart Distribution of grouped parts ...";

// The whole document: as score documents write it, and every record.
std::string DocumentState() {
  std::string text = scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument());
  for (const finale_standin::Record& r : finale_standin::AllRecords()) {
    text += "\n" + std::to_string(r.tag);
    for (uint8_t byte : r.key.bytes) text += " " + std::to_string(byte);
    text += ":";
    for (uint8_t byte : r.bytes) text += " " + std::to_string(byte);
  }
  return text;
}

// Runs that end well: Go reads "Wait", disabled, while the steps go on; the
// keys typed show as Finale's edits; each staff ends with the part it is
// given (measures joined by " | "); and the run ends as every run does.
TEST_F(StepDriverTest, EachRunTypesOnlyTheEditsItsTargetsNeed) {
  struct Row {
    const char* what;
    void (*build)();
    const std::u16string& item;
    int last, lastSlot, mostParts;
    std::vector<std::string> edits;
    std::vector<std::string> staves;  // the music of each staff after the run
  };
  const Row rows[] = {
      {"a group keeping its own music types no editing keys",
       [] {
         testkit::ScoreBuilder()
             .Measures(2).Staff("Horn 1").Layer(1, "c5/w | e5/w").Staff("Horn 2").Layer(1, "c4/w | e4/w").Build();
       },
       kDistribution, 2, 2, 2, {}, {"c5/w | e5/w", "c4/w | e4/w"}},
      {"a staff of two parts is cleared, copied and pasted onto the staff below",
       [] { testkit::ScoreBuilder().Measures(2).Staff("Horns").Layer(1, "<c4 e4>/w | <d4 f4>/w").Staff("Horn 2").Build(); },
       kExplosion, 2, 1, 2,
       {"Finale cleared measures 1-2, staff 2.", "Finale copied measures 1-2, staff 1.",
        "Finale pasted into measures 1-2, staff 2."},
       {"e4/w | f4/w", "c4/w | d4/w"}},
      // Two targets fed from one staff over the same measures: the second is
      // pasted from what the first copied.
      {"a repeated source is not copied again",
       [] { testkit::ScoreBuilder().Measures(1).Staff("Horns").Layer(1, "<c4 e4 g4>/w").Staff("Horn 2").Staff("Horn 3").Build(); },
       kExplosion, 1, 1, 3,
       {"Finale cleared measures 1-1, staff 3.", "Finale copied measures 1-1, staff 1.",
        "Finale pasted into measures 1-1, staff 3.", "Finale cleared measures 1-1, staff 2.",
        "Finale pasted into measures 1-1, staff 2."},
       {"g4/w", "e4/w", "c4/w"}},
      // The markings cross in measure 2, which starts a region; the second
      // staff takes its music from the first in both, so one paste serves both,
      // and each region keeps the part its markings name.
      {"one paste serves successive regions of one source",
       [] {
         testkit::ScoreBuilder b;
         b.Measures(2).Staff("Horns").Layer(1, "<c4 e4>/w | <d4 f4>/w").Staff("Horn 2");
         b.TextExpression({.text = "1."}).TextExpression({.text = "2."});
         b.Expression({.measure = 1, .staff = 1, .vOffset = 40, .definition = 1});
         b.Expression({.measure = 1, .staff = 1, .vOffset = 20, .definition = 2});
         b.Expression({.measure = 2, .staff = 1, .vOffset = 40, .definition = 2});
         b.Expression({.measure = 2, .staff = 1, .vOffset = 20, .definition = 1});
         b.Build();
       },
       kExplosion, 2, 1, 2,
       {"Finale cleared measures 1-2, staff 2.", "Finale copied measures 1-2, staff 1.",
        "Finale pasted into measures 1-2, staff 2."},
       {"e4/w | d4/w", "c4/w | f4/w"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.build();
    const auto editsBefore = static_cast<std::ptrdiff_t>(Edits().size());  // those of the rows before
    TDActOpt* dialog = Run(row.item, row.last, 1, row.lastSlot, false, row.mostParts);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->OKBtn->Caption(), UnicodeString(u"Wait"));
    EXPECT_FALSE(dialog->OKBtn->Enabled());
    Finish();
    const std::vector<std::string> edits = Edits();
    EXPECT_EQ(std::vector<std::string>(edits.begin() + editsBefore, edits.end()), row.edits);
    for (size_t k = 0; k < row.staves.size(); ++k) {
      const int staff = static_cast<int>(k) + 1;
      std::string music = testkit::MusicOf(staff, 1);
      for (int measure = 2; measure <= row.last; ++measure) music += " | " + testkit::MusicOf(staff, measure);
      EXPECT_EQ(music, row.staves[k]) << "staff " << staff;
    }
    ExpectEnded(*dialog);
    StopPluginAndDialogs();
  }
}

TEST_F(StepDriverTest, AnotherDocumentInFrontStopsTheRunBeforeItTypesIntoIt) {
  testkit::ScoreBuilder().Measures(1).Staff("Horns").Layer(1, "<c4 e4>/w").Staff("Horn 2").Build();
  TDActOpt* dialog = Run(kExplosion, 1, 1, 1);
  ASSERT_NE(dialog, nullptr);
  testkit::ScoreBuilder().Title("Other").Measures(1).Staff("Flute").Layer(1, "c5/w").Staff("Oboe").Layer(1, "d5/w").Build();
  AnswerBox(u"OkBtn");
  Finish();
  ASSERT_EQ(boxes_.size(), 1U);
  EXPECT_EQ(boxes_[0], u"Another document came to the front, so the part distribution was stopped.");
  EXPECT_EQ(Edits(), std::vector<std::string>{});
  EXPECT_EQ(testkit::MusicOf(2, 1), "d5/w");
  ExpectEnded(*dialog);
}

// Hosts before 2006 have no tool chosen for the plug-in: the first step
// chooses the mass-edit tool by its menu keys, in Finale's menu language;
// hosts before 2004 are first sent Escape, and are told when the run starts
// and ends.
TEST_F(StepDriverTest, OlderHostsGetTheirToolChosenByMenuKeys) {
  constexpr uint32_t kAlt = 0x20000;
  struct Row {
    int year;
    bool germanMenus;
    std::vector<uint32_t> keys;
  };
  const Row rows[] = {
      {2000, false, {VK_ESCAPE, kAlt | 'M', 'E'}}, {2003, false, {VK_ESCAPE, kAlt | 'M', 'G'}},
      {2000, true, {VK_ESCAPE, kAlt | 'E', 'A'}},  {2003, true, {VK_ESCAPE, kAlt | 'E', 'L'}},
      {2005, false, {kAlt | 'M', 'G'}},            {2006, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.year) + (row.germanMenus ? " German" : " English"));
    testkit::ScoreBuilder().Measures(1).Staff("Horn 1").Layer(1, "c5/w").Staff("Horn 2").Layer(1, "c4/w").Build();
    StartPluginIn(finale_standin::Language::English);
    Host.FinaleVersion = row.year;
    Host.finlanguage = row.germanMenus;
    Select(1, 0, 1, kEndOfMeasure, 1, 2);
    ASSERT_TRUE(ChooseMenuItem(kDistribution));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    boxes_.clear();
    if (row.year < 2004) {
      AnswerBox(u"OkBtn");
      AnswerBox(u"OkBtn");
    }
    const size_t keysBefore = finale_standin::MainWindowKeys().size();
    ClickButton(*dialog, u"Go");
    Finish();
    std::vector<uint32_t> keys(finale_standin::MainWindowKeys().begin() + static_cast<std::ptrdiff_t>(keysBefore),
                               finale_standin::MainWindowKeys().end());
    EXPECT_EQ(keys, row.keys);
    EXPECT_EQ(boxes_.size(), row.year < 2004 ? 2U : 0U);
    EXPECT_EQ(Edits(), std::vector<std::string>{});
    EXPECT_EQ(testkit::MusicOf(2, 1), "c4/w");
    ExpectEnded(*dialog);
    StopPluginAndDialogs();
  }
}


// What a run stepped to its end leaves on every staff of the group, measure
// by measure, and that no marking it removes is left: part markings on two
// staves of one measure (the second staff's records move when the first's
// are deleted), a measure without markings that carries the plan of the one
// before, a2 in unison, and a group of one part per staff that stays as it is
// (a measure's lone whole rest goes, as the extraction leaves an empty measure).
TEST_F(StepDriverTest, EachStaffKeepsThePartsItsPlanNamesToTheEnd) {
  struct Mark {
    int staff, measure;
    std::string text;
  };
  struct Row {
    const char* name;
    const std::u16string* item;
    std::vector<std::vector<std::string>> staves;  // music per measure, "" empty
    std::vector<Mark> marks;
    int lastSlot;
    std::vector<std::string> music;  // per staff, measures joined by " | ", "-" empty
  };
  const Row rows[] = {
      {"parts named on two staves of a measure, carried into the next", &kDistribution,
       {{"<c4 e4>/w", "<d4 f4>/w"}, {"c5/w", "d5/w"}, {"", ""}},
       {{1, 1, "1.2."}, {2, 1, "3."}},
       3,
       {"e4/w | f4/w", "c4/w | d4/w", "c5/w | d5/w"}},
      {"a2 in unison, then two parts", &kExplosion,
       {{"c5/w", "<c4 e4>/w"}, {"", ""}},
       {{1, 1, "a2"}},
       1,
       {"c5/w | e4/w", "c5/w | c4/w"}},
      {"one part per staff stays", &kDistribution,
       {{"c5/h d5/h", "e5/w", "r/w"}, {"c4/q d4/q e4/h", "r/w", "g4/w"}},
       {},
       2,
       {"c5/h d5/h | e5/w | -", "c4/q d4/q e4/h | - | g4/w"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    testkit::ScoreBuilder b;
    const int measures = static_cast<int>(row.staves[0].size());
    b.Measures(measures);
    int n = 0;
    for (const auto& staff : row.staves) {
      b.Staff("Staff " + std::to_string(++n));
      for (size_t m = 0; m < staff.size(); ++m)
        if (!staff[m].empty()) b.Layer(1, staff[m], static_cast<int>(m) + 1);
    }
    int definition = 0;
    for (const Mark& mark : row.marks) {
      b.TextExpression({.text = mark.text});
      b.Expression({.measure = mark.measure, .staff = mark.staff, .vOffset = 20, .definition = ++definition});
    }
    b.Build();
    TDActOpt* dialog = Run(*row.item, measures, 1, row.lastSlot);
    ASSERT_NE(dialog, nullptr);
    Finish();
    std::vector<std::string> music;
    for (int staff = 1; staff <= static_cast<int>(row.music.size()); ++staff) {
      std::string line;
      for (int m = 1; m <= measures; ++m) {
        const std::string measure = testkit::MusicOf(staff, m);
        line += (m > 1 ? " | " : "") + (measure.empty() ? std::string("-") : measure);
      }
      music.push_back(line);
    }
    EXPECT_EQ(music, row.music);
    for (int m = 1; m <= measures; ++m) EXPECT_TRUE(Expressions(m).empty()) << "measure " << m;
    ExpectEnded(*dialog);
    StopPluginAndDialogs();
  }
}

// A run moves music with Finale's clear and paste, which are undo steps of
// Finale's own beside the run's: undoing every step gives back the document
// as it was before Go (its music, its measure expressions, the staves a run
// added gone with their records), and redoing every step the document as the
// run left it.
TEST_F(StepDriverTest, UndoingEveryStepOfARunGivesTheDocumentBack) {
  struct Row {
    const char* name;
    void (*build)();
    const std::u16string& item;
    int lastSlot;
    bool newStaves;
    int mostParts;
  };
  const Row rows[] = {
      {"Smart Explosion of three parts onto the staff below and a new one",
       [] {
         testkit::ScoreBuilder b;
         b.Measures(2).Staff("Horns").Layer(1, "<c4 e4 g4>/w | <d4 f4 a4>/w").Staff("Horn 2").Staff("Tuba");
         b.Layer(1, "c3/w | f2/w").TextExpression({.text = "p"});
         b.Expression({.measure = 2, .staff = 1, .vOffset = -60, .definition = 1});
         b.Build();
       },
       kExplosion, 1, true, 3},
      {"Smart Distribution of a group whose first staff plays both parts",
       [] {
         testkit::ScoreBuilder b;
         b.Measures(2).Staff("Horn 1").Layer(1, "<c4 e4>/h <d4 f4>/h | g4/w").Staff("Horn 2").Layer(1, "c4/w", 2);
         b.TextExpression({.text = "mf"});
         b.Expression({.measure = 1, .staff = 1, .vOffset = -60, .definition = 1});
         b.Build();
       },
       kDistribution, 2, false, 2},
  };
  const auto state = DocumentState;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.build();
    const std::string before = state();
    TDActOpt* dialog = Run(row.item, 2, 1, row.lastSlot, row.newStaves, row.mostParts);
    ASSERT_NE(dialog, nullptr);
    Finish();
    ExpectEnded(*dialog);
    const std::string after = state();
    ASSERT_NE(after, before) << "the run changed the document";
    const std::vector<std::u16string> steps = finale_standin::UndoSteps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), u"Paste"), steps.end()) << "Finale's paste is a step";

    while (finale_standin::Undo()) {
    }
    EXPECT_EQ(state(), before);
    while (finale_standin::Redo()) {
    }
    EXPECT_EQ(state(), after);
    StopPluginAndDialogs();
  }
}

// A group is planned on at most forty staves, those the run adds included,
// by either command. Twenty staves of two parts each need forty: the group
// grows onto twenty new staves and explodes, and a second run finds one part
// a staff and keeps it. One staff more needs forty-one in its first measure;
// twenty-eight staves of a quartet's parts need thirty-five in the first
// measure (the violas' double stops) and forty-two in the second (the
// cellos' too). Such a run stops with the alert that names the limit before
// it adds a staff or changes anything, each time Go is pressed: no staff,
// no edit, no undo step. Undoing every step gives the document back.
TEST_F(StepDriverTest, AGroupIsPlannedOnAtMostFortyStaves) {
  constexpr int kMostStaves = 40;
  struct Row {
    const char* name;
    std::vector<const char*> parts;  // the music of measures 1 and 2, staff by staff in turn
    int staves;
    const char* last;  // the last staff's music instead; null: its part's
    bool explodes;
  };
  const Row rows[] = {
      {"twenty staves of two parts fill forty", {"<c4 e4>/w | <c4 e4>/w"}, 20, nullptr, true},
      {"one staff more would need forty-one", {"<c4 e4>/w | <c4 e4>/w"}, 21, "g4/w | g4/w", false},
      {"a quartet's parts on twenty-eight staves would need thirty-five, then forty-two",
       {"e5/w | f5/w", "c5/w | d5/w", "<c4 e4>/w | <d4 f4>/w", "c3/w | <c3 g3>/w"}, 28, nullptr, false},
  };
  for (const Row& row : rows) {
    for (const std::u16string* item : {&kExplosion, &kDistribution}) {
      SCOPED_TRACE(std::string(row.name) + (item == &kExplosion ? ", Smart Explosion" : ", Smart Distribution"));
      testkit::ScoreBuilder b;
      b.Measures(2);
      for (int k = 0; k < row.staves; ++k)
        b.Staff("Strings " + std::to_string(k + 1))
            .Layer(1, row.last != nullptr && k == row.staves - 1 ? row.last
                                                                  : row.parts[static_cast<size_t>(k) % row.parts.size()]);
      b.Build();
      const std::string before = DocumentState();
      const size_t editsBefore = Edits().size();  // those of the rows before
      const std::vector<std::u16string> stepsBefore = finale_standin::UndoSteps();
      boxes_.clear();
      if (!row.explodes) AnswerBox(u"OkBtn");  // the alert comes as Go is pressed
      TDActOpt* dialog = Run(*item, 2, 1, row.staves, true, 2);
      ASSERT_NE(dialog, nullptr);
      if (row.explodes) {
        Finish();
        ExpectEnded(*dialog);
        EXPECT_TRUE(boxes_.empty());
        ASSERT_EQ(static_cast<int>(finale_standin::Staves().size()), kMostStaves);
        for (int staff = 1; staff <= kMostStaves; ++staff)
          EXPECT_EQ(testkit::MusicOf(staff, 1), staff % 2 == 1 ? "e4/w" : "c4/w") << "staff " << staff;
        const std::vector<std::u16string> steps = finale_standin::UndoSteps();
        ASSERT_GT(steps.size(), stepsBefore.size());
        const std::u16string name = steps[stepsBefore.size()];
        EXPECT_EQ(name.rfind(item == &kExplosion ? u"QD Smart Explosion" : u"QD Smart Distribution", 0), 0U)
            << "the staves added are the command's own step";
        const std::string exploded = DocumentState();
        StopPluginAndDialogs();
        // Again over the same staves: one part each now, kept as it is.
        dialog = Run(*item, 2, 1, row.staves, true, 2);
        ASSERT_NE(dialog, nullptr);
        Finish();
        ExpectEnded(*dialog);
        EXPECT_EQ(static_cast<int>(finale_standin::Staves().size()), kMostStaves);
        for (int staff = 1; staff <= kMostStaves; ++staff)
          EXPECT_EQ(testkit::MusicOf(staff, 1), staff % 2 == 1 ? "e4/w" : "c4/w") << "staff " << staff;
        EXPECT_NE(exploded, before);
      } else {
        for (int go = 0; go < 2; ++go) {
          SCOPED_TRACE(go == 0 ? "Go" : "Go again");
          if (go > 0) {
            AnswerBox(u"OkBtn");
            ClickButton(*dialog, u"Go");
          }
          Finish();
          ASSERT_EQ(boxes_.size(), static_cast<size_t>(go + 1));
          EXPECT_EQ(boxes_.back(),
                    u"Instrumental group found with more than the maximum supported number of staves (40).");
          EXPECT_FALSE(ContinuationPending());
          EXPECT_EQ(Tools.PartDistributionEngine, nullptr);
          EXPECT_EQ(static_cast<int>(finale_standin::Staves().size()), row.staves) << "no staff added";
          EXPECT_EQ(Edits().size(), editsBefore) << "nothing cleared, copied or pasted";
          EXPECT_EQ(finale_standin::UndoSteps(), stepsBefore) << "no undo step";
          EXPECT_EQ(DocumentState(), before);
        }
      }
      while (finale_standin::Undo()) {
      }
      EXPECT_EQ(DocumentState(), before);
      StopPluginAndDialogs();
    }
  }
}

}  // namespace
