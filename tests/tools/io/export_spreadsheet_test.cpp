// Export to spreadsheet (utility 37) through Engine: the five rows of a staff,
// tuplets, ties, grace notes, voice 2, the number format, the file's place and
// a file that cannot be written.
#include "tools/io/export_spreadsheet.h"

#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/hang_guard.h>
#include <testkit/score_builder.h>
#include <win_standin.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine_fixture.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"

namespace {

namespace fs = std::filesystem;


class ExportTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Named after the process too: test runs of other worktrees share the
    // temporary folder.
    folder_ = fs::temp_directory_path() /
              ("qd_export_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = (folder_ / "out.txt").string();
    Defaults(kUtilityExportToSpreadsheet);
    ASSERT_TRUE(SetRows(run_.OptionValues, ExportOptionRows(), {{"file name", path_}}));
  }
  void TearDown() override {
    EngineTest::TearDown();
    fs::remove_all(folder_);
  }
  // Exports measures from..to of slots first..last; the run's result.
  int Run(int first, int last, int from = 1, int to = 1) {
    Select(from, 0, to, kEndOfMeasure, first, last);
    return run_.Engine(kUtilityExportToSpreadsheet, 1, 1, true, true);
  }
  // The file's lines without their line ends.
  std::vector<std::string> Lines() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str();
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at));
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // The five rows of the first staff exported.
  std::vector<std::string> Rows() const {
    const std::vector<std::string> lines = Lines();
    if (lines.size() < 7) return lines;
    return {lines.begin() + 2, lines.begin() + 7};
  }
  fs::path folder_;
  std::string path_;
};

TEST_F(ExportTest, FluteInSlotThreeWritesItsFiveRows) {
  testkit::ScoreBuilder()
      .Measures(1)
      .Staff("One").Staff("Two").Staff("Three").Staff("Four")
      .Staff("Flute").Layer(1, "c4/q d4/q e4/q f4/q")
      .StaffList(0, {1, 2, 5, 3, 4})
      .Build();
  EXPECT_EQ(Run(3, 3), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Staff no. [ID],Staff Name,Data Type,Data",
                         "",
                         " 3. [5],Flute,measure,1,,,,",
                         ",,position,0.000,1024.000,2048.000,3072.000,",
                         ",,pitch,C4,D4,E4,F4,",
                         ",,MIDI pitch,60,62,64,65,",
                         ",,duration,1024.000,1024.000,1024.000,1024.000,",
                         "",
                     }));
  EXPECT_TRUE(finale_standin::UndoSteps().empty()) << "writing the file changes nothing in the document: no undo step";
}

TEST_F(ExportTest, RowsOfRhythms) {
  const struct {
    const char* name;
    const char* time;
    const char* music;
    int digits;
    const char* separator;
    const char* point;
    std::vector<std::string> rows;
  } cases[] = {
      {"triplet eighths, the last snapped onto the beat", "4/4", "3:2(c5/e d5/e e5/e) r/q r/h", 2, ",L", ".",
       {" 1. [1],Staff,measure,1,,,,,",
        ",,position,0.000,341.330,682.660,1024.000,2048.000,",
        ",,pitch,C5,D5,E5,rest,rest,",
        ",,MIDI pitch,72,74,76,rest,rest,",
        ",,duration,341.330,341.330,341.330,1024.000,2048.000,"}},
      {"three decimals", "4/4", "3:2(c5/e d5/e e5/e) r/q r/h", 3, ",L", ".",
       {" 1. [1],Staff,measure,1,,,,,",
        ",,position,0.000,341.333,682.666,1024.000,2048.000,",
        ",,pitch,C5,D5,E5,rest,rest,",
        ",,MIDI pitch,72,74,76,rest,rest,",
        ",,duration,341.333,341.333,341.334,1024.000,2048.000,"}},
      // The measure's number waits for a column no tie chain runs into.
      {"a half tied to a quarter is one cell", "4/4", "c4/h~ c4/q r/q", 0, ",L", ".",
       {" 1. [1],Staff,measure,,1,",
        ",,position,0.000,3072.000,",
        ",,pitch,C4,rest,",
        ",,MIDI pitch,60,rest,",
        ",,duration,3072.000,1024.000,"}},
      {"semicolons and decimal commas", "2/4", "c4/q d4/q", 2, ";", ",",
       {" 1. [1];Staff;measure;1;;",
        ";;position;0,000;1024,000;",
        ";;pitch;C4;D4;",
        ";;MIDI pitch;60;62;",
        ";;duration;1024,000;1024,000;"}},
      {"digits out of range count as two", "2/4", "3:2(c5/e d5/e e5/e) r/q", 7, "", "..",
       {" 1. [1],Staff,measure,1,,,,",
        ",,position,0.000,341.330,682.660,1024.000,",
        ",,pitch,C5,D5,E5,rest,",
        ",,MIDI pitch,72,74,76,rest,",
        ",,duration,341.330,341.330,341.330,1024.000,"}},
      {"a tie open at the end of the region is written", "4/4", "c4/h r/q g4/q~", 2, ",L", ".",
       {" 1. [1],Staff,measure,1,,,",
        ",,position,0.000,2048.000,3072.000,",
        ",,pitch,C4,rest,G4,",
        ",,MIDI pitch,60,rest,67,",
        ",,duration,2048.000,1024.000,1024.000,"}},
      {"a grace note takes no time", "2/4", "c5/e@800000 d4/q e4/q", 2, ",L", ".",
       {" 1. [1],Staff,measure,1,,,",
        ",,position,0.000,0.000,1024.000,",
        ",,pitch,C5,D4,E4,",
        ",,MIDI pitch,72,62,64,",
        ",,duration,0.000,1024.000,1024.000,"}},
      {"voice 2 stands at its own place", "4/4", "c5/h {e4/q f4/q} r/h", 2, ",L", ".",
       {" 1. [1],Staff,measure,1,,,,",
        ",,position,0.000,0.000,1024.000,2048.000,",
        ",,pitch,C5,E4,F4,rest,",
        ",,MIDI pitch,72,64,65,rest,",
        ",,duration,2048.000,1024.000,1024.000,2048.000,"}},
      // The triplet of 10-EDU notes ends between EDUs, off the snap's grid;
      // the note after it starts there and snaps onto its end at 32 EDU.
      {"a note after a tuplet off the EDU grid snaps onto its end", "1/4", "3:2(c5/10 d5/10 e5/10) f5/12", 3,
       ",L", ".",
       {" 1. [1],Staff,measure,1,,,,",
        ",,position,0.000,6.666,13.332,19.998,",
        ",,pitch,C5,D5,E5,F5,",
        ",,MIDI pitch,72,74,76,77,",
        ",,duration,6.666,6.666,6.666,12.002,"}},
      {"thousandths kept beyond 16,777 EDU", "20/4",
       "r/w r/w r/w r/w r/q 3:2(c5/e d5/e e5/e) r/h", 3, ",L", ".",
       {" 1. [1],Staff,measure,1,,,,,,,,,",
        ",,position,0.000,4096.000,8192.000,12288.000,16384.000,17408.000,17749.333,18090.666,18432.000,",
        ",,pitch,rest,rest,rest,rest,rest,C5,D5,E5,rest,",
        ",,MIDI pitch,rest,rest,rest,rest,rest,72,74,76,rest,",
        ",,duration,4096.000,4096.000,4096.000,4096.000,1024.000,341.333,341.333,341.334,2048.000,"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScoreBuilder().Measures(1, c.time).Staff("Staff").Layer(1, c.music).Build();
    Defaults(kUtilityExportToSpreadsheet);
    ASSERT_TRUE(SetRows(run_.OptionValues, ExportOptionRows(),
                        {{"file name", path_},
                         {"decimal digits", c.digits},
                         {"column separator", c.separator},
                         {"decimal point", c.point}}));
    boxes_.clear();
    EXPECT_EQ(Run(1, 1), 1);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_TRUE(finale_standin::Alerts().empty());
  }
}

TEST_F(ExportTest, TupletWithoutNotesIsSkipped) {
  testkit::ScoreBuilder().Measures(1, "2/4").Staff("Staff").Layer(1, "c4/q@80000 d4/q").Build();
  // A damaged tuplet record on the first entry, which says it starts one: no notes, no value.
  finale_standin::PutRecord(kTagTuplet, finale_standin::EntryDetailKey(1), std::vector<uint8_t>(30, 0));
  EXPECT_EQ(Run(1, 1), 1);
  EXPECT_EQ(Rows()[1], ",,position,0.000,1024.000,");
  EXPECT_EQ(Rows()[4], ",,duration,1024.000,1024.000,");
}

TEST_F(ExportTest, RowsRunOnAcrossMeasures) {
  testkit::ScoreBuilder()
      .Measures(2, "2/4")
      .Staff("Oboe").Layer(1, "c4/h~ | c4/q d4/q")
      .Staff("Horn").Layer(1, "r/h | e4/h")
      .Build();
  EXPECT_EQ(Run(1, 2, 1, 2), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Staff no. [ID],Staff Name,Data Type,Data",
                         "",
                         " 1. [1],Oboe,measure,,2,",
                         ",,position,0.000,1024.000,",
                         ",,pitch,C4,D4,",
                         ",,MIDI pitch,60,62,",
                         ",,duration,3072.000,1024.000,",
                         "",
                         " 2. [2],Horn,measure,1,2,",
                         ",,position,0.000,0.000,",
                         ",,pitch,rest,E4,",
                         ",,MIDI pitch,rest,64,",
                         ",,duration,2048.000,2048.000,",
                         "",
                     }));
}

// A region from measure 9 on: each staff's measure row numbers the region's
// measures, two digits too, and a measure a tie chain fills without a column
// of its own has no number.
TEST_F(ExportTest, MeasureCellsNumberTheRegionsMeasures) {
  const std::string eightRests = "r/h | r/h | r/h | r/h | r/h | r/h | r/h | r/h | ";
  testkit::ScoreBuilder()
      .Measures(12, "2/4")
      .Staff("Oboe").Layer(1, eightRests + "c4/q d4/q | e4/q f4/q~ | f4/h~ | f4/q g4/q")
      .Staff("Horn").Layer(1, eightRests + "r/h | r/h | r/h | a4/h")
      .Build();
  EXPECT_EQ(Run(1, 2, 9, 12), 1);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            (std::vector<std::string>{
                " 1. [1],Oboe,measure,9,,10,,12,",
                ",,position,0.000,1024.000,0.000,1024.000,1024.000,",
                ",,pitch,C4,D4,E4,F4,G4,",
                ",,MIDI pitch,60,62,64,65,67,",
                ",,duration,1024.000,1024.000,1024.000,4096.000,1024.000,",
                "",
                " 2. [2],Horn,measure,9,10,11,12,",
                ",,position,0.000,0.000,0.000,0.000,",
                ",,pitch,rest,rest,rest,A4,",
                ",,MIDI pitch,rest,rest,rest,69,",
                ",,duration,2048.000,2048.000,2048.000,2048.000,",
                "",
            }));
}

// The same notes, as stored, under another key and then the first again:
// each column has the pitch its own measure's key gives it.
TEST_F(ExportTest, TheSameNoteTakesEachMeasuresKey) {
  testkit::ScoreBuilder()
      .Measures(3, "2/4")
      .Key("D major", 2, 2)
      .Staff("Oboe").Layer(1, "c4/q g4/q | r/h | r/h")
      .Build();
  const std::vector<EXENTRY> first = finale_standin::GetCell(1, 1, 0);
  for (int16_t m : {2, 3}) {
    std::vector<EXENTRY> copy = first;
    for (EXENTRY& entry : copy) entry.entryNumber = 0;
    finale_standin::SetCell(1, m, 0, copy);
  }
  EXPECT_EQ(Run(1, 1, 1, 3), 1);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3], ",,MIDI pitch,60,67,62,69,60,67,") << "a step above the tonic in D is D";
  EXPECT_EQ(rows[2].substr(0, 16), ",,pitch,C4,G4,D4");
}

PFX_GetKeySig gHostKeySig = nullptr;
std::map<std::pair<int, int>, int>& KeyQuestions() {
  static std::map<std::pair<int, int>, int> asked;
  return asked;
}
uint16_t CountedKeySig(int16_t measure, int16_t staff, int16_t transposed, int16_t reserved, EVERSION ver) {
  ++KeyQuestions()[{measure, staff}];
  return gHostKeySig(measure, staff, transposed, reserved, ver);
}

// The key of a staff's measure is asked once, when a note needs it for its
// MIDI number: a measure of rests asks none.
TEST_F(ExportTest, EachStaffAsksTheKeyOfItsMeasuresWithNotesOnce) {
  testkit::ScoreBuilder()
      .Measures(3, "2/4")
      .Staff("One").Layer(1, "c4/q d4/q | r/h | e4/q r/q")
      .Staff("Two").Layer(1, "r/h | f4/h | r/q <g4 b4>/q")
      .Build();
  HMODULE host = GetModuleHandleW(nullptr);
  // Once in place the wrapper stays; wrapping it again would call itself.
  if (GetProcAddress(host, "FX_GetKeySig") != reinterpret_cast<FARPROC>(&CountedKeySig)) {
    gHostKeySig = reinterpret_cast<PFX_GetKeySig>(GetProcAddress(host, "FX_GetKeySig"));
    ASSERT_NE(gHostKeySig, nullptr);
    win_standin::PublishExport("FX_GetKeySig", reinterpret_cast<void*>(&CountedKeySig));
  }
  KeyQuestions().clear();
  EXPECT_EQ(Run(1, 2, 1, 3), 1);
  const std::map<std::pair<int, int>, int> expected = {{{1, 1}, 1}, {{3, 1}, 1}, {{2, 2}, 1}, {{3, 2}, 1}};
  EXPECT_EQ(KeyQuestions(), expected);
  EXPECT_EQ(Lines()[4], ",,pitch,C4,D4,rest,E4,rest,");
}

// The cells of a row after its three head cells.
std::vector<std::string> CellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells.size() > 3 ? std::vector<std::string>(cells.begin() + 3, cells.end()) : std::vector<std::string>{};
}

// Hundreds of different positions, durations and notes in one run, some
// under another key: each cell says its own value, however many values were
// written before it. The names and MIDI numbers are asked of Finale here
// for the notes as stored.
TEST_F(ExportTest, EveryCellSaysItsOwnValueAmongHundreds) {
  constexpr int kMeasures = 30;
  constexpr int kEntries = 12;
  testkit::ScoreBuilder().Measures(kMeasures, "4/4").Key("D major", 11, 20).Staff("Staff").Build();
  std::vector<std::string> measures, positions, pitches, midis, durations;
  int step = 0;
  for (int16_t m = 1; m <= kMeasures; ++m) {
    std::vector<EXENTRY> entries;
    for (int i = 0; i < kEntries; ++i, ++step) {
      const auto duration = static_cast<int16_t>(1 + step * 37 % 341);
      const auto displacement = static_cast<int16_t>(step % 23 - 11);
      const auto alteration = static_cast<int16_t>(step % 3 - 1);
      entries.push_back(step % 4 == 0 ? finale_standin::MakeRest(duration)
                                      : finale_standin::MakeEntry(duration, {finale_standin::MakeNote(displacement, alteration)}));
    }
    const uint16_t key = FX_GetKeySig(m, 1, 0, 0, kVersionCurrent);
    int64_t position = 0;
    for (const EXENTRY& entry : finale_standin::SetCell(1, m, 0, entries)) {
      measures.push_back(position == 0 ? std::to_string(m) : "");
      positions.push_back(FormatExportValue(position * 1000, 2, '.'));
      durations.push_back(FormatExportValue(int64_t{entry.duration} * 1000, 2, '.'));
      position += entry.duration;
      if ((entry.flags & kEntryHasNotes) == 0) {
        pitches.push_back("rest");
        midis.push_back("rest");
        continue;
      }
      const int16_t midi = FX_NoteToMidi(&entry.notes[0], key, kVersionCurrent);
      char name[50] = {};
      FX_MidiNoteToString(midi, name, sizeof name, 1, kVersionCurrent);
      pitches.push_back(name);
      midis.push_back(std::to_string(midi));
    }
  }
  EXPECT_EQ(Run(1, 1, 1, kMeasures), 1);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(CellsOf(rows[0]), measures);
  EXPECT_EQ(CellsOf(rows[1]), positions);
  EXPECT_EQ(CellsOf(rows[2]), pitches);
  EXPECT_EQ(CellsOf(rows[3]), midis);
  EXPECT_EQ(CellsOf(rows[4]), durations);
}

// A tie chain of a hundred measures, each a single EDU stretched by its
// tuplet to over a million quarters: the chain's duration needs seventeen
// characters, more than the cells of short numbers before it in its row.
TEST_F(ExportTest, LongNumbersAreWrittenWhole) {
  constexpr int kChain = 100;
  std::string music = "c4/q d4/q e4/q f4/q";
  for (int m = 1; m <= kChain; ++m) music += m < kChain ? " | 1/1:32767/32767(c4/1~)" : " | 1/1:32767/32767(c4/1)";
  testkit::ScoreBuilder().Measures(kChain + 1, "4/4").Staff("Staff").Layer(1, music).Build();
  EXPECT_EQ(Run(1, 1, 1, kChain + 1), 1);
  const int64_t chain = int64_t{kChain} * 32767 * 32767 * 1000;
  const std::string whole = FormatExportValue(chain, 2, '.');
  ASSERT_EQ(whole, "107367628900.000");
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], ",,position,0.000,1024.000,2048.000,3072.000,0.000,");
  EXPECT_EQ(rows[4], ",,duration,1024.000,1024.000,1024.000,1024.000," + whole + ",");
  EXPECT_TRUE(finale_standin::Alerts().empty());
}

TEST_F(ExportTest, StaffNameOutsideTheCodePageGetsQuestionMarks) {
  testkit::ScoreBuilder().Measures(1, "1/4").Staff("Fl\xC3\xBBte \xE2\x99\xAD").Layer(1, "c4/q").Build();
  EXPECT_EQ(Run(1, 1), 1);
  EXPECT_EQ(Rows()[0], " 1. [1],Fl\xFBte ?,measure,1,");
}

// A file that cannot be written says so: one in a folder that is not
// there, and a path that names no regular file (a fifo nobody reads, which
// is never opened nor waited on: a run that would is ended by an alarm and
// fails; a folder; a device), which stays what it was.
TEST_F(ExportTest, UnwritableFileFailsWithTheMessage) {
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0644), 0);
  fs::create_directory(folder_ / "folder");
  const struct {
    const char* what;
    std::string path;
  } rows[] = {
      {"a folder that is not there", (folder_ / "missing" / "out.txt").string()},
      {"a fifo nobody reads", (folder_ / "pipe").string()},
      {"a folder", (folder_ / "folder").string()},
      {"a device", "/dev/null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    testkit::ScoreBuilder().Measures(1).Staff("Staff").Layer(1, "c4/w").Build();
    ASSERT_TRUE(SetRows(run_.OptionValues, ExportOptionRows(), {{"file name", row.path}}));
    boxes_.clear();
    AnswerBox(u"OkBtn");
    {
      const testkit::HangGuard guard("an export to a path that names no regular file", 20);
      Run(1, 1);
    }
    EXPECT_EQ(boxes_, std::vector<std::u16string>{u"Could not write to file."});
  }
  EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));
  EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
}

TEST(ExportValues, TruncatedToTheChosenDigitsWithThreeDecimals) {
  const struct {
    int64_t thousandths;
    int digits;
    char point;
    const char* text;
  } rows[] = {
      {341333, 2, '.', "341.330"},  {341333, 3, '.', "341.333"},     {341333, 1, '.', "341.300"},
      {341333, 0, '.', "341.000"},  {1024000, 2, ',', "1024,000"},   {0, 2, '.', "0.000"},
      {17749333, 3, '.', "17749.333"}, {2147483647001, 3, '.', "2147483647.001"},
      {-341333, 2, '.', "-341.330"}, {-1, 3, '.', "-0.001"}, {-1, 2, '.', "0.000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FormatExportValue(row.thousandths, row.digits, row.point), row.text);
  }
}

class ExportPathTest : public EngineTest {};

TEST_F(ExportPathTest, BareNameLiesInThePluginsFolder) {
  Host.hLibInst = win_standin::RegisterModule(u"C:\\Program Files\\Finale\\Plug-ins\\Quodeck.fxt");
  EXPECT_EQ(ExportFilePath("export.txt"), "C:\\Program Files\\Finale\\Plug-ins\\export.txt");
  EXPECT_EQ(ExportFilePath("D:\\Tables\\export.txt"), "D:\\Tables\\export.txt");
  EXPECT_EQ(ExportFilePath("sub\\export.txt"), "sub\\export.txt");
  EXPECT_EQ(ExportFilePath("/tmp/export.txt"), "/tmp/export.txt");
}

}  // namespace
