/*
 * Collects grids that need repainting and paints them when messages are pumped or PaintPending is
 * called. ScheduleGridRepaint queues a grid once and registers the pump hook at first use.
 * PaintPendingGrids then works in rounds until the queue is empty.
 */
#include "grid_painting.h"

#include <win_standin.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "vcl/form.h"

namespace vcl_detail {
namespace {

constexpr int kMaxRounds = 100;  // repaints that change the look again must settle by then

struct Pending {
  TCustomGrid* grid;
  std::weak_ptr<void> alive;
};

std::vector<Pending>& PendingGrids() {
  static std::vector<Pending> pending;
  return pending;
}

int& PumpHook() {
  // A negative value means that the hook is not registered yet.
  static int hook = -1;
  return hook;
}

// Whether the user can see the grid: it and its parents are visible on a
// shown form.
bool Shown(const TCustomGrid& grid) {
  const TForm* form = GetParentForm(&grid);
  return form != nullptr && form->Visible() && grid.IsShowing();
}

}  // namespace

void PaintPendingGrids() {
  for (int round = 0; !PendingGrids().empty(); ++round) {
    // Repaints that keep scheduling others are stopped after 100 rounds, with the queue emptied so
    // the next pump starts fresh.
    if (round == kMaxRounds) {
      PendingGrids().clear();
      throw std::logic_error("stand-in: grid repaints that never settle");
    }
    // The batch is taken out first because a repaint may queue more grids, which then wait for the
    // next round.
    const std::vector<Pending> now = std::move(PendingGrids());
    PendingGrids().clear();
    for (const Pending& p : now) {
      if (p.alive.expired()) continue;
      // Cleared before painting, so a change made during the repaint can queue the grid again. A
      // grid that is not shown loses its request here.
      GridPaintAccess::Of(*p.grid).repaintPending = false;
      if (Shown(*p.grid)) GridPaintAccess::Repaint(*p.grid);
    }
  }
}

void ScheduleGridRepaint(TCustomGrid& grid) {
  PaintedCells& cells = GridPaintAccess::Of(grid);
  if (cells.repaintPending) return;
  cells.repaintPending = true;
  // The token lets the painting loop skip a grid destroyed while it waited.
  PendingGrids().push_back({&grid, grid.Liveness()});
  if (PumpHook() < 0) PumpHook() = win_standin::OnPump(PaintPendingGrids);
}

}  // namespace vcl_detail

namespace vcl_standin {

vcl_standin::PaintedCell PaintedCellOf(const TCustomGrid& grid, int col, int row) {
  const auto& cells = vcl_detail::GridPaintAccess::Of(grid).cells;
  const auto it = cells.find({col, row});
  // A cell with no record gives a default PaintedCell.
  return it == cells.end() ? PaintedCell{} : it->second;
}

void PaintPending() { vcl_detail::PaintPendingGrids(); }

}  // namespace vcl_standin
