// What the options dialog does differently for one utility. The dialog
// declares the rules; the tools layer lists its tools' rules
// (DialogRulesTable, tools/dialog_rules_table.h) and the frame registers
// them when the plug-in starts, as it registers the seats; tests of the
// dialog alone register the same table themselves. A utility without rules
// gets the dialog every utility gets.
#pragma once

#include <span>

struct DialogRules {
  int utility = -1;
  // The dialog only shows what it lists: no Go, and its Cancel button keeps
  // its caption "Close".
  bool showsOnly = false;
  // Even modeless, the dialog hides undo, redo and the choices after Go
  // (collapse, close, inactivate): a run of it is not one step of the score.
  bool withoutModelessControls = false;
  // The page (counted from 1) the dialog hides in Finale before 2003, whose
  // options need a later Finale; 0 for none.
  int pageHiddenBefore2003 = 0;
  // In the list of text expressions, " *" follows a definition that has an
  // enclosure.
  bool marksEnclosures = false;
  // A master field counts as on only while at least two of the masters its
  // positive dependency codes name are checked (options that rank in order).
  bool mastersRankInOrder = false;
};

// Makes `rules` the rules the options dialog follows, one entry a utility.
// The list must outlive its use.
void RegisterDialogRules(std::span<const DialogRules> rules);
// The rules of `utility`; the rules of none (all off) when it has none
// registered.
const DialogRules& DialogRulesOf(int utility);
