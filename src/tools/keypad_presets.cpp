/*
 * Turns a keypad request into option values and a tool id. The action picks a helper, which loads
 * its tool's stored options through the caller's callback and then overwrites the few rows the key
 * decides. That order matters, because a later load would replace the values just set. The tool
 * itself is not started here: the caller gets its id along with the filled values.
 */
#include "tools/keypad_presets.h"

#include "forms/utility_ids.h"
#include "tools/common/align_move_rows.h"
#include "tools/notes/cross_staff.h"
#include "tools/spacing/expand_spacing.h"
#include "tools/spacing/space_in_measure.h"

namespace {

int MoveToOtherStaff(const KeypadRequest& request, TOptionValues& values, const LoadPresetOptions& load) {
  load(kUtilityCrossStaff, nullptr);
  // Only the sign counts: 1 and 3 both give the next staff, and 0 falls to the previous one.
  cross_staff_rows::kDirection.Slot(values).Value = request.amount > 0 ? 1 : 0;  // 1 the next staff, 0 the previous
  return ToolIdOf(kUtilityCrossStaff, 1);
}

int AlignVertically(const KeypadRequest& request, TOptionValues& values, TExtraValues& second,
                    const LoadPresetOptions& load) {
  load(kUtilityAlignMove, &second);
  align_move_rows::kMove.Slot(values).Value = request.amount;
  align_move_rows::kMode.Slot(values).Value = align_move_rows::kModeFarthest;
  // Align/Move links no page of options of its own: the block of its sub-page
  // names no row, and its field 9 is cleared as the preset has always done.
  second[0][9].Value = 0;
  return ToolIdOf(kUtilityAlignMove, 1);
}

int ChangeSpacing(const KeypadRequest& request, TOptionValues& values, const LoadPresetOptions& load) {
  const int step = request.amount;
  const int utility = request.inMeasure ? kUtilitySpaceInMeasure
                      : step > 0        ? kUtilityExpandSpacing
                                        : kUtilityCompressSpacing;
  load(utility, nullptr);
  // The row must belong to the utility loaded above, so both choices test the same conditions in
  // the same order. Outside a measure, 6 goes to Expand's row, while -6 goes to Compress's row
  // with its sign kept.
  const NumberRow& amount = request.inMeasure ? space_in_measure_rows::kSpaceToAdd
                            : step > 0        ? expand_spacing_rows::kExpandBy
                                              : expand_spacing_rows::kCompressBy;
  amount.Slot(values).Value = step;
  if (request.inMeasure) space_in_measure_rows::kAddAfter.Slot(values).Value = request.place;
  // Compressing runs under Expand's tool id too, with Compress's values.
  return request.inMeasure ? ToolIdOf(kUtilitySpaceInMeasure, 1) : ToolIdOf(kUtilityExpandSpacing, 1);
}

}  // namespace

int FillKeypadPreset(const KeypadRequest& request, TOptionValues& values, TExtraValues& second,
                     const LoadPresetOptions& load) {
  switch (request.action) {
    case KeypadAction::MoveToOtherStaff:
      return MoveToOtherStaff(request, values, load);
    case KeypadAction::AlignVertically:
      return AlignVertically(request, values, second, load);
    case KeypadAction::ChangeSpacing:
      return ChangeSpacing(request, values, load);
  }
  // Reached only with a value outside the enum: nothing is loaded, and 0 is returned as the id.
  return 0;
}
