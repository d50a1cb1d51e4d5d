// Compare Entries the way the user runs it: "QD Co&mpare Entries..." from the
// Plug-ins menu, "R&ead" in its modeless dialog, the music changed, then
// "C&ompare": the measures that differ in the result list and each
// difference as a comment in the score, in one undo step.
#include <gtest/gtest.h>

#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "forms/dact_opt.h"
#include "host/fonts.h"
#include "menu_driver.h"
#include "textexpr/text_expressions.h"

namespace {

// Options of Compare Entries by field.
constexpr int kMark = 1;
// The number is the field's place in the dialog, which SetCheck uses to find the check box, so it
// has to follow any reordering of the fields.
constexpr int kIgnoreEnharmonics = 2;

using finale_standin::MakeEntry;
using finale_standin::MakeNote;

// One comment in the score: its measure, text, position, height, staff and flag word.
struct Comment {
  int measure;
  std::string text;
  // The expected rows fill these by position: {1, "<-FEWER", 2048, -260, 1, 0} is measure 1, that
  // text, position 2048 (a half note into the measure), height -260, staff 1 and flag word 0.
  int position, y, staff, flags;
  // Lets whole vectors of comments be compared at once, so a missing, extra or misplaced comment
  // fails in the same check.
  friend bool operator==(const Comment&, const Comment&) = default;
  // GoogleTest prints a value through this operator when a comparison fails; without it the
  // message would show raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Comment& c) {
    return out << "m" << c.measure << " " << c.text << " @" << c.position << " y" << c.y << " staff " << c.staff
               << " flags " << c.flags;
  }
};

// Every measure expression of the document, with its definition's text, in
// "Times New Roman" 12 as each comment must be.
std::vector<Comment> Comments() {
  // The comparison may have added text definitions, so they are read again before any is looked up
  // by number.
  TE->Load();
  // The number of a font depends on the font table, so it is looked up by name and not written as
  // a constant.
  const int times = FX_FontNameToNum("Times New Roman");
  std::vector<Comment> comments;
  for (const finale_standin::Record& r : finale_standin::AllRecords()) {
    if (r.tag != kTagScoreExpression) continue;
    EDTScoreExpression2009 e{};
    // The record is plain bytes, so it is copied into a real struct and not read through a cast
    // pointer, which could be misaligned.
    std::memcpy(&e, r.bytes.data(), sizeof e);
    // Definition numbers in the score start at 1 and this list at 0, so definition 1 is Get(0).
    const TTxtExprRec& definition = *TE->Get(e.definition - 1);
    // One word holds the font number plus 256 times the size. For size 12 that adds 3072, so a
    // font number of 5 would give 3077.
    EXPECT_EQ(definition.OldWord(TTxtExprRec::kFontSizeWord), times + 12 * 256) << definition.Text();
    comments.push_back({r.key.other.cmper, definition.Text(), e.position, e.vOffset, e.staff, e.flags});
  }
  return comments;
}

// Drives the command through its dialog: BuildScore makes the score and starts the plug-in, Read
// takes in the source, the test changes the music, and Compare reports on it. That order is
// required, as Compare works on what Read took in before.
class CompareEntriesCommandTest : public EngineTest {
 protected:
  void TearDown() override {
    StopPluginAndDialogs();
    EngineTest::TearDown();
  }
  // Two measures of two staves; the source is read from staff 1.
  static void BuildScore(const char* music) {
    testkit::ScoreBuilder().Measures(2).Staff("One").Layer(1, music).Staff("Two").Build();
    StartPluginIn(finale_standin::Language::English);
  }
  // The first call opens the dialog from the menu; later calls return the one still open, so Read
  // and Compare press buttons in the same dialog.
  static TDActOpt& Dialog() {
    if (ModelessOptionsDialog() == nullptr) {
      EXPECT_TRUE(ChooseMenuItem(u"QD Co&mpare Entries..."));
    }
    TDActOpt* dialog = ModelessOptionsDialog();
    // GoogleTest's ASSERT macros need a function that returns void, and this one returns a
    // reference, so a missing dialog ends the test with an exception.
    if (dialog == nullptr) throw std::logic_error("the dialog did not open");
    return *dialog;
  }
  // Selects measures 1 and 2 of staff 1 before pressing the button, and returns the lines then in
  // the result list.
  static std::vector<std::u16string> Read() {
    Select(1, 0, 2, kEndOfMeasure, 1, 1);
    ClickButton(Dialog(), u"R&ead");
    return ResultList(Dialog());
  }
  // Sets both check boxes at each call, so nothing depends on how they stood. The selection is not
  // touched: the comparison runs on the one Read made.
  static std::vector<std::u16string> Compare(bool mark, bool ignoreEnharmonics) {
    SetCheck(Dialog(), kMark, mark);
    SetCheck(Dialog(), kIgnoreEnharmonics, ignoreEnharmonics);
    ClickButton(Dialog(), u"C&ompare");
    return ResultList(Dialog());
  }
};

// In the second row C4 D4 E4 became C4 and E4 as two half notes. The first entry differs in
// length, giving DUR at 0, and the source had more entries than are left, giving <-FEWER at 2048.
// MakeNote counts steps from C4, so 0 is C4, 4 is G4, and (1, -1) is D flat. Without marking, the
// measure is still listed but no comment is written.
TEST_F(CompareEntriesCommandTest, ReadThenCompareListsAndMarksTheDifferences) {
  struct Row {
    const char* what;
    const char* source;
    std::function<void()> change;
    bool mark, ignoreEnharmonics;
    std::vector<std::u16string> lines;
    std::vector<Comment> comments;
  } rows[] = {
      {"unchanged", "c4/q d4/q e4/h | f4/w", [] {}, true, false, {u"No changes detected."}, {}},
      {"D4 deleted, C4 held longer", "c4/q d4/q e4/h | f4/w",
       [] { finale_standin::SetCell(1, 1, 0, {MakeEntry(2048, {MakeNote(0)}), MakeEntry(2048, {MakeNote(2)})}); },
       true, false, {u"meas 1"},
       {{1, "DUR", 0, -260, 1, 0}, {1, "<-FEWER", 2048, -260, 1, 0}}},
      {"F4 became G4", "c4/w | d4/h f4/h",
       [] { finale_standin::SetCell(1, 2, 0, {MakeEntry(2048, {MakeNote(1)}), MakeEntry(2048, {MakeNote(4)})}); },
       true, false, {u"meas 2"}, {{2, "NOTE", 2048, -260, 1, 0}}},
      {"C sharp became D flat, enharmonics ignored", "c#4/w | c4/w",
       [] { finale_standin::SetCell(1, 1, 0, {MakeEntry(4096, {MakeNote(1, -1)})}); }, true, true,
       {u"No changes detected."}, {}},
      {"C sharp became D flat", "c#4/w | c4/w",
       [] { finale_standin::SetCell(1, 1, 0, {MakeEntry(4096, {MakeNote(1, -1)})}); }, true, false, {u"meas 1"},
       {{1, "NOTE", 0, -260, 1, 0}}},
      {"F4 became G4, nothing marked", "c4/w | d4/h f4/h",
       [] { finale_standin::SetCell(1, 2, 0, {MakeEntry(2048, {MakeNote(1)}), MakeEntry(2048, {MakeNote(4)})}); },
       false, false, {u"meas 2"}, {}},
      {"an extra entry at the end", "c4/w | d4/h",
       [] { finale_standin::SetCell(1, 2, 0, {MakeEntry(2048, {MakeNote(1)}), MakeEntry(2048, {MakeNote(2)})}); },
       true, false, {u"meas 2"}, {{2, "MORE", 2048, -260, 1, 0}}},
      {"a shorter passage", "c4/w | d4/h e4/h",
       [] { finale_standin::SetCell(1, 2, 0, {MakeEntry(2048, {MakeNote(1)})}); }, true, false,
       {u"Source is larger!"}, {}},
      {"a new time signature", "c4/w | d4/w",
       [] {
         finale_standin::MeasureSpec spec = finale_standin::GetMeasure(2);
         // Three beats in place of four, with the notes untouched, so the time signature alone can
         // cause the difference. Its comment is expected on staff 0 and at height -210, unlike the
         // comments on notes.
         spec.beats = 3;
         finale_standin::SetMeasure(2, spec);
       },
       true, false, {u"meas 2"}, {{2, "!!TIMESIG!!", 0, -210, 0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row starts with a new score and a newly started plug-in, so no source read by an
    // earlier row is left over.
    BuildScore(row.source);
    EXPECT_EQ(Read(), std::vector<std::u16string>{u"Data has been read."});
    row.change();
    // Counted after the music was changed, so that the difference found below is due to the
    // comparison alone.
    const size_t steps = finale_standin::UndoSteps().size();
    EXPECT_EQ(Compare(row.mark, row.ignoreEnharmonics), row.lines);
    EXPECT_EQ(Comments(), row.comments);
    for (const Comment& comment : row.comments) {
      const int measure = comment.measure;
      EXPECT_NE(finale_standin::GetMeasure(static_cast<int16_t>(measure)).beats, 0);
      const auto spec = finale_standin::GetRecord(kTagMeasureSpec, finale_standin::OtherKey(
                                                                        static_cast<uint16_t>(measure)));
      // An empty optional must not be dereferenced, so the test stops here if the measure has no
      // record.
      ASSERT_TRUE(spec.has_value());
      EDTMeasureSpec2014 measureSpec{};
      std::memcpy(&measureSpec, spec->data(), sizeof measureSpec);
      EXPECT_NE(measureSpec.flags & kMeasureHasExpressions, 0) << "the measure is flagged as holding expressions";
    }
    // One undo step when the compare marked something, none when it changed nothing.
    ASSERT_EQ(finale_standin::UndoSteps().size(), steps + (row.comments.empty() ? 0 : 1));
    // back() on an empty list is undefined, and a row that marks nothing may leave the list empty.
    if (!row.comments.empty()) {
      EXPECT_EQ(finale_standin::UndoSteps().back(), u"QD Compare Entries");
    }
    StopPluginAndDialogs();
  }
}

TEST_F(CompareEntriesCommandTest, TwoStavesSelectedAreRefusedAndNothingChanges) {
  BuildScore("c4/w | d4/w");
  // Opened before the records are copied below, so anything the opening itself writes is not taken
  // for a change made by the button.
  Dialog();
  Select(1, 0, 2, kEndOfMeasure, 1, 2);
  const std::vector<finale_standin::Record> before = finale_standin::AllRecords();
  AnswerBox(u"OkBtn");
  ClickButton(Dialog(), u"R&ead");
  // Checked first, because the next line reads the first box.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], u"Please select exactly one staff.");
  EXPECT_TRUE(ResultList(Dialog()).empty());
  const std::vector<finale_standin::Record> after = finale_standin::AllRecords();
  // The loop below pairs the records by index, which needs lists of equal length.
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
}

}  // namespace
