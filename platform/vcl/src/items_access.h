// Lets the stand-in's controls keep per-row state in their item lists and
// hear about changes to them (private).
#pragma once

#include <functional>

#include "vcl/strings.h"

class TItemsAccess {
 public:
  static uint32_t State(const TStrings& s, int index) { return s.rows_[static_cast<size_t>(index)].state; }
  static void SetState(TStrings& s, int index, uint32_t state) { s.rows_[static_cast<size_t>(index)].state = state; }
  static void SetHook(TStrings& s, std::function<void()> hook) { s.ownerHook_ = std::move(hook); }
};
