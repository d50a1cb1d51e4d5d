// What grid cells showed at their last paint, and the grids waiting to be
// repainted at the next pump of the message loop (private).
#pragma once

#include <map>
#include <utility>

#include <vcl_standin.h>

#include "vcl/grids.h"

namespace vcl_detail {

struct PaintedCells {
  std::map<std::pair<int, int>, vcl_standin::PaintedCell> cells;  // by (column, row)
  bool repaintPending = false;
};

// The stand-in's own access to a grid's painting.
struct GridPaintAccess {
  static PaintedCells& Of(const TCustomGrid& grid) { return *grid.painted_; }
  static void Repaint(TCustomGrid& grid) { grid.Repaint(); }
};

// Repaints the grid (if it still exists and is shown) at the next pump.
void ScheduleGridRepaint(TCustomGrid& grid);
// Repaints every grid waiting for it, until none waits.
void PaintPendingGrids();

}  // namespace vcl_detail
