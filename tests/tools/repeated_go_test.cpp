// Every command of the Plug-ins menu that opens its options dialog, used the
// way a user uses it again and again: chosen from the menu, Go pressed, Go
// pressed again in the same dialog, then the dialog closed, Ctrl+Z typed for
// every undo step the two runs left (the document must be the one before
// them) and Ctrl+Y for every one of them (the document must be the one after
// them). A run whose state outlived the first Go shows here as a second Go
// that reads freed memory (the build runs with AddressSanitizer), works from
// what the first Go saw, or leaves steps undo cannot take back.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <score_document.h>
#include <testkit/keyboard.h>
#include <testkit/typed_records.h>
#include <vcl_standin.h>
#include <win_standin.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "forms/dialog_table.h"
#include "forms/names_unicode.h"
#include "forms/utility_ids.h"
#include "frame/tool_table.h"
#include "menu_driver.h"
#include "message_box_driver.h"

namespace {

namespace fs = finale_standin;

// What a command does to the passage.
enum class Work {
  Changes,  // the first Go changes the document
  Reads,    // it lists, counts or exports: the document stays as it is
};

// What the second Go in the same dialog does.
enum class SecondGo {
  Runs,     // it runs again on what the first Go left
  Refused,  // the command's own rule refuses it (and says why): nothing changes
  Puts,     // it puts what the first Go got (an enclosure)
};

// One thing the user does in the dialog before the first Go: shows a page
// (by its tab's caption), sets the field of that caption ("on" and "off" for
// a check box, else the text typed), or picks rows of the dialog's list.
struct Step {
  const char16_t* page = nullptr;
  const char16_t* field = nullptr;
  const char16_t* value = nullptr;
  std::vector<const char16_t*> rows = {};
};
Step Page(const char16_t* caption) { return {caption}; }
Step Field(const char16_t* field, const char16_t* value) { return {nullptr, field, value}; }
Step Pick(std::vector<const char16_t*> rows) { return {nullptr, nullptr, nullptr, std::move(rows)}; }

// Measures and staff slots of the passage; a last slot 0 is the document's last.
struct Passage {
  int firstMeasure = 1;
  int lastMeasure = 8;
  int firstSlot = 1;
  int lastSlot = 0;
};

struct Row {
  int toolId;
  // The score, under tests/apps/scenarios/data/ or, named with its folder,
  // under examples/ (the string quartet when null), and the passage selected.
  const char* score = nullptr;
  Passage passage = {};
  std::vector<Step> steps = {};
  Work work = Work::Changes;
  SecondGo second = SecondGo::Runs;
  // The buttons pressed on the program's message boxes the first and the
  // second Go show, in order ("OkBtn", "YesBtn" ...).
  std::vector<const char16_t*> firstBoxes = {};
  std::vector<const char16_t*> secondBoxes = {};
  // A button the command's Go waits for, pressed once before the first Go
  // (Transfer's "Copy", Compare Entries' "Read"), with the buttons pressed
  // on the message boxes it shows.
  bool extraFirst = false;
  std::vector<const char16_t*> extraBoxes = {};
  // The passage selected after that button (where Transfer pastes); none
  // when firstMeasure is 0.
  Passage then = {0, 0, 0, 0};
  // Records the score needs beyond what its file holds.
  void (*prepare)() = nullptr;
};

void PrintTo(const Row& row, std::ostream* out) { *out << "tool " << row.toolId; }

// Long enough for the runs that go on with the timer (the part
// distributions) to end.
constexpr uint32_t kRunTime = 3000;

// What a saved score's music does not spell: every entry of every cell
// with its number, offset, flag words, placement and its notes' numbers,
// one cell a line.
std::string EntryLines() {
  std::ostringstream out;
  out << std::hex;
  for (const int16_t staff : fs::Staves())
    for (int16_t measure = 1; measure <= fs::MeasureCount(); ++measure)
      for (int16_t layer = 0; layer < 4; ++layer) {
        const std::vector<EXENTRY> cell = fs::GetCell(staff, measure, layer);
        if (cell.empty()) continue;
        out << "cell " << staff << " " << measure << " " << layer << ":";
        for (const EXENTRY& e : cell) {
          out << " #" << e.entryNumber << " d" << e.duration << " x" << e.hOffset << " f" << e.flags << " g"
              << e.flags2 << " p" << e.position << " a" << e.actualDuration;
          for (int k = 0; k < std::min<int>(e.noteCount, kMaxNotesPerEntry); ++k)
            out << " [" << e.notes[k].displacement << " " << e.notes[k].alteration << " " << e.notes[k].noteID << " "
                << e.notes[k].flags << "]";
        }
        out << "\n";
      }
  return out.str();
}

// The whole document: as a saved score file holds it, then its entries.
std::string SavedDocument() {
  return scoredoc::WriteScoreDocument(scoredoc::CaptureCurrentDocument()) + "\n" + EntryLines();
}

// The one comparison of two saved documents: on a difference, the first
// lines that differ, with a few lines around them.
testing::AssertionResult SameDocument(const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  };
  const std::vector<std::string> want = lines(expected);
  const std::vector<std::string> have = lines(actual);
  size_t first = 0;
  while (first < want.size() && first < have.size() && want[first] == have[first]) ++first;
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "the documents differ from line " << first + 1 << "\n";
  const size_t from = first > 2 ? first - 2 : 0;
  for (size_t i = from; i < std::min(want.size(), first + 6); ++i) failure << "  expected: " << want[i] << "\n";
  for (size_t i = from; i < std::min(have.size(), first + 6); ++i) failure << "  actual:   " << have[i] << "\n";
  return failure;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (const char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A caption as the user reads it: without its page ("/Main/"), its mark of
// a first field in a box ("*") and its accelerator ("&").
std::u16string Shown(const WCHAR* caption) {
  std::u16string text = caption == nullptr ? u"" : caption;
  if (!text.empty() && text[0] == u'/') {
    const size_t end = text.find(u'/', 1);
    if (end != std::u16string::npos) text.erase(0, end + 1);
  }
  if (const size_t line = text.rfind(u'\n'); line != std::u16string::npos) text.erase(0, line + 1);
  if (!text.empty() && text[0] == u'*') text.erase(0, 1);
  std::erase(text, u'&');
  while (!text.empty() && (text.back() == u':' || text.back() == u' ')) text.pop_back();
  return text;
}

// Whether choosing the command opens its options dialog with a Go button:
// a utility whose dialog has fields, in a variant that is not run quietly,
// except Font Info, whose dialog only shows.
bool HasGo(int toolId) {
  if (toolId <= kLastFrameTool) return false;
  const int utility = UtilityOf(toolId);
  if (utility == kUtilityFontInfo) return false;
  const WCHAR* caption = Dialog[static_cast<size_t>(utility)][0].CaptionEN;
  if (caption == nullptr || caption[0] == 0) return false;
  return VariantOf(toolId) == 1 || !QuietVariants[static_cast<size_t>(utility)];
}

// The English menu text the tool table gives the command.
std::u16string MenuText(int toolId) {
  const WCHAR* name = NamesUnicode[0][VariantOf(toolId) - 1][UtilityOf(toolId)];
  return name == nullptr ? std::u16string() : std::u16string(name);
}

void ShowPageNamed(TDActOpt& dialog, const char16_t* caption) {
  for (int i = 0; i < dialog.PageControl1->PageCount(); ++i)
    if (Shown(dialog.PageControl1->Pages(i)->Caption().u16().c_str()) == Shown(caption)) {
      ShowPage(dialog, i + 1);
      return;
    }
  throw std::logic_error("no page " + Narrow(caption));
}

void SetField(TDActOpt& dialog, const char16_t* caption, const char16_t* value) {
  const std::u16string wanted = Shown(caption);
  for (int i = 0; i < dialog.FieldCount; ++i) {
    if (Shown(dialog.Fields[static_cast<size_t>(i)].CaptionEN) != wanted) continue;
    TControl* control = dialog.FieldControls[i];
    if (auto* box = dynamic_cast<TCheckBox*>(control)) {
      box->SetChecked(std::u16string(value) == u"on");
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
      vcl_standin::UserType(edit, value);
    } else {
      throw std::logic_error("field " + Narrow(wanted) + " is neither a check box nor an edit");
    }
    return;
  }
  throw std::logic_error("no field " + Narrow(wanted));
}

// Picks the rows of these texts in the dialog's list, the first one alone,
// the others with Ctrl held.
void PickRows(TDActOpt& dialog, const std::vector<const char16_t*>& rows) {
  TCustomListBox* list = dialog.ListControl;
  if (list == nullptr) throw std::logic_error("the dialog has no list");
  bool first = true;
  for (const char16_t* text : rows) {
    int found = -1;
    for (int i = 0; i < list->Count() && found < 0; ++i)
      if (list->Items()->Strings(i).u16() == text) found = i;
    if (found < 0) throw std::logic_error("no row " + Narrow(text));
    win_standin::SetKeyDown(VK_CONTROL, !first);
    vcl_standin::UserSelect(list, found);
    first = false;
  }
  win_standin::SetKeyDown(VK_CONTROL, false);
}

// Go, and the time a run that goes on with the timer takes.
void ClickGo(TDActOpt& dialog) {
  vcl_standin::UserClick(dialog.OKBtn);
  win_standin::Pump();
  win_standin::Advance(kRunTime);
}

void QueueBoxes(const std::vector<const char16_t*>& buttons) {
  for (const char16_t* button : buttons) AnswerBox(button);
}

// Chord symbols on the first staff of measures 1 and 2, C and G with their
// roots and suffixes shown.
void PutChords() {
  constexpr uint16_t kRootShown = 0x0040;
  constexpr uint16_t kSuffixShown = 0x2000;
  for (uint16_t measure = 1; measure <= 2; ++measure)
    for (int16_t inci = 0; inci < 2; ++inci) {
      EDTChord chord{};
      chord.root = static_cast<uint16_t>(inci * 4 | kRootShown | kSuffixShown);
      testkit::PutRecordAs(kTagChord, fs::DetailKey(1, measure, inci), chord);
    }
}

// Measure 1 spaced by a chart whose first point, an eighth, stands far too
// close to the quarters after it: c4/e d4/q e4/q f4/q g4/e.
void PutNarrowEighth() {
  const int32_t durations[] = {512, 1024, 1024, 1024, 512};
  const int16_t spans[] = {20, 100, 100, 100, 50};
  int32_t time = 0;
  int16_t position = 12;
  for (int16_t point = 1; point <= 5; ++point) {
    EDTBeatChartPoint record{};
    record.time = time;
    record.position = position;
    record.endPosition = static_cast<int16_t>(position + spans[point - 1]);
    testkit::PutRecordAs(kTagBeatChart, fs::OtherKey(1, point), record);
    time += durations[point - 1];
    position = record.endPosition;
  }
  EDTBeatChartHeader header{};
  header.totalDuration = time;
  header.totalWidth = position;
  testkit::PutRecordAs(kTagBeatChart, fs::OtherKey(1, 0), header);
  std::vector<uint8_t> measure = fs::GetRecord(kTagMeasureSpec, fs::OtherKey(1)).value();
  measure[0] = static_cast<uint8_t>(position & 0xFF);
  measure[1] = static_cast<uint8_t>(position >> 8);
  fs::PutRecord(kTagMeasureSpec, fs::OtherKey(1), measure);
  fs::SetCell(1, 1, 0,
              {fs::MakeEntry(512, {fs::MakeNote(0)}), fs::MakeEntry(1024, {fs::MakeNote(1)}),
               fs::MakeEntry(1024, {fs::MakeNote(2)}), fs::MakeEntry(1024, {fs::MakeNote(3)}),
               fs::MakeEntry(512, {fs::MakeNote(4)})});
}

// Where Export to spreadsheet writes its table; the test removes it.
constexpr char16_t kExportFile[] = u"/tmp/quodeck-repeated-go-export.txt";

// One row a command. Each names a score and a passage where the command
// does real work, with what the user sets for it, as the command's scenario
// script does.
const Row kRows[] = {
    // ---- Music ----
    {ToolIdOf(kUtilityTremolos, 1)},
    {ToolIdOf(kUtilityAccidentals, 1), "spelling-and-accidentals.json", {1, 4}},
    // The model measure is filled: the second Go finds no measure of one entry to take as its model.
    {.toolId = ToolIdOf(kUtilityFill, 1),
     .score = "one-quarter.json",
     .passage = {1, 1, 1, 1},
     .steps = {Page(u"Rhythms")},
     .second = SecondGo::Refused,
     .firstBoxes = {u"OkBtn"},
     .secondBoxes = {u"OkBtn"}},
    {ToolIdOf(kUtilityCreateHairpins, 1), "dynamics.json", {1, 4}},
    {ToolIdOf(kUtilityCreateSlurs, 1), "slurs-and-beams.json", {1, 1}},
    {ToolIdOf(kUtilityCombineRhythmsAndPitches, 1), "two-voices.json", {1, 2}},
    {ToolIdOf(kUtilityCrossStaff, 1)},
    {ToolIdOf(kUtilitySmartSplitPoint, 1), "piano-split.json", {1, 2}},
    {ToolIdOf(kUtilityAddPitchNames, 1)},
    {ToolIdOf(kUtilityTrillNotes, 1), "harmonics-trills.json", {3, 3}},
    // ---- Spacing ----
    {ToolIdOf(kUtilitySpaceAtEndOfMeasure, 1), "spacing.json", {1, 3}},
    {ToolIdOf(kUtilitySpaceInMeasure, 1), "spacing.json", {1, 3},
     {Field(u"Space to add as free space (negative=remove):", u"30")}},
    {ToolIdOf(kUtilityExpandSpacing, 1), "spacing.json", {1, 3}},
    {ToolIdOf(kUtilityCompressSpacing, 1), "spacing.json", {1, 3}},
    {ToolIdOf(kUtilityMeasureWidths, 1), "widths-and-regions.json", {1, 12}},
    {ToolIdOf(kUtilityLeadingWhiteSpace, 1), "spacing.json", {1, 3}},
    // The first Go says how many points it removed; the second finds none left.
    {.toolId = ToolIdOf(kUtilityRemoveBeatChartElements, 1),
     .score = "spacing.json",
     .passage = {1, 3},
     .steps = {Field(u"Maximum deviation per thousand:", u"0")},
     .firstBoxes = {u"OkBtn"}},
    {.toolId = ToolIdOf(kUtilityProportionality, 1), .score = "spacing.json", .passage = {1, 3},
     .prepare = PutNarrowEighth},
    {.toolId = ToolIdOf(kUtilityProportionality, 2), .score = "spacing.json", .passage = {1, 3},
     .prepare = PutNarrowEighth},
    // ---- Layout ----
    {ToolIdOf(kUtilitySplitStaffSystem, 1), "systems.json", {5, 5}},
    {ToolIdOf(kUtilityFitMeasures, 1), "systems.json", {3, 10}, {Field(u"into how many systems:", u"3")}},
    {ToolIdOf(kUtilitySpecialMeasureRegions, 1), "widths-and-regions.json", {1, 12},
     {Field(u"Start new section every x measures (0=don't):", u"4"), Field(u"If so, add double barlines?", u"on")}},
    {ToolIdOf(kUtilityIncipits, 1), "systems.json", {1, 4}},
    {ToolIdOf(kUtilityScaleStaffPositions, 1), "systems.json", {5, 5},
     {Page(u"Scale"), Field(u"Specify scaling percentage:", u"on"),
      Field(u"Scaling Percentage (100=no change):", u"50")}},
    {ToolIdOf(kUtilityShiftSystemOptimization, 1), "systems.json", {5, 5},
     {Field(u"Shift optimizations how far from selected system (left=negative):", u"1")}},
    {ToolIdOf(kUtilityCopySystemOptimization, 1), "systems.json", {5, 5},
     {Field(u"last:", u"3"), Field(u"Copy to systems containing the same set of staves only:", u"off")}},
    // ---- Modify ----
    // The message about percussion staves shows once while the library is loaded.
    {.toolId = ToolIdOf(kUtilityAlignMove, 1), .score = "dynamics.json", .passage = {1, 4}, .firstBoxes = {u"OkBtn"}},
    // The second Go asks whether it may replace the playback notes of the first in their layer.
    {.toolId = ToolIdOf(kUtilityPlayback, 1),
     .score = "playback.json",
     .passage = {1, 1},
     .steps = {Page(u"Trills etc."),
               Field(u"Make trills/tremolos/diddles play back (notes in another layer)?", u"on")},
     .secondBoxes = {u"YesBtn"}},
    {ToolIdOf(kUtilityRemove, 1), "note-marks.json", {1, 1},
     {Page(u"Notes"), Field(u"Convert notes to rests:", u"on")}},
    {ToolIdOf(kUtilityReset, 1), "examples/hairpins.json", {1, 2},
     {Field(u"Set hairpin opening width to (0=don't):", u"48")}},
    {ToolIdOf(kUtilitySpecialModifications, 1), "note-marks.json", {3, 4},
     {Field(u"Search criteria           -                            Pitch (such as C4):", u"C4"),
      Field(u"Actions                     -                         Hide:", u"on")}},
    {ToolIdOf(kUtilityRests, 1), "pizzicato-and-rests.json", {6, 7, 1, 1},
     {Field(u"Split half rests in time signatures like 3/4, 6/4, 9/4, ...:", u"on")}},
    {ToolIdOf(kUtilityReplacePitches, 1), nullptr, {1, 2, 1, 2}, {Field(u"Change:", u"G"), Field(u"into:", u"G#")}},
    {ToolIdOf(kUtilityExpressions, 1), "dynamics.json", {1, 4},
     {Page(u"Text blocks"), Field(u"Convert measure-attached text blocks to text expressions:", u"on")}},
    {ToolIdOf(kUtilityModifySlurs, 1), "slurs-and-beams.json", {2, 3},
     {Field(u"Convert measure-attached to note-attached:", u"on")}},
    // Go gets the enclosure of the expression chosen; the next Go puts it.
    {.toolId = ToolIdOf(kUtilityEnclosures, 1),
     .score = "enclosed-expressions.json",
     .passage = {1, 2},
     .steps = {Pick({u"p *"}), Field(u"Get enclosure?", u"on")},
     .work = Work::Reads,
     .second = SecondGo::Puts},
    {ToolIdOf(kUtilityShift, 1), nullptr, {}, {Field(u"Center notes equal to the measure's duration", u"on")}},
    {ToolIdOf(kUtilityTranspose, 1), nullptr, {},
     {Field(u"Transpose notes by (ex. -maj3,+dia3,+4,-aug5,+min7):", u"+4")}},
    // "Copy" takes measures 10-12 in; Go pastes them over 13-15.
    {.toolId = ToolIdOf(kUtilityTransfer, 1),
     .score = "transfer-source.json",
     .passage = {10, 12},
     .steps = {Page(u"Layout"), Field(u"Beat charts and measure widths:", u"on")},
     .extraFirst = true,
     .then = {13, 15}},
    {ToolIdOf(kUtilityNewSpacing, 1), "hidden-and-overflowing-notes.json", {1, 2},
     {Page(u"Special Notes"), Field(u"Take hidden notes into account as if visible:", u"on")}},
    // ---- Lyrics ----
    {ToolIdOf(kUtilityMoveSyllables, 1), "gloria-lyrics.json", {1, 4}},
    {ToolIdOf(kUtilityMoveSyllables, 2), "gloria-lyrics.json", {1, 4}},
    {ToolIdOf(kUtilityShiftLyrics, 1), "gloria-lyrics.json", {1, 4}},
    {ToolIdOf(kUtilityLyricsAdjustments, 1), "gloria-lyrics.json", {1, 4},
     {Page(u"More"), Field(u"choruses", u"off"), Field(u"sections", u"off"),
      Field(u"Highest verse/chorus/section number", u"2"), Page(u"B.l. 2")}},
    {ToolIdOf(kUtilityAssignments, 1), "gloria-lyrics.json", {1, 4}, {Field(u"to verse:", u"2")}},
    {ToolIdOf(kUtilityWordExtensions, 1), "word-extensions.json", {1, 4}},
    // ---- Parts ----
    {ToolIdOf(kUtilityProcessParts, 1), "horn-parts.json", {1, 3}, {Field(u"Extract voice line number:", u"2")}},
    // The layers now hold the exploded music: the second Go would overwrite it and is refused.
    {.toolId = ToolIdOf(kUtilityExplodeToLayers, 1),
     .score = "two-voices.json",
     .passage = {1, 2, 1, 1},
     .second = SecondGo::Refused,
     .secondBoxes = {u"OkBtn"}},
    {ToolIdOf(kUtilitySmartDistribution, 1), "horn-group.json", {1, 2}},
    {ToolIdOf(kUtilitySmartExplosion, 1), "horn-divisi.json", {1, 2, 1, 1}, {Field(u"Can create new staves?", u"off")}},
    // The cue layer now holds the cues: the second Go is refused.
    {.toolId = ToolIdOf(kUtilityAddCueNotes, 1),
     .score = "cue-flute.json",
     .passage = {1, 2, 1, 1},
     .steps = {Pick({u"Oboe", u"Clarinet in Bb"}), Field(u"From layer", u"1"), Field(u"into", u"4")},
     .second = SecondGo::Refused,
     .secondBoxes = {u"OkBtn"}},
    {ToolIdOf(kUtilityHarpPedaling, 1)},
    {ToolIdOf(kUtilityPitchesUsed, 1)},
    // ---- Miscellaneous ----
    {.toolId = ToolIdOf(kUtilityCustomChordStyles, 1),
     .passage = {1, 2, 1, 1},
     .steps = {Page(u"DO,RE,MI")},
     .prepare = PutChords},
    {ToolIdOf(kUtilityCharacterSetConversion, 1), "mac-roman-texts.json", {1, 1}},
    {.toolId = ToolIdOf(kUtilityFind, 1),
     .score = "pizzicato-and-rests.json",
     .passage = {1, 9},
     .steps = {Field(u"Find text expressions:", u"pizz")},
     .work = Work::Reads},
    {ToolIdOf(kUtilityAnalyze, 1)},
    // "Read" takes the passage in; Go compares it with the selection.
    {.toolId = ToolIdOf(kUtilityCompareEntries, 1),
     .score = "flute-line.json",
     .passage = {1, 2, 1, 1},
     .work = Work::Reads,
     .extraFirst = true},
    {.toolId = ToolIdOf(kUtilityExportToSpreadsheet, 1),
     .score = "cue-and-click.json",
     .passage = {1, 4, 1, 2},
     .steps = {Field(u"Filename", kExportFile)},
     .work = Work::Reads},
    {ToolIdOf(kUtilityImport, 1), "cue-and-click.json", {1, 4, 2, 2},
     {Field(u"Filename:", u"" QD_SOURCE_DIR "/tests/apps/scenarios/data/cue.txt")}},
};

class RepeatedGoTest : public EngineTest, public testing::WithParamInterface<Row> {
 protected:
  static void SelectPassage(const Passage& passage) {
    const int lastSlot = passage.lastSlot != 0 ? passage.lastSlot : fs::DocumentRegion().end.slot;
    Select(passage.firstMeasure, 0, std::min<int>(passage.lastMeasure, fs::MeasureCount()), kEndOfMeasure,
           passage.firstSlot, lastSlot);
  }
  void TearDown() override {
    StopPluginAndDialogs();
    std::error_code ignored;
    std::filesystem::remove(Narrow(kExportFile), ignored);
    EngineTest::TearDown();
  }
};

TEST_P(RepeatedGoTest, GoTwiceThenUndoAndRedoEveryStep) {
  const Row& row = GetParam();
  const std::filesystem::path source(QD_SOURCE_DIR);
  const std::string name = row.score == nullptr ? "examples/quartet.json" : row.score;
  const std::string score =
      (name.starts_with("examples/") ? source / name : source / "tests" / "apps" / "scenarios" / "data" / name)
          .string();
  scoredoc::InstallScoreDocument(scoredoc::LoadScoreDocumentFile(score), score);
  if (row.prepare != nullptr) row.prepare();
  SelectPassage(row.passage);
  StartPluginIn(fs::Language::English);
  const std::string before = SavedDocument();
  const size_t stepsBefore = fs::DoneUndoSteps();

  // The menu shows the command under the text the tool table gives it on this host.
  const std::u16string item = gettoolname(ToolRowOf(row.toolId));
  ASSERT_TRUE(ChooseMenuItem(item)) << "no menu item " << Narrow(item);
  TDActOpt* dialog = ModelessOptionsDialog();
  ASSERT_NE(dialog, nullptr) << "no options dialog opened";
  for (const Step& step : row.steps) {
    if (step.page != nullptr) ShowPageNamed(*dialog, step.page);
    if (step.field != nullptr) SetField(*dialog, step.field, step.value);
    if (!step.rows.empty()) PickRows(*dialog, step.rows);
  }
  if (row.extraFirst) {
    QueueBoxes(row.extraBoxes);
    vcl_standin::UserClick(dialog->btExtra2);
    win_standin::Pump();
  }
  if (row.then.firstMeasure != 0) SelectPassage(row.then);
  QueueBoxes(row.firstBoxes);
  ClickGo(*dialog);
  const std::string afterFirst = SavedDocument();
  if (row.work == Work::Changes) {
    EXPECT_FALSE(SameDocument(before, afterFirst)) << "the first Go changed nothing";
  } else {
    EXPECT_TRUE(SameDocument(before, afterFirst)) << "the first Go changed the document";
  }

  ASSERT_EQ(ModelessOptionsDialog(), dialog) << "the dialog stays open after Go";
  QueueBoxes(row.secondBoxes);
  ClickGo(*dialog);
  const std::string after = SavedDocument();
  if (row.second == SecondGo::Refused || (row.work == Work::Reads && row.second != SecondGo::Puts)) {
    EXPECT_TRUE(SameDocument(afterFirst, after)) << "the second Go changed the document";
  } else if (row.second == SecondGo::Puts) {
    EXPECT_FALSE(SameDocument(afterFirst, after)) << "the second Go put nothing";
  }
  const size_t steps = fs::DoneUndoSteps() - stepsBefore;
  dialog->Close();
  win_standin::Pump();
  ASSERT_EQ(ModelessOptionsDialog(), nullptr);

  for (size_t i = 0; i < steps; ++i) TypeKey('Z', VK_CONTROL);
  EXPECT_EQ(fs::DoneUndoSteps(), stepsBefore);
  const testing::AssertionResult undone = SameDocument(before, SavedDocument());
  for (size_t i = 0; i < steps; ++i) TypeKey('Y', VK_CONTROL);
  const testing::AssertionResult redone = SameDocument(after, SavedDocument());
  EXPECT_TRUE(undone) << "after undoing the " << steps << " steps";
  EXPECT_TRUE(redone) << "after redoing the " << steps << " steps";
}

std::string RowName(const testing::TestParamInfo<Row>& info) {
  std::string name;
  for (const char c : Narrow(MenuText(info.param.toolId)))
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
  return name + "_" + std::to_string(info.param.toolId);
}

INSTANTIATE_TEST_SUITE_P(EveryCommandWithGo, RepeatedGoTest, testing::ValuesIn(kRows), RowName);

// The table holds every command whose dialog has a Go button, once.
TEST(RepeatedGoTable, HoldsEveryCommandWithGoOnce) {
  std::multiset<int> rows;
  for (const Row& row : kRows) rows.insert(row.toolId);
  std::vector<std::string> missing, extra;
  std::vector<int> commands;
  for (const TExtensionEntry& entry : kToolTable)
    if (HasGo(entry.toolId)) commands.push_back(entry.toolId);
  for (const int command : commands)
    if (rows.count(command) != 1) missing.push_back(Narrow(MenuText(command)) + " " + std::to_string(command));
  for (const int row : rows)
    if (std::find(commands.begin(), commands.end(), row) == commands.end())
      extra.push_back(std::to_string(row));
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << testing::PrintToString(extra);
}

}  // namespace
