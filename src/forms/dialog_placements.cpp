// Hand-tuned placements of option-dialog controls. Only fields that the
// computed layout does not place well are listed; everything else is 0.
#include "forms/dialog_placements.h"

namespace {

struct Placed {
  int utility;
  int field;
  TDlgPlacement at;
};

template <std::size_t N>
constexpr DlgPlacementTable TableOf(const Placed (&rows)[N]) {
  DlgPlacementTable table{};
  for (const Placed& row : rows) table[row.utility][row.field] = row.at;
  return table;
}

//                          utility field    x    y    w    h
constexpr Placed kEnglish[] = {
    // Utility 1: the first page's check boxes in one column at x 220.
    {1, 0, {220, 2, 0, 0}},
    {1, 1, {220, 29, 0, 0}},
    {1, 2, {220, 54, 0, 0}},
    {1, 3, {220, 79, 0, 0}},
    // Utility 24: the stem direction row, given its own width and height.
    {24, 3, {168, 30, 250, 33}},
};

constexpr Placed kGerman[] = {
    {1, 0, {220, 2, 0, 0}},
    {1, 1, {220, 29, 0, 0}},
    {1, 2, {220, 54, 0, 0}},
    {1, 3, {220, 79, 0, 0}},
    // The longer German labels need a wider row.
    {24, 3, {179, 30, 255, 33}},
    // A width only; the builder ignores it for a field that is no radio row.
    {41, 2, {0, 0, 163, 0}},
};

}  // namespace

const DlgPlacementTable DlgInfo_EN = TableOf(kEnglish);
const DlgPlacementTable DlgInfo_DE = TableOf(kGerman);
const std::array<const DlgPlacementTable*, 2> DlgInfo = {&DlgInfo_EN, &DlgInfo_DE};
