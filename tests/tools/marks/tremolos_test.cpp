// Tremolos from the engine: the Human Playback question before the walk,
// when it is asked, and what its answer does to the run.
#include "tools/marks/tremolos.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_calls.h"

namespace {

const std::u16string kQuestion =
    u"Since Human Playback is on, creating playback notes will have no effect unless you select to override Human "
    u"Playback. Continue anyway?";

class TremolosTest : public EngineTest {
 protected:
  // The base fixture is set up first, then the score is built, then both measures are selected,
  // since the selection refers to music that must already exist.
  void SetUp() override {
    EngineTest::SetUp();
    testkit::ScoreBuilder().Measures(2).Staff("Violin").Layer(1, "c5/h c5/h | d5/q d5/q e5/h").Build();
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
  }
  static std::string Dump() { return scoredoc::DumpMusic(scoredoc::CaptureCurrentDocument(), 1, 2); }
};

TEST_F(TremolosTest, TheHumanPlaybackQuestionComesBeforeTheWalk) {
  struct Row {
    const char* what;
    int year;
    int language;
    // Empty means the document holds no such record, which is not the same as a record of zeros:
    // in 2025 no record still leads to the question, while in 2010 a record with flags 0 does not.
    std::optional<EDTHumanPlayback> record;  // 'O\x03hp'
    int deleteExisting, createPlaybackNotes, overrideHumanPlayback;
    std::optional<bool> answer;  // none: no question
  };
  auto record = [](uint16_t flags, int16_t switchedOff) {
    EDTHumanPlayback r{};
    r.flags = flags;
    r.switchedOff = switchedOff;
    return std::optional<EDTHumanPlayback>(r);
  };
  // The rows that expect no question each differ in one respect from a case that asks. With flags
  // 0x8000, for example, the 2010 row asks, while the 2025 row with switchedOff 1 does not.
  const Row rows[] = {
      {"Human Playback on, no", 2025, 0, std::nullopt, 0, 1, 0, false},
      {"Human Playback on, yes", 2025, 0, std::nullopt, 0, 1, 0, true},
      {"in German, the same English question", 2025, 1, std::nullopt, 0, 1, 0, false},
      {"switched off in the document", 2025, 0, record(0x8000, 1), 0, 1, 0, std::nullopt},
      {"not for tremolos in the document", 2010, 0, record(0, 0), 0, 1, 0, std::nullopt},
      {"for tremolos in the document", 2010, 0, record(0x8000, 0), 0, 1, 0, false},
      {"a 2003 host has none", 2003, 0, std::nullopt, 0, 1, 0, std::nullopt},
      {"no playback notes", 2025, 0, std::nullopt, 0, 0, 0, std::nullopt},
      {"Human Playback overridden", 2025, 0, std::nullopt, 0, 1, 1, std::nullopt},
      {"tremolos deleted", 2025, 0, std::nullopt, 1, 1, 0, std::nullopt},
  };
  // Taken once for all rows, which share one document, so a change made by one row would also fail
  // the rows after it.
  const std::string before = Dump();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Host.FinaleVersion = row.year;
    Host.language = row.language;
    // The record outlives its row, so a row without one has to delete it: the 2003 row follows one
    // that stored flags 0x8000.
    if (row.record) {
      finale_standin::PutRecord(kTagHumanPlayback, finale_standin::OtherKey(1), [&] {
        std::vector<uint8_t> bytes(sizeof(EDTHumanPlayback));
        std::memcpy(bytes.data(), &*row.record, bytes.size());
        return bytes;
      }());
    } else {
      finale_standin::DeleteRecord(kTagHumanPlayback, finale_standin::OtherKey(1));
    }
    boxes_.clear();
    if (row.answer) AnswerBox(*row.answer ? u"YesBtn" : u"NoBtn");
    // The list grows from row to row, so the check below compares against this count and expects
    // exactly one more.
    const size_t massEdits = finale_standin::MassEdits().size();
    TFMisc run;
    // The result is 1 even when the answer is no; only the cancelled mass edit tells that run
    // apart.
    EXPECT_EQ(RunTool(run, TremolosOptionRows(),
                      {{"deleteExisting", row.deleteExisting},
                       {"createPlaybackNotes", row.createPlaybackNotes},
                       {"overrideHumanPlayback", row.overrideHumanPlayback}},
                      StartFrom::AsTheyStand),
              1);
    FX_EndAllFinaleEdit();

    std::vector<std::u16string> expected;
    if (row.answer) expected.push_back(kQuestion);
    EXPECT_EQ(boxes_, expected);
    ASSERT_EQ(finale_standin::MassEdits().size(), massEdits + 1);
    // An empty optional does not equal false, so this expects a cancelled edit only where the
    // answer is no, and an edit that was not cancelled for yes and for no question.
    EXPECT_EQ(finale_standin::MassEdits().back().endedCancelled, row.answer == false) << "no fails the run";
    // Neither new nor existing tremolos are chosen: the walk changes nothing.
    EXPECT_EQ(Dump(), before);
  }
}

}  // namespace
