// MyDrawGrid: a draw grid whose single-cell repaint is open to its users
// (the text expression browser repaints one cell at a time).
#pragma once

#include <vcl.h>

class MyDrawGrid : public TDrawGrid {
 public:
  explicit MyDrawGrid(TComponent* owner);
  ~MyDrawGrid() override;
  UnicodeString ClassName() const override { return u"MyDrawGrid"; }

  // Repaints the one cell at column, row.
  using TDrawGrid::InvalidateCell;
};
