// What a run reports: result lines counted with or without a dialog,
// comments written as measure expressions, and formulas with their five
// variables, with or without a dialog.
#include "engine_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/score_comments.h"
#include "forms/action_options.h"
#include "forms/dact_opt.h"
#include "forms/utility_ids.h"
#include "frame/globals.h"
#include "host/fx_records.h"
#include "textexpr/text_expressions.h"

namespace {

class ResultListTest : public EngineTest {};

TEST_F(ResultListTest, LinesAreCountedWithoutADialog) {
  run_.ListAdd("meas 3");
  run_.ListAdd("meas 9");
  EXPECT_EQ(run_.ResultLines, 2);
  run_.ClearList();
  EXPECT_EQ(run_.ResultLines, 0);
  run_.TitleMsg("Step 1");  // nothing to show it on
}

TEST_F(ResultListTest, TheSameCommentTwiceUsesOneDefinitionAndWritesTwoExpressions) {
  testkit::ScoreBuilder().Measures(2).Staff("One").Build();
  TE->Load();
  EDTMeasureSpec2014 spec{};
  ASSERT_TRUE(fx_loadmeasurespec(2, spec));
  // 70000 is 1 * 65536 + 4464, so it needs both position fields of the record.
  AttachComment(2, 1, 70000, -260, "DIFF", "Times New Roman", 12, spec, 0);
  AttachComment(2, 1, 1024, -320, "DIFF", "Times New Roman", 12, spec, 0);
  std::vector<EDTScoreExpression2009> written;
  for (const finale_standin::Record& r : finale_standin::AllRecords()) {
    if (r.tag != kTagScoreExpression) continue;
    EXPECT_EQ(r.key.other.cmper, 2);
    EDTScoreExpression2009 e{};
    // The record holds plain bytes, so they are copied into a typed struct before its fields are
    // read.
    std::memcpy(&e, r.bytes.data(), sizeof e);
    written.push_back(e);
  }
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].definition, written[1].definition) << "one definition";
  // Definition numbers are one higher than the index TE->Get takes.
  EXPECT_EQ(TE->Get(written[0].definition - 1)->Text(), "DIFF");
  const int low = written[0].position, high = written[0].positionHigh;
  // The mask keeps just the low 16 bits, whatever sign the field gave them: 1 * 65536 + 4464 =
  // 70000.
  EXPECT_EQ(high * 65536 + (low & 0xFFFF), 70000) << "a position above 16 bits keeps its upper word";
  const int y = written[1].vOffset, staff = written[1].staff, flags = written[1].flags;
  EXPECT_EQ(y, -320);
  EXPECT_EQ(staff, 1);
  EXPECT_EQ(flags, 0);
  // Loaded again so that the flag is checked as stored in the document, not in the copy passed to
  // AttachComment.
  ASSERT_TRUE(fx_loadmeasurespec(2, spec));
  EXPECT_NE(spec.flags & kMeasureHasExpressions, 0);
}

TEST_F(ResultListTest, FormulasTakeTheirVariablesAndReportABadOneOncePerRun) {
  bool error = false;
  bool report = true;
  EXPECT_DOUBLE_EQ(run_.Evaluate("x*2", 0, 3, 0, 0, error, report), 6.0);
  EXPECT_FALSE(error);
  // The four numbers are a, x, y and z in that order: 10 + 5 - 2 = 13. The fifth variable, b, is
  // no argument but comes from RandomB.
  EXPECT_DOUBLE_EQ(run_.Evaluate("a+y-z", 10, 0, 5, 2, error, report), 13.0);
  EXPECT_DOUBLE_EQ(run_.Evaluate("b", 0, 0, 0, 0, error, report), 0.0) << "no walk has drawn b yet";
  run_.RandomB = 0.25;
  EXPECT_DOUBLE_EQ(run_.Evaluate("b*4", 0, 0, 0, 0, error, report), 1.0);

  // The answer has to be ready before the bad formula is evaluated, since that call shows the box.
  AnswerBox(u"OkBtn");
  run_.Evaluate("x*", 0, 3, 0, 0, error, report);
  EXPECT_TRUE(error);
  EXPECT_FALSE(report);
  // report is still false from the call before, so this second bad formula sets error but adds no
  // box.
  run_.Evaluate("(", 0, 3, 0, 0, error, report);
  EXPECT_TRUE(error);
  ASSERT_EQ(boxes_.size(), 1u) << "shown once";
  EXPECT_EQ(boxes_[0], u"Error parsing expression: x*");
}

// With its options dialog open, a run's formulas go through the dialog's
// parser and variables, and its lines into the dialog's result list.
TEST_F(ResultListTest, WithADialogFormulasUseItsParserAndLinesItsList) {
  testkit::ScoreBuilder().Measures(1).Staff("One").Build();
  // Made with new because the dialog will delete it.
  auto* run = new TFMisc;
  ActionOptions(kUtilityFind, 1, run->OptionValues, &run->ExtraValues, &run->StaffOptions, true, nullptr, true, false,
                run);
  ASSERT_FALSE(Plugin.ModelessForms.empty());
  // The cast is unchecked and relies on ActionOptions having added its dialog last.
  auto* dialog = static_cast<TDActOpt*>(Plugin.ModelessForms.back());
  run->OptionsDialog = dialog;
  bool error = false;
  bool report = true;
  run->RandomB = 0.5;
  // 3 * 2 + 0.5 = 6.5, with b taken from the run's RandomB.
  EXPECT_DOUBLE_EQ(run->Evaluate("x*2+b", 0, 3, 0, 0, error, report), 6.5);
  EXPECT_DOUBLE_EQ(dialog->ValueX, 3.0) << "the dialog's variables were set";
  EXPECT_DOUBLE_EQ(dialog->ValueB, 0.5);
  run->ListAdd("meas 4");
  ASSERT_NE(dialog->ListControl, nullptr);
  ASSERT_EQ(dialog->ListControl->Count(), 1);
  EXPECT_EQ(dialog->ListControl->Items()->Strings(0), UnicodeString(u"meas 4"));
  run->TitleMsg("Step 2");
  EXPECT_EQ(dialog->Caption(), UnicodeString(u"Step 2"));
  run->ClearList();
  EXPECT_EQ(dialog->ListControl->Count(), 0);
  delete dialog;  // the dialog owns the run and deletes it
}

}  // namespace
