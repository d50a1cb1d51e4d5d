// The seat table. Adding a tool: its own file defines its seat (utility,
// run kind, rules, hooks or run function); this table gets one row. A utility
// without a row has no tool yet: running it says so and changes nothing. A
// tool with a dialog of its own on the menu also defines its dialog seat,
// which gets one row in the dialog seat table.
#include "tools/seat_table.h"

#include <array>

#include "forms/utility_ids.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_save_audio.h"
#include "tools/io/export_spreadsheet.h"
#include "tools/io/import_command.h"
#include "tools/io/print_multiple_files.h"
#include "tools/io/save_multiple_files.h"
#include "tools/io/transfer.h"
#include "tools/layout/copy_system_optimization.h"
#include "tools/layout/fit_measures.h"
#include "tools/layout/incipits.h"
#include "tools/layout/join_systems.h"
#include "tools/spacing/new_spacing/walk.h"
#include "tools/layout/scale_staff_positions.h"
#include "tools/layout/shift_system_optimization.h"
#include "tools/layout/special_measure_regions.h"
#include "tools/layout/split_system.h"
#include "tools/layout/staff_list_manager.h"
#include "tools/lyrics/beat_one.h"
#include "tools/lyrics/lyric_adjustments.h"
#include "tools/lyrics/lyric_assignments.h"
#include "tools/lyrics/melisma_syllables.h"
#include "tools/lyrics/word_extensions.h"
#include "tools/lyrics/shift_lyrics.h"
#include "tools/marks/harmonics/harmonics_form.h"
#include "tools/parts/cue_notes.h"
#include "tools/parts/explode_layers.h"
#include "tools/parts/join_rests.h"
#include "tools/parts/part_distributions.h"
#include "tools/playback/duration.h"
#include "tools/playback/playback.h"
#include "tools/slurs_beams/beam_breaker/sbb_form.h"
#include "tools/spacing/expand_spacing.h"
#include "tools/spacing/leading_white_space.h"
#include "tools/spacing/measure_widths.h"
#include "tools/spacing/proportionality.h"
#include "tools/spacing/remove_extraneous.h"
#include "tools/spacing/space_at_end.h"
#include "tools/spacing/space_in_measure.h"
#include "tools/text_expressions/browser/text_expr_form.h"
#include "tools/notes/accidentals.h"
#include "tools/dynamics/align_move.h"
#include "tools/notes/analyze.h"
#include "tools/slurs_beams/beam_breaker/beam_breaker.h"
#include "tools/text_expressions/character_set_conversion.h"
#include "tools/notes/chord_styles.h"
#include "tools/notes/combine.h"
#include "tools/notes/compare_entries.h"
#include "tools/dynamics/convert_score_expressions.h"
#include "tools/dynamics/create_hairpins.h"
#include "tools/notes/cross_staff.h"
#include "tools/text_expressions/enclosures.h"
#include "tools/notes/fill.h"
#include "tools/notes/find.h"
#include "tools/notes/harp_pedaling.h"
#include "tools/marks/laisser_vibrer.h"
#include "tools/notes/smart_split_point.h"
#include "tools/notes/pitch_names.h"
#include "tools/parts/process_parts.h"
#include "tools/notes/pitches_used.h"
#include "tools/notes/remove.h"
#include "tools/notes/replace_pitches.h"
#include "tools/dynamics/reset.h"
#include "tools/notes/respell.h"
#include "tools/notes/rests.h"
#include "tools/notes/shift.h"
#include "tools/slurs_beams/slurs/create_slurs.h"
#include "tools/slurs_beams/slurs/modify_slurs.h"
#include "tools/notes/special_modifications.h"
#include "tools/text_expressions/text_expr_sorter.h"
#include "tools/notes/transpose.h"
#include "tools/notes/trill_notes.h"
#include "tools/notes/tuplets.h"
#include "tools/marks/tremolos.h"

namespace {

// The program options are stored by the frame's Options dialog; Engine runs
// nothing for them and reports success.
bool RunProgramOptions(TMiscKernel&, int) { return true; }

}  // namespace

std::span<const ToolSeat> ToolSeatTable() {
  static const std::array kSeats = {
      // ---- tools that Engine runs itself ----
      ToolSeat{.utility = kUtilityProgramOptions, .kind = RunKind::EngineRun, .run = RunProgramOptions},
      BeamBreakerSeat(),
      TextExpressionSorterSeat(),
      ScaleStaffPositionsSeat(),
      CopySystemOptimizationSeat(),
      AddCueNotesSeat(),
      WordExtensionsSeat(),
      // ---- batches the timer drives ----
      PrintFilesSeat(),
      SaveAudioFilesSeat(),
      // ---- notation: measure-major walk ----
      CompareEntriesSeat(),
      FindSeat(),
      PitchesUsedSeat(),
      ReplacePitchesSeat(),
      ResetSeat(),
      RestsSeat(),
      ProcessPartsSeat(),
      JoinRestsSeat(),
      ShiftSeat(),
      TransposeSeat(),
      TupletsSeat(),
      TremolosSeat(),
      LaisserVibrerSeat(),
      RemoveSeat(),
      SpecialModificationsSeat(),
      TrillNotesSeat(),
      // ---- lyrics: measure-major walk ----
      MoveSyllablesSeat(),
      MelismaSyllablesSeat(),
      ShiftLyricsSeat(),
      LyricAdjustmentsSeat(),
      LyricAssignmentsSeat(),
      // ---- notation: staff-major walk ----
      AccidentalsSeat(),
      CreateSlursSeat(),
      CrossStaffSeat(),
      CustomChordStylesSeat(),
      FillSeat(),
      RespellSeat(),
      // ---- spacing: the beat-chart step with each tool's edit ----
      RemoveExtraneousSeat(),
      SpaceAtEndSeat(),
      SpaceInMeasureSeat(),
      ProportionalitySeat(),
      LeadingWhiteSpaceSeat(),
      ExpandSpacingSeat(),
      CompressSpacingSeat(),
      // ---- tools whose preconditions and region rules their seats hold ----
      NewSpacingSeat(),
      SmartDistributionSeat(),
      SmartExplosionSeat(),
      // ---- notation: runs and walks of their own ----
      AddPitchNamesSeat(),
      AlignMoveSeat(),
      AnalyzeSeat(),
      CombineSeat(),
      ExplodeToLayersSeat(),
      CharacterSetConversionSeat(),
      CreateHairpinsSeat(),
      EnclosuresSeat(),
      ExportSeat(),
      ImportSeat(),
      ExpressionsSeat(),
      HarpPedalingSeat(),
      ModifySlursSeat(),
      SmartSplitPointSeat(),
      TransferSeat(),
      // ---- layout: staff systems, measure widths and regions ----
      FitMeasuresSeat(),
      SplitSystemSeat(),
      JoinSystemsSeat(),
      ShiftSystemOptimizationSeat(),
      IncipitsSeat(),
      MeasureWidthsSeat(),
      SpecialMeasureRegionsSeat(),
      CalculateDurationSeat(),
      PlaybackSeat(),
  };
  return kSeats;
}

std::span<const DialogSeat> DialogSeatTable() {
  static const std::array kSeats = {
      HarmonicsDialogSeat(),
      BeamBreakerDialogSeat(),
      // The Staff List Manager keeps Finale's layout while its dialog is open.
      StaffListManagerDialogSeat(),
      TextExpressionSorterDialogSeat(),
      TextExpressionBrowserDialogSeat(),
      PrintMultipleFilesDialogSeat(),
      SaveMultipleAudioDialogSeat(),
  };
  return kSeats;
}

const DialogSeat* DialogSeatOf(int toolId) {
  for (const DialogSeat& seat : DialogSeatTable())
    if (seat.toolId == toolId) return &seat;
  return nullptr;
}
