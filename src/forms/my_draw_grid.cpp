/*
 * Construction and destruction add nothing to what TDrawGrid does.
 */
#include "forms/my_draw_grid.h"

MyDrawGrid::MyDrawGrid(TComponent* owner) : TDrawGrid(owner) {}

MyDrawGrid::~MyDrawGrid() = default;
