// The titles of Finale's menu bar, per language.
#pragma once

#include <finale_standin.h>

#include <array>

namespace finale_standin::detail {

constexpr size_t kMenuBarSize = 8;
constexpr size_t kPluginsMenuPosition = 5;

const std::array<const char16_t*, kMenuBarSize>& MenuBarTitles(Language language);

}  // namespace finale_standin::detail
