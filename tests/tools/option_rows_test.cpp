// Every tool's named option rows against the description table: each row a
// tool reads by name exists in its utility's dialog, is the kind of field the
// tool reads it as, and has the caption the tool names it by. A row moved or
// retyped in the table fails here, not in a score.
#include "forms/option_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/tool_seats.h"
#include "forms/dialog_table.h"
#include "forms/program_option_rows.h"
#include "forms/utility_ids.h"
#include "named_options.h"
#include "tools/dynamics/align_move.h"
#include "tools/dynamics/convert_score_expressions.h"
#include "tools/dynamics/create_hairpins.h"
#include "tools/dynamics/reset.h"
#include "tools/io/batch_print.h"
#include "tools/io/export_spreadsheet.h"
#include "tools/io/import_command.h"
#include "tools/io/transfer.h"
#include "tools/layout/copy_system_optimization.h"
#include "tools/layout/fit_measures.h"
#include "tools/layout/incipits.h"
#include "tools/layout/scale_staff_positions.h"
#include "tools/layout/shift_system_optimization.h"
#include "tools/layout/special_measure_regions.h"
#include "tools/layout/split_system.h"
#include "tools/lyrics/beat_one.h"
#include "tools/lyrics/lyric_adjustments.h"
#include "tools/lyrics/lyric_assignments.h"
#include "tools/lyrics/lyric_baselines.h"
#include "tools/lyrics/melisma_syllables.h"
#include "tools/lyrics/shift_lyrics.h"
#include "tools/lyrics/word_extensions.h"
#include "tools/spacing/measure_widths.h"
#include "tools/marks/tremolos.h"
#include "tools/spacing/new_spacing/hooks.h"
#include "tools/spacing/new_spacing/steps.h"
#include "tools/spacing/new_spacing/walk.h"
#include "tools/notes/accidentals.h"
#include "tools/notes/analyze.h"
#include "tools/notes/chord_styles.h"
#include "tools/notes/combine.h"
#include "tools/notes/compare_entries.h"
#include "tools/notes/cross_staff.h"
#include "tools/notes/fill.h"
#include "tools/notes/fill_patterns.h"
#include "tools/notes/find.h"
#include "tools/notes/harp_pedaling.h"
#include "tools/notes/pitch_names.h"
#include "tools/notes/pitches_used.h"
#include "tools/notes/remove.h"
#include "tools/notes/replace_pitches.h"
#include "tools/notes/rests.h"
#include "tools/notes/shift.h"
#include "tools/notes/special_modifications.h"
#include "tools/notes/transpose.h"
#include "tools/notes/trill_notes.h"
#include "tools/notes/tuplets.h"
#include "tools/notes/smart_split_point.h"
#include "tools/parts/cue_notes.h"
#include "tools/parts/explode_layers.h"
#include "tools/parts/part_distribution.h"
#include "tools/parts/process_parts.h"
#include "tools/common/playback_options.h"
#include "tools/seat_table.h"
#include "tools/slurs_beams/beam_breaker/beam_breaker.h"
#include "tools/slurs_beams/slurs/create_slurs.h"
#include "tools/slurs_beams/slurs/modify_slurs.h"
#include "tools/slurs_beams/slurs/slur_collisions.h"
#include "tools/spacing/expand_spacing.h"
#include "tools/spacing/leading_white_space.h"
#include "tools/spacing/proportionality.h"
#include "tools/spacing/remove_extraneous.h"
#include "tools/spacing/space_at_end.h"
#include "tools/spacing/space_in_measure.h"
#include "tools/text_expressions/character_set_conversion.h"
#include "tools/text_expressions/enclosures.h"
#include "tools/text_expressions/text_expr_sorter.h"

namespace {

// Every tool's named rows. A tool that reads its options by name is listed
// here once for each utility whose values it reads.
std::vector<ToolOptionRows> EveryToolsRows() {
  return {
      AccidentalsOptionRows(),     AddPitchNamesOptionRows(),     NewSpacingOptionRows(),
      AddCueNotesOptionRows(),     SmartSplitPointOptionRows(),
      AlignMoveOptionRows(),       AnalyzeOptionRows(),
      BeamBreakerOptionRows(),     CharacterSetConversionOptionRows(),
      CompareEntriesOptionRows(),  CreateHairpinsOptionRows(),
      CreateSlursOptionRows(),     CrossStaffOptionRows(),
      CustomChordStylesOptionRows(), EnclosuresOptionRows(),
      ExportOptionRows(),          ImportOptionRows(),
      ExpressionsOptionRows(),     FillOptionRows(),
      FindOptionRows(),            HarpPedalingOptionRows(),
      ModifySlursOptionRows(),     SlurCollisionOptionRows(),
      PitchesUsedOptionRows(),     PrintFilesOptionRows(),
      ProcessPartsOptionRows(),    ProcessPartsPageOptionRows(),
      RemoveOptionRows(),          ReplacePitchesOptionRows(),
      ResetOptionRows(),           RestsOptionRows(),
      ShiftOptionRows(),           SpecialModificationsOptionRows(),
      TextExpressionSorterOptionRows(), TransposeOptionRows(),
      TremolosOptionRows(),
      TrillNotesOptionRows(),      TupletsOptionRows(),
      RemoveExtraneousOptionRows(), SpaceAtEndOptionRows(),
      SpaceInMeasureOptionRows(),  ProportionalityOptionRows(),
      LeadingWhiteSpaceOptionRows(), ExpandSpacingOptionRows(),
      CompressSpacingOptionRows(),
      MoveSyllablesOptionRows(),   MelismaSyllablesOptionRows(),
      ShiftLyricsOptionRows(),     LyricAdjustmentsOptionRows(),
      LyricBaselinesOptionRows(),  LyricAssignmentsOptionRows(),
      TransferOptionRows(),
      WordExtensionsOptionRows(),  NewSpacingHookOptionRows(), NewSpacingStepOptionRows(),
      SmartDistributionOptionRows(), SmartExplosionOptionRows(), PartDistributionPageOptionRows(),
      FitMeasuresOptionRows(),     SplitSystemOptionRows(),
      ShiftSystemOptimizationOptionRows(), CopySystemOptimizationOptionRows(),
      MeasureWidthsOptionRows(),   SpecialMeasureRegionsOptionRows(),
      ScaleStaffPositionsOptionRows(), IncipitsOptionRows(),
      PlaybackOptionRows(),
      CombineOptionRows(),         ExplodeToLayersOptionRows(),
      FillPatternOptionRows(),     FillSlurOptionRows(),
      ProgramOptionRows(),
  };
}

const char* KindName(OptionKind kind) {
  switch (kind) {
    case OptionKind::Check: return "check box";
    case OptionKind::Number: return "number";
    case OptionKind::Choice: return "choice";
    case OptionKind::Text: return "text";
    case OptionKind::NoteName: return "note name";
    case OptionKind::List: return "list";
  }
  return "?";
}

std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

TEST(OptionRowsTest, EveryNamedRowIsInTheTableWithItsKindAndCaption) {
  int rows = 0;
  for (const ToolOptionRows& tool : EveryToolsRows()) {
    ASSERT_GE(tool.utility, 0);
    ASSERT_LT(tool.utility, kDialogUtilities);
    for (const OptionRow& row : tool.rows) {
      SCOPED_TRACE("utility " + std::to_string(tool.utility) + ", row " + row.name + " (field " +
                   std::to_string(row.field) + ")");
      ++rows;
      ASSERT_GE(row.field, 0);
      ASSERT_LT(row.field, DialogFieldCount(tool.utility)) << "no such field in the dialog";
      const TDialogField& field = Dialog[static_cast<size_t>(tool.utility)][static_cast<size_t>(row.field)];
      EXPECT_STREQ(KindName(OptionKindOf(field)), KindName(row.kind));
      EXPECT_EQ(Narrow(RowCaption(field)), Narrow(row.caption));
      EXPECT_TRUE(RowCaption(field) == row.caption);
    }
  }
  EXPECT_GT(rows, 300);  // the tools read over three hundred rows between them
}

// Two names for one field, or one name for two fields, is a slip of the
// tool's declaration that the table cannot show.
TEST(OptionRowsTest, EachToolNamesAFieldOnceAndEachNameOnce) {
  std::set<std::pair<int, int>> fields;
  for (const ToolOptionRows& tool : EveryToolsRows()) {
    std::set<std::string> names;
    for (const OptionRow& row : tool.rows) {
      SCOPED_TRACE("utility " + std::to_string(tool.utility) + ", row " + row.name);
      EXPECT_TRUE(names.insert(row.name).second) << "name used twice";
      EXPECT_TRUE(fields.insert({tool.utility, row.field}).second) << "field named twice";
    }
  }
}

// A seat whose utility has a dialog either has its rows listed above or reads
// none of its values; a new tool that reads options joins the list.
TEST(OptionRowsTest, EverySeatWithADialogHasItsRowsListedOrReadsNoValue) {
  const std::set<int> readNothing = {};  // none so far
  std::set<int> listed;
  for (const ToolOptionRows& tool : EveryToolsRows()) listed.insert(tool.utility);
  for (const ToolSeat& seat : ToolSeatTable()) {
    SCOPED_TRACE("utility " + std::to_string(seat.utility));
    if (DialogFieldCount(seat.utility) == 0) continue;
    EXPECT_TRUE(listed.count(seat.utility) == 1 || readNothing.count(seat.utility) == 1);
    EXPECT_FALSE(listed.count(seat.utility) == 1 && readNothing.count(seat.utility) == 1);
  }
}

// The kinds and captions the test above holds the tools to, on rows of each
// sort the table has.
TEST(OptionRowsTest, KindAndCaptionOfATableRow) {
  struct Case {
    int utility;
    int field;
    OptionKind kind;
    std::u16string caption;
  };
  const Case cases[] = {
      // a page title goes
      {kUtilityTranspose, 0, OptionKind::Text, u"Transpose notes by (ex. -maj3,+dia3,+4,-aug5,+min7)"},
      {kUtilityTranspose, 1, OptionKind::Number, u"Plus Octaves"},
      {kUtilityTranspose, 2, OptionKind::Check, u"Preserve Original Notes"},
      // a distance is a number; a radio group a choice with its items
      {kUtilityAlignMove, 4, OptionKind::Number, u"Move vertically:"},
      {kUtilityAlignMove, 5, OptionKind::Choice,
       u"Align[to nearest element,to farthest element,to average distance,set to value on the right]"},
      // a page title and the page-activating mark go
      {kUtilityBeamBreaker, 0, OptionKind::Check, u"Break primary beams on beats?"},
      {kUtilityBeamBreaker, 14, OptionKind::Check, u"Simplify these beamed rests?"},
      // the hint lines before the label go
      {kUtilityAddPitchNames, 0, OptionKind::Check, u"Include octave speci" u"fication?"},
      {kUtilityReplacePitches, 0, OptionKind::NoteName, u"Change:"},
      {kUtilityFind, 0, OptionKind::List, u"Items found in these measures:"},
      {kUtilityPrintFiles, 2, OptionKind::Text, u"Path:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("utility " + std::to_string(c.utility) + ", field " + std::to_string(c.field));
    const TDialogField& field = Dialog[static_cast<size_t>(c.utility)][static_cast<size_t>(c.field)];
    EXPECT_STREQ(KindName(OptionKindOf(field)), KindName(c.kind));
    EXPECT_EQ(Narrow(RowCaption(field)), Narrow(c.caption));
  }
  EXPECT_EQ(RowCaption(Dialog[kUtilityTranspose][kDialogFields - 1]), u"");  // an empty slot
}

// The tests set a tool's options by its row names: a name the tool does not
// give, or a value of the wrong sort, fails the test instead of writing a
// slot nobody reads; the others land in their rows' slots.
TEST(OptionRowsTest, TheTestsWriteOptionsOnlyThroughRowsTheToolNames) {
  struct Case {
    const char* what;
    RowValues changes;
    bool accepted;
  };
  const Case cases[] = {
      {"a number, a check box and a text", {{"plusOctaves", 2}, {"preserveOriginal", 1}, {"interval", "+4"}}, true},
      {"a name Transpose does not give", {{"octaves", 2}}, false},
      {"a text for a number", {{"plusOctaves", "2"}}, false},
      {"a number for a text", {{"interval", 4}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOptionValues values;
    EXPECT_EQ(static_cast<bool>(SetRows(values, TransposeOptionRows(), c.changes)), c.accepted);
  }
  TOptionValues values;
  ASSERT_TRUE(SetRows(values, TransposeOptionRows(), cases[0].changes));
  EXPECT_EQ(values[RowField(TransposeOptionRows(), "plusOctaves")].Value, 2);
  EXPECT_EQ(values[RowField(TransposeOptionRows(), "preserveOriginal")].Value, 1);
  EXPECT_EQ(values[RowField(TransposeOptionRows(), "interval")].Text, "+4");
  EXPECT_EQ(RowField(TransposeOptionRows(), "plusOctaves"), 1);  // the table's "Plus Octaves"
  ASSERT_TRUE(SetRows(values, TransposeOptionRows(), {{"plusOctaves", 3}, {"plusOctaves", 4}}));
  EXPECT_EQ(values[RowField(TransposeOptionRows(), "plusOctaves")].Value, 4)
      << "a later value of a row replaces an earlier one";
  EXPECT_THROW(RowField(TransposeOptionRows(), "octaves"), std::invalid_argument);
}

}  // namespace
