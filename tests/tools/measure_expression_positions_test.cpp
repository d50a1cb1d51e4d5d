// A measure expression's position is one signed 32-bit value, EDU from the
// measure's start: its low word at byte 2, the bits above them with the sign
// at byte 16. Wherever a user meets a position it is the same value: opened
// from a score document, read by the tools, shown by the dump, saved and
// opened again; multiplied by Expressions; written by Add Pitch Names and by
// a MIDI file's markers. Each tool runs from its menu item, Go twice, and
// every step is undone.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <unistd.h>
#include <win_standin.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/score_expression_wrap.h"
#include "io/smf_bytes.h"
#include "menu_driver.h"
#include "named_options.h"
#include "saved_document.h"
#include "tools/dynamics/convert_score_expressions.h"
#include "tools/io/import_command.h"

namespace {

namespace fs = finale_standin;

constexpr int kExpressionsMorePage = 2;
constexpr int kImportMidiPage = 2;
constexpr int32_t kQuarter = 1024;
constexpr int32_t kLongMeasure = 80 * kQuarter;         // 80/4
constexpr int32_t kLastBeat = kLongMeasure - kQuarter;  // where the measure's last quarter stands
constexpr int32_t kLongestEntry = 32767;

struct Row {
  const char* what;
  int32_t position;
};
constexpr Row kRows[] = {
    {"the lowest a word holds", -32768},
    {"just before the barline", -100},
    {"on the barline", 0},
    {"the highest a word holds", 32767},
    {"one past it", 32768},
    {"past 16 bits", 65536},
    {"70 beats into an 80/4 measure", 70 * kQuarter},
};

// A measure expression as the user meets it: its definition's text and its position.
using Placed = std::pair<std::string, int32_t>;

// Rests lasting `edu`, each as long as an entry holds at most.
std::string Rests(int32_t edu) {
  std::string rests;
  for (; edu > 0; edu -= std::min(edu, kLongestEntry)) rests += " r/" + std::to_string(std::min(edu, kLongestEntry));
  return rests;
}

// An 80/4 measure whose notes stand at `position` and on the last beat.
std::string TwoNotes(int32_t position) {
  const std::string music =
      Rests(position) + " c5/q" + Rests(kLastBeat - position - kQuarter) + " d5/q";
  return R"({"measures": [{"time": "80/4"}], "staves": [{"staff": 1, "name": "Flute"}],
             "music": [{"staff": 1, "measures": ")" + music.substr(1) + R"("}]})";
}

// The positions of the current document's expressions in measure 1 as the
// tools read them, both words, in the order they stand.
std::vector<int32_t> ReadByTheTools() {
  std::vector<int32_t> positions;
  EDTScoreExpressionWrap expression{};
  for (int inci = 0; expression.fxload(1, inci); ++inci) positions.push_back(expression.getedu());
  return positions;
}

// The current document holds `expected` in measure 1: the tools read those
// positions, the dump shows each, and the save writes them as expressions,
// no record of them left raw.
void ExpectPlaced(const std::vector<Placed>& expected) {
  std::vector<int32_t> positions;
  for (const auto& [text, position] : expected) positions.push_back(position);
  EXPECT_EQ(ReadByTheTools(), positions);
  const scoredoc::ScoreDocument saved = scoredoc::CaptureCurrentDocument();
  const std::string dump = scoredoc::DumpMusic(saved, 1, 1);
  for (const auto& [text, position] : expected)
    EXPECT_NE(dump.find("m1 expr \"" + text + "\" at " + std::to_string(position) + ","), std::string::npos)
        << text << " at " << position << " in\n" << dump;
  std::vector<int32_t> written;
  for (const scoredoc::MeasureExpression& e : saved.expressions) written.push_back(e.position);
  EXPECT_EQ(written, positions) << "the saved document's expressions";
  for (const scoredoc::RawRecord& r : saved.records) EXPECT_NE(r.tag, kTagScoreExpression) << "a raw record left";
}

class MeasureExpressionPositionsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("qd_positions_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  struct Run {
    const char* what;
    std::u16string item;
    std::function<void(TDActOpt&)> set;  // the options, over the dialog's defaults
    std::vector<Placed> afterFirst, afterSecond;
  };
  // Runs the menu item over measure 1 of the current document, Go twice,
  // checking what each Go placed; then the document saved, opened again and
  // saved again is the same text and holds what the second Go placed, and
  // undoing every step gives the document back.
  void GoTwiceSaveAndUndo(const Run& run) {
    SCOPED_TRACE(run.what);
    const std::string before = SavedText();
    const size_t steps = fs::DoneUndoSteps();
    StartPluginIn(fs::Language::English);
    Select(1, 0, 1, kEndOfMeasure, 1, 1);
    ASSERT_TRUE(ChooseMenuItem(run.item));
    TDActOpt* dialog = ModelessOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    run.set(*dialog);
    for (const auto* expected : {&run.afterFirst, &run.afterSecond}) {
      ClickButton(*dialog, u"Go");
      win_standin::Advance(kRunTime);
      SCOPED_TRACE(expected == &run.afterFirst ? "the first Go" : "the second Go");
      ExpectPlaced(*expected);
    }
    StopPluginAndDialogs();
    const std::string after = SavedText();
    const fs::DocumentId original = fs::CurrentDocument().value();
    ExpectSavedOpenedAndSavedAgain(after, run.afterSecond);
    fs::SetCurrentDocument(original);
    EXPECT_EQ(fs::DoneUndoSteps() > steps, after != before) << "an undo step where the document changed";
    while (fs::DoneUndoSteps() > steps) ASSERT_TRUE(fs::Undo());
    EXPECT_EQ(SavedText(), before) << "every step undone";
  }
  // The saved text opened again holds `expected`, and saves as the same text.
  static void ExpectSavedOpenedAndSavedAgain(const std::string& saved, const std::vector<Placed>& expected) {
    SCOPED_TRACE("saved and opened again");
    OpenDocumentText(saved, "saved.json");
    ExpectPlaced(expected);
    EXPECT_EQ(SavedText(), saved) << "saved again byte for byte";
  }
  // A MIDI file of one 80/4 measure at 1024 ticks a quarter (a tick an EDU)
  // with the markers (tick, text), in the test's folder.
  std::string MarkerFile(const std::vector<std::pair<uint32_t, std::string>>& markers) const {
    smf::Bytes body = smf::TimeSig(0, 80, 2);
    uint32_t at = 0;
    for (const auto& [tick, text] : markers) {
      body = smf::Cat({body, smf::Marker(tick - at, text)});
      at = tick;
    }
    const smf::Bytes file = smf::File(0, kQuarter, {smf::Cat({body, smf::EndOfTrack(0)})});
    const std::filesystem::path path = folder_ / "markers.mid";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path.string();
  }

  // Position `p` opened from a document and multiplied, then as a name and
  // as a marker where a note or a marker reaches it.
  void Through(int32_t p) {
    const std::string document = R"({"measures": [{"time": "80/4"}], "staves": [{"staff": 1, "name": "Flute"}],
        "textExpressions": [{"number": 1, "text": "dolce", "font": "Times New Roman", "size": 12}],
        "expressions": [{"measure": 1, "position": )" + std::to_string(p) +
                                 R"(, "staff": 1, "definition": 1}],
        "music": [{"staff": 1, "measures": "c5/q"}]})";
    ASSERT_NO_THROW(OpenDocumentText(document, "positions.json"));
    {
      SCOPED_TRACE("opened");
      ExpectPlaced({{"dolce", p}});
      ExpectSavedOpenedAndSavedAgain(SavedText(), {{"dolce", p}});
    }
    GoTwiceSaveAndUndo({"Expressions, multiplying by 2", u"QD E&xpressions...",
                        [](TDActOpt& d) {
                          ShowPage(d, kExpressionsMorePage);
                          SetText(d, RowField(ExpressionsOptionRows(), "factor"), u"2");
                        },
                        {{"dolce", 2 * p}}, {{"dolce", 4 * p}}});

    if (p >= 0) {
      OpenDocumentText(TwoNotes(p), "two notes.json");
      GoTwiceSaveAndUndo({"Add Pitch Names, its defaults", u"QD Add Pitch Names...", [](TDActOpt&) {},
                          {{"C", p}, {"D", kLastBeat}}, {{"C", p}, {"D", kLastBeat}, {"C", p}, {"D", kLastBeat}}});
    }

    if (p >= -1000) {
      const int32_t offset = std::min(p, 0);
      const std::string file = MarkerFile({{static_cast<uint32_t>(p - offset), "Hit"}, {kLastBeat, "End"}});
      OpenDocumentText(TwoNotes(0), "click.json");
      GoTwiceSaveAndUndo({"MIDI import without a click staff", u"QD &Import...",
                          [&](TDActOpt& d) {
                            ShowPage(d, kImportMidiPage);
                            const auto field = [](const char* row) { return RowField(ImportOptionRows(), row); };
                            SetText(d, field("midi file name"), std::u16string(file.begin(), file.end()));
                            SetCheck(d, field("create new click track"), false);
                            SetCheck(d, field("beat decimals"), false);
                            const std::string h = std::to_string(offset);
                            SetText(d, field("marker horizontal"), std::u16string(h.begin(), h.end()));
                          },
                          {{"Hit", p}, {"End", kLastBeat + offset}},
                          {{"Hit", p}, {"End", kLastBeat + offset}, {"Hit", p}, {"End", kLastBeat + offset}}});
    }
  }

  static constexpr uint32_t kRunTime = 3000;  // long enough for a run that goes on with the timer
  std::filesystem::path folder_;
};

// Each row's position through every path that reaches it. A document states
// any position; a note or a marker stands in the measure, so Add Pitch Names
// names no note before the barline, and a marker stands before it only by
// the dialog's horizontal offset (at least -1000 EDU). Beside each row's name
// and marker, the last beat's shows that a measure holding a position past
// 16 bits keeps every one of its expressions.
TEST_F(MeasureExpressionPositionsTest, EachPositionStandsWholeFromTheDocumentThroughTheToolsThatWriteAndMoveIt) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << row.what << ": " << row.position);
    Through(row.position);
    for (fs::DocumentId doc : fs::Documents()) fs::CloseDocument(doc);
  }
}
}  // namespace
