// Align/Move's rows of its options dialog, by name: Align/Move reads its
// options through them, and the part distribution and the keypad presets set
// the values they hand it through them.
#pragma once

#include "forms/option_rows.h"

namespace align_move_rows {

// The number in a row is the option's own, not its place in this list: the declarations run 10,
// 21, 1, 2, 11, while 0 to 24 are each used once. A row moved here keeps its number, and a new one
// needs a number not yet taken.
constexpr CheckRow kTextExpressions{"textExpressions", 0, u"Text expressions?"};
constexpr CheckRow kShapeExpressions{"shapeExpressions", 3, u"Shape expressions?"};
constexpr NumberRow kMove{"move", 4, u"Move vertically:"};
// The brackets in the label hold the choices, separated by commas, and their order gives the
// values: nearest 0, farthest 1, average 2, value on the right 3. A choice put in before the
// second would shift kModeFarthest.
constexpr ChoiceRow kMode{"mode", 5, u"Align[to nearest element,to farthest element,to average distance,set to value on the right]"};
// The choice of kMode that aligns to the farthest element (choices count from 0).
constexpr int kModeFarthest = 1;
constexpr CheckRow kAlignBelow{"alignBelow", 6, u"Align what's below the staff:"};
constexpr CheckRow kAlignAbove{"alignAbove", 7, u"Align what's above the staff:"};
// AlignDynamics switches this option on in the values it is handed when only one of the two sides
// above is aligned, so a caller can find it changed afterwards.
constexpr CheckRow kAboveBelowSeparately{"aboveBelowSeparately", 8, u"Align above/below separately:"};
constexpr CheckRow kOnlyDynamics{"onlyDynamics", 9, u"Align only 'dynamical' text expressions:"};
constexpr CheckRow kAdjustOthers{"adjustOthers", 10, u"Adjust other expressions appropriately?"};
constexpr CheckRow kStraightenOnly{"straightenOnly", 21, u"Straighten smart shapes only (do not align anything):"};
constexpr CheckRow kHairpins{"hairpins", 1, u"Hairpins?"};
constexpr CheckRow kCustomShapes{"customShapes", 2, u"Custom Smart Shapes?"};
constexpr CheckRow kConsiderHairpins{"considerHairpins", 11, u"For positioning, consider hairpins?"};
constexpr CheckRow kConsiderNoteAttached{"considerNoteAttached", 12, u"Consider note-attached expressions?"};
constexpr CheckRow kConsiderMeasureAttached{"considerMeasureAttached", 13, u"Consider measure-attached expressions?"};
// "Them" in the label means the measure-attached expressions of the row before, so the two rows
// read correctly only in this order.
constexpr CheckRow kConsiderMeasureAttachedAlone{"considerMeasureAttachedAlone", 14,
                                                u"Consider them if there are no note-attached ones:"};
constexpr CheckRow kAvoidCollisions{"avoidCollisions", 15, u"Avoid collisions with staff lines?"};
constexpr CheckRow kSystemsApart{"systemsApart", 16, u"Align each system independently?"};
constexpr NumberRow kRestartAfter{"restartAfter", 17, u"Restart alignment after how many measures w/o dynamics:"};
constexpr TextRow kMusicFonts{"musicFonts", 18, u"Additional music fonts to align (separate with comma)"};
constexpr NumberRow kHairpinAdjustment{"hairpinAdjustment", 19, u"Vertical hairpin adjustment:"};
constexpr CheckRow kArticulationDynamics{"articulationDynamics", 20, u"Convert articulation dynamics to text expressions:"};
constexpr CheckRow kSnapDynamics{"snapDynamics", 22, u"Align short note-attached dynamic markings with their note?"};
// This label and the next name no subject of their own; they continue the row on short
// note-attached dynamics.
constexpr NumberRow kSnapOffset{"snapOffset", 23, u"Horizontal offset:"};
constexpr NumberRow kSnapDistance{"snapDistance", 24, u"Don't move horizontally if farther than:"};

}  // namespace align_move_rows
