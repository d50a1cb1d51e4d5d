// The keypad presets: a key the keyboard hook catches runs a tool at once,
// with values of its own over the tool's stored options. The hook knows the
// keys and what each asks for; which tool does it, and through which rows,
// is known here.
#pragma once

#include <functional>

#include "forms/dialog_field.h"

// What a preset key asks for.
enum class KeypadAction {
  MoveToOtherStaff,  // the selected notes to the next staff (amount > 0) or the previous one
  AlignVertically,   // align the expressions, moving them by `amount`
  ChangeSpacing,     // widen (amount > 0) or narrow the spacing by `amount`
};

struct KeypadRequest {
  KeypadAction action = KeypadAction::MoveToOtherStaff;
  int amount = 0;
  // ChangeSpacing: the space is added or removed in the measure at `place`
  // (else the measures' spacing is expanded or compressed).
  bool inMeasure = false;
  int place = 0;
};

// Loads the stored options of `utility` into the preset's values, and into
// the second value block when one is given.
using LoadPresetOptions = std::function<void(int utility, TExtraValues* second)>;

// Fills `values` (and `second`) with the preset of `request` after loading
// the options of the tool that does it, and returns the tool id to run.
int FillKeypadPreset(const KeypadRequest& request, TOptionValues& values, TExtraValues& second,
                     const LoadPresetOptions& load);
