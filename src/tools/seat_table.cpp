// The seat table. Adding a tool: its own file defines its seat (utility,
// run kind, rules, hooks or run function); this table gets one row. A utility
// without a row has no tool yet: running it says so and changes nothing.
#include "tools/seat_table.h"

#include <array>

#include "forms/utility_ids.h"
#include "tools/io/batch_print.h"
#include "tools/io/batch_save_audio.h"
#include "tools/notation/accidentals.h"
#include "tools/notation/align_move.h"
#include "tools/notation/analyze.h"
#include "tools/notation/beam_breaker/beam_breaker.h"
#include "tools/notation/character_set_conversion.h"
#include "tools/notation/chord_styles.h"
#include "tools/notation/compare_entries.h"
#include "tools/notation/convert_score_expressions.h"
#include "tools/notation/create_hairpins.h"
#include "tools/notation/cross_staff.h"
#include "tools/notation/enclosures.h"
#include "tools/notation/fill.h"
#include "tools/notation/find.h"
#include "tools/notation/harp_pedaling.h"
#include "tools/notation/laisser_vibrer.h"
#include "tools/notation/pitch_names.h"
#include "tools/notation/pitches_used.h"
#include "tools/notation/remove.h"
#include "tools/notation/replace_pitches.h"
#include "tools/notation/reset.h"
#include "tools/notation/respell.h"
#include "tools/notation/rests.h"
#include "tools/notation/shift.h"
#include "tools/notation/slurs/create_slurs.h"
#include "tools/notation/slurs/modify_slurs.h"
#include "tools/notation/special_modifications.h"
#include "tools/notation/text_expr_sorter.h"
#include "tools/notation/transpose.h"
#include "tools/notation/trill_notes.h"
#include "tools/notation/tuplets.h"
#include "tools/notation/tremolos.h"

namespace {

// The program options are stored by the frame's Options dialog; Engine runs
// nothing for them and reports success.
bool RunProgramOptions(TMiscKernel&, int) { return true; }

// Engine runs these tools itself, outside the dispatch; until a tool is built
// its seat only keeps its run out of the dispatch, and Engine says that the
// tool is not available.
constexpr ToolSeat EngineSeatOfUnbuiltTool(int utility) { return {.utility = utility, .kind = RunKind::EngineRun}; }

}  // namespace

std::span<const ToolSeat> ToolSeatTable() {
  static const std::array kSeats = {
      // ---- tools that Engine runs itself ----
      ToolSeat{.utility = kUtilityProgramOptions, .kind = RunKind::EngineRun, .run = RunProgramOptions},
      BeamBreakerSeat(),
      TextExpressionSorterSeat(),
      EngineSeatOfUnbuiltTool(kUtilityScaleStaffPositions),
      EngineSeatOfUnbuiltTool(kUtilityCopySystemOptimization),
      EngineSeatOfUnbuiltTool(kUtilityAddCueNotes),
      EngineSeatOfUnbuiltTool(kUtilityWordExtensions),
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
      ShiftSeat(),
      TransposeSeat(),
      TupletsSeat(),
      TremolosSeat(),
      LaisserVibrerSeat(),
      RemoveSeat(),
      SpecialModificationsSeat(),
      TrillNotesSeat(),
      // ---- notation: staff-major walk ----
      AccidentalsSeat(),
      CreateSlursSeat(),
      CrossStaffSeat(),
      CustomChordStylesSeat(),
      FillSeat(),
      RespellSeat(),
      // ---- notation: runs and walks of their own ----
      AddPitchNamesSeat(),
      AlignMoveSeat(),
      AnalyzeSeat(),
      CharacterSetConversionSeat(),
      CreateHairpinsSeat(),
      EnclosuresSeat(),
      ExpressionsSeat(),
      HarpPedalingSeat(),
      ModifySlursSeat(),
  };
  return kSeats;
}
