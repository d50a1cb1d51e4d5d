// A chord that still sounds where a note or rest of another layer begins,
// through each command that keeps one line of a staff of several parts, from
// its menu item: Process extracted parts keeps the top line on the staff,
// Smart Distribution spreads the lines over the group and the staves it adds,
// Smart Explosion over the staves it adds below the staff. Every line keeps
// the note of the chord it took where the chord began, never a note of zeros
// (C4 in C major); Go pressed again leaves the parts as they are; the
// document saves and opens again as it stands; and undoing every step gives
// back the document as it was. Chords in a tuplet beside a line of the other
// layer: every part the two commands make fills its measure.
#include <finale_standin.h>
#include <score_document.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "menu_driver.h"
#include "saved_document.h"

namespace {

namespace fs = finale_standin;

constexpr uint32_t kRunTime = 5000;  // a distribution's steps all run in it

enum class Command { ProcessParts, Distribution, Explosion };

class ChordBesideALayerTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }

  // Chooses the command over measure 1 (the staff alone, or the group of
  // both staves for the distribution; both staves for each command with
  // `both`) and presses Go, answering Yes when the explosion asks for more
  // staves.
  void Go(Command command, bool first, bool both = false) {
    const int lastSlot = both || command == Command::Distribution ? 2 : 1;
    Select(1, 0, 1, kEndOfMeasure, 1, lastSlot);
    if (first) {
      const std::u16string item = command == Command::ProcessParts   ? u"QD &Process extracted parts..."
                                  : command == Command::Distribution ? u"QD &Smart Distribution of grouped parts ..."
                                                                     : u"QD Smart &Explosion of multi-part staves...";
      ASSERT_TRUE(ChooseMenuItem(item));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    if (first && command == Command::Explosion && !both) AnswerBox(u"YesBtn");
    ClickButton(*dialog, u"Go");
    win_standin::Advance(kRunTime);
    EXPECT_TRUE(dialog->OKBtn->Enabled()) << "the run ended";
  }

  // Measure 1 of every staff in score order: layer 1's music, and any other
  // layer's after it ("-" for an empty measure).
  static std::vector<std::string> Staves() {
    std::vector<std::string> staves;
    for (const int16_t staff : fs::GetStaffList(0)) {
      std::string music = testkit::MusicOf(staff, 1, 1);
      for (int layer = 2; layer <= 4; ++layer) {
        const std::string more = testkit::MusicOf(staff, 1, layer);
        if (!more.empty()) music += " / L" + std::to_string(layer) + " " + more;
      }
      staves.push_back(music.empty() ? "-" : music);
    }
    return staves;
  }

  // Each staff and layer, in score order, whose entries do not take measure
  // 1's time (4/4), with the time they take.
  static std::vector<std::string> UnfilledLayers() {
    std::vector<std::string> unfilled;
    for (const int16_t staff : fs::GetStaffList(0))
      for (int16_t layer = 0; layer < 4; ++layer) {
        const std::vector<EXENTRY> entries = fs::GetCell(staff, 1, layer);
        int32_t time = 0;
        for (const EXENTRY& e : entries)
          if ((e.flags & kEntryVoice2) == 0) time += e.actualDuration;
        if (!entries.empty() && time != kWholeMeasure)
          unfilled.push_back("staff " + std::to_string(staff) + " layer " + std::to_string(layer + 1) + ": " +
                             std::to_string(time) + " EDU");
      }
    return unfilled;
  }
  static constexpr int32_t kWholeMeasure = 4096;
};

// Staff 1 holds a chord beside a second layer, staff 2 is empty. Each row
// gives the lines from the top, layer 1's before layer 2's.
TEST_F(ChordBesideALayerTest, EveryLineKeepsTheChordsNoteThroughEachCommand) {
  struct Row {
    const char* what;
    const char* layer1;
    const char* layer2;
    std::vector<std::string> lines;  // from the top; "-" a line of rests only
  } rows[] = {
      {"the second layer moves while the chord sounds", "<b4 d5 g5>/h a5/q g5/q", "g4/q g4/q r/h",
       {"g5/h a5/q g5/q", "d5/h a5/q g5/q", "b4/h a5/q g5/q", "g4/q g4/q r/h"}},
      {"the second layer began before the chord", "g5/q <b4 d5 g5>/h g5/q", "g4/h g4/h",
       {"g5/q g5/h g5/q", "g5/q d5/h g5/q", "g5/q b4/h g5/q", "g4/h g4/h"}},
      {"the second layer holds rests only", "<b4 d5 g5>/h a5/q g5/q", "r/q r/q r/h",
       {"g5/h a5/q g5/q", "d5/h a5/q g5/q", "b4/h a5/q g5/q", "-"}},
      {"the chord in the second layer, under the first's line", "g5/q a5/q b5/h", "<b4 d5>/h g4/h",
       {"g5/q a5/q b5/h", "d5/h g4/h", "b4/h g4/h"}},
  };
  for (const Row& row : rows) {
    for (const Command command : {Command::ProcessParts, Command::Distribution, Command::Explosion}) {
      SCOPED_TRACE(std::string(row.what) + (command == Command::ProcessParts   ? ", Process extracted parts"
                                            : command == Command::Distribution ? ", Smart Distribution"
                                                                               : ", Smart Explosion"));
      testkit::ScoreBuilder()
          .Measures(1)
          .Staff("Flutes")
          .Layer(1, row.layer1)
          .Layer(2, row.layer2)
          .Staff("Flute 2")
          .Build();
      const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
      const size_t steps = fs::DoneUndoSteps();
      // The staves the command leaves, in score order: the explosion puts
      // the lines below the first after it, before the empty staff.
      std::vector<std::string> expected;
      if (command == Command::ProcessParts) {
        expected = {row.lines[0], "-"};
      } else {
        expected = row.lines;
        if (command == Command::Explosion) expected.push_back("-");
      }
      boxes_.clear();
      StartPluginIn(fs::Language::English);
      for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "Go" : "Go again");
        Go(command, first);
        EXPECT_EQ(Staves(), expected);
        ExpectSavedAndReadBack(scoredoc::CaptureCurrentDocument(true));
      }
      if (command == Command::Explosion) {
        ASSERT_EQ(boxes_.size(), 1u) << "the first run asks for staves, the second has none to add";
        EXPECT_NE(boxes_[0].find(u"Add more stave(s)?"), std::u16string::npos);
      } else {
        EXPECT_TRUE(boxes_.empty());
      }
      StopPluginAndDialogs();
      while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
      EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "every step undone";
    }
  }
}

// The Flutes hold chords in a tuplet of layer 1 beside a line of layer 2,
// over a Bass; both staves are chosen. The Flutes' three lines go onto their
// own staff and two below it, the Bass moves down: each line moved is
// cleared, copied and pasted by Finale's keys, and then keeps its part. The
// tuplet times its notes wherever the music lands, so every part fills its
// measure, the line of layer 2 (plain or a triplet) too.
TEST_F(ChordBesideALayerTest, EveryPartFillsItsMeasureBesideATupletOfTheOtherLayer) {
  struct Row {
    const char* what;
    const char* layer1;
    const char* layer2;
    std::vector<std::string> staves;  // the staves the command leaves, in score order
  } rows[] = {
      {"faster than written", "2:1/q(<c5 e5>/h <d5 f5>/h) r/q r/h", "g4/q a4/q r/h",
       {"2:1/q(e5/h f5/h) r/h.", "2:1/q(c5/h d5/h) r/h.", "g4/q a4/q r/h", "c3/w"}},
      {"faster than written, beside a triplet", "2:1/q(<c5 e5>/h <d5 f5>/h) r/q r/h", "3:2(g4/q a4/q b4/q) r/h",
       {"2:1/q(e5/h f5/h) r/h.", "2:1/q(c5/h d5/h) r/h.", "3:2(g4/q a4/q b4/q) r/h", "c3/w"}},
      {"slower than written", "2:3(<c5 e5>/e <d5 f5>/e) r/e r/h", "g4/q a4/q r/h",
       {"2:3(e5/e f5/e) r/e r/h", "2:3(c5/e d5/e) r/e r/h", "g4/q a4/q r/h", "c3/w"}},
      {"nested", "3:2(<c5 e5>/q 3:2(<d5 f5>/e <e5 g5>/e <f5 a5>/e) <g5 b5>/q) r/h", "g4/q a4/q r/h",
       {"3:2(e5/q 3:2(f5/e g5/e a5/e) b5/q) r/h", "3:2(c5/q 3:2(d5/e e5/e f5/e) g5/q) r/h", "g4/q a4/q r/h",
        "c3/w"}},
  };
  for (const Row& row : rows) {
    for (const Command command : {Command::Distribution, Command::Explosion}) {
      SCOPED_TRACE(std::string(row.what) + (command == Command::Distribution ? ", Smart Distribution"
                                                                             : ", Smart Explosion"));
      testkit::ScoreBuilder()
          .Measures(1)
          .Staff("Flutes")
          .Layer(1, row.layer1)
          .Layer(2, row.layer2)
          .Staff("Bass", "bass")
          .Layer(1, "c3/w")
          .Build();
      const scoredoc::ScoreDocument before = scoredoc::CaptureCurrentDocument(true);
      const size_t steps = fs::DoneUndoSteps();
      boxes_.clear();
      StartPluginIn(fs::Language::English);
      for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "Go" : "Go again");
        Go(command, first, true);
        EXPECT_EQ(Staves(), row.staves);
        EXPECT_EQ(UnfilledLayers(), std::vector<std::string>{});
        ExpectSavedAndReadBack(scoredoc::CaptureCurrentDocument(true));
      }
      EXPECT_TRUE(boxes_.empty()) << "two staves hold the four parts: none to ask for";
      StopPluginAndDialogs();
      while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
      EXPECT_EQ(scoredoc::CaptureCurrentDocument(true), before) << "every step undone";
    }
  }
}

}  // namespace
