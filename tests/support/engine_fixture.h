// A fixture for runs of the utility engine on a small score of the stand-in
// Finale, with a log of the entry frames the run loads, saves and frees.
#pragma once

#include <gtest/gtest.h>

#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/modal.h>
#include <testkit/score_builder.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/misc_kernel.h"
#include "library_state.h"
#include "named_options.h"

struct FrameLog {
  std::vector<std::tuple<int, int, int>> loads;  // (measure, slot, layer), also failed loads
  std::vector<std::tuple<int, int, int>> saves;
  int frees = 0;
  std::set<EXTGF2005a*> open;
  size_t mostOpen = 0;  // the most frames loaded and not yet freed at once
};
FrameLog& Frames();

// Marking category 1 of the document, named "Dynamics".
void PutDynamicsCategory();

class EngineTest : public LibraryTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces FX_LoadTGF, FX_SaveTGF and FX_FreeTGF by counting wrappers.
  void LogFrames();
  // Selects staves first..last slot, measures from..to (positions in EDU).
  static void Select(int fromMeasure, int32_t fromPos, int toMeasure, int32_t toPos, int firstSlot, int lastSlot);
  // MIDI pitches of every note of a cell, in entry order (a rest's record is
  // no note).
  static std::vector<int> Pitches(int staff, int measure, int layer = 0);
  // The measure's expression records, in inci order.
  static std::vector<EDTScoreExpression2009> Expressions(int measure);
  // Whether the measure's record says that it holds expressions.
  static bool HasExpressionsFlag(int measure);
  // Fills the run's option values with the options table's defaults of
  // `utility` (variant 1), texts included.
  void Defaults(int utility);
  // A run from the menu with the options as they stand: the plug-in started
  // with English menus, the item chosen and "Go" pressed in the options dialog
  // it opens. Fails when there is no such item or no dialog opens.
  static testing::AssertionResult GoFromMenu(const std::u16string& menuItem);
  // Expects the next program message box, records its text and presses `button`.
  void AnswerBox(const char16_t* button);
  std::vector<std::u16string> boxes_;
  TFMisc run_;
};
