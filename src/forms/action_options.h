// ActionOptions: the one entry to a utility's options. It builds the
// utility's options dialog and shows it modeless beside the score, shows it
// modally, or only reads the values the build loaded from the saved settings.
#pragma once

#include <vector>

#include "forms/dialog_field.h"

class TOptionsKernel;

// Fills `values` (and the grid) with the utility's options. `presets`, when
// given, replace the fields' defaults for this one build (the saved settings
// are then neither loaded nor overwritten). True when the values are to be
// used: the dialog was accepted or not shown, or the utility has no fields;
// false when a modal dialog was cancelled or the dialog stays open modeless
// (it then owns `kernel`).
bool ActionOptions(int utility, int variant, TOptionValues& values, TExtraValues* extra, std::vector<TData>* grid,
                   bool show, TOptionValues* presets, bool modelessOK, bool skip, TOptionsKernel* kernel);
