// Hand-tuned placements of option-dialog controls, per language: where a
// field's control goes at 96 dpi, overriding the position the dialog builder
// computes. A zero member means "computed".
#pragma once

#include <array>
#include <cstdint>

#include "forms/dialog_field.h"

struct TDlgPlacement {
  int32_t x;  // left
  int32_t y;  // top
  int32_t w;  // width (honoured for KindRadioRow fields only)
  int32_t h;  // height (honoured for KindRadioRow fields only)
};

using DlgPlacementTable = std::array<std::array<TDlgPlacement, kDialogFields>, kDialogUtilities>;

extern const DlgPlacementTable DlgInfo_EN;
extern const DlgPlacementTable DlgInfo_DE;
// [language]: DlgInfo_EN for 0, DlgInfo_DE for 1.
extern const std::array<const DlgPlacementTable*, 2> DlgInfo;
