// What a canvas drew, kept for tests and the host program (private).
#pragma once

#include <vector>

#include <vcl_standin.h>

#include "vcl/graphics.h"

namespace vcl_detail {

struct CanvasRecord {
  std::vector<vcl_standin::DrawnItem> items;  // in drawing order
};

// The stand-in's own access to a canvas's record.
struct CanvasAccess {
  static std::vector<vcl_standin::DrawnItem>& Items(const TCanvas& canvas) { return canvas.drawn_->items; }
};

}  // namespace vcl_detail
